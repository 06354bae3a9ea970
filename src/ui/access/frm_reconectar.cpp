/*
 * Shows a non-modal warning window while a lost connection is retried: an icon beside a wrapped
 * message and a progress bar, with "Reintentar" and "Cerrar Sistema" underneath. The constructor
 * builds and centres the window. The owner then drives it through EstablecerMensaje,
 * EstablecerProgreso and HabilitarReintentar. The buttons only call the owner's alReintentar and
 * alCancelar callbacks. Closing the window by the close box or by Esc is refused, so only its
 * owner can remove it.
 */
#include "ui/access/frm_reconectar.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace ixo::ui {

frmReconectar::frmReconectar(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmReconectar"));
    setWindowTitle(QString::fromUtf8(kTitulo));
    setModal(false);
    // CustomizeWindowHint with only WindowTitleHint keeps the title but drops the close, minimise
    // and maximise buttons from the frame.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The font changes only where that family is installed; elsewhere the dialog keeps the
    // application font.
    if (QFontDatabase::families().contains(QStringLiteral("Segoe UI"))) {
        QFont f = font();
        f.setFamily(QStringLiteral("Segoe UI"));
        setFont(f);
    }

    auto* icono = new QLabel(this);
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    icono->setAlignment(Qt::AlignTop);

    lblMensaje = new QLabel(QString::fromUtf8(kTitulo), this);
    lblMensaje->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje->setWordWrap(true);
    lblMensaje->setMinimumWidth(320);
    // Reserves two lines of text, so a two-line message does not make the window grow.
    lblMensaje->setMinimumHeight(lblMensaje->fontMetrics().lineSpacing() * 2);

    prgIntentos = new QProgressBar(this);
    prgIntentos->setObjectName(QStringLiteral("prgIntentos"));
    // Values outside 0 to 100 are ignored by QProgressBar, so a call with 150 leaves the bar where
    // it was.
    prgIntentos->setRange(0, 100);
    prgIntentos->setValue(0);
    prgIntentos->setTextVisible(true);

    CmdReintentar = new QPushButton(QStringLiteral("Reintentar"), this);
    CmdReintentar->setObjectName(QStringLiteral("CmdReintentar"));
    CmdReintentar->setEnabled(false);
    // With auto-default off on both buttons, Enter presses neither of them.
    CmdReintentar->setAutoDefault(false);
    CmdReintentar->setMinimumWidth(110);
    cmdCancelar = new QPushButton(QStringLiteral("Cerrar Sistema"), this);
    cmdCancelar->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar->setAutoDefault(false);
    cmdCancelar->setMinimumWidth(110);
    // An unset callback makes the click do nothing.
    connect(CmdReintentar, &QPushButton::clicked, this, [this] {
        if (alReintentar) alReintentar();
    });
    connect(cmdCancelar, &QPushButton::clicked, this, [this] {
        if (alCancelar) alCancelar();
    });

    auto* texto = new QVBoxLayout;
    texto->setSpacing(10);
    texto->addWidget(lblMensaje);
    texto->addWidget(prgIntentos);
    auto* arriba = new QHBoxLayout;
    arriba->setSpacing(14);
    arriba->addWidget(icono, 0, Qt::AlignTop);
    arriba->addLayout(texto, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(CmdReintentar);
    botones->addWidget(cmdCancelar);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(20, 18, 20, 16);
    todo->setSpacing(16);
    todo->addLayout(arriba);
    todo->addLayout(botones);

    // The size must be final before Centrar uses width() and height().
    adjustSize();
    Centrar();
}

void frmReconectar::Centrar() {
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect g = s->availableGeometry();
    // With an available area of 1920×1040 at (0,0) and a 400×160 window, the window moves to (760,
    // 440).
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

void frmReconectar::EstablecerMensaje(const QString& texto) {
    QString t = texto;
    // Windows line ends become single newlines before the text reaches the label.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblMensaje->setText(t);
}

void frmReconectar::EstablecerProgreso(int valor) { prgIntentos->setValue(valor); }
void frmReconectar::HabilitarReintentar(bool habilitado) { CmdReintentar->setEnabled(habilitado); }

// Ignoring the event keeps the close box and Alt+F4 from closing the window.
void frmReconectar::closeEvent(QCloseEvent* e) { e->ignore(); }

void frmReconectar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return;  // Esc must not hide the window under the loop
    QDialog::keyPressEvent(e);
}

}  // namespace ixo::ui
