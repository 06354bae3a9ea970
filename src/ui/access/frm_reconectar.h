#pragma once
// frmReconectar: shown without blocking while the data-access layer tries to restore a lost
// connection. A message with the routine that lost it, the share of the current series of
// attempts already made, "Reintentar" (enabled only during the last attempt of a series) and
// "Cerrar Sistema".
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ixo::ui {

class frmReconectar : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitulo = "Intentando reconectar con el servidor…";

    // Loading: centred on the screen, progress 0, "Reintentar" disabled.
    explicit frmReconectar(QWidget* parent = nullptr);

    void EstablecerMensaje(const QString& texto);
    void EstablecerProgreso(int valor);
    void HabilitarReintentar(bool habilitado);

    // What the two buttons do (set by the owner).
    std::function<void()> alReintentar;
    std::function<void()> alCancelar;

protected:
    // The window goes away only with the attempt loop; its buttons are the way out.
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Centrar();
    QLabel* lblMensaje = nullptr;
    QProgressBar* prgIntentos = nullptr;
    QPushButton* CmdReintentar = nullptr;
    QPushButton* cmdCancelar = nullptr;
};

}  // namespace ixo::ui
