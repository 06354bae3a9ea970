#pragma once
// Loopback AFIP simulator: an HTTPS server on 127.0.0.1 that answers WSAA loginCms, WSFEv1
// (FEDummy, FECompConsultar, FECompUltimoAutorizado) and WSCDC (ComprobanteDummy,
// ComprobanteConstatar) the way AFIP does, from a voucher fixture (see README.md), with
// faults that can be injected per service and operation. For tests, benchmarks and the demo.
//
// Requests are checked strictly against AFIP's published descriptions (SOAP 1.1 envelope,
// text/xml, the quoted SOAPAction of the operation, every element qualified in the service's
// namespace, children in schema order); a request that breaks them gets a SOAP fault, like a
// server that cannot read it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ixo::simulador {

// An injected fault. tipo: "http500", "http503", "soapfault", "malformed" (truncated XML), "drop"
// (the connection is cut after the headers), "enorme" (a 9 MiB answer), "token600" (WSFEv1 rejects
// the ticket with error 600 whatever it is); for "wsaa" also any WSAA
// fault code
// ("coe.notAuthorized", "xml.generationTime.invalid", "cms.cert.untrusted" ...).
struct Falla {
    std::string servicio;   // "wsaa", "wsfe", "wscdc"
    std::string operacion;  // "" = every operation of the service, else e.g. "FECompConsultar"
    std::string tipo;
    int veces = -1;         // how many requests it hits; -1 = all
};
// Parses "servicio[/operacion]:tipo[*N]" (the command line's --falla; "*N": only the next N
// requests). Throws std::invalid_argument.
Falla LeerFalla(const std::string& texto);

struct Configuracion {
    std::filesystem::path pki;       // folder made by generar-pki.sh
    std::filesystem::path fixture;   // voucher fixture (JSON)
    int puerto = 0;                  // 0 = any free port
    int demoraMs = 0;                // delay before every answer
    std::map<std::string, int> demoraPorServicio;  // "wsaa"/"wsfe"/"wscdc" -> ms, overrides demoraMs
    std::vector<Falla> fallas;
    std::chrono::seconds duracionTicket{12 * 3600};
    std::chrono::seconds desfaseReloj{0};  // AFIP's clock minus ours
    int eventoCada = 7;              // every n-th WSFEv1 answer carries an informational Event; 0 = never
    bool tlsDebil = false;           // serve the 1024-bit RSA certificate (TLS security-level checks)
};

// One request as received.
struct PedidoRecibido {
    std::string servicio;     // "wsaa", "wsfe", "wscdc", "" when the path is unknown
    std::string operacion;    // local name of the Body's element
    std::string ruta;         // HTTP path
    std::string soapAction;   // the header's raw value
    std::string contentType;
    std::string cuerpo;
    int puertoCliente = 0;    // tells connections apart
};

class Simulador {
public:
    // Reads the fixture and the PKI; throws std::runtime_error with a readable message.
    explicit Simulador(Configuracion cfg);
    ~Simulador();
    Simulador(const Simulador&) = delete;
    Simulador& operator=(const Simulador&) = delete;

    // Starts listening on 127.0.0.1 (and nowhere else); returns once it accepts connections.
    void Iniciar();
    void Detener();

    int Puerto() const;
    std::string Direccion() const;  // "https://127.0.0.1:PORT"
    std::string UrlWsaa() const;     // .../ws/services/LoginCms
    std::string UrlWsfe() const;     // .../wsfev1/service.asmx
    std::string UrlWscdc() const;    // .../WSCDC/service.asmx

    void FijarFallas(std::vector<Falla> fallas);
    void FijarDemora(int ms, std::map<std::string, int> porServicio = {});
    void FijarDesfaseReloj(std::chrono::seconds desfase);

    std::vector<PedidoRecibido> Pedidos() const;
    // Forgets the requests, connections and served delay seen so far.
    void OlvidarPedidos();
    // Time really spent in injected delays since the last OlvidarPedidos (a sleep can wake late).
    std::chrono::microseconds DemoraServida() const;
    // The most requests it was answering at once since the last OlvidarPedidos (delays included).
    int MaximoSimultaneos() const;
    // Distinct client connections seen so far.
    int Conexiones() const;
    // Tickets issued by loginCms so far.
    int TicketsEmitidos() const;

private:
    struct Impl;
    std::unique_ptr<Impl> p_;
};

// The command line of the simulator (ixo-simulador and "consultaixo simulador"):
//   --puerto N  --fixture F  --pki DIR  --demora-ms N  --falla servicio[/operacion]:tipo (repeatable)
//   --duracion-ticket SEG  --tls-debil
// Prints "https://127.0.0.1:PORT" on `salida` when ready and serves until SIGINT or SIGTERM.
// Without --fixture the example fixture is used; a --pki folder without certificates is filled
// by generar-pki.sh. Returns the exit status (2 on wrong usage).
int EjecutarLineaComandos(const std::vector<std::string>& args, std::ostream& salida, std::ostream& errores);

}  // namespace ixo::simulador
