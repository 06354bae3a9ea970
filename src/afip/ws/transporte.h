#pragma once
// HTTPS POST for the components, over libcurl. One ClienteHttps per component object keeps
// one CURL handle, so the connection to a server stays open between calls. Certificate and
// host-name verification are always on. Trust anchors are loaded once per file (or once for the
// system's store) for the whole process and handed to every new TLS connection, so neither a
// reconnection nor a new component object reloads a certificate bundle. LoteHttps keeps several
// requests in flight at once over libcurl's multi interface, on the same thread.
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ixo::afip::ws {

// The largest answer taken from a server: AFIP's biggest answers are a few hundred kilobytes.
inline constexpr std::size_t kMaximoRespuesta = 8u * 1024u * 1024u;

// The library under ClienteHttps, named in the traceback of a failed exchange.
#ifdef _WIN32
inline constexpr const char* kBibliotecaHttp = "WinHTTP";
#else
inline constexpr const char* kBibliotecaHttp = "libcurl";
#endif

struct ResultadoHttp {
    bool respondio = false;    // an HTTP answer came back (any status)
    long estado = 0;           // HTTP status
    std::string cuerpo;
    int codigoCurl = 0;        // libcurl's code; on Windows, WinHTTP's error
    std::string mensaje;       // operator's text when !respondio
    std::string detalle;       // libcurl's own text, for the traceback
    bool excedido = false;     // the answer passed kMaximoRespuesta and was cut off
};

// Whether a failed exchange is worth trying again: the server or the network failed, not the
// request (time-outs, dropped or refused connections). HTTP answers are judged by the caller.
bool FallaTransitoria(const ResultadoHttp& r);

class ClienteHttps {
public:
    // Throws std::runtime_error when libcurl cannot give a handle.
    ClienteHttps();
    ~ClienteHttps();
    ClienteHttps(const ClienteHttps&) = delete;
    ClienteHttps& operator=(const ClienteHttps&) = delete;

    // Trust anchors: a PEM file of authority certificates, or "" for the system's store.
    // Returns "" when ready, else the operator's message (file unreadable or holding none).
    std::string Preparar(const std::string& archivoCA);
    const std::string& ArchivoCA() const;
    void TiempoEspera(long segundos);
    void Proxy(const std::string& proxy);

    ResultadoHttp Post(const std::string& url, const std::string& soapAction, const std::string& cuerpo);

    // Post in two halves, for a transfer that libcurl's multi interface drives (LoteHttps):
    // Comenzar sets the handle up and hands it over (a CURL*); once the transfer ended with
    // libcurl's code, Concluir gives the result as Post would have.
    void* Comenzar(const std::string& url, const std::string& soapAction, const std::string& cuerpo);
    ResultadoHttp Concluir(int codigoCurl);

    // New connections opened so far (a kept-alive connection is counted once).
    long ConexionesNuevas() const;

private:
    friend class LoteHttps;
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// Several POSTs in flight at once: one ClienteHttps per request out, driven together by
// libcurl's multi interface on the caller's thread (no thread of its own), so the caller can
// let its window events run between two turns of Avanzar. Connections are kept alive in one
// pool that a component's own ClienteHttps can join (Compartir). A request the caller no
// longer wants (Descartar) still holds its handle until its answer comes, which is thrown
// away: the server never has more than Maximo requests of this object at once.
class LoteHttps {
public:
    LoteHttps();
    ~LoteHttps();
    LoteHttps(const LoteHttps&) = delete;
    LoteHttps& operator=(const LoteHttps&) = delete;

    // Requests in flight at once, 1 to 8.
    void Maximo(int k);
    int Maximo() const { return maximo_; }
    // The same settings as ClienteHttps's, for every request.
    std::string Preparar(const std::string& archivoCA);
    void TiempoEspera(long segundos);
    void Proxy(const std::string& proxy);
    // `c` keeps its connections in this object's pool.
    void Compartir(ClienteHttps& c);

    // Starts a POST: its number (> 0), or 0 when Maximo requests are already out.
    int Enviar(const std::string& url, const std::string& soapAction, const std::string& cuerpo);
    // Requests out, discarded ones included.
    int EnCurso() const;
    // Drives the transfers for at most esperaMs; returns as soon as one ends.
    void Avanzar(int esperaMs);
    // The request ended and its result waits for Tomar.
    bool Terminado(int id) const;
    // The result of an ended request, handed over once.
    ResultadoHttp Tomar(int id);
    // The answer of `id` (or of every request out) is not wanted any more.
    void Descartar(int id);
    void DescartarTodos();

    long ConexionesNuevas() const;

private:
    struct Ranura {
        std::unique_ptr<ClienteHttps> cliente;
        int id = 0;  // 0: free
        bool descartado = false;
    };
    void Recoger();

    void* multi_ = nullptr;                 // CURLM*
    std::shared_ptr<void> compartido_;      // CURLSH*: the pool of connections
    std::vector<Ranura> ranuras_;
    std::map<int, ResultadoHttp> terminados_;
    int maximo_ = 1;
    int ultimoId_ = 0;
    std::string archivoCA_, proxy_;
    long tiempoEspera_ = 60;
    bool preparado_ = false;
};
// While set, every ClienteHttps::Post of the process (not LoteHttps) is answered by this
// function instead of the network (fuzzing the analysis of AFIP's answers without a server); an
// empty function restores the network. Set it before any component posts and not while one does.
using RespuestaSimulada = std::function<ResultadoHttp(const std::string& url, const std::string& cuerpo)>;
void SimularRespuestas(RespuestaSimulada responder);

// The lower OpenSSL security level (1) that some AFIP servers have needed ("dh key too small"),
// for the components' connections only; verification stays on. Off by default; also turned on
// by the environment variable CONSULTAIXO_AFIP_TLS_NIVEL=1.
void PermitirSeguridadTlsReducida(bool permitir);
bool SeguridadTlsReducida();

}  // namespace ixo::afip::ws
