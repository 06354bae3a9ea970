/*
 * Styles a window and its controls from the stored appearance settings. HojaDeEstilo builds one
 * style sheet from a skin's palette. SkinFramework, a child object of a window, remembers the
 * chosen skin and puts that sheet on the window. AplicarApariencia reads the settings, loads the
 * skin through that child and applies the window sheet. Unless SoloPiel stops it there, it then
 * sets the font, border and flatness of each control, skipping controls inside other controls. The
 * changes depend on whether a skin loaded, because a skin's sheet already styles borderless boxes.
 * InstalarApariencia gives this step to frmAcceso.
 */
#include "ui/app/apariencia_qt.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

#include "common/errores.h"
#include "ui/access/frm_acceso.h"

// The skins' pictures live in this static library's resources, which the linker would otherwise
// leave out; Q_INIT_RESOURCE must be called outside any namespace.
static void IniciarRecursosApariencia() { Q_INIT_RESOURCE(apariencia); }

namespace ixo::ui {

namespace {

// The colours of one skin; every skin shares the same sheet layout.
struct Paleta {
    const char* ventana;        // window background (top, bottom of a soft gradient)
    const char* ventanaFin;
    const char* panel;          // group boxes, tab pages
    const char* borde;          // frames and boxes
    const char* botonArriba;    // button gradient
    const char* botonAbajo;
    const char* botonBorde;
    const char* botonEncima;    // hover
    const char* botonPulsado;
    const char* acento;         // focus, selection
    const char* texto;
    const char* barra;          // status bar
    int radio;                  // corner radius, px
};

// The values are positional, so they must follow Paleta's field order. Any skin value not listed
// falls back to the Office2007 colours.
Paleta PaletaDe(Piel piel) {
    switch (piel) {
        case Piel::Vista:
            return {"#F4F7FB", "#E3EAF3", "#FFFFFF", "#A9B9CC", "#FDFEFF", "#DCE7F4", "#8AA2BF",
                    "#E6F2FC", "#C4DDF3", "#3C7FB1", "#1E2A36", "#DCE6F1", 4};
        case Piel::Luna:
            return {"#ECE9D8", "#E3DFC9", "#F7F6EF", "#A5A189", "#FFFFFF", "#E6E3D3", "#3D5E96",
                    "#FFF3D1", "#E0DCC8", "#316AC5", "#000000", "#E6E2CF", 3};
        case Piel::Royale:
            return {"#EEEDF2", "#E2E1E8", "#FBFBFD", "#9C9FAE", "#FFFFFF", "#E4E4EC", "#5A6785",
                    "#E8EDF8", "#D3D8E6", "#335EA8", "#111111", "#E1E1E8", 3};
        case Piel::ITunes:
            return {"#E9E9E9", "#CFCFCF", "#F6F6F6", "#9A9A9A", "#FBFBFB", "#D9D9D9", "#7C7C7C",
                    "#EFEFEF", "#C2C2C2", "#3875D7", "#1F1F1F", "#D4D4D4", 10};
        case Piel::Office2007:
        default:
            return {"#DDEBFB", "#C5DBF6", "#F3F8FE", "#8DB2E3", "#F5F9FF", "#D3E4FA", "#7DA2CE",
                    "#FFF0BF", "#FBD37A", "#2B579A", "#15283F", "#C7DBF5", 3};
    }
}

// Text boxes without a border keep a line under them and buttons a thin frame, so they still
// read as controls on any background.
QString HojaPlanaCaja() {
    return QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit { border: none; border-bottom: 1px solid #A7B0BC; "
                          "background: transparent; padding: 2px 2px; }"
                          "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-bottom: 2px solid #1F5FAF; }");
}

QString HojaPlanaBoton() {
    return QStringLiteral(
        "QPushButton { background: #E9ECF0; border: 1px solid #B8C0CC; border-radius: 4px; padding: 4px 14px; }"
        "QPushButton:hover { background: #DDE3EA; }"
        "QPushButton:pressed { background: #CDD5DF; }"
        "QPushButton:focus { border-color: #1F5FAF; }"
        "QPushButton:disabled { color: #9AA3AE; background: #F1F3F5; }");
}

// Style sheet rules that test properties such as frame, flat or ixoPlano are matched when a widget
// is polished, so changing a property needs this unpolish and polish before it shows.
void Repulir(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// Parts that belong to another control: the editor of a combo or spin box, the viewport and
// editors of a list or grid.
bool EsParteInterna(const QWidget* w, const QWidget* ventana) {
    // The walk stops at the window itself. The line edit of an editable combo box has the combo as
    // its parent, so it returns true and is not restyled as a separate text box.
    for (const QWidget* p = w->parentWidget(); p && p != ventana; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

void Aplicar(QWidget* w, const CambioControl& c, bool conPiel) {
    if (c.CambiarFuente) {
        QFont f = w->font();  // bold, italic and the rest stay as designed
        f.setFamily(QString::fromStdString(c.Fuente));
        // A size of zero or less keeps the designed point size.
        if (c.Tamano > 0) f.setPointSizeF(c.Tamano);
        w->setFont(f);
    }
    if (c.SinBorde) {
        // QTextEdit and QPlainTextEdit are QFrame subclasses, so they lose their frame through the
        // second branch.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setFrame(false);
        else if (auto* t = qobject_cast<QFrame*>(w)) t->setFrameShape(QFrame::NoFrame);
        // Without a skin the box gets its own flat sheet; a skin's sheet styles it otherwise.
        if (!conPiel && !w->property("ixoPlano").toBool()) w->setStyleSheet(w->styleSheet() + HojaPlanaCaja());
    }
    if (c.Plano) {
        if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setFrame(false);
        if (auto* b = qobject_cast<QPushButton*>(w)) {
            b->setFlat(true);
            if (!conPiel && !w->property("ixoPlano").toBool()) w->setStyleSheet(w->styleSheet() + HojaPlanaBoton());
        }
    }
    // Grafico does nothing here except set the mark and trigger the repolish.
    if (c.SinBorde || c.Plano || c.Grafico) {
        w->setProperty("ixoPlano", true);
        Repulir(w);
    }
}

}  // namespace

// AplicarApariencia finds the framework by this object name, among the window's direct children
// only.
SkinFramework::SkinFramework(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("SkinFramework1")); }

// Only the skin's type is kept, and every call reports success.
bool SkinFramework::LoadSkin(const ArchivoPiel& piel) {
    piel_ = piel.Tipo;
    return true;
}

void SkinFramework::ApplyWindow(QWidget* ventana) {
    // setStyleSheet replaces the window's whole sheet, and the rules cascade to every child
    // control.
    if (!ventana || !piel_) return;
    ventana->setStyleSheet(HojaDeEstilo(*piel_));
}

QString HojaDeEstilo(Piel piel) {
    // Resources are registered once, on the first call, through a function-local static. This
    // happens before any sheet refers to the arrow image.
    static const bool recursos = (IniciarRecursosApariencia(), true);
    (void)recursos;
    const Paleta p = PaletaDe(piel);
    auto c = [](const char* s) { return QString::fromLatin1(s); };
    QString h;
    h += QStringLiteral("QMainWindow, QDialog { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                        "stop:0 %1, stop:1 %2); color: %3; }")
             .arg(c(p.ventana), c(p.ventanaFin), c(p.texto));
    // The multi-argument arg accepts only strings, so the integer radius goes in its own call.
    // Each call fills the lowest marker still left: here %1 and %2, then %3, then %4. With Vista
    // this gives "border-radius: 4px".
    h += QStringLiteral("QGroupBox { background: %1; border: 1px solid %2; border-radius: %3px; margin-top: 14px; "
                        "padding-top: 6px; }"
                        "QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: %4; }")
             .arg(c(p.panel), c(p.borde))
             .arg(p.radio)
             .arg(c(p.acento));
    h += QStringLiteral("QLabel { background: transparent; color: %1; }").arg(c(p.texto));
    // The multi-argument call replaces every %1, so the flat-button rule also gets the top
    // gradient colour, as a solid background.
    h += QStringLiteral(
             "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); "
             "border: 1px solid %3; border-radius: %4px; padding: 4px 14px; color: %5; }"
             "QPushButton:hover { background: %6; }"
             "QPushButton:pressed { background: %7; }"
             "QPushButton:focus { border: 1px solid %8; }"
             "QPushButton:disabled { color: #9AA0A6; }"
             "QPushButton[flat=\"true\"] { background: %1; }")
             .arg(c(p.botonArriba), c(p.botonAbajo), c(p.botonBorde))
             .arg(p.radio)
             .arg(c(p.texto), c(p.botonEncima), c(p.botonPulsado), c(p.acento));
    h += QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QAbstractSpinBox { background: white; border: 1px solid "
             "%1; border-radius: 3px; padding: 2px 4px; selection-background-color: %2; }"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 1px solid %2; }"
             "QLineEdit[frame=\"false\"] { border: none; border-bottom: 1px solid %1; border-radius: 0; "
             "background: transparent; }"
             "QLineEdit[frame=\"false\"]:focus { border-bottom: 2px solid %2; }"
             "QComboBox[frame=\"false\"] { border: none; border-bottom: 1px solid %1; border-radius: 0; }"
             "QComboBox::drop-down { border: none; width: 18px; }"
             "QComboBox::down-arrow { image: url(:/apariencia/flecha_abajo.png); width: 10px; height: 6px; }")
             .arg(c(p.borde), c(p.acento));
    h += QStringLiteral(
             "QListView, QTreeView, QTableView { background: white; alternate-background-color: %1; border: 1px solid "
             "%2; selection-background-color: %3; selection-color: white; }"
             "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %4, stop:1 %5); "
             "border: none; border-right: 1px solid %2; border-bottom: 1px solid %2; padding: 3px 6px; }")
             .arg(c(p.panel), c(p.borde), c(p.acento), c(p.botonArriba), c(p.botonAbajo));
    h += QStringLiteral(
             "QTabWidget::pane { background: %1; border: 1px solid %2; border-radius: %3px; }"
             "QTabBar::tab { background: %4; border: 1px solid %2; border-bottom: none; padding: 4px 12px; "
             "margin-right: 2px; border-top-left-radius: %3px; border-top-right-radius: %3px; }"
             "QTabBar::tab:selected { background: %1; color: %5; }")
             .arg(c(p.panel), c(p.borde))
             .arg(p.radio)
             .arg(c(p.botonAbajo), c(p.acento));
    h += QStringLiteral("QStatusBar { background: %1; border-top: 1px solid %2; color: %3; }"
                        "QStatusBar::item { border: none; }")
             .arg(c(p.barra), c(p.borde), c(p.texto));
    return h;
}

TipoControl TipoDe(const QWidget* w) {
    // Most specific classes first: the item views derive from one another.
    if (qobject_cast<const QPushButton*>(w)) return TipoControl::CommandButton;
    if (qobject_cast<const QLabel*>(w)) return TipoControl::Label;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return TipoControl::TextBox;
    if (qobject_cast<const QCheckBox*>(w)) return TipoControl::CheckBox;
    if (qobject_cast<const QRadioButton*>(w)) return TipoControl::OptionButton;
    if (qobject_cast<const QComboBox*>(w)) return TipoControl::ComboBox;
    if (qobject_cast<const QTabWidget*>(w)) return TipoControl::SSTab;
    if (qobject_cast<const QTableView*>(w)) return TipoControl::MSFlexGrid;
    if (qobject_cast<const QTreeView*>(w)) return TipoControl::ListView;
    if (qobject_cast<const QListView*>(w)) return TipoControl::ListBox;
    if (qobject_cast<const QGroupBox*>(w)) return TipoControl::Frame;
    // The exact meta-object test accepts only a plain QFrame. Subclasses such as QScrollArea or
    // QStackedWidget fall through to Otro.
    if (const auto* f = qobject_cast<const QFrame*>(w); f && f->metaObject() == &QFrame::staticMetaObject)
        return TipoControl::Frame;
    return TipoControl::Otro;
}

void AplicarApariencia(QWidget* ventana, bool& Aplanar) {
    if (!ventana) return;
    // The handler answers every error with AccionTrampa::Continuar.
    Trampa t([](const DatosError&) { return AccionTrampa::Continuar; });
    Apariencia a;
    // a receives the settings only if LeerApariencia returns. Otherwise it keeps its
    // default-constructed values.
    t.Paso([&] { a = LeerApariencia(); });
    auto* piel = ventana->findChild<SkinFramework*>(QStringLiteral("SkinFramework1"), Qt::FindDirectChildrenOnly);
    bool conPiel = false;
    t.Paso([&] {
        // conPiel stays false when the window has no framework. In that case Aplicar adds its own
        // flat sheets.
        if (piel) conPiel = piel->LoadSkin(PielDeEstilo(a.Estilo));
    });
    t.Paso([&] {
        if (!piel) return;
        // The skin is applied before the controls, so the controls are restyled knowing whether a
        // skin is on.
        piel->SetApplyOptions(piel->ApplyOptions() | 1);
        piel->ApplyWindow(ventana);
    });
    // Windows chosen by SoloPiel keep just the skin sheet, with no changes to single controls.
    if (SoloPiel(ventana->objectName().toStdString())) return;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (EsParteInterna(w, ventana)) continue;
        // Each control runs in its own Paso. The control's current family and size go to
        // DecidirControl, which chooses the changes.
        t.Paso([&] {
            const QFont f = w->font();
            Aplicar(w, DecidirControl(TipoDe(w), f.family().toStdString(), f.pointSizeF(), Aplanar, a), conPiel);
        });
    }
}

void InstalarApariencia() {
    // The lambda's parameter is an lvalue, so it can bind to AplicarApariencia's bool&. Any change
    // made to it there stays inside the lambda.
    frmAcceso::EstablecerApariencia([](QWidget* w, bool aplanar) { AplicarApariencia(w, aplanar); });
}

}  // namespace ixo::ui
