#include "simulador.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <pugixml.hpp>

#include "fixture.h"
#include "login.h"

namespace ixo::simulador {
namespace {

constexpr const char* kSoap = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kNsWsaa = "http://wsaa.view.sua.dvadac.desein.afip.gov";
constexpr const char* kNsWsfe = "http://ar.gov.afip.dif.FEV1/";
constexpr const char* kNsWscdc = "http://servicios1.afip.gob.ar/wscdc/";
// How long before a delay's end the simulator stops sleeping and yields instead.
constexpr std::chrono::microseconds kMargenDemora{2000};
// Threads serving connections (see Iniciar's comment on the pool).
constexpr std::size_t kHilos = 64;

// Returns real UTC seconds; AhoraAfip adds the configured clock skew on top.
std::int64_t Ahora() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Lowercases ASCII letters only. It is applied to request paths and to service names, so path
// matching ignores case.
std::string Minusculas(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Escapar(const std::string& t) {
    std::string r;
    for (char c : t) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string Local(pugi::xml_node n) {
    std::string s = n.name();
    auto p = s.find(':');
    return p == std::string::npos ? s : s.substr(p + 1);
}

// Resolves the element's prefix, or the default namespace when it has none, by searching the xmlns
// declarations of the element and its ancestors. An undeclared prefix yields an empty string,
// which no service namespace equals.
std::string Ns(pugi::xml_node n) {
    std::string s = n.name();
    auto p = s.find(':');
    std::string attr = p == std::string::npos ? "xmlns" : "xmlns:" + s.substr(0, p);
    for (pugi::xml_node a = n; a && a.type() == pugi::node_element; a = a.parent())
        if (auto at = a.attribute(attr.c_str())) return at.value();
    return {};
}

std::vector<pugi::xml_node> Hijos(pugi::xml_node n) {
    std::vector<pugi::xml_node> r;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) r.push_back(c);
    return r;
}

// Matches by local name, ignoring any prefix, and the first match wins. A missing element gives a
// null node, whose text reads as empty in Valor.
pugi::xml_node Hijo(pugi::xml_node n, const char* local) {
    for (pugi::xml_node c : Hijos(n))
        if (Local(c) == local) return c;
    return {};
}

std::string Valor(pugi::xml_node n, const char* local) { return Hijo(n, local).text().get(); }

bool Entero(const std::string& s, std::int64_t& v) {
    // Allows at most 18 digits so stoll cannot overflow; signs and empty text are rejected.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoll(s);
    return true;
}

// What a request's element must hold, in order: (name, required). Derived from AFIP's
// descriptions; our clients send every element they know.
using Secuencia = std::vector<std::pair<const char*, bool>>;
const Secuencia kAuth = {{"Token", true}, {"Sign", true}, {"Cuit", true}};

struct Regla {
    const char* ruta;  // "" for the operation's element, else the child's name
    Secuencia hijos;
};

const std::map<std::string, std::vector<Regla>>& Esquemas() {
    // Each entry lists the rules for one operation. The rule with an empty path checks the
    // operation element's own children; the others check the child of that name.
    static const std::map<std::string, std::vector<Regla>> m = {
        {"loginCms", {{"", {{"in0", true}}}}},
        {"FEDummy", {{"", {}}}},
        {"FECompUltimoAutorizado", {{"", {{"Auth", true}, {"PtoVta", true}, {"CbteTipo", true}}}, {"Auth", kAuth}}},
        {"FECompConsultar",
         {{"", {{"Auth", true}, {"FeCompConsReq", true}}},
          {"Auth", kAuth},
          {"FeCompConsReq", {{"CbteTipo", true}, {"CbteNro", true}, {"PtoVta", true}}}}},
        {"ComprobanteDummy", {{"", {}}}},
        {"ComprobanteConstatar",
         {{"", {{"Auth", true}, {"CmpReq", true}}},
          {"Auth", kAuth},
          {"CmpReq",
           {{"CbteModo", true}, {"CuitEmisor", true}, {"PtoVta", true}, {"CbteTipo", true}, {"CbteNro", true},
            {"CbteFch", true}, {"ImpTotal", true}, {"CodAutorizacion", true}, {"DocTipoReceptor", true},
            {"DocNroReceptor", true}, {"Opcionales", false}}}}},
    };
    return m;
}

std::string ValidarSecuencia(pugi::xml_node n, const Secuencia& s) {
    // Walks the expected names and the actual children together: a match advances both, a missing
    // optional name is skipped, and a missing required one fails. For example, CmpReq children
    // CbteModo, PtoVta, CuitEmisor fail with "falta el elemento CuitEmisor", because PtoVta stands
    // where CuitEmisor is due.
    auto hijos = Hijos(n);
    std::size_t i = 0;
    for (const auto& [nombre, requerido] : s) {
        if (i < hijos.size() && Local(hijos[i]) == nombre) {
            ++i;
        } else if (requerido) {
            return std::string("falta el elemento ") + nombre + " en " + Local(n);
        }
    }
    // Children left over after the list are reported as unexpected, including a known name placed
    // after a later one.
    if (i < hijos.size()) return "elemento inesperado " + Local(hijos[i]) + " en " + Local(n);
    return {};
}

// Every element inside the operation must be qualified in the service's namespace.
std::string ValidarNamespaces(pugi::xml_node n, const std::string& ns) {
    // Checks the element and then every descendant element, recursively.
    if (Ns(n) != ns) return "el elemento " + Local(n) + " no está en el namespace " + ns;
    for (pugi::xml_node c : Hijos(n))
        if (auto e = ValidarNamespaces(c, ns); !e.empty()) return e;
    return {};
}

// ASMX-style envelope, used for the WSFE and WSCDC answers.
std::string SobreAsmx(const std::string& cuerpo) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
           "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>" +
           cuerpo + "</soap:Body></soap:Envelope>";
}

std::string FaultAsmx(const std::string& codigo, const std::string& texto) {
    return SobreAsmx("<soap:Fault><faultcode>soap:" + codigo + "</faultcode><faultstring>" + Escapar(texto) +
                     "</faultstring><detail /></soap:Fault>");
}

// Axis-style envelope, used for the WSAA answers.
std::string SobreAxis(const std::string& cuerpo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/"
           "soap/envelope/\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body>" +
           cuerpo + "</soapenv:Body></soapenv:Envelope>";
}

std::string FaultAxis(const std::string& codigo, const std::string& texto) {
    return SobreAxis("<soapenv:Fault><faultcode xmlns:ns1=\"http://xml.apache.org/axis/\">ns1:" + codigo +
                     "</faultcode><faultstring>" + Escapar(texto) +
                     "</faultstring><detail><ns2:exceptionName xmlns:ns2=\"http://xml.apache.org/axis/\">"
                     "gov.afip.desein.dvadac.sua.view.wsaa.LoginFault</ns2:exceptionName></detail></soapenv:Fault>");
}

// AFIP's texts for the WSAA faults that can be injected by name.
std::string TextoFaultWsaa(const std::string& codigo) {
    static const std::map<std::string, std::string> m = {
        {"coe.alreadyAuthenticated", "El CEE ya posee un TA valido para el acceso al WSN solicitado"},
        {"coe.notAuthorized", "Computador no autorizado a acceder al servicio"},
        {"cms.cert.untrusted", "Certificado no emitido por AC de confianza"},
        {"cms.cert.expired", "Certificado expirado"},
        {"xml.generationTime.invalid", "El atributo generationTime posee un valor invalido"},
        {"xml.expirationTime.expired", "El atributo expirationTime ya expiro"},
        {"wsn.unavailable", "El servicio al que se desea acceder se encuentra momentaneamente fuera de servicio"},
    };
    auto it = m.find(codigo);
    // Unknown codes get a generic text, so any dotted code that LeerFalla accepts still yields a
    // readable fault.
    return it == m.end() ? "Falla simulada " + codigo : it->second;
}

struct Ticket {
    std::string sign, servicio, cuit;
    std::int64_t vence = 0;
};

}  // namespace

// Parses servicio[/operacion]:tipo[*N], split at the last colon. For example,
// wsfe/FECompConsultar:http500*2 gives service wsfe, operation FECompConsultar, type http500 and 2
// uses. Only the service is lowercased; the operation must equal the request's local name exactly.
Falla LeerFalla(const std::string& texto) {
    const auto dos = texto.rfind(':');
    if (dos == std::string::npos || dos == 0 || dos + 1 == texto.size())
        throw std::invalid_argument("--falla espera servicio[/operacion]:tipo, no \"" + texto + "\"");
    Falla f;
    std::string destino = texto.substr(0, dos);
    f.tipo = texto.substr(dos + 1);
    // "tipo*N": only the next N requests.
    if (const auto x = f.tipo.rfind('*'); x != std::string::npos) {
        const std::string n = f.tipo.substr(x + 1);
        // Allowing at most 6 digits keeps stoi in range. Without *N, veces keeps Falla's default
        // value.
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos || n.size() > 6)
            throw std::invalid_argument("--falla: \"*N\" espera un número de pedidos, no \"" + n + "\"");
        f.veces = std::stoi(n);
        f.tipo.erase(x);
    }
    if (auto b = destino.find('/'); b != std::string::npos) {
        f.operacion = destino.substr(b + 1);
        destino.erase(b);
    }
    f.servicio = Minusculas(destino);
    if (f.servicio != "wsaa" && f.servicio != "wsfe" && f.servicio != "wscdc")
        throw std::invalid_argument("servicio desconocido en --falla: \"" + destino + "\" (wsaa, wsfe, wscdc)");
    static const std::set<std::string> generales = {"http500", "soapfault", "malformed", "drop", "enorme", "http503", "token600"};
    // For wsaa, any type containing a dot is taken as an AFIP fault code and later answered
    // through TextoFaultWsaa.
    if (!generales.count(f.tipo) && !(f.servicio == "wsaa" && f.tipo.find('.') != std::string::npos))
        throw std::invalid_argument("tipo de falla desconocido: \"" + f.tipo +
                                    "\" (http500, http503, soapfault, malformed, drop, enorme, token600; para wsaa también un código de "
                                    "AFIP)");
    return f;
}

