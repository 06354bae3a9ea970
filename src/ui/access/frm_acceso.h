#pragma once
// frmAcceso, "Control de Acceso": choose or type a connection and the application user's name
// and password. The behaviour lives in acceso::ModeloAcceso; this dialog shows the model's
// boxes, list and flags in widgets (each named as the control it shows) and hands every event
// to the model: widgets are copied into the model, the handler runs, the model is copied back.
#include <QDialog>
#include <functional>
#include <string>

#include "app/acceso/modelo_acceso.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ixo::ui {

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    // Loading the window: builds it, centres it and runs Form_Load.
    explicit frmAcceso(QWidget* parent = nullptr);

    acceso::ModeloAcceso& Modelo() { return m_; }
    bool Aceptar() const { return m_.Aceptar; }

    // Sets a box's text as a caller does (its Change event runs) and shows the result.
    void EstablecerTexto(acceso::CajaTexto& caja, const std::string& texto);
    void EstablecerPlataforma(int indice);
    // Shows the model's current state in the widgets.
    void Actualizar() { Volcar(); }

    // The appearance step of loading (fonts and styles of the session), installed by the
    // start-up; called with the window and true.
    static void EstablecerApariencia(std::function<void(QWidget*, bool)> aplicar);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;  // Esc and the close box act as "Cancelar"
    void showEvent(QShowEvent* e) override;

private:
    void Construir();
    void Centrar();
    void Tomar();
    void Volcar();
    // Runs a model handler between the two copies; ignored while the widgets are being updated.
    void Evento(const std::function<void()>& manejador);
    QLineEdit* CajaDe(const acceso::CajaTexto& c) const;

    acceso::ModeloAcceso m_;
    bool volcando_ = false;
    std::string focoMostrado_;

    QLabel* Label1[3]{};
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr,
           *Label7 = nullptr, *Label8 = nullptr;
    QFrame* Line1 = nullptr;
    QFrame* framAcceso = nullptr;
    QLineEdit *TxtUserId = nullptr, *TxtUserPassword = nullptr, *TxtDbName = nullptr, *TxtServidor = nullptr,
              *TxtPuerto = nullptr;
    QComboBox* CboPlataformaDB = nullptr;
    QListWidget* lstBases = nullptr;
    QPushButton *bcAceptar = nullptr, *bcCancelar = nullptr, *CmdRegistrar = nullptr, *CmdLineaComando = nullptr;
};

}  // namespace ixo::ui
