// The access ticket of the voucher query and its cache file, against the simulator: obtained and
// cached, reused without asking AFIP while valid, renewed after expiry, kept apart per mode,
// kept through ordinary failures and dropped only when it proves bad.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "afip/componentes.h"
#include "afip/ticket.h"
#include "common/proceso.h"
#include "afip/ws/wsaa.h"
#include "modulo_entorno.h"

using namespace ixo;
namespace fs = std::filesystem;

using TicketModulo = ixo::test::ModuloAfip;

TEST(TicketRutas, CleanCuitAndCacheFilePerModeAndService) {
    EXPECT_EQ(afip::CuitLimpio("20-11111111-2"), "20111111112");
    EXPECT_EQ(afip::CuitLimpio(" 20 11111111/2 "), "20111111112");
    const std::string carpeta = proceso::CarpetaConBarra(proceso::CarpetaAplicacion().string());
    EXPECT_EQ(afip::RutaTicketAcceso("20-11111111-2", "PRODUCCION"), carpeta + "20111111112.xml");
    EXPECT_EQ(afip::RutaTicketAcceso("20-11111111-2", "HOMOLOGACION"), carpeta + "20111111112_HOMO.xml");
    EXPECT_EQ(afip::RutaTicketAcceso("20111111112", "HOMOLOGACION", "wscdc"), carpeta + "20111111112_WSCDC_HOMO.xml");
}

// The ticket folder: the environment variable, else the settings file, else the program folder.
TEST_F(TicketModulo, TheTicketFolderComesFromTheEnvironmentOrTheSettingsFile) {
    EXPECT_EQ(afip::RutaTicketAcceso("20111111112", "PRODUCCION"), CacheProduccion().string());
    const fs::path compartida = carpeta / "tickets", otra = carpeta / "otra";
    fs::create_directories(compartida);
    test::EscribirBytes(Programa() / "ZI000ro.INI", "[AFIP]\r\nCarpetaTickets = " + compartida.string() + "\r\n");
    EXPECT_EQ(afip::RutaTicketAcceso("20-11111111-2", "PRODUCCION"), (compartida / "20111111112.xml").string());
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_TRUE(fs::exists(compartida / "20111111112.xml"));
    EXPECT_FALSE(fs::exists(CacheProduccion()));
    ::setenv("CONSULTAIXO_TICKETS", otra.string().c_str(), 1);
    EXPECT_EQ(afip::RutaTicketAcceso("20111111112", "HOMOLOGACION"), (otra / "20111111112_HOMO.xml").string());
}

TEST_F(TicketModulo, ObtainedOnceCachedOwnerOnlyAndReusedWithoutAfip) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_EQ(Logins(), 1);
    const std::string cache = test::LeerBytes(CacheProduccion());
    // The ticket document on one line, then CR LF; owner-only; no temporary file left behind.
    ASSERT_GE(cache.size(), 2u);
    EXPECT_EQ(cache.find('\n'), cache.size() - 1);
    EXPECT_EQ(cache.substr(cache.size() - 2), "\r\n");
    EXPECT_NE(cache.find("<token>"), std::string::npos);
    // Shared by the operators of the folder's group, whatever this process's umask.
    EXPECT_EQ(test::Permisos(CacheProduccion()), 0660u);
    struct stat archivo {}, carpeta {};
    ASSERT_EQ(::stat(CacheProduccion().c_str(), &archivo), 0);
    ASSERT_EQ(::stat(Programa().c_str(), &carpeta), 0);
    EXPECT_EQ(archivo.st_gid, carpeta.st_gid);
    // Beside it only the login lock; no temporary file left behind.
    std::set<std::string> archivos;
    for (const auto& e : fs::directory_iterator(Programa()))
        if (e.path().extension() != ".crt") archivos.insert(e.path().filename().string());
    EXPECT_EQ(archivos, (std::set<std::string>{"20111111112.xml", "20111111112.xml.lock"}));

    // A new run (nothing remembered by the process) goes straight to the invoicing service.
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    sim->OlvidarPedidos();
    ASSERT_TRUE(Consultar(1, 7, 53).r);
    EXPECT_EQ(Logins(), 0);
    EXPECT_EQ(Pedidos(*sim, "wsfe"), 2);  // FEDummy and FECompConsultar
    EXPECT_EQ(test::LeerBytes(CacheProduccion()), cache);
}

