/*
 * Sends SOAP POSTs over HTTPS through libcurl and turns each outcome into a ResultadoHttp carrying
 * an operator's message. A ClienteHttps owns one easy handle; Preparar takes a reference-counted
 * trust store from a process-wide cache keyed by file, and PrepararCtx installs that store in
 * every new TLS context. Post runs Comenzar (URL, headers, body, answer buffer), then
 * curl_easy_perform, then Concluir (collect the answer, reset per-request options, classify the
 * failure). LoteHttps drives the same halves for several slots over one multi handle and one
 * shared connection pool, keeping results by request number until they are taken.
 */
#include "afip/ws/transporte.h"
#include "afip/ws/transporte_interno.h"
#include "afip/ws/errores_openssl.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>


namespace ixo::afip::ws {
namespace {

// curl_global_init runs once per process, even when clients are built on several threads at once.
void IniciarCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Process-wide cache of trust stores, by file ("" = system). A file is reloaded only when its
// size or modification time changed.
struct EntradaAlmacen {
    X509_STORE* almacen = nullptr;
    std::filesystem::file_time_type mtime{};
    std::uintmax_t tamano = 0;
};
std::mutex gMutexAlmacenes;
std::map<std::string, EntradaAlmacen>& Almacenes() {
    // Never deleted, so no destructor runs on it at process exit, and the stores it holds stay
    // allocated until then.
    static auto* m = new std::map<std::string, EntradaAlmacen>();  // lives until exit
    return *m;
}

// Returns an up-referenced store, or nullptr with the message in `error`.
X509_STORE* ObtenerAlmacen(const std::string& archivo, std::string& error) {
    // The lock is held through the file load, so two threads asking for the same file load it only
    // once.
    std::lock_guard lock(gMutexAlmacenes);
    // For "" (the system store) size and time stay zero, so once loaded that entry always matches
    // and is never reloaded.
    EntradaAlmacen nueva;
    if (!archivo.empty()) {
        std::error_code ec;
        nueva.tamano = std::filesystem::file_size(archivo, ec);
        if (!ec) nueva.mtime = std::filesystem::last_write_time(archivo, ec);
        // A missing or unreadable file leaves the cache untouched.
        if (ec) {
            error = "No se encuentra el archivo de autoridades certificantes \"" + archivo +
                    "\", verifiquelo y vuelva a intentarlo";
            return nullptr;
        }
    }
    auto& m = Almacenes();
    auto it = m.find(archivo);
    // The cache keeps one reference of its own, and each caller gets another that it must free.
    if (it != m.end() && it->second.tamano == nueva.tamano && it->second.mtime == nueva.mtime) {
        X509_STORE_up_ref(it->second.almacen);
        return it->second.almacen;
    }
    X509_STORE* s = X509_STORE_new();
    // Empties OpenSSL's error queue, so the message built on failure holds only this load's
    // errors.
    ERR_clear_error();
    if (archivo.empty()) {
        X509_STORE_set_default_paths(s);
    } else if (X509_STORE_load_file(s, archivo.c_str()) != 1 || X509_STORE_get0_objects(s) == nullptr ||
               sk_X509_OBJECT_num(X509_STORE_get0_objects(s)) == 0) {
        error = "El archivo de autoridades certificantes \"" + archivo +
                "\" no se puede leer o no contiene certificados en formato PEM (" + ErroresOpenSsl() + ")";
        X509_STORE_free(s);
        return nullptr;
    }
    // Only the cache's reference to the old store is dropped; clients still holding it keep it
    // alive.
    if (it != m.end()) X509_STORE_free(it->second.almacen);
    nueva.almacen = s;
    m[archivo] = nueva;
    // One reference for the cache and this one for the caller.
    X509_STORE_up_ref(s);
    return s;
}

std::string Anfitrion(const std::string& url) {
    auto p = url.find("://");
    std::string resto = p == std::string::npos ? url : url.substr(p + 3);
    resto = resto.substr(0, resto.find_first_of("/?#"));
    return resto;
}

}  // namespace

bool FallaTransitoria(const ResultadoHttp& r) {
    // An HTTP answer of any status, or an answer cut off at the cap, is never treated as
    // transient.
    if (r.respondio || r.excedido) return false;
    switch (r.codigoCurl) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return true;
        default:
            return false;
    }
}

