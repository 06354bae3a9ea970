/*
 * Builds and tears down the world each module test runs in. SetUp saves four environment
 * variables, points the temporary and program folders into the test's scratch folder, and copies
 * the simulator's authority certificate under both AFIP authority file names. It then opens a
 * fresh SQLite company database on the swapped-in settings table, starts the simulator and writes
 * the settings that point at it. TearDown undoes this in roughly reverse order, restoring the
 * saved variables last. Consultar is the single entry the tests use: it wraps
 * ConsultarComprobanteElectronico with a fresh flag and an empty message.
 */
#include "modulo_entorno.h"

#include <cstdlib>
#include <sys/stat.h>

#include "afip/componentes.h"
#include "afip/ws/fabrica.h"
#include "afip/ws/llamadas.h"
#include "afip/ws/wsaa.h"
#include "common/sesion.h"
#include "data/db_dll.h"

namespace ixo::test {

namespace fs = std::filesystem;

namespace {
// An empty optional unsets the variable, so a variable that was absent before the test is absent
// again after TearDown.
void Poner(const char* nombre, const std::optional<std::string>& valor) {
    if (valor) ::setenv(nombre, valor->c_str(), 1);
    else ::unsetenv(nombre);
}
}  // namespace

// Keeps only the nine rwx bits. A stat failure yields 0, so a missing file never matches 0600 or
// 0660.
unsigned Permisos(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

simulador::Configuracion ModuloAfip::ConfiguracionBase() const {
    simulador::Configuracion cfg;
    cfg.pki = PkiDePrueba();
    cfg.fixture = FixtureEjemplo();
    cfg.eventoCada = 3;  // AFIP's informational events must never read as failures
    return cfg;
}

void ModuloAfip::SetUp() {
    // Each value is saved before being overridden; a variable that is not set keeps an empty
    // optional.
    for (auto& v : guardadas_)
        if (const char* x = std::getenv(v.nombre)) v.valor = x;
    fs::create_directories(Temporal());
    fs::create_directories(Programa());
    Poner("temp", Temporal().string());
    Poner("tmp", Temporal().string());
    Poner("CONSULTAIXO_APPDIR", Programa().string());
    Poner("CONSULTAIXO_TICKETS", std::nullopt);  // the ticket cache beside the program
    // Transient failures are tried again after short waits: tests stay quick.
    afip::ws::FijarPoliticaReintentos({3, std::chrono::milliseconds(20)});
    // AFIP's authority files as installed beside the program: here the simulator's authority.
    fs::copy_file(PkiDePrueba() / "ac.crt", Programa() / "afip_ca_info.crt");
    fs::copy_file(PkiDePrueba() / "ac.crt", Programa() / "afip_ca_info_homo.crt");

    DescartarObjetosDatos();
    // The settings table global is swapped for the test's table and restored in TearDown.
    tablaAnterior_ = gTablaConfiguracion;
    gTablaConfiguracion = "ta_configuracion";
    base.emplace();
    DB().gServidor = "SQLITE";
    // Name, user and password all take the database's name.
    DB().gDBName = DB().gUsuario = DB().gUserPassWord = base->Nombre();
    DB().OpenServerADODB(false, 3, "", false, false);
    ASSERT_TRUE(DB().gOpenFlag);

    // Every test starts as a fresh run: no kept component, no ticket remembered by the process.
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    sim = std::make_unique<simulador::Simulador>(ConfiguracionBase());
    sim->Iniciar();
    Configurar("WSFE_CUIT", "20-11111111-2");
    Configurar("RUTA_CRT", RutaPki("contribuyente.crt"));
    Configurar("RUTA_ARCHIVOPRIVADA", RutaPki("contribuyente.key"));
    ApuntarA(*sim);
}

void ModuloAfip::TearDown() {
    // Resets the creators of all three services, so a nullptr creator one test installed does not
    // leak into the next.
    for (const char* n : {"WSAA", "WSFEv1", "WSCDC"}) afip::ws::EstablecerCreador(n, {});
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    // The simulator stops only after the kept components are dropped; their open connections would
    // otherwise hold it up.
    sim.reset();
    DescartarObjetosDatos();
    gTablaConfiguracion = tablaAnterior_;
    base.reset();
    for (auto& v : guardadas_) Poner(v.nombre, v.valor);
}

void ModuloAfip::ApuntarA(const simulador::Simulador& s, bool homologacion) {
    // The "?homo" query marks homologation for the module; the simulator ignores it.
    Configurar("WSAA_URL", s.UrlWsaa() + (homologacion ? "?homo" : ""));
    Configurar("WSFE_URL", s.UrlWsfe());
    Configurar("WSCDC_URL", s.UrlWscdc() + "?WSDL");
}

void ModuloAfip::Reiniciar(simulador::Configuracion cfg) {
    // Kept components hold connections the stopping server would wait for.
    afip::DescartarComponentes();
    sim.reset();
    sim = std::make_unique<simulador::Simulador>(std::move(cfg));
    sim->Iniciar();
    ApuntarA(*sim);
}

int ModuloAfip::Pedidos(const simulador::Simulador& s, const std::string& servicio) const {
    int n = 0;
    // The bool comparison adds 1 for each request to the named service.
    for (const auto& p : s.Pedidos()) n += p.servicio == servicio;
    return n;
}

ModuloAfip::Consulta ModuloAfip::Consultar(std::int16_t tipo, std::int32_t ptoVta, std::int32_t numero,
                                           const std::string& unidad) {
    Consulta c;
    // The result is empty when nothing is found or an error occurs; the flag and message start
    // clear here, since a successful call does not clear them.
    c.r = afip::ConsultarComprobanteElectronico(tipo, ptoVta, numero, unidad, c.hayError, c.mensaje);
    return c;
}

}  // namespace ixo::test
