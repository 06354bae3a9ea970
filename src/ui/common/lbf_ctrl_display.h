#pragma once
// Lbf_CtrlDisplay: the progress notice window. Centred, three text lines, a 12-frame spinner
// driven by a timer, an optional cancel button whose caption carries the cancel request, and
// translucent (200/255) where the platform allows.
#include <QDialog>
#include <array>

#include "common/display.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ixo::ui {

class Animacion;

class Lbf_CtrlDisplay : public QDialog, public VentanaCartel {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    void EstablecerTitulo(const std::string& titulo) override;
    void MostrarCancelar(bool visible) override;
    void Mostrar() override;
    void Ocultar() override;
    void EstablecerLinea(int indice, const std::string& texto) override;
    std::string Linea(int indice) const override;
    std::string CaptionCancelar() const override;
    void Repintar() override;
    bool Visible() const override { return isVisible(); }

    int Cuadro() const;  // frame shown, 1..12

    // Makes Dll_Display use this window.
    static void Instalar();

private:
    void Centrar();
    std::array<QLabel*, 3> LblCtrol{};
    Animacion* Image1 = nullptr;
    QPushButton* CmdDisplayCancelar = nullptr;
    QTimer* Timer1 = nullptr;
};

}  // namespace ixo::ui
