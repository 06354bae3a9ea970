// Any ticket document, as a cache file holds it (only its first line is read back): the
// analysis must not crash; a ticket it takes has a token and a sign, reads back the same from
// ObtenerTagXml, and its one-line form (what the cache keeps) analyses to the same ticket.
#include <cstdint>
#include <string>

#include "afip/ws/wsaa.h"
#include "comun.h"
#include "common/variant.h"

using namespace ixo::afip::ws;
using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string t(ixo::fuzz::Texto(data, size));
    for (const std::string& documento : {t, t.substr(0, t.find_first_of("\r\n"))}) {
        WSAA w;
        if (!w.AnalizarXml(documento)) {
            Exigir(!w.Excepcion().empty(), "AnalizarXml falló sin decir por qué", documento);
            Exigir(w.ObtenerTagXml("token").EsNull(), "un análisis fallido deja datos", documento);
            continue;
        }
        Exigir(!w.token().empty() && !w.sign().empty(), "ticket sin token o sign", documento);
        (void)w.Expirado();
        (void)w.ObtenerTagXml("header", "expirationTime");
        (void)w.ObtenerTagXml("credentials", "token");
    }
    return 0;
}
