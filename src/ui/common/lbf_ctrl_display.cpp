/*
 * Implements the progress notice that Dll_Display creates through the factory Instalar registers.
 * The constructor builds three text lines beside a drawn spinner and a hidden cancel button,
 * starts an 80 ms timer that advances the spinner frame, and centres the window on its screen. The
 * override methods set the title and lines, show or hide the window and the button, and read back
 * the lines and the button caption. Clicking the button only changes its caption, so whoever polls
 * CaptionCancelar sees the request.
 */
#include "ui/common/lbf_ctrl_display.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace ixo::ui {

// The image list: twelve frames of a spinner, drawn rather than loaded from files.
class Animacion : public QWidget {
public:
    // A fixed 48 by 48 size keeps the spinner from stretching with the layout.
    explicit Animacion(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("Image1"));
        setFixedSize(48, 48);
    }
    void MostrarCuadro(int n) {
        cuadro_ = n;
        update();
    }
    int Cuadro() const { return cuadro_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        // With cuadro_ 5, spoke 4 (at 120 degrees) gets distance 0 and full opacity, spoke 3
        // distance 1 and alpha 236, and spoke 5 distance 11 and alpha 46.
        for (int i = 0; i < 12; ++i) {
            // The spoke of the current frame is darkest; the ones behind it fade out.
            int distancia = (cuadro_ - 1 - i + 12) % 12;
            QColor c(0x1F, 0x5F, 0xAF);
            // Distances run 0 to 11, so alpha runs from 255 down to 255 - 11 * 19 = 46 and never
            // reaches zero.
            c.setAlpha(255 - distancia * 19);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.save();
            p.rotate(i * 30.0);
            // Each spoke is 5 px wide and spans 10 to 21 px from the centre; 12 steps of 30
            // degrees close the circle.
            p.drawRoundedRect(QRectF(-2.5, -21, 5, 11), 2.5, 2.5);
            p.restore();
        }
    }

private:
    int cuadro_ = 1;
};

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Lbf_CtrlDisplay"));
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setModal(false);
    // Customising the title bar with only the title hint leaves no close, minimise or maximise
    // buttons, so the operator cannot close the notice from its frame.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setMinimumWidth(380);

    Image1 = new Animacion(this);
    auto* lineas = new QVBoxLayout;
    // Three line labels with names LblCtrol_0 to LblCtrol_2; only the first is bold.
    for (int i = 0; i < 3; ++i) {
        LblCtrol[i] = new QLabel(this);
        LblCtrol[i]->setObjectName(QStringLiteral("LblCtrol_%1").arg(i));
        LblCtrol[i]->setMinimumWidth(260);
        lineas->addWidget(LblCtrol[i]);
    }
    QFont negrita = LblCtrol[0]->font();
    negrita.setBold(true);
    LblCtrol[0]->setFont(negrita);

    // Hidden until MostrarCancelar(true); a click swaps the caption to kCaptionAbortado and does
    // nothing else.
    CmdDisplayCancelar = new QPushButton(QString::fromUtf8(kCaptionCancelar), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setVisible(false);
    connect(CmdDisplayCancelar, &QPushButton::clicked, this,
            [this] { CmdDisplayCancelar->setText(QString::fromUtf8(kCaptionAbortado)); });

    auto* fila = new QHBoxLayout;
    fila->addWidget(Image1, 0, Qt::AlignTop);
    fila->addSpacing(12);
    fila->addLayout(lineas, 1);
    auto* todo = new QVBoxLayout(this);
    todo->setContentsMargins(18, 16, 18, 14);
    todo->addLayout(fila);
    todo->addWidget(CmdDisplayCancelar, 0, Qt::AlignRight);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(80);
    // Frames cycle 1 to 12: 12 % 12 + 1 gives 1 and 1 % 12 + 1 gives 2, so a full turn takes 12 *
    // 80 = 960 ms. The timer runs from construction, shown or not.
    connect(Timer1, &QTimer::timeout, this, [this] { Image1->MostrarCuadro(Image1->Cuadro() % 12 + 1); });
    Timer1->start();

    Image1->MostrarCuadro(1);
    // Translucency is a wish: a platform without it shows the window opaque.
    setWindowOpacity(200.0 / 255.0);
    // The size is settled before Centrar so that centring uses the final width and height.
    adjustSize();
    Centrar();
}

void Lbf_CtrlDisplay::Centrar() {
    // A window not yet shown may have no screen, hence the primary screen; with neither, the
    // window stays where it is.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    QRect g = s->availableGeometry();
    // On an available area of 1920 x 1040 at the origin, a 380 x 150 window goes to (770, 445).
    move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
}

void Lbf_CtrlDisplay::EstablecerTitulo(const std::string& titulo) { setWindowTitle(QString::fromStdString(titulo)); }
void Lbf_CtrlDisplay::MostrarCancelar(bool visible) {
    CmdDisplayCancelar->setVisible(visible);
    // Showing or hiding the button changes the needed height, so the window is resized to fit.
    adjustSize();
}
void Lbf_CtrlDisplay::Mostrar() {
    // Centring again on each show accounts for size changes since the last time.
    Centrar();
    show();
    raise();
}
void Lbf_CtrlDisplay::Ocultar() { hide(); }
// at() throws std::out_of_range for an index outside 0 to 2.
void Lbf_CtrlDisplay::EstablecerLinea(int i, const std::string& t) { LblCtrol.at(i)->setText(QString::fromStdString(t)); }
std::string Lbf_CtrlDisplay::Linea(int i) const { return LblCtrol.at(i)->text().toStdString(); }
std::string Lbf_CtrlDisplay::CaptionCancelar() const { return CmdDisplayCancelar->text().toStdString(); }
void Lbf_CtrlDisplay::Repintar() { repaint(); }
int Lbf_CtrlDisplay::Cuadro() const { return Image1->Cuadro(); }

void Lbf_CtrlDisplay::Instalar() {
    // Each window the factory makes has no parent.
    Dll_Display::EstablecerFabrica([] { return std::make_unique<Lbf_CtrlDisplay>(); });
}

}  // namespace ixo::ui
