/*
 * Gets AFIP access tickets: it builds a login ticket request, signs it as CMS, sends it to the
 * loginCms operation and reads the ticket that comes back. Autenticar runs the whole chain:
 * Conectar when needed, a lookup in the tickets already obtained, then CreateTRA, SignTRA and
 * LoginCMS. Every public step starts with Empezar, and on failure it reports through Fallar and
 * returns an empty string, so each step checks that the previous one gave something. Tickets are
 * kept process-wide in a map guarded by gMutexRecordados, keyed by service, address and
 * certificate fingerprint. LoginCMS writes to that map, and Autenticar and the
 * coe.alreadyAuthenticated fault read from it.
 */
#include "afip/ws/wsaa.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "afip/ws/firma.h"
#include "afip/ws/tiempo.h"
#include "afip/ws/xml.h"
#include "common/texto.h"

namespace ixo::afip::ws {
namespace {

// What a signed request says of itself: the service asked for and the signer's certificate.
struct DatosPedido {
    std::string servicio;
    std::string huella;
};

// The fingerprint comes straight from firma::LeerCms. The service is the trimmed text of the TRA's
// service element, and it stays empty when the signed content is empty or is not XML.
DatosPedido LeerPedidoFirmado(const std::string& cmsBase64) {
    DatosPedido d;
    const firma::Pedido p = firma::LeerCms(cmsBase64);
    d.huella = p.huella;
    pugi::xml_document tra;
    if (!p.contenido.empty() && tra.load_buffer(p.contenido.data(), p.contenido.size()))
        d.servicio = texto::Recortar(xml::Texto(tra.document_element().child("service")));
    return d;
}

// Tickets obtained by this process, by service, address and certificate.
struct Recordado {
    std::string documento;
    // Expiration in UTC seconds, taken from vence_ after TomarTicket; 0 when the ticket's
    // expirationTime could not be read.
    std::int64_t vence = 0;
};
std::mutex gMutexRecordados;
// Allocated once and never destroyed, so the map can still be used at any point until the process
// exits.
std::map<std::string, Recordado>& Recordados() {
    static auto* m = new std::map<std::string, Recordado>();
    return *m;
}
// Only the service is lower-cased; the address and fingerprint are used as given. For example,
// "WSFE", "u" and "ab12" give "wsfe|u|ab12".
std::string Clave(const std::string& servicio, const std::string& url, const std::string& huella) {
    return texto::Minusculas(servicio) + "|" + url + "|" + huella;
}
std::optional<Recordado> BuscarRecordado(const std::string& clave) {
    std::lock_guard lock(gMutexRecordados);
    auto it = Recordados().find(clave);
    // Expired entries are reported as absent but are not erased here. An entry with vence 0 is
    // never returned.
    if (it == Recordados().end() || it->second.vence <= AhoraUtc()) return std::nullopt;
    return it->second;
}

}  // namespace

void OlvidarTicketsRecordados() {
    std::lock_guard lock(gMutexRecordados);
    Recordados().clear();
}

// Removes every recorded ticket whose document contains the token as a substring; an empty token
// removes nothing.
void OlvidarTicketRecordado(const std::string& token) {
    std::lock_guard lock(gMutexRecordados);
    auto& m = Recordados();
    for (auto it = m.begin(); it != m.end();) {
        if (!token.empty() && it->second.documento.find(token) != std::string::npos) it = m.erase(it);
        else ++it;
    }
}

WSAA::WSAA() : Componente("WSAA") {}

std::string WSAA::CreateTRA(const std::string& servicio, std::int32_t ttl) {
    Empezar();
    const std::string srv = texto::Recortar(servicio);
    if (srv.empty()) {
        Fallar("Falta el nombre del servicio para el pedido de ticket de acceso (por ejemplo \"wsfe\")");
        return {};
    }
    // AFIP wants a different uniqueId per request; seconds alone repeat within one second.
    static std::atomic<std::uint32_t> ultimo{0};
    const std::int64_t ahora = AhoraUtc();
    std::uint32_t previo = ultimo.load();
    std::uint32_t id;
    do {
        id = std::max<std::uint32_t>(static_cast<std::uint32_t>(ahora), previo + 1);
    } while (!ultimo.compare_exchange_weak(previo, id));
    // generationTime is set 600 s back. The limit is 86400 - 600 - 60 = 85740 s, so from
    // generationTime to expirationTime is at most 86340 s, which stays under one day.
    constexpr std::int64_t kAtras = 600;
    constexpr std::int64_t kVentanaMax = 24 * 3600 - kAtras - 60;
    // A ttl of zero or less gives 36000 s (10 hours); a larger ttl is capped at 85740.
    const std::int64_t vida = ttl <= 0 ? 36000 : std::min<std::int64_t>(ttl, kVentanaMax);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><loginTicketRequest version=\"1.0\"><header><uniqueId>" +
           std::to_string(id) + "</uniqueId><generationTime>" + FechaHoraArgentina(ahora - kAtras) +
           "</generationTime><expirationTime>" + FechaHoraArgentina(ahora + vida) +
           "</expirationTime></header><service>" + xml::Escapar(srv) + "</service></loginTicketRequest>";
}

std::string WSAA::SignTRA(const std::string& tra, const std::string& certificado, const std::string& clavePrivada) {
    Empezar();
    if (texto::Recortar(tra).empty()) {
        Fallar("No hay un pedido de ticket de acceso para firmar (CreateTRA no lo generó)");
        return {};
    }
    const std::string rutaCrt = texto::Recortar(certificado);
    const std::string rutaKey = texto::Recortar(clavePrivada);
    const firma::Resultado r = firma::FirmarCms(tra, rutaCrt, rutaKey);
    // Each signing failure gets its own message naming the file involved; every case except
    // Ninguna ends with an empty return.
    switch (r.falla) {
        case firma::Falla::Ninguna:
            return r.cmsBase64;
        case firma::Falla::CertificadoNoAbre:
            Fallar("No se puede abrir el certificado \"" + rutaCrt +
                   "\". Verifique la ruta del certificado (.crt) y que el archivo se pueda leer");
            break;
        case firma::Falla::CertificadoInvalido:
            Fallar("El archivo \"" + rutaCrt +
                       "\" no contiene un certificado válido. Verifique que sea el certificado (.crt) que entregó AFIP",
                   r.detalle);
            break;
        case firma::Falla::ClaveNoAbre:
            Fallar("No se puede abrir la clave privada \"" + rutaKey +
                   "\". Verifique la ruta de la clave privada (.key) y que el archivo se pueda leer");
            break;
        case firma::Falla::ClaveInvalida:
            Fallar("El archivo \"" + rutaKey +
                       "\" no contiene una clave privada legible (debe estar en formato PEM y sin contraseña). "
                       "Verifique que sea la clave privada con la que se pidió el certificado",
                   r.detalle);
            break;
        case firma::Falla::NoCorresponden:
            Fallar("La clave privada \"" + rutaKey + "\" no corresponde al certificado \"" + rutaCrt +
                       "\". Verifique que ambos archivos sean del mismo pedido de certificado",
                   r.detalle);
            break;
        case firma::Falla::NoFirmo:
            Fallar("No se pudo firmar el pedido de ticket de acceso con el certificado \"" + rutaCrt + "\"",
                   r.detalle);
            break;
    }
    return {};
}

// The fields change only when the document is a loginTicketResponse with non-empty token and sign.
// A missing or unreadable expirationTime leaves vence_ at 0, which Expirado treats as expired. The
// parsed document is kept through FijarAnalisis so its tags can be read later.
bool WSAA::TomarTicket(const std::string& documento) {
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_string(documento.c_str())) return false;
    pugi::xml_node raiz = doc->document_element();
    if (xml::NombreLocal(raiz) != "loginTicketResponse") return false;
    pugi::xml_node cred = xml::Hijo(raiz, "credentials");
    const std::string token = texto::Recortar(xml::Texto(xml::Hijo(cred, "token")));
    const std::string sign = texto::Recortar(xml::Texto(xml::Hijo(cred, "sign")));
    if (token.empty() || sign.empty()) return false;
    token_ = token;
    sign_ = sign;
    vence_ = LeerFechaHoraXsd(texto::Recortar(xml::Texto(xml::Hijo(xml::Hijo(raiz, "header"), "expirationTime"))))
                 .value_or(0);
    FijarAnalisis(doc, raiz.parent());
    return true;
}

