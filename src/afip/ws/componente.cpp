/*
 * Holds the shared machinery of the AFIP SOAP components. Conectar settles the address, the CA
 * file, the time-out and the proxy. Llamar wraps the body with Sobre, sends it through Enviar,
 * which retries read-only operations with doubling waits, and checks the answer in Respuesta.
 * EnviarLlamada and RecibirLlamada split that same path across a LoteHttps pool that Vuelo creates
 * on first use; the pool shares ClienteHttps's connection and copies its settings. Every failure
 * goes through Fallar, which fills excepcion_ and traceback_ and may throw. AnalizarXml keeps a
 * parsed document in analisis_, and ObtenerTagXml reads from it.
 */
#include "afip/ws/componente.h"

#include <filesystem>
#include <map>

#include <thread>
#include <utility>

#include "afip/ws/llamadas.h"
#include "afip/ws/transporte.h"
#include "afip/ws/xml.h"
#include "common/errores.h"
#include "common/proceso.h"
#include "common/texto.h"

namespace ixo::afip::ws {

// The calls in flight: the pool and, by call, the request as sent.
struct Componente::EnVuelo {
    LoteHttps lote;
    // Keyed by the pool's call id, so RecibirLlamada can restore xmlRequest_ to the request that
    // call actually sent.
    std::map<int, std::string> pedidos;
};

struct Componente::Analisis {
    // The shared_ptr keeps the document alive for as long as raiz, a node inside it, is used.
    std::shared_ptr<pugi::xml_document> doc;
    pugi::xml_node raiz;
};

namespace {

std::string Extracto(const std::string& s) {
    constexpr std::size_t kMax = 600;
    // A 1,000-character body becomes its first 600 characters plus "...", 603 in all.
    return s.size() <= kMax ? s : s.substr(0, kMax) + "...";
}

// "https://host/ruta?WSDL" -> "https://host/ruta": the description's address names the service.
std::string SinWsdl(std::string url) {
    const auto q = url.find('?');
    // Only a query that is exactly "wsdl", in any letter case, is cut; "?wsdl&x" is left as it is.
    if (q != std::string::npos && texto::IgualesSinMayusculas(url.substr(q + 1), "wsdl")) url.erase(q);
    return url;
}

std::string MensajeNoXml(const std::string& error) {
    return "La respuesta del servicio de AFIP no es un XML válido (" + error +
           "). Vuelva a intentarlo más tarde; si se repite, el servicio de AFIP puede estar con problemas";
}

const char* kNoSoap =
    "La respuesta del servicio de AFIP no es un mensaje SOAP. Verifique la dirección configurada del servicio";

// A failure the server may not repeat: network trouble, an HTTP 5xx, a SOAP Server fault.
bool Transitoria(const ResultadoHttp& r) {
    if (FallaTransitoria(r)) return true;
    // Apart from what FallaTransitoria accepts, only an answer with HTTP status 500 or more can
    // qualify. Such an answer counts when its body is not a fault, or when the fault's code is
    // Server or Receiver; a Client fault on a 500 does not count.
    if (!r.respondio || r.estado < 500) return false;
    xml::RespuestaSoap s = xml::AnalizarSoap(r.cuerpo);
    return !s.esFault || texto::IgualesSinMayusculas(s.faultcode, "Server") ||
           texto::IgualesSinMayusculas(s.faultcode, "Receiver");
}

}  // namespace

// http_ and analisis_ are created here and are never null afterwards; vuelo_ stays null until the
// pool is first needed.
Componente::Componente(std::string nombre)
    : nombre_(std::move(nombre)), http_(std::make_unique<ClienteHttps>()), analisis_(std::make_unique<Analisis>()) {}

Componente::~Componente() = default;

Componente::EnVuelo& Componente::Vuelo() {
    if (!vuelo_) {
        vuelo_ = std::make_unique<EnVuelo>();
        // One pool: the calls in flight reuse the connection this object's own calls opened.
        vuelo_->lote.Compartir(*http_);
        // Settings are copied only after Conectar has run. A pool made earlier gets them when
        // Conectar runs later, because Conectar copies them into an existing pool.
        if (!url_.empty()) {
            vuelo_->lote.Preparar(http_->ArchivoCA());
            vuelo_->lote.TiempoEspera(tiempoEspera_);
            vuelo_->lote.Proxy(proxy_);
        }
    }
    return *vuelo_;
}

void Componente::Simultaneas(int k) {
    // With no pool and k of 1 or less, nothing is created, so an object that only ever makes
    // single calls never builds the pool.
    if (!vuelo_ && k <= 1) return;
    Vuelo().lote.Maximo(k);
}

int Componente::Simultaneas() const { return vuelo_ ? vuelo_->lote.Maximo() : 1; }

int Componente::LlamadasEnCurso() const { return vuelo_ ? vuelo_->lote.EnCurso() : 0; }

void Componente::Avanzar(int esperaMs) {
    if (vuelo_) vuelo_->lote.Avanzar(esperaMs);
}

bool Componente::LlamadaTerminada(int id) const { return vuelo_ && vuelo_->lote.Terminado(id); }

void Componente::DescartarLlamada(int id) {
    if (!vuelo_) return;
    vuelo_->lote.Descartar(id);
    // The request is dropped as well, so a later RecibirLlamada with this id cannot restore it.
    vuelo_->pedidos.erase(id);
}

void Componente::DescartarLlamadas() {
    if (!vuelo_) return;
    vuelo_->lote.DescartarTodos();
    vuelo_->pedidos.clear();
}

void Componente::Empezar() {
    excepcion_.clear();
    traceback_.clear();
}

bool Componente::Fallar(const std::string& mensaje, const std::string& detalle) {
    excepcion_ = mensaje;
    traceback_ = mensaje;
    // Traceback holds the message, then a CRLF, then the detail. Both are recorded before the
    // throw, so a handler can already read them.
    if (!detalle.empty()) traceback_ += "\r\n" + detalle;
    if (lanzar_) throw ErrorEjecucion(kErrorComponente, excepcion_, nombre_);
    return false;
}

bool Componente::FallarSinLanzar(const std::string& mensaje, const std::string& detalle) {
    // lanzar_ is saved and cleared, so Fallar cannot throw and the restore always runs.
    const bool lanzar = lanzar_;
    lanzar_ = false;
    Fallar(mensaje, detalle);
    lanzar_ = lanzar;
    return false;
}

void Componente::Anotar(const std::string& linea) {
    // The query notes something on every voucher: keep the log from growing without end.
    constexpr std::size_t kMaxLog = 64 * 1024;
    // Once the log passes 64 KB, the cut falls on the first CRLF at or after its midpoint, so only
    // whole lines are dropped. At 70,000 bytes the search starts at 35,000. With no CRLF there,
    // exactly half is dropped.
    if (debugLog_.size() > kMaxLog) {
        const auto corte = debugLog_.find("\r\n", debugLog_.size() / 2);
        debugLog_.erase(0, corte == std::string::npos ? debugLog_.size() / 2 : corte + 2);
    }
    debugLog_ += linea;
    debugLog_ += "\r\n";
}

long Componente::ConexionesAbiertas() const {
    // Counts both the connections of single calls and those of the pool.
    return http_->ConexionesNuevas() + (vuelo_ ? vuelo_->lote.ConexionesNuevas() : 0);
}

bool Componente::Conectar(const std::string&, const std::string& url, const std::string& proxy, const std::string&,
                          const std::string& cacert, long tiempoEsperaSeg) {
    Empezar();
    const std::string dir = SinWsdl(texto::Recortar(url));
    if (dir.empty())
        return Fallar("No se indicó la dirección del servicio " + nombre_ +
                      ", verifique la configuración y vuelva a intentarlo");
    if (!texto::IgualesSinMayusculas(texto::Izquierda(dir, 8), "https://") || dir.size() <= 8)
        return Fallar("La dirección del servicio " + nombre_ + " \"" + dir +
                      "\" no es válida: debe ser una dirección segura que empiece con https://");
    std::string ca = texto::Recortar(cacert);
    if (ca.empty()) {
        const char* archivo = texto::Contiene(dir, "homo", true) ? "afip_ca_info_homo.crt" : "afip_ca_info.crt";
        const auto ruta = proceso::CarpetaAplicacion() / archivo;
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path give false instead of
        // throwing. ca then stays empty and is passed on to Preparar as it is.
        if (std::filesystem::is_regular_file(ruta, ec)) ca = ruta.string();
    }
    // A non-empty string from Preparar is the failure text; the settings below are then left
    // unchanged.
    if (std::string error = http_->Preparar(ca); !error.empty()) return Fallar(error);
    http_->TiempoEspera(tiempoEsperaSeg);
    http_->Proxy(texto::Recortar(proxy));
    // Kept so that a pool created later gets the same time-out and proxy.
    tiempoEspera_ = tiempoEsperaSeg;
    proxy_ = texto::Recortar(proxy);
    if (vuelo_) {
        vuelo_->lote.Preparar(ca);
        vuelo_->lote.TiempoEspera(tiempoEspera_);
        vuelo_->lote.Proxy(proxy_);
    }
    if (dir == url_) Anotar("Conectar: la misma dirección, se conserva la conexión abierta");
    url_ = dir;
    return true;
}

std::string Componente::MensajeFault(const std::string& codigo, const std::string& texto) const {
    return "El servicio de AFIP rechazó el pedido (AFIP: " + codigo + " - " + texto +
           "). Vuelva a intentarlo más tarde; si se repite, informe este mensaje a soporte";
}

// Binds the soap prefix and the caller's prefix to ns; cuerpo is inserted verbatim, so it must
// already be escaped XML.
std::string Componente::Sobre(const std::string& prefijo, const std::string& ns, const std::string& cuerpo) const {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"" + std::string(xml::kSoap11) + "\" xmlns:" + prefijo + "=\"" + ns +
           "\"><soap:Header/><soap:Body>" + cuerpo + "</soap:Body></soap:Envelope>";
}

xml::RespuestaSoap Componente::Llamar(const std::string& operacion, const std::string& soapAction,
                                      const std::string& prefijo, const std::string& ns, const std::string& cuerpo,
                                      bool reportarFault) {
    xml::RespuestaSoap vacia;
    // Cleared first so that a failed call leaves no earlier answer or no-answer reason for
    // AnalizarXml("XmlResponse") to pick up.
    xmlResponse_.clear();
    falloSinRespuesta_.clear();
    if (url_.empty()) {
        xmlRequest_.clear();
        Fallar("El componente " + nombre_ + " no está conectado: falta llamar a Conectar con la dirección del servicio");
        return vacia;
    }
    xmlRequest_ = Sobre(prefijo, ns, cuerpo);
    ResultadoHttp r = Enviar(operacion, soapAction);
    return Respuesta(operacion, ns, r, reportarFault);
}

int Componente::EnviarLlamada(const std::string& soapAction, const std::string& prefijo, const std::string& ns,
                              const std::string& cuerpo) {
    if (url_.empty()) {
        Fallar("El componente " + nombre_ + " no está conectado: falta llamar a Conectar con la dirección del servicio");
        return 0;
    }
    EnVuelo& v = Vuelo();
    std::string pedido = Sobre(prefijo, ns, cuerpo);
    const int id = v.lote.Enviar(url_, soapAction, pedido);
    // An id of 0 with fewer than Maximo calls out means the pool refused the transfer. An id of 0
    // at a full pool is the normal "already out" case and is not reported.
    if (id) v.pedidos[id] = std::move(pedido);
    else if (v.lote.EnCurso() < v.lote.Maximo())
        Fallar("No se pudo enviar el pedido al servicio de AFIP (libcurl no aceptó la transferencia). Vuelva a "
               "intentarlo");
    return id;
}

xml::RespuestaSoap Componente::RecibirLlamada(int id, const std::string& operacion, const std::string& ns,
                                              bool reportarFault) {
    xmlResponse_.clear();
    falloSinRespuesta_.clear();
    // Cleared and then refilled from pedidos, so that XMLRequest shows this call's request and not
    // the last one sent.
    xmlRequest_.clear();
    ResultadoHttp r;
    if (vuelo_) {
        if (auto it = vuelo_->pedidos.find(id); it != vuelo_->pedidos.end()) {
            xmlRequest_ = std::move(it->second);
            vuelo_->pedidos.erase(it);
        }
        r = vuelo_->lote.Tomar(id);
    }
    // Worked out from the raw result before it is analysed, so UltimaFallaTransitoria reflects
    // this call even when its analysis fails.
    transitoria_ = Transitoria(r);
    // A result with neither an answer nor a transport message is reported as not arrived, with the
    // operation and address in Traceback.
    if (!r.respondio && r.mensaje.empty()) {
        Fallar("No llegó la respuesta del servicio de AFIP al pedido enviado. Vuelva a intentarlo",
               "Operación: " + nombre_ + "." + operacion + "\r\nDirección: " + url_);
        return {};
    }
    return Respuesta(operacion, ns, r, reportarFault);
}

xml::RespuestaSoap Componente::Respuesta(const std::string& operacion, const std::string& ns, ResultadoHttp& r,
                                         bool reportarFault) {
    xml::RespuestaSoap vacia;
    const std::string donde = "Operación: " + nombre_ + "." + operacion + "\r\nDirección: " + url_;
    // Transport failure: the reason is also kept in falloSinRespuesta_, so that
    // AnalizarXml("XmlResponse") can report it later.
    if (!r.respondio) {
        falloSinRespuesta_ = r.mensaje;
        Fallar(r.mensaje, donde + "\r\n" + kBibliotecaHttp + " (" + std::to_string(r.codigoCurl) + "): " + r.detalle);
        return vacia;
    }
    xmlResponse_ = std::move(r.cuerpo);
    const std::string estado = "HTTP " + std::to_string(r.estado);
    xml::RespuestaSoap s = xml::AnalizarSoap(xmlResponse_);
    // Faults are checked before the status because SOAP 1.1 sends a fault with HTTP 500. With
    // reportarFault false, the fault is handed back untouched for the caller to word.
    if (s.esFault) {
        if (!reportarFault) return s;
        Fallar(MensajeFault(s.faultcode, s.faultstring), donde + "\r\n" + estado);
        return vacia;
    }
    if (r.estado != 200) {
        Fallar("El servicio de AFIP respondió con el error " + estado +
                   ". Vuelva a intentarlo más tarde; si se repite, el servicio de AFIP puede estar con problemas",
               donde + "\r\n" + Extracto(xmlResponse_));
        return vacia;
    }
    if (!s.xmlValido) {
        Fallar(MensajeNoXml(s.errorXml), donde + "\r\n" + Extracto(xmlResponse_));
        return vacia;
    }
    if (!s.esSobre) {
        Fallar(kNoSoap, donde + "\r\n" + Extracto(xmlResponse_));
        return vacia;
    }
    // The body's element must be the operation's name plus "Response", in namespace ns. For
    // example, FECompUltimoAutorizado expects FECompUltimoAutorizadoResponse.
    if (!s.contenido || xml::NombreLocal(s.contenido) != operacion + "Response" ||
        xml::NamespaceDe(s.contenido) != ns) {
        Fallar("La respuesta del servicio de AFIP no corresponde a la operación " + operacion +
                   ". Verifique la dirección configurada del servicio",
               donde + "\r\n" + Extracto(xmlResponse_));
        return vacia;
    }
    return s;
}

ResultadoHttp Componente::Enviar(const std::string& operacion, const std::string& soapAction) {
    const PoliticaReintentos politica = PoliticaReintentosVigente();
    const bool reintentable = OperacionSoloLectura(operacion);
    // The count starts from reintentosHechos_, and that field is reset to 0 at once, so a
    // ContinuarReintentos value only affects this one exchange.
    for (int intento = std::exchange(reintentosHechos_, 0);; ++intento) {
        ResultadoHttp r = http_->Post(url_, soapAction, xmlRequest_);
        // Every attempt is logged, retries included; a missing answer is logged as an XML comment
        // carrying the reason.
        RegistrarLlamada(operacion, cuitLlamada_, claveLlamada_, xmlRequest_,
                         r.respondio ? r.cuerpo : "<!-- sin respuesta: " + r.mensaje + " -->");
        // The result is returned when the operation writes, when the retries are used up, or when
        // the failure is not transient.
        if (!reintentable || intento >= politica.maximo || !Transitoria(r)) return r;
        Anotar(operacion + ": falla transitoria (" + (r.respondio ? "HTTP " + std::to_string(r.estado) : r.detalle) +
               "), reintento " + std::to_string(intento + 1) + " de " + std::to_string(politica.maximo));
        AvisarReintento(intento + 1, politica.maximo);
        // The waits double each time: primeraEspera, then 2×, then 4×. Started from one retry
        // already made in flight, the first wait is already 2×.
        std::this_thread::sleep_for(politica.primeraEspera * (1 << intento));
    }
}

bool Componente::RevisarErrores(const pugi::xml_node& resultado, const std::string& queSeHacia, bool lanzar) {
    const auto errores = xml::ListaCodigos(xml::Hijo(resultado, "Errors"));
    if (errores.empty()) return true;
    bool soloSinDatos = true;
    // The answer counts as "no data" only when every code is 602; 602 mixed with any other code is
    // a failure.
    for (const auto& e : errores) soloSinDatos = soloSinDatos && e.codigo == "602";
    const std::string afip = "AFIP: " + xml::UnirCodigos(errores);
    if (soloSinDatos) {
        // An ordinary answer: AFIP does not hold what was asked for.
        traceback_ = afip;
        return false;
    }
    std::string consejo;
    for (const auto& e : errores) {
        // Advice about the ticket and certificate is added when any code is 600 or 601.
        if (e.codigo == "600" || e.codigo == "601") {
            consejo = ". Verifique que el ticket de acceso sea de este servicio y que el certificado esté autorizado "
                      "para el CUIT configurado";
            break;
        }
    }
    const std::string mensaje = "AFIP rechazó " + queSeHacia + " (" + afip + ")" + consejo;
    return lanzar ? Fallar(mensaje, "Dirección: " + url_) : FallarSinLanzar(mensaje, "Dirección: " + url_);
}

void Componente::AnotarEventos(const pugi::xml_node& resultado) {
    for (const auto& e : xml::ListaCodigos(xml::Hijo(resultado, "Events")))
        Anotar("Evento de AFIP " + e.codigo + ": " + e.mensaje);
}

void Componente::FijarAnalisis(std::shared_ptr<pugi::xml_document> doc, const pugi::xml_node& raiz) {
    analisis_->doc = std::move(doc);
    analisis_->raiz = raiz;
}

void Componente::OlvidarAnalisis() {
    analisis_->doc.reset();
    analisis_->raiz = pugi::xml_node();
}

bool Componente::AnalizarXml(const std::string& texto) {
    Empezar();
    OlvidarAnalisis();
    const std::string clave = texto::Recortar(texto);
    const bool respuesta = texto::IgualesSinMayusculas(clave, "XmlResponse");
    // "XmlResponse" selects the last answer and "XmlRequest" the last request, in any letter case;
    // any other text is parsed itself.
    const std::string& fuente =
        respuesta ? xmlResponse_ : texto::IgualesSinMayusculas(clave, "XmlRequest") ? xmlRequest_ : texto;
    if (texto::Recortar(fuente).empty()) {
        // When the last call got no answer, its transport reason is reported instead of the
        // generic text.
        if (respuesta && !falloSinRespuesta_.empty()) return FallarSinLanzar(falloSinRespuesta_);
        return FallarSinLanzar(respuesta ? "No hay respuesta del servicio para analizar: la última llamada no la recibió"
                                : "No hay XML para analizar");
    }
    xml::RespuestaSoap s = xml::AnalizarSoap(fuente);
    if (!s.xmlValido) return FallarSinLanzar(MensajeNoXml(s.errorXml));
    if (s.esFault) return FallarSinLanzar(MensajeFault(s.faultcode, s.faultstring));
    if (s.esSobre) {
        // The operation's result: the first element inside "<Operation>Response".
        pugi::xml_node resultado;
        // The result is the first element child, which skips whitespace and comments before it.
        for (pugi::xml_node c = s.contenido.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) {
                resultado = c;
                break;
            }
        // lanzar is false, so analysis never throws, even when LanzarExcepciones is on.
        if (resultado && !RevisarErrores(resultado, "el pedido", false)) return false;
    } else if (respuesta) {
        return FallarSinLanzar(kNoSoap);
    }
    pugi::xml_node raiz = s.doc->document_element();
    // The analysis starts at the document node, the parent of the root element, so the first name
    // of a path can match the root element itself. Sharing s.doc keeps the nodes valid.
    FijarAnalisis(s.doc, raiz.parent());
    return true;
}

Variant Componente::ObtenerTagXml(const std::vector<PasoRuta>& ruta) const {
    // Gives Null when nothing has been analysed, when the path leads nowhere, or when the element
    // is xsi:nil.
    if (!analisis_->doc) return Null{};
    pugi::xml_node n = xml::BuscarRuta(analisis_->raiz, ruta);
    if (!n || xml::EsNil(n)) return Null{};
    return Variant(xml::Texto(n));
}

}  // namespace ixo::afip::ws
