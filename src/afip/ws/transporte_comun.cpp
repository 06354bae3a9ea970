// What the two transports (libcurl, WinHTTP) share: the answers the tests put in place of a
// server, the switch for servers that need the reduced TLS security level, and the settings a
// LoteHttps hands to each of its clients.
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

std::string LoteHttps::Preparar(const std::string& archivoCA) {
    for (Ranura& r : ranuras_)
        if (std::string e = r.cliente->Preparar(archivoCA); !e.empty()) return e;
    archivoCA_ = archivoCA;
    preparado_ = true;
    return {};
}

void LoteHttps::TiempoEspera(long segundos) {
    tiempoEspera_ = segundos > 0 ? segundos : 60;
    for (Ranura& r : ranuras_) r.cliente->TiempoEspera(tiempoEspera_);
}

void LoteHttps::Proxy(const std::string& proxy) {
    proxy_ = proxy;
    for (Ranura& r : ranuras_) r.cliente->Proxy(proxy);
}

}  // namespace ixo::afip::ws