bool WSAA::AnalizarXml(const std::string& documento) {
    // Cleared first, so that a failed analysis never leaves the previous ticket readable.
    token_.clear();
    sign_.clear();
    vence_ = 0;
    if (!Componente::AnalizarXml(documento)) return false;
    // A loginCms answer carries the ticket as escaped text.
    const Variant envuelto = ObtenerTagXml("loginCmsReturn");
    const Variant raiz = ObtenerTagXml("loginTicketResponse");
    // The ticket itself first: whatever its fields hold, it is no loginCms answer.
    if (!raiz.EsNull() && TomarTicket(documento)) return true;
    std::string ticket;
    if (!envuelto.EsNull()) {
        ticket = envuelto.Texto();
    } else if (!raiz.EsNull()) {
        // A failed analysis leaves nothing to read, as for any other document.
        OlvidarAnalisis();
        return FallarSinLanzar("El ticket de acceso analizado no trae token y sign: pida uno nuevo");
    }
    if (ticket.empty() || !TomarTicket(ticket)) {
        OlvidarAnalisis();
        return FallarSinLanzar("El XML analizado no es un ticket de acceso de AFIP (loginTicketResponse)");
    }
    return true;
}

// With no known expiration the ticket counts as expired.
bool WSAA::Expirado() const { return vence_ == 0 || AhoraUtc() >= vence_; }

