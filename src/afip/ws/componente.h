#pragma once
// Common ground of our AFIP web-service components "WSAA", "WSFEv1" and "WSCDC": failure
// reporting, diagnostics, the connection settings and the analysis of XML answers.
//
// Read-only operations are tried again after a transient failure, and every exchange can be
// logged (llamadas.h).
//
// Failures. Every operation starts by clearing Excepcion and Traceback. A failure (bad input,
// no connection, time-out, TLS, HTTP error, malformed answer, SOAP fault, AFIP's Errors/Err)
// leaves a text a person can act on in Excepcion (AFIP's code and message included when AFIP
// gave them), the same text followed by technical detail in Traceback, and the operation
// returns its empty result (false, "" or 0). With LanzarExcepciones true (default false) it
// is also raised as ixo::ErrorEjecucion (number kErrorComponente, source the component's name).
//
// Analysis. AnalizarXml(text) parses a document and keeps it for ObtenerTagXml; the literals
// "XmlResponse" and "XmlRequest" stand for the last answer and the last request. On a SOAP
// answer it returns false, with the reason in Excepcion, when the answer is a fault or its
// result holds AFIP's Errors/Err; the one exception is AFIP's code 602 ("no data in our
// records", a voucher AFIP does not hold), an ordinary answer: false with Excepcion empty and
// the code in Traceback. ObtenerTagXml never raises: an absent element, or nothing analysed,
// gives Null. So after AnalizarXml("XmlResponse") is false, a non-empty Excepcion is a failure
// to show the operator, an empty one means AFIP does not hold the voucher.
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/variant.h"

namespace pugi {
class xml_document;
class xml_node;
}  // namespace pugi

namespace ixo::afip::ws {

namespace xml {
struct RespuestaSoap;
}
class ClienteHttps;
class LoteHttps;
struct ResultadoHttp;

// Number of the run-time error raised when LanzarExcepciones is true (vbObjectError + 1).
inline constexpr std::int32_t kErrorComponente = -2147221504 + 1;

// One step of an ObtenerTagXml path: an element name, or the 0-based index of the repeated
// element named just before it.
struct PasoRuta {
    PasoRuta(const char* n) : nombre(n) {}
    PasoRuta(std::string n) : nombre(std::move(n)) {}
    PasoRuta(int i) : indice(i), esIndice(true) {}
    bool EsIndice() const { return esIndice; }
    std::string nombre;
    int indice = 0;
    bool esIndice = false;
};

class Componente {
public:
    virtual ~Componente();
    Componente(const Componente&) = delete;
    Componente& operator=(const Componente&) = delete;

    // "WSAA", "WSFEv1" or "WSCDC".
    const std::string& Nombre() const { return nombre_; }

    // Failure text of the last operation; "" when it went well.
    const std::string& Excepcion() const { return excepcion_; }
    // Excepcion plus technical detail (operation, address, HTTP status, library messages).
    const std::string& Traceback() const { return traceback_; }
    // The last SOAP request sent and the last answer received, as exchanged.
    const std::string& XMLRequest() const { return xmlRequest_; }
    const std::string& XMLResponse() const { return xmlResponse_; }
    // Informational notes: AFIP's Events, a reused ticket, connection reuse (the last 64 KB).
    const std::string& DebugLog() const { return debugLog_; }

    bool LanzarExcepciones() const { return lanzar_; }
    void LanzarExcepciones(bool v) { lanzar_ = v; }
    // Whether the call RecibirLlamada took failed in a way the server may not repeat (network
    // trouble, HTTP 5xx, a SOAP Server fault): the caller may ask again as a lone call.
    bool UltimaFallaTransitoria() const { return transitoria_; }
    // The next read-only call goes on counting retries from `hechos` (one already made in flight).
    void ContinuarReintentos(int hechos) { reintentosHechos_ = hechos; }

    // Settles the service address and the TLS trust anchors; opens nothing (the connection is
    // opened by the first call and then kept). The address may be the service's or its
    // description's ("...?WSDL"); it must be https. `cacert` names a PEM file of authorities
    // to trust; when empty, "afip_ca_info_homo.crt" (addresses holding "homo") or
    // "afip_ca_info.crt" in the application folder when present, else the system's store.
    // `cache` and `envoltorio` are accepted and unused (no description is downloaded);
    // `proxy` is libcurl's form ("host:port"), empty for the environment's https_proxy if any;
    // `tiempoEsperaSeg` bounds each call. Connecting again to the same address with the same
    // anchors keeps the open connection. True when the address and anchors are usable.
    bool Conectar(const std::string& cache = {}, const std::string& url = {}, const std::string& proxy = {},
                  const std::string& envoltorio = {}, const std::string& cacert = {}, long tiempoEsperaSeg = 60);

    // See the header comment. True when the document parsed (and, for a SOAP answer, carries a
    // result without AFIP errors).
    virtual bool AnalizarXml(const std::string& xml);
    // Text of the element a path leads to, Null when absent (or xsi:nil). The first name is
    // searched anywhere in the analysed document, shallowest first; each following name among
    // the children of the element reached; an integer picks the n-th (0-based) repetition of
    // the name before it: ObtenerTagXml("Iva", "AlicIva", 1, "Importe").
    Variant ObtenerTagXml(const std::vector<PasoRuta>& ruta) const;
    template <class... P>
        requires(sizeof...(P) > 0 && (std::constructible_from<PasoRuta, P> && ...))
    Variant ObtenerTagXml(P&&... pasos) const {
        return ObtenerTagXml(std::vector<PasoRuta>{PasoRuta(std::forward<P>(pasos))...});
    }

