/*
 * Sends AFIP's voucher-verification requests and keeps the answers. Dummy asks for the service's
 * health and needs no ticket. ConstatarComprobante first checks the ticket, the CUIT, the issuer's
 * CUIT, the date and the amount locally. It then builds the ComprobanteConstatar body from token_,
 * sign_ and cuit_, which the setters must fill beforehand, and sends it. From the answer it reads
 * Errors, then Resultado and Observaciones, then the CmpResp echo, into the result strings; these
 * are cleared at the start of every verification, so a failed call leaves them empty.
 */
#include "afip/ws/wscdc.h"

#include "afip/ws/xml.h"
#include "common/texto.h"
#include "common/variant.h"

namespace ixo::afip::ws {
namespace {

// True only for a non-empty run of ASCII digits, so an empty CUIT or date is refused; the caller
// checks the length.
bool SoloDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The amount with a dot and two decimals, or nullopt when the text is not an amount.
std::optional<std::string> Importe(const std::string& texto) {
    // The character filter runs before Moneda::Parse, so only digits, '.', ',' and '-' reach it:
    // "$1210" or "1 210" are refused whatever Parse would accept. An accepted text such as
    // "1210,50" is then rewritten by Texto(2) into the dot form with two decimals that is sent.
    const std::string t = texto::Recortar(texto);
    if (t.empty()) return std::nullopt;
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-')) return std::nullopt;
    auto m = Moneda::Parse(t);
    if (!m) return std::nullopt;
    return m->Texto(2);
}

}  // namespace

WSCDC::WSCDC() : Componente("WSCDC") {}

// Clears all thirteen verdict and CmpResp strings; the Dummy status strings are left as they were.
void WSCDC::LimpiarResultado() {
    for (std::string* s : {&obs_, &resultado_, &fechaCbte_, &cbteNro_, &puntoVenta_, &imptotal_, &docTipo_, &docNro_,
                           &emisionTipo_, &cai_, &cae_, &caea_, &fchProceso_})
        s->clear();
}

// Clears the status first, so a call without content leaves all three empty and returns false.
bool WSCDC::Dummy() {
    Empezar();
    app_.clear();
    db_.clear();
    auth_.clear();
    EtiquetarLlamada(Cuit());
    xml::RespuestaSoap r = Llamar("ComprobanteDummy", std::string(kNsWscdc) + "ComprobanteDummy", "cdc", kNsWscdc,
                                  "<cdc:ComprobanteDummy/>");
    if (!r.contenido) return false;
    pugi::xml_node res = xml::Hijo(r.contenido, "ComprobanteDummyResult");
    app_ = xml::Texto(xml::Hijo(res, "AppServer"));
    db_ = xml::Texto(xml::Hijo(res, "DbServer"));
    auth_ = xml::Texto(xml::Hijo(res, "AuthServer"));
    // Passes the document node (the root element's parent), so later analysis covers the whole
    // answer.
    FijarAnalisis(r.doc, r.doc->document_element().parent());
    return true;
}

bool WSCDC::ConstatarComprobante(const std::string& modo, const std::string& cuitEmisor, std::int32_t puntoVenta,
                                 std::int32_t tipoCbte, std::int64_t numero, const std::string& fecha,
                                 const std::string& importe, const std::string& codAutorizacion,
                                 const std::string& docTipoReceptor, const std::string& docNroReceptor) {
    // Results and analysis are cleared before any check, so a call refused locally never shows the
    // previous voucher's verdict.
    Empezar();
    LimpiarResultado();
    OlvidarAnalisis();
    // Token and sign are trimmed before the test, so whitespace alone counts as missing.
    if (texto::Recortar(token_).empty() || texto::Recortar(sign_).empty())
        return Fallar("Falta el ticket de acceso (token y sign) para constatar el comprobante: obtenga uno con el "
                      "servicio de autenticación antes");
    // Exactly 11 digits after trimming; the message quotes the untrimmed value as configured.
    const std::string cuit = texto::Recortar(cuit_);
    if (!SoloDigitos(cuit) || cuit.size() != 11)
        return Fallar("El CUIT \"" + cuit_ +
                      "\" no es válido: deben ser 11 dígitos sin guiones. Verifique el CUIT configurado");
    const std::string emisor = texto::Recortar(cuitEmisor);
    if (!SoloDigitos(emisor) || emisor.size() != 11)
        return Fallar("El CUIT del emisor \"" + cuitEmisor + "\" no es válido: deben ser 11 dígitos sin guiones");
    // Any eight digits pass; whether they form a real calendar date is left to AFIP.
    const std::string fch = texto::Recortar(fecha);
    if (!SoloDigitos(fch) || fch.size() != 8)
        return Fallar("La fecha del comprobante \"" + fecha + "\" no es válida: debe tener la forma AAAAMMDD");
    const auto imp = Importe(importe);
    if (!imp) return Fallar("El importe \"" + importe + "\" no es un número válido");
    // Values checked as digits (CUITs, date, amount) are inserted raw; free text (mode, code,
    // receiver's document) is trimmed and XML-escaped; the integers go through to_string, so a
    // negative value is sent as typed.
    const std::string cuerpo =
        "<cdc:ComprobanteConstatar><cdc:Auth><cdc:Token>" + xml::Escapar(texto::Recortar(token_)) +
        "</cdc:Token><cdc:Sign>" + xml::Escapar(texto::Recortar(sign_)) + "</cdc:Sign><cdc:Cuit>" + cuit +
        "</cdc:Cuit></cdc:Auth><cdc:CmpReq><cdc:CbteModo>" + xml::Escapar(texto::Recortar(modo)) +
        "</cdc:CbteModo><cdc:CuitEmisor>" + emisor + "</cdc:CuitEmisor><cdc:PtoVta>" + std::to_string(puntoVenta) +
        "</cdc:PtoVta><cdc:CbteTipo>" + std::to_string(tipoCbte) + "</cdc:CbteTipo><cdc:CbteNro>" +
        std::to_string(numero) + "</cdc:CbteNro><cdc:CbteFch>" + fch + "</cdc:CbteFch><cdc:ImpTotal>" + *imp +
        "</cdc:ImpTotal><cdc:CodAutorizacion>" + xml::Escapar(texto::Recortar(codAutorizacion)) +
        "</cdc:CodAutorizacion><cdc:DocTipoReceptor>" + xml::Escapar(texto::Recortar(docTipoReceptor)) +
        "</cdc:DocTipoReceptor><cdc:DocNroReceptor>" + xml::Escapar(texto::Recortar(docNroReceptor)) +
        "</cdc:DocNroReceptor></cdc:CmpReq></cdc:ComprobanteConstatar>";
    // The label takes the issuer untrimmed and puts type before point of sale: type 1, point 5,
    // number 42 gives "<cuitEmisor>-1-5-42".
    EtiquetarLlamada(Cuit(), cuitEmisor + "-" + std::to_string(tipoCbte) + "-" + std::to_string(puntoVenta) + "-" +
                                 std::to_string(numero));
    xml::RespuestaSoap r = Llamar("ComprobanteConstatar", std::string(kNsWscdc) + "ComprobanteConstatar", "cdc",
                                  kNsWscdc, cuerpo);
    if (!r.contenido) return false;
    pugi::xml_node res = xml::Hijo(r.contenido, "ComprobanteConstatarResult");
    AnotarEventos(res);
    FijarAnalisis(r.doc, r.doc->document_element().parent());
    // Errors here are malformed data (AFIP's codes 1 to 10), never "not found".
    const auto errores = xml::ListaCodigos(xml::Hijo(res, "Errors"));
    // Any Errors entry makes the call false even though AFIP answered, with the joined codes in
    // Excepcion and the address as the second detail.
    if (!errores.empty())
        return Fallar("AFIP no pudo constatar el comprobante (AFIP: " + xml::UnirCodigos(errores) + ")",
                      "Dirección: " + Direccion());
    resultado_ = texto::Recortar(xml::Texto(xml::Hijo(res, "Resultado")));
    fchProceso_ = xml::Texto(xml::Hijo(res, "FchProceso"));
    obs_ = xml::UnirCodigos(xml::ListaCodigos(xml::Hijo(res, "Observaciones")));
    // Keeps Obs non-empty for every non-approval: Resultado "R" without observations, or an empty
    // Resultado, gets this message.
    if (resultado_ != "A" && obs_.empty())
        obs_ = "AFIP no aprobó el comprobante (Resultado \"" + resultado_ + "\")";
    pugi::xml_node cmp = xml::Hijo(res, "CmpResp");
    emisionTipo_ = xml::Texto(xml::Hijo(cmp, "CbteModo"));
    puntoVenta_ = xml::Texto(xml::Hijo(cmp, "PtoVta"));
    cbteNro_ = xml::Texto(xml::Hijo(cmp, "CbteNro"));
    fechaCbte_ = xml::Texto(xml::Hijo(cmp, "CbteFch"));
    imptotal_ = xml::Texto(xml::Hijo(cmp, "ImpTotal"));
    docTipo_ = xml::Texto(xml::Hijo(cmp, "DocTipoReceptor"));
    docNro_ = xml::Texto(xml::Hijo(cmp, "DocNroReceptor"));
    const std::string cod = xml::Texto(xml::Hijo(cmp, "CodAutorizacion"));
    // The echoed mode is trimmed and upper-cased; the code goes to exactly one field, and any mode
    // other than CAEA or CAI, including an empty one, lands in cae_.
    const std::string modoResp = texto::Mayusculas(texto::Recortar(emisionTipo_));
    if (modoResp == "CAEA") caea_ = cod;
    else if (modoResp == "CAI") cai_ = cod;
    else cae_ = cod;
    return true;
}

}  // namespace ixo::afip::ws
