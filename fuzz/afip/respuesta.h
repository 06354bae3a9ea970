#pragma once
// The fuzz input as the answer of AFIP's server: every HTTP POST of the process is answered
// with it, with the status a server gives for such a body (500 for a SOAP fault, else 200).
#include <string>
#include <string_view>

#include "afip/ws/llamadas.h"
#include "afip/ws/transporte.h"

namespace ixo::fuzz {

class RespuestaDeAfip {
public:
    RespuestaDeAfip() {
        // A server fault is retried; the retries are exercised, without the waits between them.
        ixo::afip::ws::FijarPoliticaReintentos({3, std::chrono::milliseconds(0)});
        ixo::afip::ws::SimularRespuestas([this](const std::string&, const std::string&) {
            ixo::afip::ws::ResultadoHttp r;
            r.respondio = true;
            r.estado = cuerpo_.find("Fault") != std::string::npos ? 500 : 200;
            r.cuerpo = cuerpo_;
            return r;
        });
    }
    void Fijar(std::string_view cuerpo) { cuerpo_.assign(cuerpo); }

    // The first Conectar of a process loads the system's trust anchors, which under the
    // sanitizers can take longer than the 1 s allowed for one input: done once before fuzzing.
    template <class Componente>
    static void Calentar(const char* url) {
        Componente c;
        c.Conectar("", url);
    }

private:
    std::string cuerpo_;
};

}  // namespace ixo::fuzz
