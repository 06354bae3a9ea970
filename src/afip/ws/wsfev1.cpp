/*
 * Sends the electronic-invoicing requests this program uses. Each authenticated call first builds
 * the Auth block with Auth, which checks token_, sign_ and cuit_ at call time. A failed check
 * there ends the call before anything is sent. Voucher queries either go out and come back in one
 * step (CompConsultar) or are split into EnviarCompConsultar and RecibirCompConsultar for
 * overlapping calls. Both routes end in ResultadoCompConsultar, so the object is left the same
 * way. CompUltimoAutorizado parses the returned number, with -1 for every failure.
 */
#include "afip/ws/wsfev1.h"

#include <charconv>

#include "afip/ws/xml.h"
#include "common/texto.h"

namespace ixo::afip::ws {
namespace {

// True only for a non-empty run of ASCII digits; Auth adds the length check.
bool SoloDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

WSFEv1::WSFEv1() : Componente("WSFEv1") {}

// Returns "" after Fallar on a missing ticket or bad CUIT; every caller treats "" as failure and
// sends nothing.
std::string WSFEv1::Auth() {
    if (texto::Recortar(token_).empty() || texto::Recortar(sign_).empty()) {
        Fallar("Falta el ticket de acceso (token y sign) para consultar a AFIP: obtenga uno con el servicio de "
               "autenticación antes de consultar");
        return {};
    }
    const std::string cuit = texto::Recortar(cuit_);
    if (!SoloDigitos(cuit) || cuit.size() != 11) {
        Fallar("El CUIT \"" + cuit_ + "\" no es válido: deben ser 11 dígitos sin guiones. Verifique el CUIT configurado");
        return {};
    }
    // Token and sign are escaped; the CUIT is already known to be digits.
    return "<fe:Auth><fe:Token>" + xml::Escapar(texto::Recortar(token_)) + "</fe:Token><fe:Sign>" +
           xml::Escapar(texto::Recortar(sign_)) + "</fe:Sign><fe:Cuit>" + cuit + "</fe:Cuit></fe:Auth>";
}

bool WSFEv1::Dummy() {
    Empezar();
    app_.clear();
    db_.clear();
    auth_.clear();
    EtiquetarLlamada(texto::Recortar(cuit_));
    xml::RespuestaSoap r = Llamar("FEDummy", std::string(kNsWsfe) + "FEDummy", "fe", kNsWsfe, "<fe:FEDummy/>");
    if (!r.contenido) return false;
    pugi::xml_node res = xml::Hijo(r.contenido, "FEDummyResult");
    app_ = xml::Texto(xml::Hijo(res, "AppServer"));
    db_ = xml::Texto(xml::Hijo(res, "DbServer"));
    auth_ = xml::Texto(xml::Hijo(res, "AuthServer"));
    FijarAnalisis(r.doc, r.doc->document_element().parent());
    return true;
}

std::string WSFEv1::CuerpoCompConsultar(const std::string& auth, std::int32_t tipoCbte, std::int32_t puntoVenta,
                                        std::int64_t numero) const {
    // FECompConsultaReq is a sequence: CbteTipo, CbteNro, PtoVta, in this order.
    return "<fe:FECompConsultar>" + auth + "<fe:FeCompConsReq><fe:CbteTipo>" + std::to_string(tipoCbte) +
           "</fe:CbteTipo><fe:CbteNro>" + std::to_string(numero) + "</fe:CbteNro><fe:PtoVta>" +
           std::to_string(puntoVenta) + "</fe:PtoVta></fe:FeCompConsReq></fe:FECompConsultar>";
}

// The analysis is forgotten before Auth, so a refused request leaves no previous answer readable.
bool WSFEv1::CompConsultar(std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero) {
    Empezar();
    OlvidarAnalisis();
    const std::string auth = Auth();
    if (auth.empty()) return false;
    EtiquetarLlamada(texto::Recortar(cuit_), std::to_string(tipoCbte) + "-" + std::to_string(puntoVenta) + "-" +
                                                 std::to_string(numero));
    xml::RespuestaSoap r = Llamar("FECompConsultar", std::string(kNsWsfe) + "FECompConsultar", "fe", kNsWsfe,
                                  CuerpoCompConsultar(auth, tipoCbte, puntoVenta, numero));
    return ResultadoCompConsultar(r, tipoCbte, puntoVenta, numero);
}

// Unlike CompConsultar, no analysis is forgotten and no label is set here; 0 on a failed Auth,
// otherwise whatever EnviarLlamada returns.
int WSFEv1::EnviarCompConsultar(std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero) {
    Empezar();
    const std::string auth = Auth();
    if (auth.empty()) return 0;
    return EnviarLlamada(std::string(kNsWsfe) + "FECompConsultar", "fe", kNsWsfe,
                         CuerpoCompConsultar(auth, tipoCbte, puntoVenta, numero));
}

// The voucher arguments only shape error messages, so they should match those given to
// EnviarCompConsultar.
bool WSFEv1::RecibirCompConsultar(int id, std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero) {
    Empezar();
    OlvidarAnalisis();
    xml::RespuestaSoap r = RecibirLlamada(id, "FECompConsultar", kNsWsfe);
    return ResultadoCompConsultar(r, tipoCbte, puntoVenta, numero);
}

// The answer is made the current analysis only after RevisarErrores passes; an answer without
// ResultGet is still analysed but returns false.
bool WSFEv1::ResultadoCompConsultar(const xml::RespuestaSoap& r, std::int32_t tipoCbte, std::int32_t puntoVenta,
                                    std::int64_t numero) {
    if (!r.contenido) return false;
    pugi::xml_node res = xml::Hijo(r.contenido, "FECompConsultarResult");
    AnotarEventos(res);
    if (!RevisarErrores(res, "la consulta del comprobante " + std::to_string(tipoCbte) + "-" +
                                 std::to_string(puntoVenta) + "-" + std::to_string(numero)))
        return false;
    FijarAnalisis(r.doc, r.doc->document_element().parent());
    if (!xml::Hijo(res, "ResultGet"))
        return Fallar("La respuesta de AFIP no trae el comprobante consultado ni un error. Vuelva a intentarlo",
                      "Dirección: " + Direccion());
    return true;
}

// This body orders PtoVta before CbteTipo, the reverse of FECompConsultar's.
std::int64_t WSFEv1::CompUltimoAutorizado(std::int32_t tipoCbte, std::int32_t puntoVenta) {
    Empezar();
    OlvidarAnalisis();
    const std::string auth = Auth();
    if (auth.empty()) return -1;
    EtiquetarLlamada(texto::Recortar(cuit_), std::to_string(tipoCbte) + "-" + std::to_string(puntoVenta));
    xml::RespuestaSoap r = Llamar("FECompUltimoAutorizado", std::string(kNsWsfe) + "FECompUltimoAutorizado", "fe",
                                  kNsWsfe,
                                  "<fe:FECompUltimoAutorizado>" + auth + "<fe:PtoVta>" + std::to_string(puntoVenta) +
                                      "</fe:PtoVta><fe:CbteTipo>" + std::to_string(tipoCbte) +
                                      "</fe:CbteTipo></fe:FECompUltimoAutorizado>");
    if (!r.contenido) return -1;
    pugi::xml_node res = xml::Hijo(r.contenido, "FECompUltimoAutorizadoResult");
    AnotarEventos(res);
    if (!RevisarErrores(res, "la consulta del último comprobante autorizado")) return -1;
    FijarAnalisis(r.doc, r.doc->document_element().parent());
    const std::string nro = texto::Recortar(xml::Texto(xml::Hijo(res, "CbteNro")));
    // Digits only, and within AFIP's long: a longer number is a broken answer, not an exception.
    std::int64_t valor = -1;
    // SoloDigitos refuses signs and empty text; from_chars reports out of range for
    // "9223372036854775808", so an oversized number also returns -1, while "0" returns 0.
    if (!SoloDigitos(nro) || std::from_chars(nro.data(), nro.data() + nro.size(), valor).ec != std::errc()) {
        Fallar("La respuesta de AFIP no trae el número del último comprobante autorizado", "Dirección: " + Direccion());
        return -1;
    }
    return valor;
}

}  // namespace ixo::afip::ws
