/*
 * Provides the AFIP tests with a test PKI and a gtest fixture that runs the simulator and returns
 * components already connected to it. PkiDePrueba builds the PKI once per process and caches its
 * folder. RutaPki and ConfiguracionBase build on that folder. SetUp sets a short retry policy,
 * clears remembered tickets and starts a simulator through Reiniciar; TearDown destroys it. Every
 * helper that returns a component needs `sim` running, so it can be used only after SetUp;
 * WsfeConTicket and WscdcConTicket first call Ticket and copy its token and sign into a new
 * component.
 */
#include "entorno.h"

#include "afip/ws/llamadas.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "common/proceso.h"

namespace ixo::test {

const std::filesystem::path& PkiDePrueba() {
    // A function-local static runs its initializer once per process, and that run is thread-safe.
    // If the lambda throws, the static stays uninitialized and the next call tries again.
    static const std::filesystem::path ruta = [] {
        namespace fs = std::filesystem;
        // IXO_TEST_TMP overrides the system temporary folder. create_directories does nothing if
        // the folder already exists and throws if it cannot be created.
        const auto base = fs::path(proceso::Entorno("IXO_TEST_TMP").value_or(fs::temp_directory_path().string()));
        fs::create_directories(base);
        const fs::path final = base / "afip-pki";
        // The whole folder arrives at once through the rename below, so one file being present
        // means the PKI is complete.
        if (fs::exists(final / "ajeno.crt")) return final;
        // Generated aside and renamed, so test processes running at once never see half a PKI.
        const fs::path tmp = base / ("afip-pki.tmp." + std::to_string(getpid()));
        // The script receives the scratch folder as its only argument, and its standard output is
        // discarded.
        const std::string orden = std::string("bash \"") + IXO_SCRIPT_PKI + "\" \"" + tmp.string() + "\" >/dev/null";
        // The exception leaves the static uninitialized, so a later call retries the generation.
        if (std::system(orden.c_str()) != 0) throw std::runtime_error("no se pudo generar la PKI de prueba");
        std::error_code ec;
        // The error_code overload reports a failed rename, for example onto a non-empty folder,
        // instead of throwing.
        fs::rename(tmp, final, ec);
        if (ec) fs::remove_all(tmp);  // another process won the race
        // Whichever process's rename succeeded, `final` now holds a complete PKI.
        return final;
    }();
    return ruta;
}

// RutaPki("ac.crt") gives "<base>/afip-pki/ac.crt"; the first call may generate the PKI.
std::string RutaPki(const std::string& archivo) { return (PkiDePrueba() / archivo).string(); }

std::filesystem::path FixtureEjemplo() { return IXO_FIXTURE_EJEMPLO; }

// Returns a fresh value each call, so a test can change fields and pass the result to Reiniciar.
simulador::Configuracion ConSimulador::ConfiguracionBase() const {
    simulador::Configuracion cfg;
    cfg.pki = PkiDePrueba();
    cfg.fixture = FixtureEjemplo();
    cfg.eventoCada = 3;  // AFIP's informational events now and then must never read as failures
    return cfg;
}

void ConSimulador::SetUp() {
    // Transient failures are tried again after short waits: tests stay quick.
    afip::ws::FijarPoliticaReintentos({3, std::chrono::milliseconds(20)});
    // Tickets remembered by an earlier test must not leak into this one (ports are reused).
    afip::ws::OlvidarTicketsRecordados();
    Reiniciar(ConfiguracionBase());
}

// Destroying the simulator here stops it before the next test starts another one.
void ConSimulador::TearDown() { sim.reset(); }

// The order matters: the old simulator is destroyed before the new one starts, and tickets
// remembered from the old one are forgotten so no component presents them to the new one.
void ConSimulador::Reiniciar(simulador::Configuracion cfg) {
    sim.reset();
    afip::ws::OlvidarTicketsRecordados();
    sim = std::make_unique<simulador::Simulador>(std::move(cfg));
    sim->Iniciar();
}

// EXPECT rather than ASSERT: the component is returned even when Conectar fails, and the test goes
// on with the failure recorded.
std::shared_ptr<afip::ws::WSAA> ConSimulador::WsaaConectado() {
    auto wsaa = afip::ws::CrearWSAA();
    EXPECT_TRUE(wsaa->Conectar("", sim->UrlWsaa(), "", "", RutaPki("ac.crt"))) << wsaa->Excepcion();
    return wsaa;
}

// The token and sign out-parameters are optional. The returned ticket document is empty when
// authentication fails, and that failure is already recorded against the test.
std::string ConSimulador::Ticket(const std::string& servicio, std::string* token, std::string* sign) {
    auto wsaa = afip::ws::CrearWSAA();
    const std::string doc = wsaa->Autenticar(servicio, RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"),
                                             sim->UrlWsaa(), 36000, RutaPki("ac.crt"));
    EXPECT_FALSE(doc.empty()) << wsaa->Excepcion();
    if (token) *token = wsaa->token();
    if (sign) *sign = wsaa->sign();
    return doc;
}

std::shared_ptr<afip::ws::WSFEv1> ConSimulador::WsfeConTicket() {
    std::string token, sign;
    Ticket("wsfe", &token, &sign);
    auto fe = afip::ws::CrearWSFEv1();
    fe->token(token);
    fe->sign(sign);
    fe->Cuit(kCuit);
    EXPECT_TRUE(fe->Conectar("", sim->UrlWsfe(), "", "", RutaPki("ac.crt"))) << fe->Excepcion();
    return fe;
}

std::shared_ptr<afip::ws::WSCDC> ConSimulador::WscdcConTicket() {
    std::string token, sign;
    Ticket("wscdc", &token, &sign);
    auto cdc = afip::ws::CrearWSCDC();
    cdc->token(token);
    cdc->sign(sign);
    cdc->Cuit(kCuit);
    // Unlike WSFE, the verification service is reached with "?WSDL" appended to the simulator's
    // address.
    EXPECT_TRUE(cdc->Conectar("", sim->UrlWscdc() + "?WSDL", "", "", RutaPki("ac.crt"))) << cdc->Excepcion();
    return cdc;
}

}  // namespace ixo::test