struct ClienteHttps::Impl {
    CURL* curl = nullptr;
    X509_STORE* almacen = nullptr;
    std::string archivoCA;
    bool reducida = false;
    // Seconds for the whole transfer; the connect phase has its own 15 s bound set in the
    // constructor.
    long tiempoEspera = 60;
    std::string proxy;
    // Running total of CURLINFO_NUM_CONNECTS over every finished transfer.
    long conexiones = 0;
    char errbuf[CURL_ERROR_SIZE] = {};
    // The request under way: what is sent, what comes back, its headers and address.
    std::string enviado, recibido, url;
    curl_slist* cabeceras = nullptr;
    // Holds the shared pool, so the pool outlives a LoteHttps that this client outlives.
    std::shared_ptr<void> compartido;  // the pool this handle keeps its connections in, if any

    // libcurl calls this for each new TLS context. SSL_CTX_set_cert_store takes over one
    // reference, hence the up_ref, so the context and this client each release their own. Without
    // Preparar, almacen is null and no store from the cache is installed.
    static CURLcode PrepararCtx(CURL*, void* sslctx, void* datos) {
        auto* self = static_cast<Impl*>(datos);
        auto* ctx = static_cast<SSL_CTX*>(sslctx);
        if (self->almacen) {
            X509_STORE_up_ref(self->almacen);
            SSL_CTX_set_cert_store(ctx, self->almacen);
        }
        if (self->reducida) SSL_CTX_set_security_level(ctx, 1);
        return CURLE_OK;
    }

    // The answer as it arrives; past the cap the transfer stops (libcurl then reports a write
    // error), so a runaway answer costs at most the cap in memory.
    struct Destino {
        std::string* cuerpo;
        bool excedido = false;
    };
    static size_t Escribir(char* datos, size_t tam, size_t n, void* destino) {
        auto* d = static_cast<Destino*>(destino);
        // Returning less than tam * n makes libcurl abort with a write error. The flag lets
        // Concluir tell the cap apart from other write errors: with 8 MiB minus 100 bytes already
        // held, the next 16 KiB chunk stops the transfer.
        if (d->cuerpo->size() + tam * n > kMaximoRespuesta) {
            d->excedido = true;
            return 0;
        }
        d->cuerpo->append(datos, tam * n);
        return tam * n;
    }
    Destino destino{&recibido};  // where the answer under way goes
};

ClienteHttps::ClienteHttps() : p_(std::make_unique<Impl>()) {
    IniciarCurl();
    p_->curl = curl_easy_init();
    if (!p_->curl) throw std::runtime_error("libcurl no pudo crear una conexión");
    CURL* c = p_->curl;
    // Keeps libcurl from using signals for its time-outs, which is needed when handles run on more
    // than one thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Only https is allowed, for the first request and for any redirect.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // TLS 1.2 is the lowest version accepted.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // No file or folder for libcurl to load: the store comes from PrepararCtx, loaded once.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    // libcurl's own store cache would put back, after PrepararCtx, the store of an earlier
    // connection: a change of anchors would go unnoticed.
    curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &Impl::PrepararCtx);
    curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, p_.get());
    // A resumed TLS session skips the certificate check, and libcurl cannot tell that our trust
    // anchors changed (they come through PrepararCtx): every new connection is verified in full.
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    // Keeps the idle kept-alive connection to the server from being dropped silently by the
    // network.
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, p_->errbuf);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::Escribir);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "ConsultaIxo");
}

ClienteHttps::~ClienteHttps() {
    if (p_->curl) curl_easy_cleanup(p_->curl);
    curl_slist_free_all(p_->cabeceras);
    // Releases this client's reference to the store; the cache and any TLS context keep theirs.
    if (p_->almacen) X509_STORE_free(p_->almacen);
}

std::string ClienteHttps::Preparar(const std::string& archivoCA) {
    std::string error;
    X509_STORE* s = ObtenerAlmacen(archivoCA, error);
    // On failure the store in use before stays in use.
    if (!s) return error;
    // The security level is part of the TLS context, so a change of it alone also needs a new
    // connection.
    const bool reducida = SeguridadTlsReducida();
    if (s == p_->almacen && reducida == p_->reducida) {
        X509_STORE_free(s);  // same anchors: nothing to do, the kept-alive connection stays
        return {};
    }
    if (p_->almacen) {
        X509_STORE_free(p_->almacen);
        // An open connection was verified against other anchors: do not reuse it.
        curl_easy_setopt(p_->curl, CURLOPT_FRESH_CONNECT, 1L);
    }
    // Takes over the reference that ObtenerAlmacen added.
    p_->almacen = s;
    p_->archivoCA = archivoCA;
    p_->reducida = reducida;
    return {};
}