std::string WSAA::LoginCMS(const std::string& cms) {
    Empezar();
    // The old ticket and analysis are dropped before the call, so any failure below leaves nothing
    // usable behind.
    token_.clear();
    sign_.clear();
    vence_ = 0;
    OlvidarAnalisis();
    const std::string pedido = texto::Recortar(cms);
    if (pedido.empty()) {
        Fallar("No hay un pedido de ticket de acceso firmado para enviar: la firma del pedido falló o no se hizo");
        return {};
    }
    const DatosPedido datos = LeerPedidoFirmado(pedido);
    servicioPedido_ = datos.servicio;
    EtiquetarLlamada({}, datos.servicio);
    // Faults are not reported by Llamar itself. They come back in r so that
    // coe.alreadyAuthenticated can be answered from the recorded tickets.
    xml::RespuestaSoap r = Llamar("loginCms", "", "wsaa", kNsWsaa,
                                  "<wsaa:loginCms><wsaa:in0>" + xml::Escapar(pedido) + "</wsaa:in0></wsaa:loginCms>",
                                  /*reportarFault=*/false);
    const std::string clave = Clave(datos.servicio, Direccion(), datos.huella);
    if (r.esFault) {
        // Tickets are only recorded when the certificate's fingerprint is known, so a lookup
        // without one cannot succeed.
        if (r.faultcode == "coe.alreadyAuthenticated" && !datos.huella.empty()) {
            // AFIP keeps the ticket it gave this process earlier: use it.
            if (auto rec = BuscarRecordado(clave); rec && TomarTicket(rec->documento)) {
                Anotar("loginCms: AFIP ya había entregado un ticket vigente a este proceso; se usa ese ticket");
                return rec->documento;
            }
        }
        Fallar(MensajeFault(r.faultcode, r.faultstring), "Operación: WSAA.loginCms\r\nDirección: " + Direccion());
        return {};
    }
    // With no content there is no ticket to read, and the method returns empty without a message
    // of its own.
    if (!r.contenido) return {};
    const std::string ticket = xml::Texto(xml::Hijo(r.contenido, "loginCmsReturn"));
    if (!TomarTicket(ticket)) {
        Fallar("La respuesta del servicio de autenticación de AFIP no trae un ticket de acceso válido. "
               "Vuelva a intentarlo más tarde",
               "Dirección: " + Direccion());
        return {};
    }
    // The ticket was already parsed by TomarTicket. It is parsed again here only to write it on
    // one line, and that one-line form is what gets recorded and returned.
    pugi::xml_document doc;
    doc.load_string(ticket.c_str());
    std::string documento = xml::EnUnaLinea(doc);
    // Without a fingerprint the key would not identify the certificate, so nothing is recorded.
    if (!datos.huella.empty()) {
        std::lock_guard lock(gMutexRecordados);
        Recordados()[clave] = {documento, vence_};
    }
    return documento;
}