struct Simulador::Impl {
    // cfg can be changed by the Fijar methods while requests are served, so handlers read it under
    // mu. fixture and autoridad are set in the constructor and only read afterwards.
    Configuracion cfg;
    Fixture fixture;
    X509_STORE* autoridad = nullptr;
    std::unique_ptr<httplib::SSLServer> srv;
    std::thread hilo;
    int puerto = 0;

    mutable std::mutex mu;
    std::vector<PedidoRecibido> pedidos;
    std::set<std::string> conexiones;
    std::map<std::string, Ticket> tickets;          // by token
    std::map<std::string, std::int64_t> vigentes;   // certificate|service -> expiry
    std::chrono::microseconds demoraServida{0};      // time really spent in injected delays
    // emitidos counts tickets issued by LoginCms; respuestasWsfe counts WSFE answers so Eventos
    // can space out its events.
    int emitidos = 0;
    int respuestasWsfe = 0;

    ~Impl() {
        if (autoridad) X509_STORE_free(autoridad);
    }

    // Locks mu itself, so callers must not already hold it, because std::mutex is not recursive.
    std::int64_t AhoraAfip() const {
        std::lock_guard l(mu);
        return Ahora() + cfg.desfaseReloj.count();
    }

    // The fault that applies to this request, consuming one use. "" when none.
    std::string FallaPara(const std::string& servicio, const std::string& operacion, int& demora) {
        // Also returns the delay, where a per-service entry overrides the general demoraMs. Faults
        // are tried in list order, and the first one matching the service, and the operation when
        // one is given, is used. A count of 0 skips the fault, a positive count drops by one, and
        // a negative count is never decremented, so that fault applies to every match.
        std::lock_guard l(mu);
        auto d = cfg.demoraPorServicio.find(servicio);
        demora = d != cfg.demoraPorServicio.end() ? d->second : cfg.demoraMs;
        for (auto& f : cfg.fallas) {
            if (f.servicio != servicio || f.veces == 0) continue;
            if (!f.operacion.empty() && f.operacion != operacion) continue;
            if (f.veces > 0) --f.veces;
            return f.tipo;
        }
        return {};
    }

