// WSAA end to end: signing with real OpenSSL, loginCms against the simulator (which verifies
// the CMS and the signer's certificate), AFIP's refusals and how they read.
#include <gtest/gtest.h>

#include <thread>

#include "common/errores.h"
#include "entorno.h"

using namespace ixo;
using namespace ixo::afip::ws;
using ixo::test::RutaPki;

TEST(SignTRA, UnusableCertificateOrKeyGivesEmptyAndSaysWhich) {
    const std::string cifrada = (ixo::test::PkiDePrueba().parent_path() / "afip-clave-cifrada.key").string();
    ASSERT_EQ(std::system(("openssl pkey -in \"" + RutaPki("contribuyente.key") + "\" -aes256 -passout pass:x -out \"" +
                           cifrada + "\" 2>/dev/null")
                              .c_str()),
              0);
    struct Caso {
        const char* nombre;
        std::string crt, key, enExcepcion;
    };
    const Caso casos[] = {
        {"certificate missing", RutaPki("no-existe.crt"), RutaPki("contribuyente.key"),
         "No se puede abrir el certificado"},
        {"not a certificate", ixo::test::FixtureEjemplo().string(), RutaPki("contribuyente.key"),
         "no contiene un certificado"},
        {"key missing", RutaPki("contribuyente.crt"), RutaPki("no-existe.key"), "No se puede abrir la clave privada"},
        {"a certificate given as key", RutaPki("contribuyente.crt"), RutaPki("contribuyente.crt"),
         "no contiene una clave privada legible"},
        {"key with a password", RutaPki("contribuyente.crt"), cifrada, "sin contraseña"},
        {"key of another certificate", RutaPki("contribuyente.crt"), RutaPki("ajeno.key"),
         "no corresponde al certificado"},
    };
    WSAA wsaa;
    const std::string tra = wsaa.CreateTRA("wsfe", 36000);
    for (const auto& c : casos) {
        EXPECT_EQ(wsaa.SignTRA(tra, c.crt, c.key), "") << c.nombre;
        EXPECT_NE(wsaa.Excepcion().find(c.enExcepcion), std::string::npos) << c.nombre << ": " << wsaa.Excepcion();
    }
    // With LanzarExcepciones the same failure is also raised, carrying the same text.
    wsaa.LanzarExcepciones(true);
    try {
        wsaa.SignTRA(tra, RutaPki("contribuyente.crt"), RutaPki("ajeno.key"));
        ADD_FAILURE() << "no se lanzó";
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Datos().Descripcion, wsaa.Excepcion());
        EXPECT_EQ(e.Datos().Origen, "WSAA");
    }
}

using LoginCms = ixo::test::ConSimulador;

