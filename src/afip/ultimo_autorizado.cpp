/*
 * Fetches the last voucher number AFIP authorised for a voucher type and point of sale. It gets
 * the WSAA and WSFEv1 components, resolves the query settings, obtains the query ticket, connects
 * WSFEv1 with exceptions off and calls CompUltimoAutorizado through LlamarConTicket, which may
 * renew the ticket. Each step runs under the Trampa t. Once t.Salio() is true, the function
 * returns nothing and leaves HayError as it was. Failures found here go through fallar, which sets
 * HayError and MensajeError.
 */
#include "afip/ultimo_autorizado.h"

#include "afip/componentes.h"
#include "afip/configuracion_fe.h"
#include "afip/consulta.h"
#include "afip/ticket.h"
#include "common/aviso_error.h"

namespace ixo::afip {

std::optional<std::int64_t> UltimoComprobanteAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                        const std::string& UnidadNegocio, bool& HayError,
                                                        std::string& MensajeError) {
    auto fallar = [&](const std::string& mensaje) {
        HayError = true;
        MensajeError = mensaje;
    };
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "Aviso al operador!!")); });

    std::shared_ptr<ws::WSAA> wsaa;
    std::shared_ptr<ws::WSFEv1> fe;
    t.Paso([&] { wsaa = ObtenerWSAA(); });
    t.Paso([&] { fe = ObtenerWSFEv1(); });
    if (t.Salio()) return std::nullopt;
    if (!wsaa || !fe) {
        fallar(!wsaa ? kSinWSAA : kSinWSFEv1);
        return std::nullopt;
    }
    AjustesFE ajustes;
    std::string mensaje;
    if (!ResolverAjustesFE(UsoAjustes::Consulta, UnidadNegocio, ajustes, mensaje, &t, true)) {
        if (!t.Salio()) fallar(mensaje);
        return std::nullopt;
    }
    TicketAcceso ticket;
    if (!ObtenerTicketConsulta(*wsaa, ajustes, ticket, mensaje, t)) {
        if (!t.Salio()) fallar(mensaje);
        return std::nullopt;
    }
    // Exceptions are switched off, so a failed connect or call leaves its text in Excepcion, and
    // that text is checked below.
    t.Paso([&] {
        FijarTicket(*fe, ticket);
        fe->LanzarExcepciones(false);
        fe->Conectar("", ajustes.UrlWsfe, "", "", "");
    });
    if (t.Salio()) return std::nullopt;
    // -1 means no number. It stays -1 when Conectar failed and the call was skipped, so the last
    // check returns nothing.
    std::int64_t ultimo = -1;
    if (fe->Excepcion().empty()) {
        bool sinTicket = false;
        LlamarConTicket(*fe, ticket, [&] { ultimo = fe->CompUltimoAutorizado(TipoCpte, PtoVta); },
                        RenovadorTicket(*wsaa, ajustes, ticket, sinTicket, mensaje, t),
                        [&](const TicketAcceso& tk) { FijarTicket(*fe, tk); }, t);
        if (t.Salio()) return std::nullopt;
        // The renewer sets sinTicket when a new ticket could not be had; its reason is then in
        // mensaje.
        if (sinTicket) {
            fallar(mensaje);
            return std::nullopt;
        }
    }
    if (!fe->Excepcion().empty()) {
        // When the failure is AFIP rejecting the ticket, the ticket is dropped through
        // DescartarTicketRechazado before the exception is saved and reported.
        if (TicketRechazado(*fe)) DescartarTicketRechazado(ticket);
        t.Paso([&] { GuardarExcepcion(*fe); });
        if (t.Salio()) return std::nullopt;
        fallar(fe->Excepcion());
        return std::nullopt;
    }
    if (ultimo < 0) return std::nullopt;
    return ultimo;
}

}  // namespace ixo::afip
