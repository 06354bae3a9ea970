/*
 * A Qt login dialog whose widgets mirror fields of m_ and pass each user action to the m_ handler
 * named after it. Every action goes through Evento: Tomar copies box texts and list indexes into
 * m_, the handler runs, and Volcar writes texts, colours, selections, list items, indexes and
 * focus back, then closes the dialog once m_.Visible is false. While Volcar writes, volcando_
 * makes the signals raised by its own changes pass through Evento without effect, so a write never
 * triggers another handler. The constructor builds the widgets, runs m_.Form_Load once and applies
 * the appearance hook set through EstablecerApariencia, if one was set.
 */
#include "ui/access/frm_acceso.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ixo::ui {

namespace {

// Qt text from a std::string, read as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Function-local static shared by every frmAcceso: an empty function means no hook, and a hook set
// later only reaches dialogs built afterwards.
std::function<void(QWidget*, bool)>& Apariencia() {
    static std::function<void(QWidget*, bool)> f;
    return f;
}

QLabel* Etiqueta(QWidget* padre, const char* nombre, const QString& texto) {
    auto* l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

QLineEdit* Caja(QWidget* padre, const acceso::CajaTexto& c) {
    auto* e = new QLineEdit(padre);
    // The box takes the name of its CajaTexto, which is what Volcar looks up when m_.Foco names a
    // widget.
    e->setObjectName(Q(c.Name));
    e->setToolTip(Q(c.ToolTipText));
    e->setText(Q(c.Text));
    e->setCursorPosition(0);  // a hint longer than the box shows its beginning
    // Every box starts at 220 pixels wide; TxtPuerto drops that for a fixed narrow width.
    e->setMinimumWidth(220);
    return e;
}

QPushButton* Boton(QWidget* padre, const char* nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // No button fires on Enter from a box; eventFilter decides what Enter does.
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

// A Windows colour value (0x00BBGGRR) as a Qt colour.
QColor ColorDe(long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

}  // namespace

// Sets the hook that each later constructor calls with the new dialog and true.
void frmAcceso::EstablecerApariencia(std::function<void(QWidget*, bool)> aplicar) { Apariencia() = std::move(aplicar); }

frmAcceso::frmAcceso(QWidget* parent) : QDialog(parent) {
    Construir();
    // The layout fixes the size before centring, so Centrar uses the final width and height.
    adjustSize();
    Centrar();
    volcando_ = true;  // Form_Load's own changes are shown once, below
    m_.Form_Load();
    volcando_ = false;
    Volcar();
    // The hook runs last, after the first Volcar, so it sees the widgets already filled.
    if (Apariencia()) Apariencia()(this, true);
}

void frmAcceso::Construir() {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setModal(true);

    Label7 = Etiqueta(this, "Label7", Q(m_.TituloPrograma));
    QFont grande = Label7->font();
    // Title 1.8 times and subtitle 1.15 times their default size, scaled from each label's own
    // font.
    grande.setPointSizeF(grande.pointSizeF() * 1.8);
    grande.setBold(true);
    Label7->setFont(grande);
    Label7->setStyleSheet(QStringLiteral("color: #1F5FAF;"));
    Label1[0] = Etiqueta(this, "Label1_0", QStringLiteral("Control de Acceso"));
    QFont subtitulo = Label1[0]->font();
    subtitulo.setPointSizeF(subtitulo.pointSizeF() * 1.15);
    Label1[0]->setFont(subtitulo);
    Label1[0]->setStyleSheet(QStringLiteral("color: #4B5563;"));

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Plain);
    Line1->setStyleSheet(QStringLiteral("color: #D5DAE1;"));

    // The entry boxes, grouped.
    framAcceso = new QFrame(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    framAcceso->setStyleSheet(
        QStringLiteral("QFrame#framAcceso { background: white; border: 1px solid #D5DAE1; border-radius: 6px; }"));
    QFont titulo = font();
    titulo.setBold(true);
    Label1[1] = Etiqueta(framAcceso, "Label1_1", QStringLiteral("AUTENTICACION"));
    Label1[1]->setFont(titulo);
    Label1[1]->setStyleSheet(QStringLiteral("color: #1F5FAF; letter-spacing: 1px;"));
    Label2 = Etiqueta(framAcceso, "Label2", QStringLiteral("Usuario"));
    Label3 = Etiqueta(framAcceso, "Label3", QStringLiteral("Contraseña"));
    Label4 = Etiqueta(framAcceso, "Label4", QStringLiteral("Base de datos"));
    Label5 = Etiqueta(framAcceso, "Label5", QStringLiteral("Servidor"));
    Label6 = Etiqueta(framAcceso, "Label6", QStringLiteral("Plataforma"));
    TxtUserId = Caja(framAcceso, m_.TxtUserId);
    TxtUserPassword = Caja(framAcceso, m_.TxtUserPassword);
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtUserPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    TxtDbName = Caja(framAcceso, m_.TxtDbName);
    TxtServidor = Caja(framAcceso, m_.TxtServidor);
    TxtPuerto = Caja(framAcceso, m_.TxtPuerto);
    TxtPuerto->setMinimumWidth(0);
    TxtPuerto->setFixedWidth(64);
    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->setToolTip(QStringLiteral("Plataforma de base de datos"));
    // The items come from m_ only here; unlike lstBases, Volcar never refills the combo, it only
    // sets the index.
    for (const std::string& s : m_.CboPlataformaDB.Items) CboPlataformaDB->addItem(Q(s));

    // Server and port share one grid cell, and the server box takes the spare width.
    auto* servidorPuerto = new QHBoxLayout;
    servidorPuerto->setSpacing(6);
    servidorPuerto->addWidget(TxtServidor, 1);
    servidorPuerto->addWidget(new QLabel(QStringLiteral(":"), framAcceso));
    servidorPuerto->addWidget(TxtPuerto);

    auto* grilla = new QGridLayout;
    grilla->setHorizontalSpacing(12);
    grilla->setVerticalSpacing(10);
    grilla->addWidget(Label2, 0, 0);
    grilla->addWidget(TxtUserId, 0, 1);
    grilla->addWidget(Label3, 1, 0);
    grilla->addWidget(TxtUserPassword, 1, 1);
    grilla->addWidget(Label4, 2, 0);
    grilla->addWidget(TxtDbName, 2, 1);
    grilla->addWidget(Label5, 3, 0);
    grilla->addLayout(servidorPuerto, 3, 1);
    grilla->addWidget(Label6, 4, 0);
    grilla->addWidget(CboPlataformaDB, 4, 1);
    grilla->setColumnStretch(1, 1);

    auto* marco = new QVBoxLayout(framAcceso);
    marco->setContentsMargins(16, 14, 16, 16);
    marco->setSpacing(12);
    marco->addWidget(Label1[1]);
    marco->addLayout(grilla);
    marco->addStretch(1);

    // Registered connections.
    Label1[2] = Etiqueta(this, "Label1_2", QStringLiteral("Conexiones registradas"));
    Label1[2]->setFont(titulo);
    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setToolTip(QStringLiteral("Conexiones registradas"));
    // Segoe UI only where it is installed; elsewhere the list keeps its default font.
    if (QFontDatabase::families().contains(QStringLiteral("Segoe UI"))) {
        QFont f = lstBases->font();
        f.setFamily(QStringLiteral("Segoe UI"));
        lstBases->setFont(f);
    }
    lstBases->setMinimumWidth(240);
    lstBases->setStyleSheet(QStringLiteral("QListWidget#lstBases::item { padding: 4px 6px; }"));
    CmdRegistrar = Boton(this, "CmdRegistrar", QStringLiteral("Registrar"));
    CmdRegistrar->setToolTip(QStringLiteral("Registrar la conexión ingresada en este equipo"));
    auto* lista = new QVBoxLayout;
    lista->setSpacing(8);
    lista->addWidget(Label1[2]);
    lista->addWidget(lstBases, 1);
    lista->addWidget(CmdRegistrar, 0, Qt::AlignRight);

    auto* cuerpo = new QHBoxLayout;
    cuerpo->setSpacing(16);
    cuerpo->addWidget(framAcceso, 3);
    cuerpo->addLayout(lista, 2);

    // Vendor link and buttons.
    Label8 = Etiqueta(this, "Label8", Q(acceso::kDireccionFabricante));
    Label8->setStyleSheet(QStringLiteral("color: #1F5FAF; text-decoration: underline;"));
    Label8->setCursor(Qt::PointingHandCursor);
    Label8->setToolTip(Q(acceso::kDireccionFabricante));
    CmdLineaComando = Boton(this, "CmdLineaComando", QStringLiteral("Crear Acceso Directo"));
    CmdLineaComando->setToolTip(QStringLiteral("Crear en el escritorio un acceso directo a esta conexión"));
    bcAceptar = Boton(this, "bcAceptar", QStringLiteral("Conectar"));
    bcAceptar->setMinimumWidth(110);
    bcAceptar->setStyleSheet(QStringLiteral(
        "QPushButton#bcAceptar { background: #1F5FAF; color: white; border: 1px solid #174A88; border-radius: 4px; "
        "padding: 4px 16px; }"
        "QPushButton#bcAceptar:hover { background: #2A6DC0; }"
        "QPushButton#bcAceptar:focus { border: 2px solid #0E3566; }"
        "QPushButton#bcAceptar:pressed { background: #174A88; }"));
    bcCancelar = Boton(this, "bcCancelar", QStringLiteral("Cancelar"));
    bcCancelar->setMinimumWidth(110);

    auto* pie = new QHBoxLayout;
    pie->setSpacing(8);
    pie->addWidget(Label8);
    pie->addStretch(1);
    pie->addWidget(CmdLineaComando);
    pie->addSpacing(12);
    pie->addWidget(bcAceptar);
    pie->addWidget(bcCancelar);

    auto* cabecera = new QVBoxLayout;
    cabecera->setSpacing(2);
    cabecera->addWidget(Label7);
    cabecera->addWidget(Label1[0]);

    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(20, 16, 20, 16);
    todo->setSpacing(12);
    todo->addLayout(cabecera);
    todo->addWidget(Line1);
    todo->addLayout(cuerpo, 1);
    todo->addLayout(pie);

    // Focus runs through the entry boxes, then the two main buttons, then the list, Registrar and
    // the shortcut button.
    setTabOrder(TxtUserId, TxtUserPassword);
    setTabOrder(TxtUserPassword, TxtDbName);
    setTabOrder(TxtDbName, TxtServidor);
    setTabOrder(TxtServidor, TxtPuerto);
    setTabOrder(TxtPuerto, CboPlataformaDB);
    setTabOrder(CboPlataformaDB, bcAceptar);
    setTabOrder(bcAceptar, bcCancelar);
    setTabOrder(bcCancelar, lstBases);
    setTabOrder(lstBases, CmdRegistrar);
    setTabOrder(CmdRegistrar, CmdLineaComando);

    // Filtered for focus changes reported to m_.PonerFoco, for Enter and list keys, and, for
    // Label8, for its click.
    for (QWidget* w : std::initializer_list<QWidget*>{TxtUserId, TxtUserPassword, TxtDbName, TxtServidor, TxtPuerto,
                                                      CboPlataformaDB, lstBases, bcAceptar, bcCancelar, CmdRegistrar,
                                                      CmdLineaComando, Label8})
        w->installEventFilter(this);

    connect(TxtDbName, &QLineEdit::textChanged, this, [this] { Evento([this] { m_.TxtDbName_Change(); }); });
    connect(TxtServidor, &QLineEdit::textChanged, this, [this] { Evento([this] { m_.TxtServidor_Change(); }); });
    connect(TxtUserPassword, &QLineEdit::textChanged, this,
            [this] { Evento([this] { m_.TxtUserPassword_Change(); }); });
    // currentRowChanged also covers keyboard moves; a mouse click on a new row raises both
    // signals, so lstBases_Click runs once for each.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this] { Evento([this] { m_.lstBases_Click(); }); });
    connect(lstBases, &QListWidget::itemClicked, this, [this] { Evento([this] { m_.lstBases_Click(); }); });
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] { Evento([this] { m_.lstBases_DblClick(); }); });
    // An empty handler: the cycle alone copies the new combo index into m_ and shows whatever that
    // changes.
    connect(CboPlataformaDB, &QComboBox::currentIndexChanged, this, [this] { Evento([] {}); });
    connect(bcAceptar, &QPushButton::clicked, this, [this] { Evento([this] { m_.bcAceptar_Click(); }); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { Evento([this] { m_.bcCancelar_Click(); }); });
    connect(CmdRegistrar, &QPushButton::clicked, this, [this] { Evento([this] { m_.CmdRegistrar_Click(); }); });
    connect(CmdLineaComando, &QPushButton::clicked, this, [this] { Evento([this] { m_.CmdLineaComando_Click(); }); });
}

void frmAcceso::Centrar() {
    // Example: an available width of 1920 and a dialog 600 wide put the left edge 660 past the
    // area's x; with no screen at all the dialog stays where it is.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect g = s->availableGeometry();
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

// Matched by address, not by name: only the five boxes held in m_ map to a widget, and any other
// CajaTexto gives nullptr.
QLineEdit* frmAcceso::CajaDe(const acceso::CajaTexto& c) const {
    if (&c == &m_.TxtUserId) return TxtUserId;
    if (&c == &m_.TxtUserPassword) return TxtUserPassword;
    if (&c == &m_.TxtDbName) return TxtDbName;
    if (&c == &m_.TxtServidor) return TxtServidor;
    if (&c == &m_.TxtPuerto) return TxtPuerto;
    return nullptr;
}

void frmAcceso::Tomar() {
    for (acceso::CajaTexto* c : {&m_.TxtUserId, &m_.TxtUserPassword, &m_.TxtDbName, &m_.TxtServidor, &m_.TxtPuerto})
        c->Text = CajaDe(*c)->text().toStdString();
    // currentRow and currentIndex are -1 when nothing is current, and that is what m_ receives.
    m_.lstBases.ListIndex = lstBases->currentRow();
    m_.CboPlataformaDB.ListIndex = CboPlataformaDB->currentIndex();
}

void frmAcceso::Volcar() {
    const bool antes = volcando_;
    volcando_ = true;
    for (acceso::CajaTexto* c : {&m_.TxtUserId, &m_.TxtUserPassword, &m_.TxtDbName, &m_.TxtServidor, &m_.TxtPuerto}) {
        QLineEdit* e = CajaDe(*c);
        // Only changed texts are set, so a box being typed in keeps its cursor and selection, and
        // unchanged boxes raise no textChanged.
        if (e->text().toStdString() != c->Text) {
            e->setText(Q(c->Text));
            // The focused box keeps its cursor; the others show the beginning of the text.
            if (!e->hasFocus()) e->setCursorPosition(0);
        }
        QPalette p = e->palette();
        // kColorSistema takes the dialog's own text colour; any other value is read as 0x00BBGGRR,
        // so 0x0000FF gives red.
        p.setColor(QPalette::Text, c->ForeColor == acceso::kColorSistema ? palette().color(QPalette::Text)
                                                                         : ColorDe(c->ForeColor));
        e->setPalette(p);
        if (c->SeleccionPendiente) {
            // Selected backwards: the cursor stays at the start, so a long hint shows its beginning.
            e->setSelection(c->SelStart + c->SelLength, -c->SelLength);
            c->SeleccionPendiente = false;
        }
    }
    QStringList items;
    for (const std::string& s : m_.lstBases.Items) items << Q(s);
    QStringList actuales;
    for (int i = 0; i < lstBases->count(); ++i) actuales << lstBases->item(i)->text();
    // The list is rebuilt only when its texts differ, so the current row and scroll position
    // survive an unchanged list.
    if (items != actuales) {
        lstBases->clear();
        lstBases->addItems(items);
    }
    // These writes raise currentRowChanged and currentIndexChanged, which Evento ignores while
    // volcando_ is set.
    if (lstBases->currentRow() != m_.lstBases.ListIndex) lstBases->setCurrentRow(m_.lstBases.ListIndex);
    if (CboPlataformaDB->currentIndex() != m_.CboPlataformaDB.ListIndex)
        CboPlataformaDB->setCurrentIndex(m_.CboPlataformaDB.ListIndex);
    // Focus moves only when m_.Foco names a widget other than the one last shown, so the user can
    // tab away without the next cycle pulling the focus back.
    if (m_.Foco != focoMostrado_) {
        focoMostrado_ = m_.Foco;
        // Found by object name; a name with no widget leaves the focus where it is.
        if (auto* w = findChild<QWidget*>(Q(m_.Foco))) w->setFocus(Qt::OtherFocusReason);
    }
    // Restores the value found on entry rather than forcing false.
    volcando_ = antes;
    // Nothing closes before the dialog is shown. done ends exec with Accepted when m_.Aceptar is
    // set and Rejected otherwise; reject is not used here because it would run bcCancelar_Click
    // again.
    if (!m_.Visible && isVisible()) done(m_.Aceptar ? QDialog::Accepted : QDialog::Rejected);
}

void frmAcceso::Evento(const std::function<void()>& manejador) {
    // Signals raised by Volcar's own writes, or during Form_Load, end here.
    if (volcando_) return;
    Tomar();
    manejador();
    Volcar();
}

void frmAcceso::EstablecerTexto(acceso::CajaTexto& caja, const std::string& texto) {
    // A box set from outside goes through the same cycle, so the widget and m_ stay in step.
    Evento([&] { m_.EstablecerTexto(caja, texto); });
}

void frmAcceso::EstablecerPlataforma(int indice) {
    // The index is set after Tomar, so Volcar moves the combo to it instead of Tomar overwriting
    // it.
    Evento([&] { m_.CboPlataformaDB.ListIndex = indice; });
}

bool frmAcceso::eventFilter(QObject* objeto, QEvent* evento) {
    switch (evento->type()) {
        case QEvent::FocusIn: {
            const std::string nombre = objeto->objectName().toStdString();
            focoMostrado_ = nombre;  // the focus is already where the model will put it
            Evento([&] { m_.PonerFoco(nombre); });
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (objeto == lstBases) {
                // Every key on the list goes to the handler as a Qt key code, and the event still
                // reaches the list.
                Evento([&] { m_.lstBases_KeyDown(k->key()); });
                break;
            }
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) break;
            // No button is the dialog's default (Enter in a box moves on); Enter presses the
            // button that has the focus.
            if (auto* b = qobject_cast<QPushButton*>(objeto)) {
                // The click runs the button's usual handler through its clicked connection; the
                // key is consumed.
                b->click();
                return true;
            }
            for (acceso::CajaTexto* c : {&m_.TxtUserId, &m_.TxtUserPassword, &m_.TxtDbName, &m_.TxtServidor}) {
                if (objeto == CajaDe(*c)) {
                    // Enter reaches Caja_KeyPress as 13, for the four boxes other than TxtPuerto.
                    Evento([&] { m_.Caja_KeyPress(*c, 13); });
                    return true;  // Enter only moves the focus; it must not reach a default button
                }
            }
            // Enter in the port box is consumed with no handler.
            if (objeto == TxtPuerto) return true;
            break;
        }
        case QEvent::MouseButtonRelease:
            if (objeto == Label8 && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton)
                Evento([this] { m_.Label8_Click(); });
            break;
        default:
            break;
    }
    // Events not consumed above go on to the widget as usual.
    return QDialog::eventFilter(objeto, evento);
}

void frmAcceso::showEvent(QShowEvent* e) {
    // m_ is marked visible before showing, so a cycle run once the dialog is up does not close it
    // at once.
    m_.Visible = true;
    QDialog::showEvent(e);
}

// Escape and the window's close button go through bcCancelar_Click; the dialog only closes when
// that leaves m_.Visible false and Volcar calls done.
void frmAcceso::reject() { Evento([this] { m_.bcCancelar_Click(); }); }

}  // namespace ixo::ui