TEST_F(LoginCms, TicketObtainedVerifiedByAfipAndKeptOnOneLine) {
    auto wsaa = WsaaConectado();
    const std::string tra = wsaa->CreateTRA("wsfe", 36000);
    const std::string cms = wsaa->SignTRA(tra, RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"));
    ASSERT_NE(cms, "") << wsaa->Excepcion();
    EXPECT_EQ(cms.find_first_of("\r\n -"), std::string::npos);  // bare base64, no PEM lines
    const std::string doc = wsaa->LoginCMS(cms);
    ASSERT_NE(doc, "") << wsaa->Excepcion();
    EXPECT_EQ(wsaa->Excepcion(), "");
    EXPECT_EQ(sim->TicketsEmitidos(), 1);
    EXPECT_FALSE(wsaa->Expirado());
    EXPECT_FALSE(wsaa->token().empty());
    EXPECT_FALSE(wsaa->sign().empty());
    // AFIP indents its ticket over several lines; the cache keeps the first line only, so the
    // document handed back must be one line that analyses to the same ticket.
    EXPECT_EQ(doc.find_first_of("\r\n"), std::string::npos);
    WSAA deArchivo;
    ASSERT_TRUE(deArchivo.AnalizarXml(doc)) << deArchivo.Excepcion();
    EXPECT_FALSE(deArchivo.Expirado());
    EXPECT_EQ(deArchivo.ObtenerTagXml("token"), Variant(wsaa->token()));
    EXPECT_EQ(deArchivo.ObtenerTagXml("sign"), Variant(wsaa->sign()));
    // The analysis of the raw loginCms answer gives the same ticket.
    EXPECT_TRUE(wsaa->AnalizarXml("XmlResponse"));
    EXPECT_EQ(wsaa->token(), deArchivo.token());
}

TEST_F(LoginCms, SecondTicketWhileValidIsReusedOrExplained) {
    const std::string primero = Ticket("wsfe");
    ASSERT_NE(primero, "");
    // Autenticar again (the verification does it on every call) reuses the ticket: AFIP is not asked.
    sim->OlvidarPedidos();
    auto wsaa = afip::ws::CrearWSAA();
    EXPECT_EQ(wsaa->Autenticar("wsfe", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"), sim->UrlWsaa(),
                               36000, RutaPki("ac.crt")),
              primero);
    EXPECT_TRUE(sim->Pedidos().empty());
    // An explicit login is sent; AFIP refuses it, and the ticket this process holds answers.
    const std::string cms = wsaa->SignTRA(wsaa->CreateTRA("wsfe", 36000), RutaPki("contribuyente.crt"),
                                          RutaPki("contribuyente.key"));
    EXPECT_EQ(wsaa->LoginCMS(cms), primero);
    EXPECT_EQ(wsaa->Excepcion(), "");
    EXPECT_EQ(sim->Pedidos().size(), 1u);
    // Another service is another ticket.
    EXPECT_NE(Ticket("wscdc"), "");
    EXPECT_EQ(sim->TicketsEmitidos(), 2);

    // A ticket lost across a restart cannot be recovered: the refusal says so and what to do.
    OlvidarTicketsRecordados();
    EXPECT_EQ(wsaa->LoginCMS(cms), "");
    const std::string& e = wsaa->Excepcion();
    EXPECT_NE(e.find("ticket de acceso válido"), std::string::npos) << e;
    EXPECT_NE(e.find("\"wsfe\""), std::string::npos) << e;
    EXPECT_NE(e.find("espere a que venza"), std::string::npos) << e;
    EXPECT_NE(e.find("coe.alreadyAuthenticated"), std::string::npos) << e;
}

TEST_F(LoginCms, ExpiredTicketIsReplaced) {
    auto cfg = ConfiguracionBase();
    cfg.duracionTicket = std::chrono::seconds(1);
    Reiniciar(cfg);
    auto wsaa = WsaaConectado();
    const std::string doc = wsaa->Autenticar("wsfe", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"));
    ASSERT_NE(doc, "") << wsaa->Excepcion();
    EXPECT_FALSE(wsaa->Expirado());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_TRUE(wsaa->Expirado());
    // Neither the remembered ticket nor AFIP's refusal stand in the way of a new one.
    const std::string nuevo = wsaa->Autenticar("wsfe", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"));
    ASSERT_NE(nuevo, "") << wsaa->Excepcion();
    EXPECT_NE(nuevo, doc);
    EXPECT_EQ(sim->TicketsEmitidos(), 2);
}

TEST_F(LoginCms, RefusalsReadAsWhatToDo) {
    struct Caso {
        const char* nombre;
        std::string crt, key;
        std::vector<simulador::Falla> fallas;
        std::chrono::seconds desfase;
        std::vector<std::string> enExcepcion;
    };
    const Caso casos[] = {
        {"clock ahead of AFIP's", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"), {},
         std::chrono::seconds(-3600), {"reloj de esta computadora", "xml.generationTime.invalid"}},
        {"clock far behind", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"), {},
         std::chrono::seconds(26 * 3600), {"reloj de esta computadora"}},
        {"certificate of another authority", RutaPki("ajeno.crt"), RutaPki("ajeno.key"), {}, {},
         {"no fue emitido por su autoridad certificante", "cms.cert.untrusted"}},
        {"not authorised", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key"),
         {{"wsaa", "", "coe.notAuthorized", -1}}, {}, {"no está autorizado para el servicio \"wsfe\"",
                                                        "Administrador de Relaciones"}},
    };
    for (const auto& c : casos) {
        sim->FijarFallas(c.fallas);
        sim->FijarDesfaseReloj(c.desfase);
        auto wsaa = WsaaConectado();
        EXPECT_EQ(wsaa->Autenticar("wsfe", c.crt, c.key), "") << c.nombre;
        for (const auto& s : c.enExcepcion)
            EXPECT_NE(wsaa->Excepcion().find(s), std::string::npos) << c.nombre << ": " << wsaa->Excepcion();
        EXPECT_NE(wsaa->Traceback().find(sim->UrlWsaa()), std::string::npos) << c.nombre;
    }
    EXPECT_EQ(sim->TicketsEmitidos(), 0);
}