const std::string& ClienteHttps::ArchivoCA() const { return p_->archivoCA; }

// Zero or a negative value falls back to 60 seconds.
void ClienteHttps::TiempoEspera(long segundos) { p_->tiempoEspera = segundos > 0 ? segundos : 60; }

void ClienteHttps::Proxy(const std::string& proxy) { p_->proxy = proxy; }

long ClienteHttps::ConexionesNuevas() const { return p_->conexiones; }

ResultadoHttp ClienteHttps::Post(const std::string& url, const std::string& soapAction, const std::string& cuerpo) {
    // When a simulated responder is installed, the network is not touched at all.
    if (const RespuestaSimulada& simulada = RespuestasSimuladas()) return simulada(url, cuerpo);
    CURL* c = static_cast<CURL*>(Comenzar(url, soapAction, cuerpo));
    return Concluir(curl_easy_perform(c));
}

void* ClienteHttps::Comenzar(const std::string& url, const std::string& soapAction, const std::string& cuerpo) {
    CURL* c = p_->curl;
    // libcurl keeps only a pointer to POSTFIELDS, so the body is copied into the Impl and must
    // stay there until Concluir.
    p_->enviado = cuerpo;
    p_->recibido.clear();
    p_->url = url;
    // Frees the list from any earlier request that did not end through Concluir.
    curl_slist_free_all(p_->cabeceras);
    curl_slist* cab = nullptr;
    cab = curl_slist_append(cab, "Content-Type: text/xml; charset=utf-8");
    cab = curl_slist_append(cab, ("SOAPAction: \"" + soapAction + "\"").c_str());
    cab = curl_slist_append(cab, "Expect:");  // no 100-continue round trip
    p_->cabeceras = cab;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, p_->enviado.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p_->enviado.size()));
    // Resets the cap flag and points the write callback at this request's buffer.
    p_->destino = Impl::Destino{&p_->recibido};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &p_->destino);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, p_->tiempoEspera);
    // An empty proxy passes null, which leaves libcurl's own proxy behaviour in place.
    curl_easy_setopt(c, CURLOPT_PROXY, p_->proxy.empty() ? nullptr : p_->proxy.c_str());
    // Cleared so that a message from an earlier transfer cannot show up as this one's detail.
    p_->errbuf[0] = '\0';
    return c;
}

