/*
 * Builds the AFIP voucher query window and keeps it in step with its logic object logica_. Widgets
 * hold what the operator sees; HaciaLogica copies boxes, combos and checks into logica_ before a
 * handler runs, and DesdeLogica copies everything back afterwards. During a run, logica_ also
 * calls the view methods at the end (list, detail, panel, process text) through EstablecerVista.
 * Ejecutar wraps long handlers with the enCurso_ guard and the Detener button, which Esc and
 * closing also reach. Batch verification and reconciliation read a Mis Comprobantes export and
 * open a result dialog that deletes itself.
 */
#include "ui/query/frm_consulta_ixo_qt.h"

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QFontMetrics>
#include <QApplication>
#include <QFileDialog>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/arranque/arranque.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "ui/app/apariencia_qt.h"
#include "ui/app/barra_estado_qt.h"
#include "ui/query/lotes_qt.h"

namespace ixo::ui {

namespace {
// Total, Neto, Iva, Tributos and Exento.
bool EsColumnaImporte(int c) { return (c >= 4 && c <= 7) || c == 15; }
}  // namespace


namespace {
// Conversions between std::string and QString in both directions.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Keys the logic knows become its codes; any other key in printable ASCII passes through as its Qt
// key value, which for letters is the upper-case code (the A key gives 0x41). Anything else, such
// as F1, gives 0.
int CodigoTecla(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return tecla::Enter;
        case Qt::Key_Tab: return tecla::Tab;
        case Qt::Key_Down: return tecla::Abajo;
        case Qt::Key_Up: return tecla::Arriba;
        case Qt::Key_Escape: return tecla::Escape;
        case Qt::Key_Backspace: return tecla::Retroceso;
        default: return qtKey >= 0x20 && qtKey < 0x7f ? qtKey : 0;
    }
}

// Light green and light red for the two response states; any other state takes the Button colour
// of the palette passed, which is the window's.
QColor Color(consulta::ColorPanel c, const QPalette& p) {
    switch (c) {
        case consulta::ColorPanel::VerdeClaro: return QColor(192, 255, 192);
        case consulta::ColorPanel::RojoClaro: return QColor(255, 192, 192);
        default: return p.color(QPalette::Button);
    }
}
}  // namespace

// ---- Boxes ---------------------------------------------------------------------------------------

CajaCampoQt::CajaCampoQt(int indice, QWidget* parent) : QLineEdit(parent), indice_(indice) {
    // Boxes are named txtFields_0 to txtFields_14 after their index.
    setObjectName(QStringLiteral("txtFields_%1").arg(indice));
}

bool CajaCampoQt::event(QEvent* e) {
    // Tab ends an entry like Enter: it must reach the handler before Qt moves the focus.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab) {
        // consumida travels back by reference, which works only because the connection in
        // Construir is direct (same thread), so the slot runs before emit returns. Shift+Tab
        // arrives as Key_Backtab and is left to Qt.
        bool consumida = false;
        emit TeclaAbajo(indice_, tecla::Tab, 0, consumida);
        if (consumida) return true;
    }
    return QLineEdit::event(e);
}

