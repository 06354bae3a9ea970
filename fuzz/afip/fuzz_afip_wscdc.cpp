// Any answer of the verification service to ComprobanteConstatar and ComprobanteDummy: no
// crash; a failure says why; a verdict with an empty Obs is an approval (Resultado "A"), so an
// empty Obs never stands for a rejected voucher.
#include <cstdint>
#include <string>

#include "afip/respuesta.h"
#include "afip/ws/wscdc.h"
#include "comun.h"

using namespace ixo::afip::ws;
using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ixo::fuzz::RespuestaDeAfip::Calentar<WSCDC>("https://wsaahomo.afip.gov.ar/WSCDC/service.asmx");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ixo::fuzz::RespuestaDeAfip servidor;
    const std::string t(ixo::fuzz::Texto(data, size));
    servidor.Fijar(t);

    WSCDC cdc;
    cdc.token("PD94bWwgdG9rZW4=");
    cdc.sign("c2lnbg==");
    cdc.Cuit("20111111112");
    Exigir(cdc.Conectar("", "https://wsaahomo.afip.gov.ar/WSCDC/service.asmx"), "Conectar", cdc.Excepcion());
    if (cdc.ConstatarComprobante("CAE", "30711111111", 1, 1, 1, "20250101", "1.210,50", "75123456789012", "80",
                                 "20111111112")) {
        Exigir(cdc.Excepcion().empty(), "ConstatarComprobante verdadero con un error", cdc.Excepcion());
        Exigir(!cdc.Obs().empty() || cdc.Resultado() == "A", "Obs vacío sin aprobación", t);
    } else {
        Exigir(!cdc.Excepcion().empty(), "ConstatarComprobante falló sin decir por qué", t);
    }
    (void)cdc.AnalizarXml("XmlResponse");
    (void)cdc.ObtenerTagXml("CmpResp", "CbteNro");
    if (!cdc.Dummy()) Exigir(!cdc.Excepcion().empty(), "Dummy falló sin decir por qué", t);
    return 0;
}