TEST_F(TicketModulo, OnlyTheFirstLineIsRead) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    test::EscribirBytes(CacheProduccion(), test::LeerBytes(CacheProduccion()) + "basura que no es XML\r\n");
    sim->OlvidarPedidos();
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_EQ(Logins(), 0);
}

TEST_F(TicketModulo, ANewTicketAfterExpiry) {
    auto cfg = ConfiguracionBase();
    // Two seconds: a one-second ticket may already be past when the query uses it.
    cfg.duracionTicket = std::chrono::seconds(2);
    Reiniciar(cfg);
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    const std::string primero = test::LeerBytes(CacheProduccion());
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_EQ(Logins(), 2);
    EXPECT_NE(test::LeerBytes(CacheProduccion()), primero);
}

TEST_F(TicketModulo, HomologationAndProductionCachesAreKeptApart) {
    // Two services, as AFIP has: each issues its own tickets.
    simulador::Simulador homo(ConfiguracionBase());
    homo.Iniciar();
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    const std::string produccion = test::LeerBytes(CacheProduccion());

    ApuntarA(homo, /*homologacion=*/true);
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_EQ(Pedidos(homo, "wsaa"), 1);  // the production ticket was not used
    ASSERT_TRUE(fs::exists(CacheHomologacion()));
    EXPECT_NE(test::LeerBytes(CacheHomologacion()), produccion);
    EXPECT_EQ(test::LeerBytes(CacheProduccion()), produccion);

    ApuntarA(*sim);
    sim->OlvidarPedidos();
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_EQ(Logins(), 0);
    afip::DescartarComponentes();  // before `homo` stops: their connections would hold it up
}

TEST_F(TicketModulo, NoReutilizarLogsInEveryTimeAndNeitherReadsNorWritesTheCache) {
    Configurar("NoReutilizarTicketAcceso", "si");
    test::EscribirBytes(CacheProduccion(), "no es un ticket\r\n");
    for (int i = 0; i < 2; ++i) {
        auto q = Consultar(1, 7, 50);
        ASSERT_TRUE(q.r) << q.mensaje;
    }
    // AFIP refuses the second login while the first ticket is valid; the process still has it.
    EXPECT_EQ(Logins(), 2);
    EXPECT_EQ(test::LeerBytes(CacheProduccion()), "no es un ticket\r\n");
}

// A login that fails writes no cache file, never reaches the invoicing service, and says why.
TEST_F(TicketModulo, ARefusedLoginWritesNothingAndSaysWhy) {
    const std::pair<const char*, const char*> casos[] = {
        {"wsaa:coe.notAuthorized", "no está autorizado para el servicio \"wsfe\""},
        {"wsaa:xml.generationTime.invalid", "reloj de esta computadora"},
        {"wsaa:cms.cert.untrusted", "no reconoce el certificado"},
        {"wsaa:http500", "error HTTP 500"},
    };
    for (const auto& [falla, enElMensaje] : casos) {
        SCOPED_TRACE(falla);
        sim->FijarFallas({simulador::LeerFalla(falla)});
        auto q = Consultar(1, 7, 50);
        EXPECT_FALSE(q.r);
        EXPECT_TRUE(q.hayError);
        EXPECT_NE(q.mensaje.find(enElMensaje), std::string::npos) << q.mensaje;
        EXPECT_FALSE(fs::exists(CacheProduccion()));
    }
    EXPECT_EQ(Pedidos(*sim, "wsfe"), 0);
}

