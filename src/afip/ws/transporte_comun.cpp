// What the two transports (libcurl, WinHTTP) share: the answers the tests put in place of a
// server, and the switch for servers that need the reduced TLS security level.
#include "afip/ws/transporte.h"
#include "afip/ws/transporte_interno.h"

#include <atomic>

#include "common/proceso.h"

namespace ixo::afip::ws {
namespace {

std::atomic<int> gSeguridadReducida{-1};  // -1: not decided, read the environment
RespuestaSimulada gSimulada;

}  // namespace

void SimularRespuestas(RespuestaSimulada responder) { gSimulada = std::move(responder); }

const RespuestaSimulada& RespuestasSimuladas() { return gSimulada; }

void PermitirSeguridadTlsReducida(bool permitir) { gSeguridadReducida = permitir ? 1 : 0; }

bool SeguridadTlsReducida() {
    int v = gSeguridadReducida.load();
    if (v < 0) {
        auto e = proceso::Entorno("CONSULTAIXO_AFIP_TLS_NIVEL");
        v = (e && *e == "1") ? 1 : 0;
        gSeguridadReducida = v;
    }
    return v == 1;
}

}  // namespace ixo::afip::ws
