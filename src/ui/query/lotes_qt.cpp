/*
 * Builds the two result dialogs for batch checks, one for received receipts that were verified and
 * one for issued receipts reconciled against AFIP. Each dialog keeps its result object, asks the
 * lotes functions for titles and text rows, loads them into flat QTreeWidget lists and sums them
 * up in a totals label. Both share the helpers below for lists, rows, the Close button and CSV
 * export. The reconciliation dialog also holds a callback that recomputes its result; after
 * recording the receipts missing from the base it calls that callback, then Mostrar redraws lists,
 * tab counts and totals.
 */
#include "ui/query/lotes_qt.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <fstream>

#include "common/dialogos.h"
#include "common/errores.h"

namespace ixo::ui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The panel's light green and light red, and an amber between them.
QColor Fondo(lotes::Color c) {
    // The switch covers the three colours; any other value falls through to a default-built,
    // invalid QColor.
    switch (c) {
        case lotes::Color::Verde: return QColor(192, 255, 192);
        case lotes::Color::Ambar: return QColor(255, 224, 160);
        case lotes::Color::Rojo: return QColor(255, 192, 192);
    }
    return {};
}

// A flat list: rows have no children, so the root decoration is turned off and every row keeps one
// height.
QTreeWidget* Arbol(const std::vector<std::string>& titulos, QWidget* padre) {
    auto* t = new QTreeWidget(padre);
    QStringList h;
    for (const auto& x : titulos) h << Q(x);
    t->setHeaderLabels(h);
    t->setRootIsDecorated(false);
    t->setAlternatingRowColors(false);
    t->setUniformRowHeights(true);
    return t;
}

// Cells are filled left to right; only the columns listed in importes are right-aligned, so {9}
// aligns column 9 alone.
QTreeWidgetItem* Fila(QTreeWidget* t, const std::vector<std::string>& celdas, const std::vector<int>& importes) {
    auto* it = new QTreeWidgetItem(t);
    for (std::size_t i = 0; i < celdas.size(); ++i) it->setText(static_cast<int>(i), Q(celdas[i]));
    for (int c : importes) it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

// The file is truncated and written in binary, so the writer's line endings reach the file
// unchanged; the writer runs only if the file opened, and a failure to open, write or flush gives
// one warning and false.
template <class F>
bool EscribirCsv(const QString& archivo, F escribir) {
    std::ofstream f(archivo.toStdString(), std::ios::binary | std::ios::trunc);
    if (f) escribir(f);
    if (!f || !f.flush()) {
        dialogos().MsgBox("No se pudo escribir el archivo " + archivo.toStdString(), vbExclamation, "Aviso");
        return false;
    }
    return true;
}

// The dialog's buttons, closed by "Cerrar".
QDialogButtonBox* Botonera(QDialog* d) {
    auto* caja = new QDialogButtonBox(d);
    // RejectRole ties "Cerrar" to the box's rejected signal, which closes the dialog through
    // reject().
    auto* cerrar = caja->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("cmdCerrar"));
    QObject::connect(caja, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return caja;
}

// A cancelled save dialog gives an empty name and nothing is written; the result of exportar is
// dropped because EscribirCsv has already warned on failure.
QPushButton* BotonExportar(QDialog* d, QDialogButtonBox* caja, std::function<bool(const QString&)> exportar) {
    auto* b = caja->addButton(QStringLiteral("Exportar CSV…"), QDialogButtonBox::ActionRole);
    b->setObjectName(QStringLiteral("cmdExportar"));
    QObject::connect(b, &QPushButton::clicked, d, [d, exportar] {
        const QString archivo =
            QFileDialog::getSaveFileName(d, QStringLiteral("Exportar"), QString(), QStringLiteral("CSV (*.csv)"));
        if (!archivo.isEmpty()) exportar(archivo);
    });
    return b;
}

}  // namespace

