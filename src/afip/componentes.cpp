#include "afip/componentes.h"

#include "afip/ws/fabrica.h"
#include "afip/ws/llamadas.h"
#include "common/archivo_ini.h"
#include "common/proceso.h"
#include "common/texto.h"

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

// The request/response log named in ZI000ro.INI ([AFIP] RegistroLlamadas), read when a
// component is created; the environment variable CONSULTAIXO_AFIP_REGISTRO, read by the
// components themselves, wins.
void AplicarRegistroLlamadas() {
    if (auto e = proceso::Entorno("CONSULTAIXO_AFIP_REGISTRO"); e && !e->empty()) return;
    const std::string carpeta = texto::Recortar(ArchivoIni().LeerClave("ZI000ro.INI", "AFIP", "RegistroLlamadas", ""));
    if (!carpeta.empty()) ws::FijarRegistroLlamadas(carpeta);
}

template <class T, class F>
std::shared_ptr<T> Obtener(std::shared_ptr<T>& guardado, F crear) {
    if (!guardado) {
        AplicarRegistroLlamadas();
        guardado = crear();
    }
    return guardado;
}

}  // namespace

std::shared_ptr<ws::WSAA> ObtenerWSAA() { return Obtener(Guardados().wsaa, ws::CrearWSAA); }
std::shared_ptr<ws::WSFEv1> ObtenerWSFEv1() { return Obtener(Guardados().wsfe, ws::CrearWSFEv1); }
std::shared_ptr<ws::WSCDC> ObtenerWSCDC() { return Obtener(Guardados().wscdc, ws::CrearWSCDC); }

void DescartarComponentes() { Guardados() = Componentes{}; }

}  // namespace ixo::afip