// The fault users meet most: the cached ticket was lost (here: deleted before a new run) while
// AFIP still holds it valid. The operator is told a valid ticket exists, when it expires, and to
// wait; the login is not repeated.
TEST_F(TicketModulo, ALostTicketIsExplainedNotRetried) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    fs::remove(CacheProduccion());
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    sim->OlvidarPedidos();
    auto q = Consultar(1, 7, 50);
    EXPECT_TRUE(q.hayError);
    EXPECT_NE(q.mensaje.find("ticket de acceso válido"), std::string::npos) << q.mensaje;
    EXPECT_NE(q.mensaje.find("vence el "), std::string::npos) << q.mensaje;
    EXPECT_FALSE(fs::exists(CacheProduccion()));
    EXPECT_EQ(Logins(), 1);
}

// AFIP refuses a login because another process, which did not wait for the lock (an older
// version, another computer), obtained the ticket meanwhile: the cache is read again and that
// ticket serves.
TEST_F(TicketModulo, RefusedBecauseAnotherProcessLoggedInTheCachedTicketServes) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    const std::string ticket = test::LeerBytes(CacheProduccion());
    fs::remove(CacheProduccion());
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    sim->FijarDemora(0, {{"wsaa", 600}});
    std::thread otro([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));  // while our login is in flight
        test::EscribirBytes(CacheProduccion(), ticket);
    });
    auto q = Consultar(1, 7, 53);
    otro.join();
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_EQ(sim->TicketsEmitidos(), 1);
    EXPECT_EQ(test::LeerBytes(CacheProduccion()), ticket);
}

// AFIP no longer accepts the cached ticket (here: the simulator restarted and forgot it): the
// ticket is renewed once and the voucher asked for again; a second rejection reaches the
// operator and the rejected ticket is dropped.
TEST_F(TicketModulo, ATicketAfipRejectsIsRenewedOnce) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    const std::string viejo = test::LeerBytes(CacheProduccion());
    Reiniciar(ConfiguracionBase());
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_FALSE(q.hayError);
    EXPECT_EQ(Logins(), 1);
    int consultas = 0;
    for (const auto& p : sim->Pedidos()) consultas += p.operacion == "FECompConsultar";
    EXPECT_EQ(consultas, 2);
    EXPECT_NE(test::LeerBytes(CacheProduccion()), viejo);

    // Rejected again after the renewal: AFIP's 600 reaches the operator, once renewed only.
    auto cfg = ConfiguracionBase();
    cfg.fallas = {simulador::LeerFalla("wsfe/FECompConsultar:token600*2")};
    Reiniciar(cfg);
    q = Consultar(1, 7, 50);
    EXPECT_FALSE(q.r);
    EXPECT_TRUE(q.hayError);
    EXPECT_NE(q.mensaje.find("600"), std::string::npos) << q.mensaje;
    EXPECT_EQ(Logins(), 1);
    EXPECT_FALSE(fs::exists(CacheProduccion()));
}

// A cache whose content is not a ticket is deleted and replaced by a new login; a lock file left
// by a process that died is no obstacle (the lock itself died with it).
TEST_F(TicketModulo, ACacheThatIsNotATicketIsReplacedAndADeadProcessLockDoesNotBlock) {
    test::EscribirBytes(CacheProduccion(), "<html>no es un ticket</html>\r\n");
    const std::string cerrojo = CacheProduccion().string() + ".lock";
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        const int fd = ::open(cerrojo.c_str(), O_RDWR | O_CREAT, 0660);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 0 : 1);  // dies holding it
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    const auto inicio = std::chrono::steady_clock::now();
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    EXPECT_EQ(Logins(), 1);
    EXPECT_NE(test::LeerBytes(CacheProduccion()).find("<token>"), std::string::npos);
}