    // New TLS connections this object has opened so far (diagnostics, tests, benchmarks).
    long ConexionesAbiertas() const;

    // Calls in flight at once (a query over a range of vouchers). A call sent with an Enviar...
    // operation of the service goes out at once and is driven by Avanzar on the caller's
    // thread; its Recibir... twin takes the answer in exactly as the waiting operation would
    // have left it (result, Excepcion, XMLRequest, XMLResponse, the analysis). The calls share
    // the object's address, anchors, time-out and pool of kept connections. 1 to 8, default 1.
    void Simultaneas(int k);
    int Simultaneas() const;
    // Calls out (answers not wanted any more included: they hold their place until they come).
    int LlamadasEnCurso() const;
    // Drives the calls out for at most esperaMs; returns as soon as one ends.
    void Avanzar(int esperaMs);
    // The answer of the call came and waits to be taken in.
    bool LlamadaTerminada(int id) const;
    // The answer of `id` (or of every call out) is not wanted: it is thrown away when it comes.
    void DescartarLlamada(int id);
    void DescartarLlamadas();

protected:
    explicit Componente(std::string nombre);

    // Starts an operation: clears Excepcion and Traceback.
    void Empezar();
    // Records a failure (see the header comment); raises when LanzarExcepciones. Returns false.
    bool Fallar(const std::string& mensaje, const std::string& detalle = {});
    // The same without raising (analysis never raises).
    bool FallarSinLanzar(const std::string& mensaje, const std::string& detalle = {});
    void Anotar(const std::string& linea);

    // Sends one SOAP 1.1 request (`cuerpo` is the Body's content) and takes the answer apart.
    // Transport failures, HTTP errors, malformed XML and SOAP faults are reported through
    // Fallar (faults worded by MensajeFault); the returned answer then has no `contenido`.
    // With reportarFault false a SOAP fault is handed back (esFault) for the caller to word.
    xml::RespuestaSoap Llamar(const std::string& operacion, const std::string& soapAction,
                              const std::string& prefijo, const std::string& ns, const std::string& cuerpo,
                              bool reportarFault = true);
    // Llamar in two halves, for a call in flight (see Simultaneas). EnviarLlamada puts the
    // request out: its number, 0 when Simultaneas calls are already out or, with the failure
    // reported, when it cannot leave (not connected). RecibirLlamada takes the ended call's
    // answer apart as Llamar does, as if Llamar had just run with that request.
    int EnviarLlamada(const std::string& soapAction, const std::string& prefijo, const std::string& ns,
                      const std::string& cuerpo);
    xml::RespuestaSoap RecibirLlamada(int id, const std::string& operacion, const std::string& ns,
                                      bool reportarFault = true);
    // Names the CUIT and the voucher of the next call in the call log (llamadas.h).
    void EtiquetarLlamada(std::string cuit, std::string clave = {}) {
        cuitLlamada_ = std::move(cuit);
        claveLlamada_ = std::move(clave);
    }
    // Operator's text for a SOAP fault of this service.
    virtual std::string MensajeFault(const std::string& codigo, const std::string& texto) const;

    // Makes `raiz` (inside `doc`) the document ObtenerTagXml reads.
    void FijarAnalisis(std::shared_ptr<pugi::xml_document> doc, const pugi::xml_node& raiz);
    void OlvidarAnalisis();

    const std::string& Direccion() const { return url_; }

    // The Errors/Err of an operation's result, reported. Returns true when there were none.
    // AFIP's 602 ("no data") is not a failure: false, Excepcion empty, the code in Traceback.
    bool RevisarErrores(const pugi::xml_node& resultado, const std::string& queSeHacia, bool lanzar = true);
    // Copies AFIP's Events of a result into DebugLog.
    void AnotarEventos(const pugi::xml_node& resultado);

private:
    // One exchange, tried again after a transient failure when the operation only reads.
    ResultadoHttp Enviar(const std::string& operacion, const std::string& soapAction);

    std::string nombre_;
    std::string excepcion_, traceback_, xmlRequest_, xmlResponse_, debugLog_;
    std::string falloSinRespuesta_;  // why the last call got no answer (time-out, TLS...)
    bool transitoria_ = false;
    int reintentosHechos_ = 0;
    std::string cuitLlamada_, claveLlamada_;  // for the call log
    bool lanzar_ = false;
    std::string url_;
    std::unique_ptr<ClienteHttps> http_;
    struct EnVuelo;
    std::unique_ptr<EnVuelo> vuelo_;  // calls in flight, made on first use
    EnVuelo& Vuelo();
    // The SOAP 1.1 envelope of a call, and the analysis of its HTTP result (see Llamar).
    std::string Sobre(const std::string& prefijo, const std::string& ns, const std::string& cuerpo) const;
    xml::RespuestaSoap Respuesta(const std::string& operacion, const std::string& ns, ResultadoHttp& r,
                                 bool reportarFault);
    long tiempoEspera_ = 60;
    std::string proxy_;
    struct Analisis;
    std::unique_ptr<Analisis> analisis_;
};

}  // namespace ixo::afip::ws
