// Any answer of the invoicing service to FECompConsultar, FECompUltimoAutorizado and FEDummy: no
// crash; success never comes with an error text; the fields the voucher query reads come out of
// an answer that analyses; the last number is -1 (failure) or not negative.
#include <cstdint>
#include <string>

#include "afip/respuesta.h"
#include "afip/ws/wsfev1.h"
#include "comun.h"

using namespace ixo::afip::ws;
using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ixo::fuzz::RespuestaDeAfip::Calentar<WSFEv1>("https://wswhomo.afip.gov.ar/wsfev1/service.asmx?WSDL");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ixo::fuzz::RespuestaDeAfip servidor;
    const std::string t(ixo::fuzz::Texto(data, size));
    servidor.Fijar(t);

    WSFEv1 fe;
    fe.token("PD94bWwgdG9rZW4=");
    fe.sign("c2lnbg==");
    fe.Cuit("20111111112");
    Exigir(fe.Conectar("", "https://wswhomo.afip.gov.ar/wsfev1/service.asmx?WSDL"), "Conectar", fe.Excepcion());

    const bool hay = fe.CompConsultar(1, 1, 1);
    if (hay) Exigir(fe.Excepcion().empty(), "CompConsultar verdadero con un error", fe.Excepcion());
    if (fe.AnalizarXml("XmlResponse")) {
        // What ConsultarComprobanteElectronico reads, in its order.
        for (const char* nombre : {"CodAutorizacion", "CbteFch", "MonId", "MonCotiz", "DocTipo", "DocNro", "ImpIVA",
                                   "ImpTotal", "FchVto", "ImpTrib", "ImpNeto", "ImpOpEx", "CbteDesde", "CbteTipo",
                                   "Concepto"})
            (void)fe.ObtenerTagXml(nombre);
        for (int i : {0, 1}) {
            (void)fe.ObtenerTagXml("Iva", "AlicIva", i, "Id");
            (void)fe.ObtenerTagXml("Iva", "AlicIva", i, "Importe");
        }
        for (int i : {0, 1, 2}) {
            (void)fe.ObtenerTagXml("Tributos", "Tributo", i, "Desc");
            (void)fe.ObtenerTagXml("Tributos", "Tributo", i, "Importe");
        }
    } else if (hay) {
        ixo::fuzz::Fallo("CompConsultar verdadero y la respuesta no se analiza", t);
    }

    const std::int64_t ultimo = fe.CompUltimoAutorizado(1, 1);
    Exigir(ultimo >= -1, "CompUltimoAutorizado negativo", t);
    if (!fe.Dummy()) Exigir(!fe.Excepcion().empty(), "Dummy falló sin decir por qué", t);
    return 0;
}