// While another process holds the lock, the query waits for it and then uses the ticket that
// process cached, without logging in.
TEST_F(TicketModulo, AQueryWaitsForTheLoginOfAnotherProcess) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    const std::string ticket = test::LeerBytes(CacheProduccion());
    fs::remove(CacheProduccion());
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    sim->OlvidarPedidos();
    const std::string cerrojo = CacheProduccion().string() + ".lock";
    const std::string cache = CacheProduccion().string();
    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {  // another process "logging in": holds the lock, then caches its ticket
        const int fd = ::open(cerrojo.c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
        (void)!::write(tubo[1], "x", 1);
        ::usleep(700 * 1000);
        const int c = ::open(cache.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0660);
        (void)!::write(c, ticket.data(), ticket.size());
        ::close(c);
        ::_exit(0);
    }
    char x;
    ASSERT_EQ(::read(tubo[0], &x, 1), 1);
    const auto inicio = std::chrono::steady_clock::now();
    auto q = Consultar(1, 7, 53);
    const auto espera = std::chrono::steady_clock::now() - inicio;
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ::close(tubo[0]);
    ::close(tubo[1]);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_EQ(Logins(), 0);
    EXPECT_GE(espera, std::chrono::milliseconds(500));
}

// The cache cannot be written (a folder stands where it goes): a run-time error the operator
// is asked about; Ignorar goes on with the ticket just obtained.
TEST_F(TicketModulo, ACacheThatCannotBeWrittenIsReportedAndIgnorarGoesOn) {
    fs::create_directory(CacheProduccion());
    dlg.Responder(vbIgnore, "ticket de acceso");
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_FALSE(q.hayError);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_TRUE(fs::is_directory(CacheProduccion()));
    int sobrantes = 0;
    for (const auto& e : fs::directory_iterator(Programa()))
        sobrantes += e.path().filename().string().find(".tmp") != std::string::npos;
    EXPECT_EQ(sobrantes, 0);
}

// A folder an unprivileged user can reach (the build tree may sit where only root enters).
struct CarpetaAlcanzable {
    fs::path ruta;
    CarpetaAlcanzable() {
        char plantilla[] = "/tmp/ixo-ticket-XXXXXX";
        if (::mkdtemp(plantilla)) ruta = plantilla;
        fs::permissions(ruta, fs::perms::all);
    }
    ~CarpetaAlcanzable() {
        std::error_code ec;
        fs::remove_all(ruta, ec);
    }
};

// A shared cache this user may not read is never deleted (that would leave everyone without a
// ticket until AFIP's expires): the error names the file and what to fix. Permissions do not stop
// root, so the read runs as an unprivileged user (in a child process: this test starts no
// threads, so forking is safe).
TEST(TicketCache, ACacheWithoutPermissionIsKeptAndNamed) {
    CarpetaAlcanzable carpeta;
    ASSERT_FALSE(carpeta.ruta.empty());
    const std::string ruta = (carpeta.ruta / "20111111112.xml").string();
    test::EscribirBytes(ruta, "<loginTicketResponse/>\r\n");
    fs::permissions(ruta, fs::perms::owner_read | fs::perms::owner_write);
    auto leer = [&]() -> int {
        try {
            afip::LeerTicketAcceso(ruta);
            return 1;
        } catch (const ErrorEjecucion& e) {
            const bool nombrado = e.Datos().Descripcion.find(ruta) != std::string::npos &&
                                  e.Datos().Descripcion.find("permiso") != std::string::npos &&
                                  e.Datos().Descripcion.find("chmod 660") != std::string::npos;
            return e.Numero() == 75 && nombrado && fs::exists(ruta) ? 0 : 2;
        }
    };
    if (::geteuid() != 0) {
        fs::permissions(ruta, fs::perms::none);
        EXPECT_EQ(leer(), 0);
        return;
    }
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(leer());
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    EXPECT_EQ(test::LeerBytes(ruta), "<loginTicketResponse/>\r\n");
}