ResultadoHttp ClienteHttps::Concluir(int codigoCurl) {
    ResultadoHttp r;
    CURL* c = p_->curl;
    const CURLcode cc = static_cast<CURLcode>(codigoCurl);
    // The members are moved out and reset, so the next Comenzar starts from empty buffers and a
    // cleared cap flag.
    const std::string url = std::move(p_->url);
    const bool excedido = p_->destino.excedido;
    p_->destino.excedido = false;
    r.cuerpo = std::move(p_->recibido);
    // A moved-from string has no guaranteed content, so it is cleared explicitly.
    p_->recibido.clear();
    // The forced new connection set by Preparar applies to one transfer only.
    curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 0L);
    // The handle stops pointing at the header list before the list is freed.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(p_->cabeceras);
    p_->cabeceras = nullptr;
    long nuevas = 0;
    curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &nuevas);
    p_->conexiones += nuevas;

    r.codigoCurl = cc;
    r.detalle = p_->errbuf[0] ? p_->errbuf : curl_easy_strerror(cc);
    // Any HTTP status counts as an answer; judging it is left to the caller.
    if (cc == CURLE_OK) {
        r.respondio = true;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
        r.detalle.clear();
        return r;
    }
    const std::string host = Anfitrion(url);
    if (excedido) {
        // The partial answer is dropped and its memory released at once, so up to 8 MiB is not
        // kept.
        r.cuerpo.clear();
        r.cuerpo.shrink_to_fit();
        r.excedido = true;
        r.mensaje = "La respuesta del servicio de AFIP (" + host + ") supera el máximo admitido de " +
                    std::to_string(kMaximoRespuesta / (1024 * 1024)) +
                    " MiB y se interrumpió su recepción. Verifique la dirección configurada del servicio; si se "
                    "repite, informe este mensaje a soporte";
        return r;
    }
    const std::string anclas = p_->archivoCA.empty() ? std::string("el almacén de certificados del sistema")
                                                     : "el archivo \"" + p_->archivoCA + "\"";
    switch (cc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            r.mensaje = "No se encuentra el servidor " + host +
                        ". Verifique la conexión a Internet y la dirección configurada del servicio";
            break;
        case CURLE_COULDNT_CONNECT:
            r.mensaje = "No se pudo conectar con el servicio de AFIP en " + host +
                        ". Verifique la conexión a Internet y la dirección configurada; si AFIP está fuera de "
                        "servicio, vuelva a intentarlo más tarde";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            r.mensaje = "El servicio de AFIP (" + host + ") no respondió en " + std::to_string(p_->tiempoEspera) +
                        " segundos. Vuelva a intentarlo más tarde";
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
            r.mensaje = "No se pudo verificar la identidad del servidor " + host + " (" + r.detalle +
                        "). Se confió en " + anclas +
                        "; verifique ese archivo de autoridades certificantes y la fecha y hora de esta computadora";
            break;
        case CURLE_SSL_CONNECT_ERROR:
            // OpenSSL's text for a weak server key selects the message that names the environment
            // variable lowering the security level.
            if (r.detalle.find("dh key too small") != std::string::npos ||
                r.detalle.find("key too small") != std::string::npos) {
                r.mensaje = "El servidor " + host +
                            " usa una clave de cifrado demasiado corta, que esta computadora rechaza por "
                            "seguridad. Puede permitirla sólo para AFIP con la variable de entorno "
                            "CONSULTAIXO_AFIP_TLS_NIVEL=1";
            } else {
                r.mensaje = "Falló la conexión segura con " + host + " (" + r.detalle +
                            "). Verifique la dirección configurada y la fecha y hora de esta computadora";
            }
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            r.mensaje = "La conexión con el servicio de AFIP (" + host +
                        ") se cortó antes de recibir la respuesta completa. Vuelva a intentarlo; si se repite, "
                        "el servicio de AFIP puede estar con problemas";
            break;
        default:
            r.mensaje = "Falló la comunicación con el servicio de AFIP (" + host + "): " + r.detalle;
    }
    return r;
}

}  // namespace ixo::afip::ws

// ---- LoteHttps ----------------------------------------------------------------------------------

