#pragma once
// HTTPS POST for the components, over libcurl. One ClienteHttps per component object keeps
// one CURL handle, so the connection to a server stays open between calls. Certificate and
// host-name verification are always on. Trust anchors are loaded once per file (or once for the
// system's store) for the whole process and handed to every new TLS connection, so neither a
// reconnection nor a new component object reloads a certificate bundle.
#include <cstddef>
#include <memory>
#include <string>

namespace ixo::afip::ws {

// The largest answer taken from a server: AFIP's biggest answers are a few hundred kilobytes.
inline constexpr std::size_t kMaximoRespuesta = 8u * 1024u * 1024u;

struct ResultadoHttp {
    bool respondio = false;    // an HTTP answer came back (any status)
    long estado = 0;           // HTTP status
    std::string cuerpo;
    int codigoCurl = 0;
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

    // New connections opened so far (a kept-alive connection is counted once).
    long ConexionesNuevas() const;

private:
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// The lower OpenSSL security level (1) that some AFIP servers have needed ("dh key too small"),
// for the components' connections only; verification stays on. Off by default; also turned on
// by the environment variable CONSULTAIXO_AFIP_TLS_NIVEL=1.
void PermitirSeguridadTlsReducida(bool permitir);
bool SeguridadTlsReducida();

}  // namespace ixo::afip::ws
