#include "afip/componentes.h"

#include "afip/ws/fabrica.h"

namespace ixo::afip {
namespace {

// One user-interface thread: the module variables need no lock.
struct Componentes {
    std::shared_ptr<ws::WSAA> wsaa;
    std::shared_ptr<ws::WSFEv1> wsfe;
    std::shared_ptr<ws::WSCDC> wscdc;
};

Componentes& Guardados() {
    static Componentes c;
    return c;
}

template <class T, class F>
std::shared_ptr<T> Obtener(std::shared_ptr<T>& guardado, F crear) {
    if (!guardado) guardado = crear();
    return guardado;
}

}  // namespace

std::shared_ptr<ws::WSAA> ObtenerWSAA() { return Obtener(Guardados().wsaa, ws::CrearWSAA); }
std::shared_ptr<ws::WSFEv1> ObtenerWSFEv1() { return Obtener(Guardados().wsfe, ws::CrearWSFEv1); }
std::shared_ptr<ws::WSCDC> ObtenerWSCDC() { return Obtener(Guardados().wscdc, ws::CrearWSCDC); }

void DescartarComponentes() { Guardados() = Componentes{}; }

}  // namespace ixo::afip
