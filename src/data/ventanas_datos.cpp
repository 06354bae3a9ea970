/*
 * Keeps the access and reconnection windows in force in two file-scope pointers. When no window is
 * installed, a function-local default answers instead. The setters swap a pointer and return the
 * previous one, so whoever installs a window can put the old one back.
 */
#include "data/ventanas_datos.h"

#include <chrono>
#include <thread>

namespace ixo {

// The base pause blocks the calling thread for the whole interval; a negative count gives a
// zero-length pause.
void VentanaReconexion::Esperar(int milisegundos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milisegundos));
}

namespace {

// Without a window system nobody can confirm the access window.
class AccesoSinVentana : public VentanaAcceso {
public:
    void Mostrar(DatosAcceso& d) override { d.Aceptar = false; }
};

// Shows nothing; the attempts still run and pause between them.
class ReconexionSinVentana : public VentanaReconexion {
public:
    void Cargar() override {}
    void Mostrar() override {}
    void Refrescar() override {}
    void Descargar() override {}
    void EstablecerMensaje(const std::string&) override {}
    void EstablecerProgreso(int) override {}
    void HabilitarReintentar(bool) override {}
};

VentanaAcceso* gAcceso = nullptr;
VentanaReconexion* gReconexion = nullptr;

}  // namespace

VentanaAcceso& VentanaAccesoActual() {
    // Built on the first call and kept for the rest of the program, so the reference stays valid
    // whenever it is returned.
    static AccesoSinVentana porDefecto;
    return gAcceso ? *gAcceso : porDefecto;
}

VentanaAcceso* EstablecerVentanaAcceso(VentanaAcceso* w) {
    VentanaAcceso* previa = gAcceso;
    gAcceso = w;
    return previa;
}

VentanaReconexion& VentanaReconexionActual() {
    static ReconexionSinVentana porDefecto;
    return gReconexion ? *gReconexion : porDefecto;
}

VentanaReconexion* EstablecerVentanaReconexion(VentanaReconexion* w) {
    VentanaReconexion* previa = gReconexion;
    gReconexion = w;
    return previa;
}

}  // namespace ixo