void CajaCampoQt::keyPressEvent(QKeyEvent* e) {
    const int codigo = CodigoTecla(e->key());
    bool consumida = false;
    // Only Enter, Down and Up reach TeclaAbajo here; the raw Qt modifier flags go along as the
    // shift value.
    if (codigo == tecla::Enter || codigo == tecla::Abajo || codigo == tecla::Arriba) {
        emit TeclaAbajo(indice_, codigo, static_cast<int>(e->modifiers()), consumida);
        if (consumida) return;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint()) {
        // resultado starts at 0, so a printable key is dropped unless a slot sets it. A result
        // other than the typed character is inserted instead: a slot answering 'A' to 'a' puts in
        // 'A'.
        int resultado = 0;
        emit Tecleo(indice_, t[0].unicode(), resultado);
        if (resultado == 0) return;
        if (resultado != t[0].unicode()) {
            insert(QString(QChar(resultado)));
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CajaCampoQt::focusOutEvent(QFocusEvent* e) {
    // The base handler runs first so the line edit finishes its own focus-out handling before
    // Salida runs the logic.
    QLineEdit::focusOutEvent(e);
    // Another window or a message box taking the focus is not leaving the box.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    emit Salida(indice_);
}

// ---- Window --------------------------------------------------------------------------------------

FrmConsultaIxo::FrmConsultaIxo(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FrmConsultaIxo"));
    setWindowTitle(Q(logica_.Caption));
    // The widgets have to exist before EstablecerVista, since the logic may call the view methods
    // from then on.
    Construir();
    logica_.EstablecerVista(this);
    // The focus window that was current before is kept and restored by the destructor.
    focoPrevio_ = EstablecerFocoVentana(this);
    resize(1280, 720);
}

FrmConsultaIxo::~FrmConsultaIxo() {
    // Child widgets are destroyed after this body and after members such as logica_; disconnecting
    // first keeps a focus-out during teardown from reaching handlers that use them.
    for (CajaCampoQt* c : txtFields_) c->disconnect(this);
    // Tells the logic to stop calling back into this view.
    logica_.EstablecerVista(nullptr);
    EstablecerFocoVentana(focoPrevio_);
}

void FrmConsultaIxo::Construir() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* raiz = new QVBoxLayout(central);

    // Small helpers that create a label or button with the given object name, for lookup by name.
    auto etiqueta = [&](const char* nombre, const QString& texto, QWidget* padre) {
        auto* l = new QLabel(texto, padre);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    auto boton = [&](const char* nombre, const QString& texto, QWidget* padre) {
        auto* b = new QPushButton(texto, padre);
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    // All fifteen boxes come first because the range row, the detail frame and the verification
    // panel place them by index.
    for (int i = 0; i < 15; ++i) {
        auto* c = new CajaCampoQt(i, central);
        const auto& m = logica_.txtFields[static_cast<std::size_t>(i)];
        // A zero or negative MaxLength leaves Qt's default limit.
        if (m.MaxLength > 0) c->setMaxLength(m.MaxLength);
        c->setProperty("tag", Q(m.Caja.Tag));
        txtFields_[static_cast<std::size_t>(i)] = c;
        connect(c, &CajaCampoQt::TeclaAbajo, this, [this](int indice, int tecla, int shift, bool& consumida) {
            HaciaLogica();
            logica_.txtFields_KeyDown(indice, tecla, shift);
            DesdeLogica();
            // Every key routed here counts as handled, so Enter, Tab, Up and Down never reach
            // QLineEdit's defaults; focus moves only through MoverFoco.
            consumida = true;
        });
        connect(c, &CajaCampoQt::Tecleo, this, [this](int indice, int caracter, int& resultado) {
            resultado = logica_.txtFields_KeyPress(indice, caracter);
        });
        // textEdited fires only on the operator's edits, not on setText, so DesdeLogica and
        // CajaCambiada writing boxes do not echo back into txtFields_Change.
        connect(c, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { logica_.txtFields_Change(i, S(t)); });
        connect(c, &CajaCampoQt::Salida, this, [this](int indice) {
            // Runs pump events, so focus may move while logica_ is busy; leaving a box is then
            // ignored. Otherwise Validate comes before LostFocus, between HaciaLogica and
            // DesdeLogica.
            if (enCurso_) return;
            HaciaLogica();
            logica_.txtFields_Validate(indice);
            logica_.txtFields_LostFocus(indice);
            DesdeLogica();
        });
    }

    // Range area.
    auto* rango = new QGroupBox(central);
    rango->setObjectName(QStringLiteral("fraRango"));
    auto* g = new QGridLayout(rango);
    g->addWidget(etiqueta("Label9", QStringLiteral("Ingrese el rango de comprobantes a consultar. Esta aplicacion obtiene "
                                                   "los datos del Web Service AFIP "), rango),
                 0, 0, 1, 8);
    cbotc_ = new QComboBox(rango);
    cbotc_->setObjectName(QStringLiteral("cbotc"));
    cboTc1_ = new QComboBox(rango);
    cboTc1_->setObjectName(QStringLiteral("cboTc1"));
    chkIncluir1_ = new QCheckBox(QStringLiteral("Check1"), rango);
    chkIncluir1_->setObjectName(QStringLiteral("chkIncluir1"));
    const QString capDesde = QStringLiteral("Sucursal - Numero desde - Letra"), capHasta = QStringLiteral("Numero hasta");
    // Grid row 1 uses boxes 0 to 3 for branch, from-number, letter and to-number; row 2, gated by
    // chkIncluir1_, uses boxes 7, 6, 5 and 4 in that order.
    struct FilaRango {
        QWidget* marca;
        QComboBox* tipo;
        const char* lDesde;
        const char* lHasta;
        int suc, desde, letra, hasta;
    } filas[] = {{nullptr, cbotc_, "Label12", "Label15", 0, 1, 2, 3}, {chkIncluir1_, cboTc1_, "Label14", "Label16", 7, 6, 5, 4}};
    // Rows start at 1 because row 0 holds the explanatory label spanning eight columns.
    int r = 1;
    for (const auto& f : filas) {
        if (f.marca) g->addWidget(f.marca, r, 0);
        g->addWidget(f.tipo, r, 1);
        g->addWidget(etiqueta(f.lDesde, capDesde, rango), r, 2);
        g->addWidget(txtFields_[static_cast<std::size_t>(f.suc)], r, 3);
        g->addWidget(txtFields_[static_cast<std::size_t>(f.desde)], r, 4);
        g->addWidget(txtFields_[static_cast<std::size_t>(f.letra)], r, 5);
        g->addWidget(etiqueta(f.lHasta, capHasta, rango), r, 6);
        // The last number, or the last one AFIP authorised (filled in when the query starts).
        auto* hasta = new QWidget(rango);
        auto* h = new QHBoxLayout(hasta);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(txtFields_[static_cast<std::size_t>(f.hasta)], 1);
        // The reference writes the new checkbox straight into its slot: row 1 fills index 0
        // (chkHastaUltimo1) and row 2 index 1 (chkHastaUltimo2).
        QCheckBox*& ultimo = chkHastaUltimo_[static_cast<std::size_t>(r - 1)];
        ultimo = new QCheckBox(QStringLiteral("Hasta el último autorizado"), hasta);
        ultimo->setObjectName(QStringLiteral("chkHastaUltimo%1").arg(r));
        ultimo->setToolTip(QStringLiteral("Antes de consultar, completa el número hasta con el último comprobante que "
                                          "AFIP autorizó para ese tipo y punto de venta"));
        h->addWidget(ultimo);
        g->addWidget(hasta, r, 7);
        // The branch and letter boxes are capped at 60 px so the number boxes get the width.
        for (int i : {f.suc, f.letra}) txtFields_[static_cast<std::size_t>(i)]->setMaximumWidth(60);
        ++r;
    }
    Command1_ = boton("Command1", QStringLiteral("Consultar Comprobante"), rango);
    cmdDetener_ = boton("cmdDetener", QStringLiteral("Detener"), rango);
    // Stays disabled until Ejecutar starts a run.
    cmdDetener_->setEnabled(false);
    cmdDetener_->setToolTip(QStringLiteral("Detiene la consulta antes del próximo comprobante (Esc)"));
    cmdConstatar_ = boton("cmdConstatar", QStringLiteral("Constatar validez comprobante"), rango);
    g->addWidget(Command1_, 1, 8);
    g->addWidget(cmdDetener_, 2, 8);
    g->addWidget(cmdConstatar_, 1, 9);
    cmdConstatarLote_ = boton("cmdConstatarLote", QStringLiteral("Constatar lote…"), rango);
    cmdConstatarLote_->setToolTip(QStringLiteral("Constata los comprobantes de una exportación \"Recibidos\" de Mis Comprobantes"));
    cmdConciliar_ = boton("cmdConciliar", QStringLiteral("Conciliar emitidos…"), rango);
    cmdConciliar_->setToolTip(QStringLiteral("Compara una exportación \"Emitidos\" de Mis Comprobantes con la base"));
    g->addWidget(cmdConciliar_, 0, 8);
    g->addWidget(cmdConstatarLote_, 0, 9);
    lblproceso_ = etiqueta("lblproceso", Q(logica_.lblproceso), rango);
    lblproceso_->setMinimumWidth(180);
    g->addWidget(lblproceso_, 2, 9);
    // Extra width goes to the from-number column and the to-number column with its checkbox.
    g->setColumnStretch(4, 1);
    g->setColumnStretch(7, 1);
    raiz->addWidget(rango);

    // Result list.
    lvDatos_ = new QTreeWidget(central);
    lvDatos_->setObjectName(QStringLiteral("lvDatos"));
    lvDatos_->setRootIsDecorated(false);
    lvDatos_->setUniformRowHeights(true);
    lvDatos_->setAlternatingRowColors(false);
    lvDatos_->setColumnCount(consulta::kColumnas);
    QStringList titulos;
    for (const auto& t : consulta::TitulosColumnas()) titulos << Q(t);
    lvDatos_->setHeaderLabels(titulos);
    // Widths from the font: the widest text each column holds, so keys, CAEs and amounts are
    // never cut; the customer's name is the one column allowed to elide.
    {
        // Bold metrics are used because FilaAgregada bolds the totals row; each column gets the
        // wider of its sample text and its title, plus 18 px of padding.
        QFont negrita = lvDatos_->font();
        negrita.setBold(true);
        const QFontMetrics fm(negrita);
        const char* muestras[consulta::kColumnas] = {"000000000000A", "TKFC", "00000000000000", "00000000",
                                                     "000000000.00", "000000000.00", "00000000.00", "00000000.00",
                                                     "00000000000", "*000000000 CLIENTE DE MUESTRA", "Existe",
                                                     "Concepto", "Moneda", "Vencimiento", "TipoDoc", "0000000.00",
                                                     "Tipo Cpte"};
        for (int i = 0; i < consulta::kColumnas; ++i)
            if (EsColumnaImporte(i)) lvDatos_->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
        for (int i = 0; i < consulta::kColumnas; ++i)
            lvDatos_->setColumnWidth(i, std::max(fm.horizontalAdvance(QString::fromLatin1(muestras[i])),
                                                 fm.horizontalAdvance(titulos.at(i))) + 18);
    }
    raiz->addWidget(lvDatos_, 1);
    // Clicks during a run are ignored; indexOfTopLevelItem gives -1 for an item not in the list,
    // which is skipped.
    connect(lvDatos_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (enCurso_) return;
        const int fila = lvDatos_->indexOfTopLevelItem(item);
        if (fila >= 0) logica_.lvDatos_ItemClick(static_cast<std::size_t>(fila));
    });

    // The bottom row holds the detail frame (stretch 1) beside the verification panel.
    auto* abajo = new QHBoxLayout;
    raiz->addLayout(abajo);

    // Detail frame.
    auto* Frame1 = new QGroupBox(QStringLiteral("Datos"), central);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* d = new QGridLayout(Frame1);
    // Fourteen caption-value pairs in columns of five rows: pair i goes to row i % 5 and columns
    // (i / 5) * 2 and one more, so Tributos (i = 7) lands in row 2, columns 2 and 3.
    struct Par {
        const char* nombre;
        const char* caption;
        const char* valor;
    } pares[] = {
        {"Label10", "Número", "lbNumero"},        {"Label1", "CAE", "lbCAE"},
        {"Label3", "Fecha", "lbFecha"},           {"Label2", "Vencimiento", "lbVencimiento"},
        {"Label4", "Total", "lbTotal"},           {"Label5", "Neto", "lbNeto"},
        {"Label6", "Iva", "lbIVA"},               {"Label7", "Tributos", "lbTributos"},
        {"Label8", "CUIT / DNI", "lbIdentificador"}, {"Label11", "Concepto", "lblconcepto"},
        {"Label13", "Moneda", "lblmoneda"},       {nullptr, "Exento", "lblExento"},
        {nullptr, "TipoDoc", "lblTipoDoc"},       {nullptr, "Tipo Cpte", "lbltipocpte"},
    };
    int i = 0;
    for (const auto& p : pares) {
        auto* cap = new QLabel(QString::fromUtf8(p.caption), Frame1);
        if (p.nombre) cap->setObjectName(QString::fromLatin1(p.nombre));
        auto* val = etiqueta(p.valor, QString(), Frame1);
        val->setFrameShape(QFrame::StyledPanel);
        val->setMinimumWidth(110);
        val->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        val->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Value labels are stored by object name for DetalleCambiado to fill; entries with a null
        // name leave their caption label unnamed.
        etiquetas_[p.valor] = val;
        d->addWidget(cap, i % 5, (i / 5) * 2);
        d->addWidget(val, i % 5, (i / 5) * 2 + 1);
        ++i;
    }
    d->addWidget(etiqueta("Label17", QStringLiteral("Cliente se deduce del CUIT. *"), Frame1), 5, 0, 1, 2);
    auto* cliente = etiqueta("lblcliente", QString(), Frame1);
    cliente->setFrameShape(QFrame::StyledPanel);
    cliente->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    etiquetas_["lblcliente"] = cliente;
    d->addWidget(cliente, 5, 2, 1, 4);
    CmdAgregar_ = boton("CmdAgregar", QStringLiteral("Agregar a base de datos local"), Frame1);
    // Enabled later only by DetalleCambiado, from the logic's flag.
    CmdAgregar_->setEnabled(false);
    cmdTodas_ = boton("cmdTodas", QStringLiteral("Agregar todas a base"), Frame1);
    d->addWidget(CmdAgregar_, 6, 0, 1, 3);
    d->addWidget(cmdTodas_, 6, 3, 1, 3);
    abajo->addWidget(Frame1, 1);

    // Verification panel.
    FramConstCpte_ = new QGroupBox(QStringLiteral("Constatar validez de comprobante"), central);
    FramConstCpte_->setObjectName(QStringLiteral("FramConstCpte"));
    auto* p = new QGridLayout(FramConstCpte_);
    cmbTiposCpteConsulta_ = new QComboBox(FramConstCpte_);
    cmbTiposCpteConsulta_->setObjectName(QStringLiteral("cmbTiposCpteConsulta"));
    cmbTipoDocReceptor_ = new QComboBox(FramConstCpte_);
    cmbTipoDocReceptor_->setObjectName(QStringLiteral("cmbTipoDocReceptor"));
    p->addWidget(etiqueta("Label18", QStringLiteral("CUIT Emisor:"), FramConstCpte_), 0, 0);
    p->addWidget(txtFields_[8], 0, 1, 1, 2);
    p->addWidget(etiqueta("Label19", QStringLiteral("Nro de CAE: "), FramConstCpte_), 1, 0);
    p->addWidget(txtFields_[9], 1, 1, 1, 2);
    p->addWidget(etiqueta("Label20", QStringLiteral("Fecha Emisión :"), FramConstCpte_), 2, 0);
    p->addWidget(txtFields_[10], 2, 1, 1, 2);
    p->addWidget(etiqueta("Label21", QStringLiteral("Tipo de Comprobante:"), FramConstCpte_), 3, 0);
    p->addWidget(cmbTiposCpteConsulta_, 3, 1, 1, 2);
    QLabel* label22 = etiqueta("Label22", QStringLiteral("Punto de venta - Nro de comprobante :"), FramConstCpte_);
    p->addWidget(label22, 4, 0);
    // The longest caption wraps rather than being cut when the panel is narrow.
    label22->setWordWrap(true);
    p->addWidget(txtFields_[11], 4, 1);
    p->addWidget(txtFields_[12], 4, 2);
    p->addWidget(etiqueta("Label23", QStringLiteral("Importe Total:"), FramConstCpte_), 5, 0);
    p->addWidget(txtFields_[13], 5, 1, 1, 2);
    p->addWidget(etiqueta("Label24", QStringLiteral("Tipo Doc. Receptor: "), FramConstCpte_), 6, 0);
    p->addWidget(cmbTipoDocReceptor_, 6, 1, 1, 2);
    p->addWidget(etiqueta("Label25", QStringLiteral("Doc. Receptor:"), FramConstCpte_), 7, 0);
    p->addWidget(txtFields_[14], 7, 1, 1, 2);
    cmdConstatarComprobante_ = boton("cmdConstatarComprobante", QStringLiteral("Constatar"), FramConstCpte_);
    p->addWidget(cmdConstatarComprobante_, 8, 0);
    PicResponse_ = new QFrame(FramConstCpte_);
    PicResponse_->setObjectName(QStringLiteral("PicResponse"));
    // Auto-filling the background is what makes the Window colour set in PanelCambiado visible.
    PicResponse_->setAutoFillBackground(true);
    PicResponse_->setFrameShape(QFrame::StyledPanel);
    auto* pr = new QHBoxLayout(PicResponse_);
    lblResponse_ = new QLabel(Q(logica_.lblResponse), PicResponse_);
    lblResponse_->setObjectName(QStringLiteral("lblResponse"));
    lblResponse_->setWordWrap(true);
    pr->addWidget(lblResponse_);
    p->addWidget(PicResponse_, 8, 1, 1, 2);
    auto* cerrar = new EtiquetaClic(QStringLiteral("X"), FramConstCpte_);
    cerrar->setObjectName(QStringLiteral("lblcerrarconn"));
    cerrar->setCursor(Qt::PointingHandCursor);
    p->addWidget(cerrar, 0, 3, Qt::AlignRight | Qt::AlignTop);
    FramConstCpte_->setMinimumWidth(480);
    FramConstCpte_->setVisible(false);
    abajo->addWidget(FramConstCpte_);

    // Status bar.
    auto* skin = new SkinFramework(this);
    skin->setObjectName(QStringLiteral("SkinFramework1"));
    auto* sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sbStatusBar"));
    setStatusBar(sb);

    connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // Stops both kinds of run: the logic's own query and the batch loop, which polls detenerLote_.
    connect(cmdDetener_, &QPushButton::clicked, this, [this] {
        logica_.Detener();
        detenerLote_ = true;
    });
    // Returns an empty string when the operator cancels, which the handlers below skip.
    auto abrir = [this](const QString& titulo) {
        return QFileDialog::getOpenFileName(this, titulo, QString(),
                                            QStringLiteral("Mis Comprobantes (*.csv *.txt);;Todos (*)"));
    };
    connect(cmdConstatarLote_, &QPushButton::clicked, this, [this, abrir] {
        const QString a = abrir(QStringLiteral("Comprobantes recibidos"));
        if (!a.isEmpty()) ConstatarLote(a);
    });
    connect(cmdConciliar_, &QPushButton::clicked, this, [this, abrir] {
        const QString a = abrir(QStringLiteral("Comprobantes emitidos"));
        if (!a.isEmpty()) ConciliarEmitidos(a);
    });
    connect(CmdAgregar_, &QPushButton::clicked, this, [this] { CmdAgregar_Click(); });
    connect(cmdTodas_, &QPushButton::clicked, this, [this] { cmdTodas_Click(); });
    connect(cmdConstatar_, &QPushButton::clicked, this, [this] { logica_.cmdConstatar_Click(); });
    connect(cerrar, &EtiquetaClic::Clic, this, [this] { logica_.lblcerrarconn_Click(); });
    connect(cmdConstatarComprobante_, &QPushButton::clicked, this, [this] { cmdConstatarComprobante_Click(); });
}

// Order: the application starts before appearance and window setup, and the controls are prepared
// last.
void FrmConsultaIxo::Cargar() {
    std::string cadena;
    IniciarAplicacion(false, "", cadena, 3);
    bool aplanar = true;
    AplicarApariencia(this, aplanar);
    Generales().PrepararVentana(this, 0);
    Generales().AjusteInicial(0);
    PrepararControles();
}

// The logic fills its model first; the status bar is built with an empty message, then everything
// is copied to the widgets.
void FrmConsultaIxo::PrepararControles() {
    logica_.PrepararControles();
    ui::ArmarBarraEstado(statusBar(), "");
    DesdeLogica();
}

void FrmConsultaIxo::HaciaLogica() {
    for (std::size_t i = 0; i < txtFields_.size(); ++i) logica_.txtFields[i].Caja.Texto = S(txtFields_[i]->text());
    // An empty combo has index -1, which is copied as is.
    logica_.cbotc.ListIndex = cbotc_->currentIndex();
    logica_.cboTc1.ListIndex = cboTc1_->currentIndex();
    logica_.cmbTiposCpteConsulta.ListIndex = cmbTiposCpteConsulta_->currentIndex();
    logica_.cmbTipoDocReceptor.ListIndex = cmbTipoDocReceptor_->currentIndex();
    logica_.chkIncluir1 = chkIncluir1_->isChecked();
    for (std::size_t i = 0; i < chkHastaUltimo_.size(); ++i) logica_.chkHastaUltimo[i] = chkHastaUltimo_[i]->isChecked();
}

void FrmConsultaIxo::DesdeLogica() {
    for (std::size_t i = 0; i < txtFields_.size(); ++i) {
        const QString t = Q(logica_.txtFields[i].Caja.Texto);
        // Writing only changed boxes avoids resetting the cursor and undo history of the rest.
        if (txtFields_[i]->text() != t) txtFields_[i]->setText(t);
    }
    auto combo = [](QComboBox* c, const consulta::Combo& m) {
        // A combo is refilled only when its item count differs from the model; the current index
        // is set every time.
        if (c->count() != static_cast<int>(m.Items.size())) {
            c->clear();
            for (const auto& it : m.Items) c->addItem(Q(it));
        }
        c->setCurrentIndex(m.ListIndex);
    };
    combo(cbotc_, logica_.cbotc);
    combo(cboTc1_, logica_.cboTc1);
    combo(cmbTiposCpteConsulta_, logica_.cmbTiposCpteConsulta);
    combo(cmbTipoDocReceptor_, logica_.cmbTipoDocReceptor);
    chkIncluir1_->setChecked(logica_.chkIncluir1);
    for (std::size_t i = 0; i < chkHastaUltimo_.size(); ++i) chkHastaUltimo_[i]->setChecked(logica_.chkHastaUltimo[i]);
    // The process text, detail labels and verification panel refresh last, from the now current
    // logic.
    ProcesoCambiado();
    DetalleCambiado();
    PanelCambiado();
}

// Runs a handler with the window locked: buttons off, Detener on, widget state copied in. On an
// exception the buttons are restored and the exception goes on without DesdeLogica; on success
// DesdeLogica runs too. CmdAgregar_ is not switched back on here: its state comes from
// DetalleCambiado inside DesdeLogica.
template <class F>
void FrmConsultaIxo::Ejecutar(F&& f) {
    // The window stays live during long handlers: a second click must not start another one.
    if (enCurso_) return;
    enCurso_ = true;
    for (QPushButton* b : {Command1_, CmdAgregar_, cmdTodas_, cmdConstatarComprobante_}) b->setEnabled(false);
    cmdDetener_->setEnabled(true);
    HaciaLogica();
    try {
        f();
    } catch (...) {
        enCurso_ = false;
        cmdDetener_->setEnabled(false);
        for (QPushButton* b : {Command1_, cmdTodas_, cmdConstatarComprobante_}) b->setEnabled(true);
        throw;
    }
    enCurso_ = false;
    cmdDetener_->setEnabled(false);
    for (QPushButton* b : {Command1_, cmdTodas_, cmdConstatarComprobante_}) b->setEnabled(true);
    DesdeLogica();
}

// Each button handler goes through Ejecutar so a click during a run does nothing.
void FrmConsultaIxo::Command1_Click() { Ejecutar([this] { logica_.Command1_Click(); }); }
void FrmConsultaIxo::CmdAgregar_Click() { Ejecutar([this] { logica_.CmdAgregar_Click(); }); }
void FrmConsultaIxo::cmdTodas_Click() { Ejecutar([this] { logica_.cmdTodas_Click(); }); }
void FrmConsultaIxo::cmdConstatarComprobante_Click() { Ejecutar([this] { logica_.cmdConstatarComprobante_Click(); }); }

namespace {
// The export, or nothing after telling the operator why; bad lines are listed, not hidden.
std::optional<lotes::LecturaMisComprobantes> Leer(const QString& archivo, lotes::Lista lista) {
    auto l = lotes::LeerArchivoMisComprobantes(archivo.toStdString(), lista);
    if (!l.Valida) {
        dialogos().MsgBox(l.Mensaje, vbExclamation, "Aviso");
        return std::nullopt;
    }
    if (!l.Errores.empty()) {
        std::string t = "Se omitieron " + std::to_string(l.Errores.size()) + " líneas del archivo:";
        for (std::size_t i = 0; i < l.Errores.size() && i < 15; ++i)
            t += "\nLínea " + std::to_string(l.Errores[i].Linea) + ": " + l.Errores[i].Motivo;
        if (l.Errores.size() > 15) t += "\n…";
        dialogos().MsgBox(t, vbExclamation, "Aviso");
    }
    return l;
}
}  // namespace

QDialog* FrmConsultaIxo::ConstatarLote(const QString& archivo) {
    // Checked before reading so a run in progress does not read or report on the file.
    if (enCurso_) return nullptr;
    const auto l = Leer(archivo, lotes::Lista::Recibidos);
    if (!l) return nullptr;
    lotes::ResultadoConstatacion r;
    Ejecutar([&] {
        // The stop flag is cleared at the start of each batch so an earlier stop does not end this
        // one.
        detenerLote_ = false;
        auto c = lotes::ConstatadorAfip();
        r = lotes::ConstatarLote(
            l->Filas, *c,
            [&](std::size_t i, std::size_t n) {
                // Each step updates the progress label and pumps events, which is what lets
                // Detener, Esc and the close button act mid-batch.
                lblproceso_->setText(QStringLiteral("CONSTATANDO %1 DE %2").arg(i).arg(n));
                QApplication::processEvents();
            },
            [&] {
                QApplication::processEvents();
                return detenerLote_;
            });
    });
    // Exceptions from the batch are not caught here and reach the caller.
    if (!r.Abierta) {
        dialogos().MsgBox(r.Mensaje, vbInformation, "Aviso");
        return nullptr;
    }
    // The dialog is modeless and deletes itself on close; the pointer is returned for the caller's
    // use only while it is open.
    auto* d = new DlgConstatacionLote(r, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d;
}

QDialog* FrmConsultaIxo::ConciliarEmitidos(const QString& archivo) {
    if (enCurso_) return nullptr;
    const auto l = Leer(archivo, lotes::Lista::Emitidos);
    if (!l) return nullptr;
    // The rows are copied into the lambda so the dialog can rerun the reconciliation after the
    // read result is gone.
    const auto filas = l->Filas;
    auto conciliar = [filas] { return lotes::Conciliar(filas); };
    lotes::ResultadoConciliacion r;
    try {
        Ejecutar([&] { r = conciliar(); });
    } catch (const ErrorEjecucion& e) {
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "ConciliarEmitidos");
        return nullptr;
    }
    auto* d = new DlgConciliacion(std::move(r), conciliar, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->show();
    return d;
}

void FrmConsultaIxo::keyPressEvent(QKeyEvent* e) {
    // Esc during a run asks both the logic and the batch loop to stop; outside a run it goes to
    // the base window.
    if (e->key() == Qt::Key_Escape && enCurso_) {
        logica_.Detener();
        detenerLote_ = true;
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void FrmConsultaIxo::closeEvent(QCloseEvent* e) {
    // Closing during a run stops it first; the window closes once the run has returned.
    if (enCurso_) {
        logica_.Detener();
        // Ignoring the event keeps the window open; only the logic is told to stop here.
        e->ignore();
        return;
    }
    QMainWindow::closeEvent(e);
}

// ---- What the logic tells ------------------------------------------------------------------------

void FrmConsultaIxo::ProcesoCambiado() {
    lblproceso_->setText(Q(logica_.lblproceso));
    // Painted at once because this is called in the middle of runs that do not return to the event
    // loop.
    lblproceso_->repaint();
}

void FrmConsultaIxo::ListaVaciada() { lvDatos_->clear(); }

void FrmConsultaIxo::CajaCambiada(int indice) {
    // at() throws for an index outside 0 to 14.
    CajaCampoQt* caja = txtFields_.at(static_cast<std::size_t>(indice));
    caja->setText(Q(logica_.txtFields.at(static_cast<std::size_t>(indice)).Caja.Texto));
    caja->repaint();
}

void FrmConsultaIxo::FilaAgregada(std::size_t n) {
    const auto& f = logica_.lvDatos.at(n);
    // Row n reuses the item already at that position; otherwise a new item is appended at the end
    // of the list.
    QTreeWidgetItem* item = static_cast<int>(n) < lvDatos_->topLevelItemCount()
                                ? lvDatos_->topLevelItem(static_cast<int>(n))
                                : new QTreeWidgetItem(lvDatos_);
    for (int c = 0; c < consulta::kColumnas; ++c) {
        item->setText(c, Q(f.Celdas[static_cast<std::size_t>(c)]));
        // Amounts read down a column aligned on the right, as an accountant expects.
        if (EsColumnaImporte(c)) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        // Red text and bold come from the model row and are applied to every cell.
        if (f.Rojo) item->setForeground(c, QColor(255, 0, 0));
        if (f.Negrita) {
            QFont fuente = item->font(c);
            fuente.setBold(true);
            item->setFont(c, fuente);
        }
    }
    // The totals row closes a run: make sure its sums fit.
    if (f.Negrita)
        for (int c = 0; c < consulta::kColumnas; ++c)
            if (EsColumnaImporte(c)) {
                const int antes = lvDatos_->columnWidth(c);
                lvDatos_->resizeColumnToContents(c);
                // A column is only ever widened: the larger of the old width and the fitted one is
                // kept.
                lvDatos_->setColumnWidth(c, std::max(antes, lvDatos_->columnWidth(c)));
            }
}

void FrmConsultaIxo::DetalleCambiado() {
    const std::pair<const char*, const std::string*> valores[] = {
        {"lbNumero", &logica_.lbNumero},       {"lbCAE", &logica_.lbCAE},
        {"lbFecha", &logica_.lbFecha},         {"lbVencimiento", &logica_.lbVencimiento},
        {"lbTotal", &logica_.lbTotal},         {"lbNeto", &logica_.lbNeto},
        {"lbIVA", &logica_.lbIVA},             {"lbTributos", &logica_.lbTributos},
        {"lbIdentificador", &logica_.lbIdentificador}, {"lblconcepto", &logica_.lblconcepto},
        {"lblmoneda", &logica_.lblmoneda},     {"lblExento", &logica_.lblExento},
        {"lblTipoDoc", &logica_.lblTipoDoc},   {"lbltipocpte", &logica_.lbltipocpte},
        {"lblcliente", &logica_.lblcliente},
    };
    // at() throws if a name is missing; Construir creates all fifteen (fourteen pairs plus
    // lblcliente).
    for (const auto& [nombre, valor] : valores) etiquetas_.at(nombre)->setText(Q(*valor));
    // The add button stays off during a run even when the logic allows it.
    CmdAgregar_->setEnabled(logica_.CmdAgregarEnabled && !enCurso_);
}

void FrmConsultaIxo::PanelCambiado() {
    FramConstCpte_->setVisible(logica_.FramConstCpteVisible);
    QPalette pal = PicResponse_->palette();
    // The colour comes from the window's palette, so the default state matches the window's
    // buttons.
    pal.setColor(QPalette::Window, Color(logica_.PicResponse, palette()));
    PicResponse_->setPalette(pal);
    lblResponse_->setText(Q(logica_.lblResponse));
    PicResponse_->repaint();
}

void FrmConsultaIxo::MoverFoco(Movimiento m) {
    if (m == Movimiento::Ninguno) return;
    // The checked value must be in the box before leaving it copies the box back.
    DesdeLogica();
    // focusNextPrevChild(true) moves forward, false backward, along the tab order.
    focusNextPrevChild(m == Movimiento::Siguiente);
}

}  // namespace ixo::ui