DlgConstatacionLote::DlgConstatacionLote(const lotes::ResultadoConstatacion& r, QWidget* parent)
    : QDialog(parent), r_(r) {
    setObjectName(QStringLiteral("DlgConstatacionLote"));
    setWindowTitle(QStringLiteral("Constatación de comprobantes recibidos"));
    auto* v = new QVBoxLayout(this);
    lista_ = Arbol(lotes::TitulosConstatacion(), this);
    lista_->setObjectName(QStringLiteral("lvConstatados"));
    const auto filas = lotes::FilasConstatacion(r_, false);
    // Row i is coloured and given its tooltip from r_.Filas[i], so the text rows come in the same
    // order and count as the result's entries.
    for (std::size_t i = 0; i < filas.size(); ++i) {
        QTreeWidgetItem* it = Fila(lista_, filas[i], {9});
        for (int c = 0; c < lista_->columnCount(); ++c) it->setBackground(c, Fondo(r_.Filas[i].color));
        // Column 11 may be cut short, so its tooltip carries the full Observaciones text.
        it->setToolTip(11, Q(r_.Filas[i].Observaciones));
    }
    // The last column is not sized to its contents; the header stretches it over the remaining
    // width.
    for (int c = 0; c < lista_->columnCount() - 1; ++c) lista_->resizeColumnToContents(c);
    lista_->setColumnWidth(8, std::min(lista_->columnWidth(8), 200));  // long issuer names give way to AFIP's text
    v->addWidget(lista_, 1);
    const auto& t = r_.Totales;
    QString texto = QStringLiteral("Aprobados (A): %1 — $ %2     Observados (O): %3 — $ %4     Rechazados (R): %5 — $ %6")
                        .arg(t.A).arg(Q(t.ImporteA.Texto(2))).arg(t.O).arg(Q(t.ImporteO.Texto(2))).arg(t.R)
                        .arg(Q(t.ImporteR.Texto(2)));
    // The unverified count and the interruption note appear only when they apply.
    if (t.SinConstatar) texto += QStringLiteral("     Sin constatar: %1").arg(t.SinConstatar);
    if (r_.Detenido) texto += QStringLiteral("     (interrumpida)");
    totales_ = new QLabel(texto, this);
    totales_->setObjectName(QStringLiteral("lblTotales"));
    v->addWidget(totales_);
    auto* caja = Botonera(this);
    BotonExportar(this, caja, [this](const QString& a) { return Exportar(a); });
    v->addWidget(caja);
    resize(1280, 420);
}

bool DlgConstatacionLote::Exportar(const QString& archivo) {
    return EscribirCsv(archivo, [this](std::ostream& o) { lotes::EscribirCsvConstatacion(o, r_); });
}

DlgConciliacion::DlgConciliacion(lotes::ResultadoConciliacion r, std::function<lotes::ResultadoConciliacion()> conciliar,
                                 QWidget* parent)
    : QDialog(parent), r_(std::move(r)), conciliar_(std::move(conciliar)) {
    setObjectName(QStringLiteral("DlgConciliacion"));
    setWindowTitle(QStringLiteral("Conciliación de comprobantes emitidos"));
    auto* v = new QVBoxLayout(this);
    pestanas_ = new QTabWidget(this);
    pestanas_->setObjectName(QStringLiteral("tabListas"));
    // Tabs are added in enum order, so tab i and listas_[i] both belong to the list whose value is
    // i; Mostrar relies on this when it names tabs by index.
    for (auto l : {lotes::ListaConciliacion::SoloAfip, lotes::ListaConciliacion::SoloBase,
                   lotes::ListaConciliacion::Diferencias}) {
        QTreeWidget* t = Arbol(lotes::TitulosConciliacion(), pestanas_);
        // The object name carries the list's integer value, for example lv0 for the first tab.
        t->setObjectName(QStringLiteral("lv%1").arg(static_cast<int>(l)));
        t->hideColumn(0);  // the tab names the list
        // Logical column 14 is shown at visual position 8; the data keeps its column order.
        t->header()->moveSection(14, 8);  // what is missing or differs, before the amounts
        listas_[static_cast<int>(l)] = t;
        pestanas_->addTab(t, QString());
    }
    v->addWidget(pestanas_, 1);
    totales_ = new QLabel(this);
    totales_->setObjectName(QStringLiteral("lblTotales"));
    v->addWidget(totales_);
    auto* caja = Botonera(this);
    grabar_ = caja->addButton(QStringLiteral("Grabar los que faltan"), QDialogButtonBox::ActionRole);
    grabar_->setObjectName(QStringLiteral("cmdGrabarFaltantes"));
    connect(grabar_, &QPushButton::clicked, this, [this] { GrabarFaltantes(); });
    BotonExportar(this, caja, [this](const QString& a) { return Exportar(a); });
    v->addWidget(caja);
    // Mostrar fills the lists, totals and button state from the first result before the dialog is
    // shown.
    Mostrar();
    resize(1280, 440);
}

QTreeWidget* DlgConciliacion::Lista(lotes::ListaConciliacion l) const { return listas_[static_cast<int>(l)]; }