std::string WSAA::Autenticar(const std::string& servicio, const std::string& certificado,
                             const std::string& clavePrivada, const std::string& url, std::int32_t ttl,
                             const std::string& cacert) {
    Empezar();
    // Connects again when a url is given or no address is set yet; otherwise the current
    // connection and its authority file stay as they are.
    if (!texto::Recortar(url).empty() || Direccion().empty()) {
        if (!Conectar({}, url, {}, {}, cacert)) return {};
    }
    // The recorded tickets are checked before a new request is built, so a ticket that is still
    // valid avoids another loginCms call. An empty fingerprint skips the lookup.
    if (const std::string huella = firma::HuellaCertificado(texto::Recortar(certificado)); !huella.empty()) {
        if (auto rec = BuscarRecordado(Clave(texto::Recortar(servicio), Direccion(), huella));
            rec && TomarTicket(rec->documento)) {
            Anotar("Autenticar: se usa el ticket vigente obtenido antes por este proceso");
            return rec->documento;
        }
    }
    const std::string tra = CreateTRA(servicio, ttl);
    if (tra.empty()) return {};
    const std::string cms = SignTRA(tra, certificado, clavePrivada);
    if (cms.empty()) return {};
    return LoginCMS(cms);
}

std::string WSAA::MensajeFault(const std::string& codigo, const std::string& texto) const {
    // servicioPedido_ comes from the last LoginCMS; "solicitado" is used when the signed request
    // named no service.
    const std::string srv = servicioPedido_.empty() ? std::string("solicitado") : "\"" + servicioPedido_ + "\"";
    const std::string afip = " (AFIP: " + codigo + " - " + texto + ")";
    if (codigo == "coe.alreadyAuthenticated")
        return "AFIP ya entregó a este certificado un ticket de acceso válido para el servicio " + srv +
               " y no entrega otro hasta que ese venza (un ticket dura hasta 12 horas desde que se obtuvo). "
               "Se perdió el ticket guardado: espere a que venza y vuelva a intentarlo; no insista antes, AFIP "
               "seguirá rechazando el pedido" + afip;
    // Any fault code mentioning either time field is treated as a clock mismatch.
    if (codigo.find("generationTime") != std::string::npos || codigo.find("expirationTime") != std::string::npos)
        return "AFIP rechazó el pedido de ticket de acceso porque la fecha y hora de esta computadora no coinciden "
               "con las de AFIP. Verifique la fecha, la hora y la zona horaria del reloj de esta computadora "
               "(conviene sincronizarlo por Internet) y vuelva a intentarlo" + afip;
    if (codigo == "cms.cert.untrusted")
        return "AFIP no reconoce el certificado: no fue emitido por su autoridad certificante para este entorno. "
               "Un certificado de homologación sólo sirve con la dirección de homologación y uno de producción "
               "con la de producción; verifique el certificado configurado y la dirección del servicio de "
               "autenticación" + afip;
    if (codigo == "cms.cert.expired")
        return "El certificado venció. Genere uno nuevo en AFIP y configure su ruta" + afip;
    if (codigo == "coe.notAuthorized")
        return "El certificado no está autorizado para el servicio " + srv +
               ". Asocie el certificado a ese servicio en el Administrador de Relaciones de Clave Fiscal de AFIP" +
               afip;
    // The specific cms.cert codes are tested above, so this prefix test only catches the remaining
    // cms faults.
    if (codigo.rfind("cms.", 0) == 0)
        return "AFIP no aceptó la firma del pedido de ticket de acceso. Verifique que el certificado y la clave "
               "privada configurados sean los correctos" + afip;
    if (codigo == "wsn.unavailable")
        return "El servicio " + srv + " de AFIP no está disponible en este momento. Vuelva a intentarlo más tarde" +
               afip;
    return "AFIP rechazó el pedido de ticket de acceso para el servicio " + srv + afip;
}

}  // namespace ixo::afip::ws
