#pragma once
// The two windows the data-access class drives: the access window (frmAcceso), shown by
// PedirParametros to ask for connection parameters, and the reconnection window
// (frmReconectar), shown while a lost connection is being restored. The Qt forms implement
// these interfaces and install themselves; until then the defaults below stand in (no access
// window: every request counts as cancelled; a reconnection window that shows nothing).
#include <string>

namespace ixo {

// What PedirParametros puts into the access window and reads back from it.
struct DatosAcceso {
    std::string BaseDatos;   // TxtDbName
    std::string Servidor;    // TxtServidor
    std::string Usuario;     // application user (filled, not read back)
    std::string Clave;       // application user's password (filled, not read back)
    int Plataforma = 0;      // CboPlataformaDB: 0 SQL Server, anything greater Oracle
    bool Aceptar = false;    // the operator confirmed the window
};

class VentanaAcceso {
public:
    virtual ~VentanaAcceso() = default;
    // Loads the window with `d`, shows it modally and unloads it; the operator's entries and
    // the Aceptar flag come back in `d`.
    virtual void Mostrar(DatosAcceso& d) = 0;
    // Hides the window if it is still on screen (before the connection-failure question asks
    // for the parameters again).
    virtual void Ocultar() {}
};

// frmReconectar. The attempt loop of the data-access class sets the label, the progress and
// the "Reintentar" button's state; the window's buttons set Cancelar ("Cerrar Sistema") and
// Reintentar, which the loop reads after letting pending events run.
class VentanaReconexion {
public:
    virtual ~VentanaReconexion() = default;
    virtual void Cargar() = 0;                         // centres itself, progress 0
    virtual void Mostrar() = 0;                        // shown without blocking
    virtual void Refrescar() = 0;
    virtual void Descargar() = 0;
    virtual void EstablecerMensaje(const std::string& texto) = 0;   // lblMensaje
    virtual void EstablecerProgreso(int valor) = 0;                 // prgIntentos, 0..100
    virtual void HabilitarReintentar(bool habilitado) = 0;          // CmdReintentar
    // The pause between two attempts; blocks the user-interface thread like the original.
    virtual void Esperar(int milisegundos);

    bool Cancelar = false;
    bool Reintentar = false;
};

// The windows in force. Each setter installs w (not owned; nullptr goes back to the default)
// and returns the previous one.
VentanaAcceso& VentanaAccesoActual();
VentanaAcceso* EstablecerVentanaAcceso(VentanaAcceso* w);
VentanaReconexion& VentanaReconexionActual();
VentanaReconexion* EstablecerVentanaReconexion(VentanaReconexion* w);

}  // namespace ixo
