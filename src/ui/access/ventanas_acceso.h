#pragma once
// The Qt forms behind the data-access layer's window interfaces (data/ventanas_datos.h): the
// access window for PedirParametros and the reconnection window for the attempt loop.
#include <QPointer>

#include "data/ventanas_datos.h"
#include "ui/access/frm_acceso.h"
#include "ui/access/frm_reconectar.h"

namespace ixo::ui {

// Loads frmAcceso (Form_Load runs), fills database, server, user, password and platform the
// way a caller does, shows it modally, reads the entries back and unloads it.
class VentanaAccesoQt : public VentanaAcceso {
public:
    void Mostrar(DatosAcceso& d) override;
    void Ocultar() override;
    // The window while Mostrar runs, else nullptr.
    frmAcceso* Ventana() const { return ventana_; }

private:
    QPointer<frmAcceso> ventana_;
};

// frmReconectar for the attempt loop: loaded on first use, shown without blocking, unloaded by
// Descargar. The buttons set Cancelar and Reintentar, which the loop reads after letting
// pending events run.
class VentanaReconexionQt : public VentanaReconexion {
public:
    ~VentanaReconexionQt() override;
    void Cargar() override;
    void Mostrar() override;
    void Refrescar() override;
    void Descargar() override;
    void EstablecerMensaje(const std::string& texto) override;
    void EstablecerProgreso(int valor) override;
    void HabilitarReintentar(bool habilitado) override;
    // The pause between attempts keeps the window painted and its buttons answering.
    void Esperar(int milisegundos) override;
    frmReconectar* Ventana() const { return ventana_; }

private:
    frmReconectar& Asegurar();
    QPointer<frmReconectar> ventana_;
};

namespace access {
// Installs both Qt windows for the run (the GUI's main calls it once).
void Instalar();
}  // namespace access

}  // namespace ixo::ui
