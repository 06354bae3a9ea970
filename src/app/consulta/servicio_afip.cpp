#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

namespace {
ServicioAfip* instalado = nullptr;
}  // namespace

ServicioAfip& Afip() {
    if (instalado) return *instalado;
    return ServicioAfipModulo();
}

ServicioAfip* EstablecerServicioAfip(ServicioAfip* s) {
    ServicioAfip* previo = instalado;
    instalado = s;
    return previo;
}

}  // namespace ixo::consulta
