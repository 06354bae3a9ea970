/*
 * Connects the data layer's two window interfaces to the Qt dialogs. VentanaAccesoQt runs a
 * frmAcceso modally on the stack. Values go in through the form's setters, so its Change handlers
 * run, and they are read back from the form's model. VentanaReconexionQt creates frmReconectar on
 * first use through Asegurar and keeps it until Descargar. Its buttons set the Cancelar and
 * Reintentar flags, which the caller reads after Esperar has let pending events run. Instalar
 * registers one static instance of each window.
 */
#include "ui/access/ventanas_acceso.h"

#include <QEventLoop>
#include <QTimer>

namespace ixo::ui {

void VentanaAccesoQt::Mostrar(DatosAcceso& d) {
    // No parent: the window centres itself on the screen, and no other window's end can take
    // it away while it is on screen.
    frmAcceso f;
    // Held while exec runs, so that Ocultar can hide the dialog from inside the modal loop.
    ventana_ = &f;
    acceso::ModeloAcceso& m = f.Modelo();
    f.EstablecerTexto(m.TxtDbName, d.BaseDatos);
    f.EstablecerTexto(m.TxtServidor, d.Servidor);
    f.EstablecerTexto(m.TxtUserId, d.Usuario);
    f.EstablecerTexto(m.TxtUserPassword, d.Clave);
    f.EstablecerPlataforma(d.Plataforma);
    f.exec();
    // Values are read from the model rather than the widgets, because each event copies the
    // widgets into the model.
    d.BaseDatos = m.TxtDbName.Text;
    d.Servidor = m.TxtServidor.Text;
    d.Usuario = m.TxtUserId.Text;
    d.Clave = m.TxtUserPassword.Text;
    d.Plataforma = m.CboPlataformaDB.ListIndex;
    d.Aceptar = m.Aceptar;
    ventana_ = nullptr;
}

void VentanaAccesoQt::Ocultar() {
    if (ventana_) ventana_->hide();
}

VentanaReconexionQt::~VentanaReconexionQt() { delete ventana_; }

// Every public method goes through this, so the window is created by whichever call comes first.
frmReconectar& VentanaReconexionQt::Asegurar() {
    if (!ventana_) {
        ventana_ = new frmReconectar;
        // The window is destroyed only by Descargar or the destructor, never by closing.
        ventana_->setAttribute(Qt::WA_DeleteOnClose, false);
        ventana_->alCancelar = [this] { Cancelar = true; };
        ventana_->alReintentar = [this] { Reintentar = true; };
    }
    return *ventana_;
}

void VentanaReconexionQt::Cargar() {
    frmReconectar& w = Asegurar();
    // The flag is cleared on each load, so a click from an earlier series does not cancel the new
    // one.
    Cancelar = false;
    w.EstablecerProgreso(0);
}

void VentanaReconexionQt::Mostrar() {
    frmReconectar& w = Asegurar();
    w.show();
    w.raise();
}

// repaint paints at once instead of queuing an update.
void VentanaReconexionQt::Refrescar() { Asegurar().repaint(); }

void VentanaReconexionQt::Descargar() {
    delete ventana_;
    ventana_ = nullptr;
}

void VentanaReconexionQt::EstablecerMensaje(const std::string& texto) {
    Asegurar().EstablecerMensaje(QString::fromStdString(texto));
}

void VentanaReconexionQt::EstablecerProgreso(int valor) { Asegurar().EstablecerProgreso(valor); }

void VentanaReconexionQt::HabilitarReintentar(bool habilitado) { Asegurar().HabilitarReintentar(habilitado); }

void VentanaReconexionQt::Esperar(int milisegundos) {
    QEventLoop espera;
    // The timer is tied to the local loop, so it fires only while the loop exists. Esperar(500)
    // returns after about 500 ms, having processed clicks in the meantime.
    QTimer::singleShot(milisegundos, &espera, &QEventLoop::quit);
    espera.exec();
}

namespace access {
void Instalar() {
    // Static locals last until the program ends, and a repeated call registers the same two
    // objects again.
    static VentanaAccesoQt acceso;
    static VentanaReconexionQt reconexion;
    EstablecerVentanaAcceso(&acceso);
    EstablecerVentanaReconexion(&reconexion);
}
}  // namespace access

}  // namespace ixo::ui
