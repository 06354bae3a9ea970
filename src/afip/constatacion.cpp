/*
 * Verifies a voucher with AFIP's WSCDC service and turns caller dates into AFIP's YYYYMMDD form.
 * ConstatarComprobanteElectronico runs numbered steps under one Trampa that reports errors to the
 * operator: it checks the kept components, resolves settings without a business unit, gets the
 * "wscdc" ticket, builds a new verification object, connects to the mode's address, rewrites the
 * caller's fields in place and calls the service through LlamarConTicket, which may renew a
 * rejected ticket. It returns true only when the call passed and the service sent no observations;
 * otherwise Mensaje holds the trace or the observations, or stays as passed when the trap was
 * left.
 */
#include "afip/constatacion.h"

#include "afip/componentes.h"
#include "afip/configuracion_fe.h"
#include "afip/tablas.h"
#include "afip/ticket.h"
#include "afip/tipo_documento.h"
#include "afip/ws/fabrica.h"
#include "common/aviso_error.h"
#include "common/dialogos.h"
#include "servicios/configuracion.h"
#include "common/texto.h"
#include "common/variant.h"

namespace ixo::afip {
namespace {

// Empty is false, so an empty part such as the middle of "1//2" is refused.
bool SoloDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// 3 gives "03", 12 gives "12".
std::string DosDigitos(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Any text not read as a valid date comes back exactly as given, untrimmed.
std::string FechaAfip(const std::string& Fecha) {
    const std::string f = texto::Recortar(Fecha);
    int anio = 0, mes = 0, dia = 0;
    if (f.size() == 8 && SoloDigitos(f)) {
        anio = std::stoi(f.substr(0, 4));
        mes = std::stoi(f.substr(4, 2));
        dia = std::stoi(f.substr(6, 2));
    } else {
        std::string normal = f;
        for (char& c : normal)
            if (c == '-' || c == '.') c = '/';
        const auto partes = texto::Dividir(normal, "/");
        if (partes.size() != 3) return Fecha;
        for (const auto& p : partes)
            if (!SoloDigitos(p) || p.size() > 4) return Fecha;
        if (partes[0].size() == 4) {  // year first
            anio = std::stoi(partes[0]);
            mes = std::stoi(partes[1]);
            dia = std::stoi(partes[2]);
        } else {  // day first, as the Argentine workstations read dates
            // Day and month take at most two digits and the year two or four; "d/m/yyy" and
            // "d/m/y" return the input.
            if (partes[0].size() > 2 || partes[1].size() > 2 || partes[2].size() == 3 || partes[2].size() == 1)
                return Fecha;
            dia = std::stoi(partes[0]);
            mes = std::stoi(partes[1]);
            anio = std::stoi(partes[2]);
            if (partes[2].size() == 2) anio = FechaHora::AnioDeDosCifras(anio);
        }
    }
    FechaHora fh;
    fh.anio = anio;
    fh.mes = mes;
    fh.dia = dia;
    // Values FechaHora::Valida rejects return the input unchanged.
    if (!fh.Valida()) return Fecha;
    return std::to_string(anio) + DosDigitos(mes) + DosDigitos(dia);
}

std::string DireccionWSCDC(const std::string& Modo) {
    // A configured WSCDC_URL wins over both built-in addresses, whatever the mode.
    const std::string configurada = texto::Recortar(Cfg("WSCDC_URL"));
    if (!configurada.empty()) return configurada;
    return Modo == kModoHomologacion ? kWscdcHomologacion : kWscdcProduccion;
}

bool ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t& PtoVta, std::string& TC,
                                     std::int32_t& Numero, std::string& Letra, std::string& Fecha,
                                     std::string& Importe, std::string& Cae, std::string& TipoDocReceptor,
                                     std::string& NroDocReceptor, std::string& Mensaje) {
    // Each step below runs under this trap; an error is shown to the operator, and the answer,
    // through AccionPorRespuesta, decides what the trap does next.
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "Aviso al operador!!")); });

    // 1. The components.
    std::shared_ptr<ws::WSAA> wsaa;
    bool hayCdc = false;
    t.Paso([&] { wsaa = ObtenerWSAA(); });
    // Only checks that the kept component can be had; step 4 builds a new one for this call.
    t.Paso([&] { hayCdc = ObtenerWSCDC() != nullptr; });
    if (t.Salio()) return false;
    if (!wsaa || !hayCdc) {
        // When both are missing, WSAA is reported.
        Mensaje = !wsaa ? kSinWSAA : kSinWSCDC;
        return false;
    }

    // 2. Settings, without business unit.
    AjustesFE ajustes;
    std::string mensaje;
    if (!ResolverAjustesFE(UsoAjustes::Constatacion, "", ajustes, mensaje, &t)) {
        // A left trap has already shown its error, so Mensaje keeps the caller's text.
        if (!t.Salio()) Mensaje = mensaje;
        return false;
    }

    // 3. The "wscdc" ticket.
    TicketAcceso ticket;
    if (!ObtenerTicketConstatacion(*wsaa, ajustes, ticket, t)) return false;

    // 4. A fresh verification object for every call.
    std::shared_ptr<ws::WSCDC> cdc;
    t.Paso([&] { cdc = ws::CrearWSCDC(); });
    if (t.Salio()) return false;
    if (!cdc) {
        Mensaje = kSinWSCDC;
        return false;
    }
    t.Paso([&] {
        cdc->token(ticket.token);
        cdc->sign(ticket.sign);
        cdc->Cuit(ticket.Cuit);
        // With this off, failures are read back through Traceback, Excepcion and the return values
        // below.
        cdc->LanzarExcepciones(false);
    });

    // 5. The service of the mode in use.
    bool conectado = false;
    t.Paso([&] { conectado = cdc->Conectar("", DireccionWSCDC(ajustes.Modo)); });
    if (t.Salio()) return false;
    if (!conectado) {
        // The trace is shown titled with the exception text, then the program is asked to end with
        // code 0.
        dialogos().MsgBox(cdc->Traceback(), vbCritical, cdc->Excepcion());
        dialogos().TerminarPrograma(0);
    }

    // 6.
    dialogos().DoEvents();

    // 7 and 8.
    std::int16_t tipo = 0;
    t.Paso([&] { tipo = CodigoTipoComprobante(TC, Letra, false); });
    // These rewrite the caller's arguments in place: afterwards Fecha is YYYYMMDD, CuitEmisor has
    // no dashes and NroDocReceptor no dashes or dots.
    t.Paso([&] { Fecha = FechaAfip(Fecha); });
    t.Paso([&] { CuitEmisor = texto::Reemplazar(CuitEmisor, "-", ""); });
    t.Paso([&] { NroDocReceptor = texto::Reemplazar(texto::Reemplazar(NroDocReceptor, "-", ""), ".", ""); });

    // 9. The service's health (the answer is not used).
    t.Paso([&] {
        cdc->Dummy();
        (void)cdc->AppServerStatus();
        (void)cdc->DbServerStatus();
        (void)cdc->AuthServerStatus();
    });

    // 10.
    // A ticket AFIP rejects is renewed once and the voucher verified again.
    bool paso = false, sinTicket = false;
    LlamarConTicket(
        *cdc, ticket,
        [&] {
            // Inside the retried call, so a renewed ticket repeats the whole request.
            const std::string docTipo = std::to_string(CodigoTipoDocumento(TipoDocReceptor));
            paso = cdc->ConstatarComprobante("CAE", CuitEmisor, PtoVta, tipo, Numero, Fecha, Importe, Cae, docTipo,
                                             NroDocReceptor);
        },
        [&](const std::string& rechazado) {
            // A failed renewal sets sinTicket, which ends the call with false below.
            sinTicket = !ObtenerTicketConstatacion(*wsaa, ajustes, ticket, t, rechazado);
            return !sinTicket;
        },
        [&](const TicketAcceso& tk) {
            // The renewed ticket reaches the object before the retry.
            cdc->token(tk.token);
            cdc->sign(tk.sign);
        },
        t);
    if (t.Salio() || sinTicket) return false;

    // 11.
    if (!paso) {
        // A ticket AFIP no longer accepts is not kept for the next verification.
        if (TicketRechazado(*cdc)) DescartarTicketRechazado(ticket);
        // The rejected ticket is discarded first, so the next verification asks for a new one.
        Mensaje = cdc->Traceback();
        return false;
    }

    // 12.
    if (texto::Recortar(cdc->Obs()).empty()) {
        // Cleared so the caller's earlier text is not read as a problem.
        Mensaje.clear();
        return true;
    }
    // Observations make the result false even though the call passed; they go to Mensaje
    // untrimmed.
    Mensaje = cdc->Obs();
    return false;
}

}  // namespace ixo::afip
