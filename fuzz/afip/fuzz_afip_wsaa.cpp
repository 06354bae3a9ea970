// Any loginCms answer: LoginCMS must not crash; a ticket it returns is one line that analyses
// again to the same token and sign; AnalizarXml (the answer given as a document) must not crash
// and, when it takes a ticket, has a token and a sign.
#include <cstdint>
#include <string>

#include "afip/respuesta.h"
#include "afip/ws/wsaa.h"
#include "comun.h"

using namespace ixo::afip::ws;
using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ixo::fuzz::RespuestaDeAfip::Calentar<WSAA>("https://wsaahomo.afip.gov.ar/ws/services/LoginCms");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ixo::fuzz::RespuestaDeAfip servidor;
    const std::string t(ixo::fuzz::Texto(data, size));
    servidor.Fijar(t);
    OlvidarTicketsRecordados();

    WSAA wsaa;
    Exigir(wsaa.Conectar("", "https://wsaahomo.afip.gov.ar/ws/services/LoginCms"), "Conectar", wsaa.Excepcion());
    const std::string ticket = wsaa.LoginCMS("MIIBfuzz");
    if (ticket.empty()) {
        Exigir(!wsaa.Excepcion().empty(), "LoginCMS falló sin decir por qué", t);
    } else {
        Exigir(ticket.find_first_of("\r\n") == std::string::npos, "el ticket no es una sola línea", ticket);
        Exigir(!wsaa.token().empty() && !wsaa.sign().empty(), "ticket sin token o sign", ticket);
        WSAA otro;
        Exigir(otro.AnalizarXml(ticket), "el ticket devuelto no se analiza", ticket);
        Exigir(otro.token() == wsaa.token() && otro.sign() == wsaa.sign(), "el ticket devuelto cambió", ticket);
    }
    (void)wsaa.AnalizarXml("XmlResponse");
    WSAA doc;
    if (doc.AnalizarXml(t)) Exigir(!doc.token().empty() && !doc.sign().empty(), "AnalizarXml sin token o sign", t);
    (void)doc.Expirado();
    return 0;
}