namespace ixo::afip::ws {

// Builds one multi handle and one share object for connections, then the first slot. If the share
// cannot be made, the multi handle is freed before throwing.
LoteHttps::LoteHttps() {
    IniciarCurl();
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("libcurl no pudo crear un grupo de conexiones");
    CURLSH* sh = curl_share_init();
    if (!sh) {
        curl_multi_cleanup(static_cast<CURLM*>(multi_));
        throw std::runtime_error("libcurl no pudo crear un grupo de conexiones");
    }
    // One thread uses it: no lock functions are needed.
    curl_share_setopt(sh, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    // The last handle that uses the pool frees it (the component's own client may outlive this).
    compartido_ = std::shared_ptr<void>(sh, [](void* x) { curl_share_cleanup(static_cast<CURLSH*>(x)); });
    // Creates slot 0. Its client is prepared only if preparado_ is already set.
    Maximo(1);
}

LoteHttps::~LoteHttps() {
    auto* m = static_cast<CURLM*>(multi_);
    // Handles still attached to the multi handle are detached before the clients that own them are
    // destroyed and the multi handle is cleaned up.
    for (Ranura& r : ranuras_)
        if (r.id) curl_multi_remove_handle(m, r.cliente->p_->curl);
    ranuras_.clear();
    curl_multi_cleanup(m);
}

void LoteHttps::Maximo(int k) {
    // Clamps to 1..8: Maximo(0) gives 1 and Maximo(12) gives 8. Slots are only ever added, so
    // lowering the maximum leaves the extra slots, and any request still out in them.
    maximo_ = k < 1 ? 1 : k > 8 ? 8 : k;
    while (static_cast<int>(ranuras_.size()) < maximo_) {
        Ranura r;
        r.cliente = std::make_unique<ClienteHttps>();
        // Every slot joins the same pool, so a connection opened by one request can serve the
        // next.
        Compartir(*r.cliente);
        r.cliente->TiempoEspera(tiempoEspera_);
        r.cliente->Proxy(proxy_);
        if (preparado_) r.cliente->Preparar(archivoCA_);
        ranuras_.push_back(std::move(r));
    }
}

void LoteHttps::Compartir(ClienteHttps& c) {
    c.p_->compartido = compartido_;
    curl_easy_setopt(c.p_->curl, CURLOPT_SHARE, static_cast<CURLSH*>(compartido_.get()));
}

int LoteHttps::Enviar(const std::string& url, const std::string& soapAction, const std::string& cuerpo) {
    for (int i = 0; i < maximo_; ++i) {
        Ranura& r = ranuras_[static_cast<std::size_t>(i)];
        if (r.id) continue;
        // Every handle out counts, also one of a slot above a lowered maximum.
        if (EnCurso() >= maximo_) return 0;
        CURL* c = static_cast<CURL*>(r.cliente->Comenzar(url, soapAction, cuerpo));
        if (curl_multi_add_handle(static_cast<CURLM*>(multi_), c) != CURLM_OK) {
            // Concluir frees the headers and buffers that Comenzar set up; its result is dropped
            // and the slot stays free.
            r.cliente->Concluir(CURLE_FAILED_INIT);
            return 0;
        }
        // Numbers grow with each request, so a number is not handed out twice and is never 0.
        r.id = ++ultimoId_;
        r.descartado = false;
        return r.id;
    }
    return 0;
}

int LoteHttps::EnCurso() const {
    int n = 0;
    for (const Ranura& r : ranuras_) n += r.id != 0;
    return n;
}

void LoteHttps::Recoger() {
    auto* m = static_cast<CURLM*>(multi_);
    int quedan = 0;
    while (CURLMsg* msg = curl_multi_info_read(m, &quedan)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (Ranura& r : ranuras_) {
            if (!r.id || r.cliente->p_->curl != msg->easy_handle) continue;
            // The message may not be read after the handle is removed, so the code is copied
            // first.
            const CURLcode cc = msg->data.result;  // msg is not valid after the removal
            curl_multi_remove_handle(m, msg->easy_handle);
            ResultadoHttp res = r.cliente->Concluir(cc);
            // The answer to a discarded request is dropped, and its slot becomes free all the
            // same.
            if (!r.descartado) terminados_[r.id] = std::move(res);
            r.id = 0;
            r.descartado = false;
            break;
        }
    }
}

void LoteHttps::Avanzar(int esperaMs) {
    auto* m = static_cast<CURLM*>(multi_);
    const std::size_t antes = terminados_.size();
    const int enCurso = EnCurso();
    int activos = 0;
    curl_multi_perform(m, &activos);
    Recoger();
    // Returns without waiting when nothing is out, or when the first pass already ended a request,
    // discarded ones included.
    if (enCurso == 0 || EnCurso() < enCurso || terminados_.size() != antes) return;
    // Waits for socket activity for at most esperaMs (negative counts as 0), then drives the
    // transfers once more.
    curl_multi_poll(m, nullptr, 0, esperaMs < 0 ? 0 : esperaMs, nullptr);
    curl_multi_perform(m, &activos);
    Recoger();
}

bool LoteHttps::Terminado(int id) const { return terminados_.count(id) != 0; }

ResultadoHttp LoteHttps::Tomar(int id) {
    ResultadoHttp r;
    auto it = terminados_.find(id);
    // An unknown or already taken number gives a default result: respondio false and an empty
    // message.
    if (it == terminados_.end()) return r;
    r = std::move(it->second);
    terminados_.erase(it);
    return r;
}

void LoteHttps::Descartar(int id) {
    // An ended result is dropped at once; a request still out is marked, so Recoger drops its
    // answer when it arrives.
    terminados_.erase(id);
    for (Ranura& r : ranuras_)
        if (r.id == id) r.descartado = true;
}

void LoteHttps::DescartarTodos() {
    terminados_.clear();
    for (Ranura& r : ranuras_)
        if (r.id) r.descartado = true;
}

long LoteHttps::ConexionesNuevas() const {
    long n = 0;
    // Adds up the counts of every slot's client, idle slots included.
    for (const Ranura& r : ranuras_) n += r.cliente->ConexionesNuevas();
    return n;
}

}  // namespace ixo::afip::ws
