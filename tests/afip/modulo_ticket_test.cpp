// The access ticket of the voucher query and its cache file, against the simulator: obtained and
// cached, reused without asking AFIP while valid, renewed after expiry, kept apart per mode,
// kept through ordinary failures and dropped only when it proves bad.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST_F(TicketModulo, ObtainedOnceCachedOwnerOnlyAndReusedWithoutAfip) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_EQ(Logins(), 1);
    const std::string cache = test::LeerBytes(CacheProduccion());
    // The ticket document on one line, then CR LF; owner-only; no temporary file left behind.
    ASSERT_GE(cache.size(), 2u);
    EXPECT_EQ(cache.find('\n'), cache.size() - 1);
    EXPECT_EQ(cache.substr(cache.size() - 2), "\r\n");
    EXPECT_NE(cache.find("<token>"), std::string::npos);
    EXPECT_EQ(test::Permisos(CacheProduccion()), 0600u);
    int archivos = 0;
    for (const auto& e : fs::directory_iterator(Programa())) archivos += e.path().extension() != ".crt";
    EXPECT_EQ(archivos, 1);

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
// AFIP still holds it valid. The operator is told a valid ticket exists and to wait.
TEST_F(TicketModulo, ALostTicketIsExplainedNotRetried) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    fs::remove(CacheProduccion());
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    auto q = Consultar(1, 7, 50);
    EXPECT_TRUE(q.hayError);
    EXPECT_NE(q.mensaje.find("ticket de acceso válido"), std::string::npos) << q.mensaje;
    EXPECT_FALSE(fs::exists(CacheProduccion()));
}

// AFIP no longer accepts the cached ticket (here: the simulator restarted and forgot it): the
// query reports AFIP's refusal, the cache is dropped, and the next query logs in anew.
TEST_F(TicketModulo, ATicketAfipRejectsIsDropped) {
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    Reiniciar(ConfiguracionBase());
    auto q = Consultar(1, 7, 50);
    EXPECT_FALSE(q.r);
    EXPECT_TRUE(q.hayError);
    EXPECT_NE(q.mensaje.find("600"), std::string::npos) << q.mensaje;
    EXPECT_FALSE(fs::exists(CacheProduccion()));
    q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.r) << q.mensaje;
    EXPECT_EQ(Logins(), 1);
    EXPECT_TRUE(fs::exists(CacheProduccion()));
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

// A cache file that cannot be read is deleted (so the next query logs in) and reported as a
// run-time error. Permissions do not stop root, so the read then runs as an unprivileged user
// (in a child process: this test starts no threads, so forking is safe).
TEST(TicketCache, AnUnreadableCacheIsDeleted) {
    test::CarpetaTemporal carpeta;
    const std::string ruta = (carpeta / "20111111112.xml").string();
    test::EscribirBytes(ruta, "<loginTicketResponse/>\r\n");
    fs::permissions(ruta, fs::perms::none);
    auto leer = [&]() -> int {
        try {
            afip::LeerTicketAcceso(ruta);
            return 1;
        } catch (const ErrorEjecucion& e) {
            return e.Numero() == 75 && !fs::exists(ruta) ? 0 : 2;
        }
    };
    if (::geteuid() != 0) {
        EXPECT_EQ(leer(), 0);
        return;
    }
    fs::permissions(carpeta.Ruta(), fs::perms::all);  // the unprivileged user deletes in it
    const pid_t hijo = ::fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(leer());
    }
    int estado = 0;
    ::waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
}