    void Responder(httplib::Response& res, int estado, const std::string& xml) {
        res.status = estado;
        res.set_content(xml, "text/xml; charset=utf-8");
    }

    // Answers a request that failed validation or an injected fault, per service style.
    void Fault(httplib::Response& res, const std::string& servicio, const std::string& codigo,
               const std::string& texto) {
        // WSAA answers in the Axis form and the other services in the ASMX form; both use HTTP 500
        // for SOAP faults.
        Responder(res, 500, servicio == "wsaa" ? FaultAxis(codigo, texto) : FaultAsmx(codigo, texto));
    }

    // Requests being answered now, and the most seen at once since OlvidarPedidos.
    int atendiendo = 0;
    int maximoSimultaneos = 0;

    void Atender(const httplib::Request& req, httplib::Response& res) {
        const auto llegada = std::chrono::steady_clock::now();
        {
            std::lock_guard l(mu);
            // The increment counts this request before the maximum is taken, so a lone request
            // makes the maximum at least 1.
            maximoSimultaneos = std::max(maximoSimultaneos, ++atendiendo);
        }
        // The destructor runs on every return path, so the in-flight count stays right however the
        // request ends.
        struct Fin {
            Impl* p;
            ~Fin() {
                std::lock_guard l(p->mu);
                --p->atendiendo;
            }
        } fin{this};
        const std::string ruta = Minusculas(req.path);
        std::string servicio, ns;
        // The path is compared after lowercasing, so /WSCDC/service.asmx matches; any other path
        // leaves servicio empty.
        if (ruta == "/ws/services/logincms") servicio = "wsaa", ns = kNsWsaa;
        else if (ruta == "/wsfev1/service.asmx") servicio = "wsfe", ns = kNsWsfe;
        else if (ruta == "/wscdc/service.asmx") servicio = "wscdc", ns = kNsWscdc;

        pugi::xml_document doc;
        // The parse result is acted on only after injected faults, so a fault answers even a body
        // that is not XML.
        const bool xmlOk = doc.load_buffer(req.body.data(), req.body.size());
        pugi::xml_node sobre = doc.document_element();
        pugi::xml_node cuerpo = Hijo(sobre, "Body");
        auto hijosCuerpo = Hijos(cuerpo);
        pugi::xml_node op = hijosCuerpo.empty() ? pugi::xml_node() : hijosCuerpo.front();
        const std::string operacion = op ? Local(op) : "";
        {
            std::lock_guard l(mu);
            // Every request is logged before any check, including those for unknown paths.
            pedidos.push_back({servicio, operacion, req.path, req.get_header_value("SOAPAction"),
                               req.get_header_value("Content-Type"), req.body, req.remote_port});
            conexiones.insert(req.remote_addr + ":" + std::to_string(req.remote_port));
        }
        // Unknown paths end here, before any fault or delay is consumed.
        if (servicio.empty()) {
            res.status = 404;
            res.set_content("No existe el servicio " + req.path, "text/plain");
            return;
        }

        int demora = 0;
        const std::string falla = FallaPara(servicio, operacion, demora);
        if (demora > 0) {
            // The delay stands for the network's latency, counted from the request's arrival. A
            // plain sleep wakes a millisecond or more late on an idle virtual machine, which would
            // charge the client for the host's timer; so sleep to just short of the deadline and
            // yield the rest. What was really waited is kept for the benchmarks all the same.
            const auto limite = llegada + std::chrono::milliseconds(demora);
            std::this_thread::sleep_until(limite - kMargenDemora);
            while (std::chrono::steady_clock::now() < limite) std::this_thread::yield();
            const auto esperado =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - llegada);
            std::lock_guard l(mu);
            demoraServida += esperado;
        }
        // Injected faults come before any validation. The one exception is token600, which lets
        // the request through and is applied later in Wsfe.
        if (falla == "http500") {
            res.status = 500;
            res.set_content("<html><body><h1>500 Internal Server Error</h1></body></html>", "text/html");
            return;
        }
        if (falla == "http503") {
            res.status = 503;
            res.set_content("<html><body><h1>503 Service Unavailable</h1></body></html>", "text/html");
            return;
        }
        if (falla == "enorme") {
            // A well-formed answer far beyond any real one (9 MiB), sent in pieces as it is made.
            constexpr std::size_t kTamano = 9u * 1024u * 1024u;
            const std::string relleno(64 * 1024, ' ');
            // The provider is called until the declared 9 MiB are sent, writing at most 64 KiB per
            // call: 9437184 / 65536 = 144 calls when each asks for a full piece.
            res.set_content_provider(
                kTamano, "text/xml; charset=utf-8", [relleno](std::size_t desde, std::size_t largo, httplib::DataSink& sink) {
                    (void)desde;
                    return sink.write(relleno.data(), std::min(largo, relleno.size()));
                });
            return;
        }
        if (falla == "drop") {
            // Headers promise a body that never comes: the connection is cut mid-answer.
            res.set_content_provider(
                4096, "text/xml; charset=utf-8", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (falla == "malformed") {
            // Cuts the body inside the result's opening tag, so an XML parser fails even though
            // the status is 200.
            Responder(res, 200, SobreAsmx("<" + operacion + "Response xmlns=\"" + ns + "\"><" + operacion + "Res"));
            return;
        }
        if (falla == "soapfault") {
            Fault(res, servicio, "Server",
                  servicio == "wsaa" ? "Error interno simulado del servidor"
                                     : "Server was unable to process request. ---> Error interno simulado");
            return;
        }
        // Any other fault text is treated as a WSAA fault code, even when the service is not wsaa.
        if (!falla.empty() && falla != "token600") {  // a WSAA fault by its code
            Fault(res, servicio, falla, TextoFaultWsaa(falla));
            return;
        }

        // The request as AFIP's servers read it.
        if (req.get_header_value("Content-Type").rfind("text/xml", 0) != 0) {
            res.status = 415;
            res.set_content("Unsupported Media Type: se espera text/xml (SOAP 1.1)", "text/plain");
            return;
        }
        if (!xmlOk || Local(sobre) != "Envelope" || Ns(sobre) != kSoap || !cuerpo || Ns(cuerpo) != kSoap || !op)
            return Fault(res, servicio, "Client", "Server was unable to read request: no es un sobre SOAP 1.1");
        // WSAA expects an empty quoted SOAPAction. The ASMX services expect the namespace followed
        // directly by the operation name, all in double quotes.
        const std::string accion = servicio == "wsaa" ? "" : ns + operacion;
        if (!req.has_header("SOAPAction") || req.get_header_value("SOAPAction") != "\"" + accion + "\"")
            return Fault(res, servicio, "Client",
                         "Server did not recognize the value of HTTP Header SOAPAction: " +
                             req.get_header_value("SOAPAction"));
        auto esquema = Esquemas().find(operacion);
        // Both sides of each comparison must agree. loginCms belongs only to wsaa and is the only
        // operation wsaa takes, and names starting with FE belong to wsfe alone, so wscdc takes
        // just the Comprobante operations in Esquemas.
        if (esquema == Esquemas().end() ||
            (servicio == "wsaa") != (operacion == "loginCms") ||
            (servicio == "wsfe") != (operacion.rfind("FE", 0) == 0))
            return Fault(res, servicio, "Client", "Operación desconocida: " + operacion);
        if (auto e = ValidarNamespaces(op, ns); !e.empty()) return Fault(res, servicio, "Client", e);
        for (const Regla& r : esquema->second) {
            pugi::xml_node n = *r.ruta ? Hijo(op, r.ruta) : op;
            if (!n) continue;  // a missing optional parent was reported by its own parent's rule
            if (auto e = ValidarSecuencia(n, r.hijos); !e.empty())
                return Fault(res, servicio, "Client", "There is an error in XML document: " + e);
        }

        if (operacion == "loginCms") return LoginCms(op, res);
        if (operacion == "FEDummy" || operacion == "ComprobanteDummy") {
            return Responder(res, 200,
                             SobreAsmx("<" + operacion + "Response xmlns=\"" + ns + "\"><" + operacion +
                                       "Result><AppServer>OK</AppServer><DbServer>OK</DbServer><AuthServer>OK"
                                       "</AuthServer></" + operacion + "Result></" + operacion + "Response>"));
        }
        if (operacion == "FECompConsultar" || operacion == "FECompUltimoAutorizado")
            return Wsfe(op, operacion, res, falla == "token600");
        if (operacion == "ComprobanteConstatar") return Constatar(op, res);
        Fault(res, servicio, "Client", "Operación no simulada: " + operacion);
    }

    void LoginCms(pugi::xml_node op, httplib::Response& res) {
        // ahora is read before mu is taken below, because AhoraAfip locks mu itself.
        const std::int64_t ahora = AhoraAfip();
        PedidoLogin p = VerificarPedido(Valor(op, "in0"), autoridad, ahora);
        if (!p.faultcode.empty()) return Fault(res, "wsaa", p.faultcode, p.faultstring);
        Ticket t;
        std::string token;
        {
            std::lock_guard l(mu);
            // Allows one live ticket per certificate fingerprint and service. A second login for
            // the same pair before the first ticket's expiry gets coe.alreadyAuthenticated.
            const std::string clave = p.huella + "|" + p.servicio;
            if (auto it = vigentes.find(clave); it != vigentes.end() && it->second > ahora) {
                const std::string codigo = "coe.alreadyAuthenticated";
                Responder(res, 500, FaultAxis(codigo, TextoFaultWsaa(codigo)));
                return;
            }
            // The sign comes from 96 random bytes (128 base64 characters) and the token from 192
            // bytes (256 characters). The token is the key under which ValidarAuth later finds the
            // ticket.
            t = {Base64Aleatorio(96), p.servicio, p.cuit, ahora + cfg.duracionTicket.count()};
            token = Base64Aleatorio(192);
            tickets[token] = t;
            vigentes[clave] = t.vence;
            ++emitidos;
        }
        // Indented over several lines, as AFIP writes it.
        const std::string ticket =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<loginTicketResponse version=\"1.0\">\n"
            "    <header>\n"
            "        <source>CN=wsaahomo, O=AFIP, C=AR, SERIALNUMBER=CUIT 33693450239</source>\n"
            "        <destination>" + Escapar(p.destino) + "</destination>\n"
            "        <uniqueId>" + p.uniqueId + "</uniqueId>\n"
            "        <generationTime>" + FechaXsdArgentina(ahora) + "</generationTime>\n"
            "        <expirationTime>" + FechaXsdArgentina(t.vence) + "</expirationTime>\n"
            "    </header>\n"
            "    <credentials>\n"
            "        <token>" + token + "</token>\n"
            "        <sign>" + t.sign + "</sign>\n"
            "    </credentials>\n"
            "</loginTicketResponse>\n";
        // The whole ticket document is escaped and sent as text inside loginCmsReturn, not as
        // nested elements.
        Responder(res, 200,
                  SobreAxis("<loginCmsResponse xmlns=\"" + std::string(kNsWsaa) + "\"><loginCmsReturn>" +
                            Escapar(ticket) + "</loginCmsReturn></loginCmsResponse>"));
    }

    // Checks Auth like AFIP: "" when valid, else the Err element(s).
    std::string ValidarAuth(pugi::xml_node auth, const std::string& servicio, std::string& cuit) {
        // Cuit is set even when validation fails, because Wsfe quotes it in the forced 600
        // message.
        const std::string token = Valor(auth, "Token");
        const std::string sign = Valor(auth, "Sign");
        cuit = Valor(auth, "Cuit");
        const std::int64_t ahora = AhoraAfip();
        std::lock_guard l(mu);
        auto it = tickets.find(token);
        // Checks run in order. An unknown token, a wrong sign or a wrong service give 600, and so
        // does an expired ticket. A CUIT other than the one taken from the signer's certificate
        // gives 601, while a ticket without a CUIT accepts any CUIT.
        if (it == tickets.end() || it->second.sign != sign || it->second.servicio != servicio)
            return "<Err><Code>600</Code><Msg>ValidacionDeToken: No validaron las firmas digitales o el token no "
                   "corresponde al servicio</Msg></Err>";
        if (it->second.vence <= ahora)
            return "<Err><Code>600</Code><Msg>ValidacionDeToken: El token ha expirado</Msg></Err>";
        if (!it->second.cuit.empty() && it->second.cuit != cuit)
            return "<Err><Code>601</Code><Msg>CUIT representada no incluida en Token</Msg></Err>";
        return {};
    }

    std::string Eventos() {
        std::lock_guard l(mu);
        ++respuestasWsfe;
        // Every eventoCada-th WSFE answer carries an event, and a value of 0 or less turns events
        // off. For example, with 3 the third, sixth and ninth answers get one.
        if (cfg.eventoCada <= 0 || respuestasWsfe % cfg.eventoCada != 0) return {};
        return "<Events><Evt><Code>1</Code><Msg>Simulador: servicio en homologacion, datos de prueba</Msg></Evt>"
               "</Events>";
    }

    void Wsfe(pugi::xml_node op, const std::string& operacion, httplib::Response& res, bool rechazarTicket) {
        std::string cuit;
        std::string resultado;
        std::string errores = ValidarAuth(Hijo(op, "Auth"), "wsfe", cuit);
        // The forced 600 replaces any other error, even for a valid ticket.
        if (rechazarTicket)
            errores = "<Err><Code>600</Code><Msg>ValidacionDeToken: No aparecio CUIT en lista de relaciones: " + cuit +
                      "</Msg></Err>";
        if (operacion == "FECompUltimoAutorizado") {
            std::int64_t pto = 0, tipo = 0;
            // The result elements are always written. After an error, PtoVta and CbteTipo echo
            // what was parsed so far, or 0, and CbteNro is 0.
            if (errores.empty() && (!Entero(Valor(op, "PtoVta"), pto) || !Entero(Valor(op, "CbteTipo"), tipo)))
                errores = "<Err><Code>10015</Code><Msg>PtoVta o CbteTipo invalidos</Msg></Err>";
            const std::int64_t ultimo =
                errores.empty() ? fixture.Ultimo(cuit, static_cast<int>(tipo), static_cast<int>(pto)) : 0;
            resultado = "<PtoVta>" + std::to_string(pto) + "</PtoVta><CbteTipo>" + std::to_string(tipo) +
                        "</CbteTipo><CbteNro>" + std::to_string(ultimo) + "</CbteNro>";
        } else {
            pugi::xml_node req = Hijo(op, "FeCompConsReq");
            std::int64_t tipo = 0, nro = 0, pto = 0;
            // CbteTipo must be one of this fixed set. The checks stop at the first failing field,
            // in the order type, point of sale, number.
            static const std::set<std::int64_t> tipos = {1,  2,  3,  4,  5,  6,  7,  8,  9,   10,  11,  12,  13,  15,
                                                         49, 51, 52, 53, 54, 201, 202, 203, 206, 207, 208, 211, 212, 213};
            if (errores.empty()) {
                if (!Entero(Valor(req, "CbteTipo"), tipo) || !tipos.count(tipo))
                    errores = "<Err><Code>10202</Code><Msg>El campo CbteTipo es invalido</Msg></Err>";
                else if (!Entero(Valor(req, "PtoVta"), pto) || pto < 1 || pto > 99998)
                    errores = "<Err><Code>10201</Code><Msg>El campo PtoVta es invalido</Msg></Err>";
                else if (!Entero(Valor(req, "CbteNro"), nro) || nro < 1)
                    errores = "<Err><Code>10203</Code><Msg>El campo CbteNro es invalido</Msg></Err>";
            }
            if (errores.empty()) {
                // Looked up under the CUIT given in Auth, so only the voucher's issuer finds it.
                if (const auto* c = fixture.Buscar(cuit, static_cast<int>(tipo), static_cast<int>(pto), nro))
                    resultado = ResultGetXml(*c);
                else
                    errores = "<Err><Code>602</Code><Msg>Sin Resultados: - No existen datos en nuestros registros "
                              "para los parametros ingresados.</Msg></Err>";
            }
        }
        // Errors follow the result, and events always come last.
        if (!errores.empty()) resultado += "<Errors>" + errores + "</Errors>";
        resultado += Eventos();
        Responder(res, 200,
                  SobreAsmx("<" + operacion + "Response xmlns=\"" + kNsWsfe + "\"><" + operacion + "Result>" +
                            resultado + "</" + operacion + "Result></" + operacion + "Response>"));
    }

    void Constatar(pugi::xml_node op, httplib::Response& res) {
        std::string cuit;
        std::string errores = ValidarAuth(Hijo(op, "Auth"), "wscdc", cuit);
        pugi::xml_node cmp = Hijo(op, "CmpReq");
        const std::string modo = Valor(cmp, "CbteModo");
        const std::string emisor = Valor(cmp, "CuitEmisor");
        const std::string fecha = Valor(cmp, "CbteFch");
        const std::string importe = Valor(cmp, "ImpTotal");
        std::int64_t pto = 0, tipo = 0, nro = 0;
        double imp = 0;
        if (errores.empty()) {
            char* fin = nullptr;
            // Parsed before the checks so that the ImpTotal test below can see where parsing
            // stopped.
            imp = std::strtod(importe.c_str(), &fin);
            if (modo != "CAE" && modo != "CAEA" && modo != "CAI")
                errores = "<Err><Code>1</Code><Msg>El campo CbteModo debe ser CAE, CAEA o CAI</Msg></Err>";
            else if (emisor.size() != 11 || emisor.find_first_not_of("0123456789") != std::string::npos)
                errores = "<Err><Code>2</Code><Msg>El campo CuitEmisor es invalido</Msg></Err>";
            else if (!Entero(Valor(cmp, "PtoVta"), pto) || !Entero(Valor(cmp, "CbteTipo"), tipo) ||
                     !Entero(Valor(cmp, "CbteNro"), nro))
                errores = "<Err><Code>3</Code><Msg>PtoVta, CbteTipo o CbteNro invalidos</Msg></Err>";
            else if (fecha.size() != 8 || fecha.find_first_not_of("0123456789") != std::string::npos)
                errores = "<Err><Code>4</Code><Msg>El campo CbteFch debe tener el formato yyyymmdd</Msg></Err>";
            else if (importe.empty() || !fin || *fin != '\0' || importe.find(',') != std::string::npos)
                errores = "<Err><Code>5</Code><Msg>El campo ImpTotal es invalido</Msg></Err>";
        }
        std::string obs;
        std::string resultado = "R";
        if (errores.empty()) {
            // The simulator's own numbering of the functional checks, within AFIP's 100-153 range.
            auto observar = [&](int codigo, const std::string& msg) {
                obs += "<Obs><Code>" + std::to_string(codigo) + "</Code><Msg>" + Escapar(msg) + "</Msg></Obs>";
            };
            // Looked up by the issuer named in the request, not by the CUIT in Auth.
            const auto* c = fixture.Buscar(emisor, static_cast<int>(tipo), static_cast<int>(pto), nro);
            if (!c) {
                observar(101, "No existe en los registros de AFIP un comprobante con los datos ingresados");
            } else {
                const auto& d = c->datos;
                auto texto = [&](const char* k) { return d.contains(k) ? ValorAfip(d[k]) : std::string(); };
                // Vouchers without EmisionTipo are taken as CAE.
                const std::string modoFixture = texto("EmisionTipo").empty() ? "CAE" : texto("EmisionTipo");
                if (modo != modoFixture) observar(120, "La modalidad de emision no corresponde al comprobante");
                if (Valor(cmp, "CodAutorizacion") != texto("CodAutorizacion"))
                    observar(102, "El codigo de autorizacion no corresponde al comprobante");
                if (fecha != texto("CbteFch")) observar(103, "La fecha del comprobante no coincide con la registrada");
                const double real = d.contains("ImpTotal") ? std::strtod(texto("ImpTotal").c_str(), nullptr) : 0;
                const double dif = std::abs(real - imp);
                // Both tolerances must be exceeded. 100000 against 100012 differs by 12, above
                // both 1 and 10, so code 110 is added; 50000 against 50003 differs by 3, under the
                // 5 allowed, and passes.
                if (dif > 1.0 && dif > std::abs(real) * 0.0001)
                    observar(110, "El importe total no coincide con el registrado");
                const std::string docTipo = texto("DocTipo");
                // A fixture DocTipo of 99 skips both receptor checks.
                if (docTipo != "99") {
                    if (Valor(cmp, "DocTipoReceptor") != docTipo)
                        observar(113, "El tipo de documento del receptor no coincide con el registrado");
                    if (Valor(cmp, "DocNroReceptor") != texto("DocNro"))
                        observar(114, "El numero de documento del receptor no coincide con el registrado");
                }
                // Any mismatch leaves the result at R. Only a clean match takes the fixture's
                // result, default A, plus the fixture's own observations.
                if (obs.empty()) {
                    // A voucher may be observed ("O") rather than approved, as AFIP does with a CAEA
                    // the issuer has not reported yet.
                    resultado = d.contains("resultadoConstatacion") ? texto("resultadoConstatacion") : "A";
                    if (d.contains("observacionesConstatacion"))
                        for (const auto& o : d["observacionesConstatacion"])
                            observar(o.value("Code", 0), o.value("Msg", std::string()));
                }
            }
        }
        std::string r = "<CmpResp>";
        // The request's fields are echoed back in their order, leaving out Opcionales.
        for (pugi::xml_node c : Hijos(cmp))
            if (Local(c) != "Opcionales") r += "<" + Local(c) + ">" + Escapar(c.text().get()) + "</" + Local(c) + ">";
        r += "</CmpResp><Resultado>" + resultado + "</Resultado>";
        if (!obs.empty()) r += "<Observaciones>" + obs + "</Observaciones>";
        // This processing time is a constant, the same in every answer.
        r += "<FchProceso>20250101120000</FchProceso>";
        if (!errores.empty()) r += "<Errors>" + errores + "</Errors>";
        Responder(res, 200,
                  SobreAsmx("<ComprobanteConstatarResponse xmlns=\"" + std::string(kNsWscdc) +
                            "\"><ComprobanteConstatarResult>" + r +
                            "</ComprobanteConstatarResult></ComprobanteConstatarResponse>"));
    }
};

// Throws when the fixture or the test authority cannot be read, or when the server certificate and
// key are unusable. The server is built here but not bound until Iniciar.
Simulador::Simulador(Configuracion cfg) : p_(std::make_unique<Impl>()) {
    p_->cfg = std::move(cfg);
    p_->fixture = LeerFixture(p_->cfg.fixture);
    const auto ac = p_->cfg.pki / "ac.crt";
    p_->autoridad = X509_STORE_new();
    if (X509_STORE_load_file(p_->autoridad, ac.string().c_str()) != 1)
        throw std::runtime_error("No se puede leer la autoridad de prueba " + ac.string() +
                                 " (genere la PKI con tools/simulador/generar-pki.sh)");
    const std::string base = p_->cfg.tlsDebil ? "servidor-debil" : "servidor";
    const std::string crt = (p_->cfg.pki / (base + ".crt")).string();
    const std::string key = (p_->cfg.pki / (base + ".key")).string();
    const bool debil = p_->cfg.tlsDebil;
    p_->srv = std::make_unique<httplib::SSLServer>([crt, key, debil](SSL_CTX& ctx) {
        // Security level 0 lets the weak certificate be loaded; TLS 1.2 stays the minimum either
        // way.
        if (debil) SSL_CTX_set_security_level(&ctx, 0);
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        return SSL_CTX_use_certificate_chain_file(&ctx, crt.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) == 1;
    });
    if (!p_->srv->is_valid())
        throw std::runtime_error("No se puede usar el certificado del servidor " + crt + " con su clave " + key);
    // Headers and body go out in separate writes: without this, Nagle's algorithm and the
    // client's delayed ACK add about 40 ms to every answer.
    p_->srv->set_tcp_nodelay(true);
    // A connection may serve nearly any number of requests and is closed after 10 idle seconds.
    p_->srv->set_keep_alive_max_count(1000000);
    p_->srv->set_keep_alive_timeout(10);
    // Every kept-alive connection holds one of the server's threads while it lasts, idle or not:
    // with cpp-httplib's default of 8, a client with several requests in flight, plus its own
    // earlier connections, would find none free and wait, and the simulator would serve in turn
    // what AFIP serves at once.
    p_->srv->new_task_queue = [] { return new httplib::ThreadPool(kHilos); };
    // Every POST path goes to Atender, which answers unknown paths with 404; any GET gets 405.
    auto atender = [this](const httplib::Request& req, httplib::Response& res) { p_->Atender(req, res); };
    p_->srv->Post(".*", atender);
    p_->srv->Get(".*", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 405;
        res.set_content("El simulador sólo atiende pedidos SOAP (POST): " + req.path, "text/plain");
    });
}