// Rebuilds everything from r_, clearing first so a second call after recording does not duplicate
// rows.
void DlgConciliacion::Mostrar() {
    int grabables = 0;
    const auto filas = lotes::FilasConciliacion(r_);
    for (QTreeWidget* t : listas_) t->clear();
    for (const auto& f : filas) {
        // Each row goes to the list whose name matches its first cell; a row matching neither of
        // the first two names lands in Diferencias.
        const auto l = f[0] == lotes::NombreLista(lotes::ListaConciliacion::SoloAfip)   ? lotes::ListaConciliacion::SoloAfip
                       : f[0] == lotes::NombreLista(lotes::ListaConciliacion::SoloBase) ? lotes::ListaConciliacion::SoloBase
                                                                                        : lotes::ListaConciliacion::Diferencias;
        QTreeWidgetItem* it = Fila(Lista(l), f, {8, 9, 10, 11, 12, 13});
        // A row whose second cell is "TOTAL" is set in bold across all columns.
        if (f[1] == "TOTAL") {
            QFont b = it->font(0);
            b.setBold(true);
            for (int c = 0; c < Lista(l)->columnCount(); ++c) it->setFont(c, b);
        }
    }
    // Grabable is added as 0 or 1, so this counts the rows that can be recorded.
    for (const auto& f : r_.SoloAfip) grabables += f.Grabable;
    const std::size_t n[3] = {r_.SoloAfip.size(), r_.SoloBase.size(), r_.Diferencias.size()};
    for (int i = 0; i < 3; ++i) {
        pestanas_->setTabText(i, QStringLiteral("%1 (%2)").arg(Q(lotes::NombreLista(static_cast<lotes::ListaConciliacion>(i))))
                                     .arg(n[i]));
        // Column 0 is hidden, so sizing starts at column 1.
        for (int c = 1; c < listas_[i]->columnCount(); ++c) listas_[i]->resizeColumnToContents(c);
    }
    // Desde is read as eight digits, year, month and day, and shown as day/month/year; Hasta is
    // reordered the same way only when it has eight characters, otherwise shown as it stands.
    totales_->setText(QStringLiteral("Período %1 a %2.  Coinciden: %3   Solo en AFIP: %4 (%5 se pueden grabar)   "
                                     "Solo en la base: %6   Importes distintos: %7")
                          .arg(Q(r_.Desde.substr(6, 2) + "/" + r_.Desde.substr(4, 2) + "/" + r_.Desde.substr(0, 4)))
                          .arg(Q(r_.Hasta.size() == 8 ? r_.Hasta.substr(6, 2) + "/" + r_.Hasta.substr(4, 2) + "/" +
                                                            r_.Hasta.substr(0, 4)
                                                      : r_.Hasta))
                          .arg(r_.Coinciden).arg(n[0]).arg(grabables).arg(n[1]).arg(n[2]));
    // The record button is usable only while some "Solo en AFIP" row can be recorded.
    grabar_->setEnabled(grabables > 0);
}

bool DlgConciliacion::Exportar(const QString& archivo) {
    return EscribirCsv(archivo, [this](std::ostream& o) { lotes::EscribirCsvConciliacion(o, r_); });
}

void DlgConciliacion::GrabarFaltantes() {
    int grabados = 0, errores = 0, grabables = 0;
    for (const auto& f : r_.SoloAfip) grabables += f.Grabable;
    // With nothing to record there is no prompt and no redraw.
    if (grabables == 0) return;
    if (dialogos().MsgBox("Se grabarán " + std::to_string(grabables) +
                              " comprobantes autorizados por AFIP que faltan en la base. ¿Continúa?",
                          vbYesNo + vbQuestion, "Conciliación") != vbYes)
        return;
    for (const auto& f : r_.SoloAfip) {
        if (!f.Grabable) continue;
        // Grabado and Sellado both count as recorded and Error as a failure; any other outcome is
        // counted in neither total.
        switch (lotes::GrabarSoloAfip(f)) {
            case consulta::ResultadoGrabacion::Grabado:
            case consulta::ResultadoGrabacion::Sellado: ++grabados; break;
            case consulta::ResultadoGrabacion::Error: ++errores; break;
            default: break;
        }
    }
    // Without a callback r_ is kept, so rows just recorded still show under "Solo en AFIP"; if the
    // recount throws, its description is shown and the previous result stays.
    if (conciliar_) {
        try {
            r_ = conciliar_();
        } catch (const ErrorEjecucion& e) {
            dialogos().MsgBox(e.Datos().Descripcion, vbExclamation, "Aviso");
        }
    }
    // The lists are redrawn even when the recount failed, before the summary of recorded rows and
    // errors.
    Mostrar();
    dialogos().MsgBox("Grabados: " + std::to_string(grabados) + ", con error: " + std::to_string(errores), vbOKOnly,
                      "Conciliación");
}

}  // namespace ixo::ui