Simulador::~Simulador() { Detener(); }

void Simulador::Iniciar() {
    // A second call while the server is running does nothing.
    if (p_->hilo.joinable()) return;
    // Port 0 asks for any free port. Binding is to loopback only, and a failed bind leaves a value
    // of 0 or less, which throws.
    p_->puerto = p_->cfg.puerto == 0 ? p_->srv->bind_to_any_port("127.0.0.1")
                                     : (p_->srv->bind_to_port("127.0.0.1", p_->cfg.puerto) ? p_->cfg.puerto : -1);
    if (p_->puerto <= 0)
        throw std::runtime_error("No se puede escuchar en 127.0.0.1:" + std::to_string(p_->cfg.puerto));
    p_->hilo = std::thread([this] { p_->srv->listen_after_bind(); });
    while (!p_->srv->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Simulador::Detener() {
    // Does nothing when the server was never started or is already stopped, which lets the
    // destructor call it unconditionally.
    if (!p_->hilo.joinable()) return;
    p_->srv->stop();
    p_->hilo.join();
}

int Simulador::Puerto() const { return p_->puerto; }
std::string Simulador::Direccion() const { return "https://127.0.0.1:" + std::to_string(p_->puerto); }
std::string Simulador::UrlWsaa() const { return Direccion() + "/ws/services/LoginCms"; }
std::string Simulador::UrlWsfe() const { return Direccion() + "/wsfev1/service.asmx"; }
// The path is written in uppercase here, yet still matches because Atender lowercases request
// paths.
std::string Simulador::UrlWscdc() const { return Direccion() + "/WSCDC/service.asmx"; }

// Replaces the faults, remaining counts included, for requests that arrive afterwards.
void Simulador::FijarFallas(std::vector<Falla> fallas) {
    std::lock_guard l(p_->mu);
    p_->cfg.fallas = std::move(fallas);
}

void Simulador::FijarDemora(int ms, std::map<std::string, int> porServicio) {
    std::lock_guard l(p_->mu);
    p_->cfg.demoraMs = ms;
    p_->cfg.demoraPorServicio = std::move(porServicio);
}

// Shifts the clock used for ticket times, ticket expiry and the TRA time checks.
void Simulador::FijarDesfaseReloj(std::chrono::seconds desfase) {
    std::lock_guard l(p_->mu);
    p_->cfg.desfaseReloj = desfase;
}

std::vector<PedidoRecibido> Simulador::Pedidos() const {
    std::lock_guard l(p_->mu);
    return p_->pedidos;
}

void Simulador::OlvidarPedidos() {
    std::lock_guard l(p_->mu);
    p_->pedidos.clear();
    p_->conexiones.clear();
    p_->demoraServida = std::chrono::microseconds{0};
    // Restarts from the requests still in flight rather than 0, so those are still counted.
    p_->maximoSimultaneos = p_->atendiendo;
}

int Simulador::MaximoSimultaneos() const {
    std::lock_guard l(p_->mu);
    return p_->maximoSimultaneos;
}

std::chrono::microseconds Simulador::DemoraServida() const {
    std::lock_guard l(p_->mu);
    return p_->demoraServida;
}

// Counts distinct remote address and port pairs since OlvidarPedidos. A kept-alive connection
// keeps its port, so this counts connections rather than requests.
int Simulador::Conexiones() const {
    std::lock_guard l(p_->mu);
    return static_cast<int>(p_->conexiones.size());
}

int Simulador::TicketsEmitidos() const {
    std::lock_guard l(p_->mu);
    return p_->emitidos;
}

}  // namespace ixo::simulador
