// The wire: every injected fault reaching Excepcion as a clear message, one kept-alive
// connection per component, trust anchors, and requests held to AFIP's descriptions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "afip/ws/transporte.h"
#include "carpeta_temporal.h"
#include "entorno.h"
#include "validador_wsdl.h"

using namespace ixo;
using namespace ixo::afip::ws;
using ixo::test::RutaPki;

using Transporte = ixo::test::ConSimulador;

// Each case sets one fault and checks that the call fails with the expected text and that
// Traceback names the local address. It then clears the faults and checks that the same component
// succeeds again, so a failed exchange leaves the component usable.
TEST_F(Transporte, InjectedFaultsBecomeClearMessagesAndTheNextCallWorks) {
    auto fe = WsfeConTicket();
    auto cdc = WscdcConTicket();
    struct Caso {
        const char* falla;
        const char* enExcepcion;
    };
    const Caso casos[] = {
        {"wsfe:http500", "respondió con el error HTTP 500"},
        {"wsfe:soapfault", "AFIP: Server - Server was unable to process request"},
        {"wsfe:malformed", "no es un XML válido"},
        {"wsfe:drop", "se cortó antes de recibir la respuesta completa"},
        {"wsfe/FECompConsultar:http500", "HTTP 500"},
        {"wscdc:drop", "se cortó"},
        {"wscdc:soapfault", "Server was unable to process request"},
        {"wscdc:malformed", "no es un XML válido"},
    };
    for (const auto& c : casos) {
        const auto falla = simulador::LeerFalla(c.falla);
        sim->FijarFallas({falla});
        // The service in the switch decides which client runs; the wscdc cases all use one fixed
        // set of voucher data.
        const bool ok = falla.servicio == "wsfe"
                            ? fe->CompConsultar(1, 7, 50)
                            : cdc->ConstatarComprobante("CAE", "20111111112", 7, 1, 50, "20240531", "1210",
                                                        "74123456789012", "80", "30711111111");
        EXPECT_FALSE(ok) << c.falla;
        // Casting to the shared base Componente lets one reference hold either client for the
        // Excepcion check.
        const Componente& comp = falla.servicio == "wsfe" ? static_cast<Componente&>(*fe) : *cdc;
        EXPECT_NE(comp.Excepcion().find(c.enExcepcion), std::string::npos) << c.falla << ": " << comp.Excepcion();
        EXPECT_NE(comp.Traceback().find("Dirección: https://127.0.0.1"), std::string::npos) << c.falla;
        sim->FijarFallas({});
        EXPECT_TRUE(falla.servicio == "wsfe" ? fe->CompConsultar(1, 7, 50)
                                             : cdc->ConstatarComprobante("CAE", "20111111112", 7, 1, 50, "20240531",
                                                                         "1210", "74123456789012", "80", "30711111111"))
            << "after " << c.falla << ": " << comp.Excepcion();
    }
    // The module reads Excepcion after AnalizarXml too: the failure is still explained there.
    sim->FijarFallas({simulador::LeerFalla("wsfe:drop")});
    EXPECT_FALSE(fe->CompConsultar(1, 7, 50));
    // AnalizarXml after the failed call also returns false, and Excepcion still holds the
    // transport's message.
    EXPECT_FALSE(fe->AnalizarXml("XmlResponse"));
    EXPECT_NE(fe->Excepcion().find("se cortó"), std::string::npos) << fe->Excepcion();
    // A login fault of the server itself.
    sim->FijarFallas({simulador::LeerFalla("wsaa:soapfault")});
    // Forgetting the remembered tickets makes Autenticar really send loginCms, so the wsaa fault
    // is reached; an empty result marks the failure.
    OlvidarTicketsRecordados();
    auto wsaa = WsaaConectado();
    EXPECT_EQ(wsaa->Autenticar("wsfe", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key")), "");
    EXPECT_NE(wsaa->Excepcion().find("AFIP rechazó el pedido de ticket de acceso"), std::string::npos)
        << wsaa->Excepcion();
}

TEST_F(Transporte, SlowServerTimesOut) {
    auto fe = afip::ws::CrearWSFEv1();
    // The last argument sets a 1-second timeout; the 1300 ms delay exceeds it, and the message
    // states the limit in seconds.
    ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe(), "", "", RutaPki("ac.crt"), 1));
    sim->FijarDemora(1300);
    EXPECT_FALSE(fe->Dummy());
    EXPECT_NE(fe->Excepcion().find("no respondió en 1 segundos"), std::string::npos) << fe->Excepcion();
}

TEST_F(Transporte, OneKeptAliveConnectionPerComponent) {
    auto fe = WsfeConTicket();
    // Pedidos is cleared after the ticket is obtained, so the count covers only these calls: 1
    // Dummy plus 3 rounds of Dummy and CompConsultar gives 7.
    sim->OlvidarPedidos();
    ASSERT_TRUE(fe->Dummy()) << fe->Excepcion();
    for (int i = 0; i < 3; ++i) {
        // The query connects before every voucher: the same address keeps the connection.
        ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe(), "", "", RutaPki("ac.crt")));
        // An address with a "?WSDL" suffix still counts as the same address, so the connection is
        // kept.
        ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe() + "?WSDL", "", "", RutaPki("ac.crt")));
        ASSERT_TRUE(fe->Dummy());
        ASSERT_TRUE(fe->CompConsultar(1, 7, 50)) << fe->Excepcion();
    }
    // Both sides count one connection: the component reused it, and the simulator accepted only
    // one.
    EXPECT_EQ(fe->ConexionesAbiertas(), 1);
    EXPECT_EQ(sim->Conexiones(), 1);
    EXPECT_EQ(sim->Pedidos().size(), 7u);  // Conectar itself fetched nothing
}

TEST_F(Transporte, TrustAnchorsAreVerifiedAlways) {
    // Without afip_ca_info.crt beside the program the system's store is used, and it does not
    // know the simulator's test authority: the connection is refused, not accepted blindly.
    ixo::test::CarpetaTemporal app;
    // CONSULTAIXO_APPDIR points the program's directory at an empty temporary folder, so at first
    // no authority file is found there.
    setenv("CONSULTAIXO_APPDIR", app.Ruta().c_str(), 1);
    auto fe = afip::ws::CrearWSFEv1();
    ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe()));
    EXPECT_FALSE(fe->Dummy());
    EXPECT_NE(fe->Excepcion().find("No se pudo verificar la identidad del servidor"), std::string::npos)
        << fe->Excepcion();
    EXPECT_NE(fe->Excepcion().find("almacén de certificados del sistema"), std::string::npos);
    // The authority file beside the program is picked up by Conectar with no other argument.
    ixo::test::EscribirBytes(app / "afip_ca_info.crt", ixo::test::LeerBytes(RutaPki("ac.crt")));
    auto fe2 = afip::ws::CrearWSFEv1();
    ASSERT_TRUE(fe2->Conectar("", sim->UrlWsfe()));
    EXPECT_TRUE(fe2->Dummy()) << fe2->Excepcion();
    // Addresses of the homologation environment ("homo") trust afip_ca_info_homo.crt instead.
    std::filesystem::remove(app / "afip_ca_info.crt");
    ixo::test::EscribirBytes(app / "afip_ca_info_homo.crt", ixo::test::LeerBytes(RutaPki("ac.crt")));
    auto homo = afip::ws::CrearWSFEv1();
    // The "?homo" marker in the address selects afip_ca_info_homo.crt. The same component
    // reconnected to the plain address then fails, because afip_ca_info.crt has been removed.
    ASSERT_TRUE(homo->Conectar("", sim->UrlWsfe() + "?homo"));
    EXPECT_TRUE(homo->Dummy()) << homo->Excepcion();
    ASSERT_TRUE(homo->Conectar("", sim->UrlWsfe()));
    EXPECT_FALSE(homo->Dummy()) << homo->ConexionesAbiertas();
    // A file that is not a certificate list is reported by Conectar itself.
    ixo::test::EscribirBytes(app / "afip_ca_info.crt", "no es un certificado");
    // Reconnecting fe2 makes Conectar read the file again, so the bad content is reported at
    // connection time rather than at the first call.
    EXPECT_FALSE(fe2->Conectar("", sim->UrlWsfe()));
    EXPECT_NE(fe2->Excepcion().find("no contiene certificados"), std::string::npos) << fe2->Excepcion();
    // Unset so that later cases and tests do not inherit the temporary folder.
    unsetenv("CONSULTAIXO_APPDIR");

    struct Caso {
        std::string url, ca;
        const char* enExcepcion;
    };
    // An empty address, a plain http address and a missing authority file each make Conectar
    // itself return false and explain why.
    const Caso casos[] = {
        {"", "", "No se indicó la dirección"},
        {"http://127.0.0.1/wsfev1/service.asmx", "", "debe ser una dirección segura"},
        {sim->UrlWsfe(), RutaPki("no-existe.crt"), "No se encuentra el archivo de autoridades"},
    };
    for (const auto& c : casos) {
        auto f = afip::ws::CrearWSFEv1();
        EXPECT_FALSE(f->Conectar("", c.url, "", "", c.ca)) << c.url;
        EXPECT_NE(f->Excepcion().find(c.enExcepcion), std::string::npos) << f->Excepcion();
    }
    // A component that was never connected fails its call with a message instead of sending a
    // request.
    auto sinConectar = afip::ws::CrearWSFEv1();
    EXPECT_FALSE(sinConectar->Dummy());
    EXPECT_NE(sinConectar->Excepcion().find("no está conectado"), std::string::npos);
}

TEST_F(Transporte, LowerSecurityLevelOnlyWhenAllowed) {
    auto cfg = ConfiguracionBase();
    cfg.tlsDebil = true;  // a 1024-bit RSA server key, as some AFIP servers have had
    // Reiniciar restarts the simulator with the weak-key configuration; by default the client
    // refuses that server.
    Reiniciar(cfg);
    auto fe = afip::ws::CrearWSFEv1();
    ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe(), "", "", RutaPki("ac.crt")));
    EXPECT_FALSE(fe->Dummy());
    EXPECT_NE(fe->Excepcion(), "");
    PermitirSeguridadTlsReducida(true);
    auto fe2 = afip::ws::CrearWSFEv1();
    ASSERT_TRUE(fe2->Conectar("", sim->UrlWsfe(), "", "", RutaPki("ac.crt")));
    const bool ok = fe2->Dummy();
    // The result is stored and the permission turned off right after the call, so the reduced
    // level covers only this exchange and does not carry into later tests.
    PermitirSeguridadTlsReducida(false);
    EXPECT_TRUE(ok) << fe2->Excepcion();
}

// Every request our clients send, checked against AFIP's published descriptions.
TEST_F(Transporte, RequestsFollowAfipsDescriptions) {
    auto fe = WsfeConTicket();
    auto cdc = WscdcConTicket();
    ASSERT_TRUE(fe->Dummy());
    ASSERT_TRUE(fe->CompConsultar(1, 7, 50));
    ASSERT_EQ(fe->CompUltimoAutorizado(1, 7), 54);
    ASSERT_TRUE(cdc->Dummy());
    // The amount goes in as "1.210,00" with decimal commas; the schema check below refuses a
    // double that contains a comma, so the client must send it in another form.
    ASSERT_TRUE(cdc->ConstatarComprobante("CAE", "20111111112", 7, 1, 50, "20240531", "1.210,00", "74123456789012",
                                          "80", "30711111111"));
    std::map<std::string, ixo::test::ValidadorWsdl> wsdl;
    for (auto [servicio, archivo] : {std::pair{"wsaa", "wsaa"}, {"wsfe", "wsfev1"}, {"wscdc", "wscdc"}})
        wsdl.try_emplace(servicio, std::string(IXO_WSDL_DIR) + "/" + archivo + ".wsdl");
    std::set<std::string> vistas;
    for (const auto& p : sim->Pedidos()) {
        // at throws if a request came from a service whose description is not loaded.
        const auto& v = wsdl.at(p.servicio);
        vistas.insert(p.operacion);
        EXPECT_EQ(v.RutaDireccion(), p.ruta) << p.operacion;
        // The header carries the WSDL's soapAction wrapped in double quotes.
        EXPECT_EQ(p.soapAction, "\"" + v.SoapAction(p.operacion) + "\"") << p.operacion;
        EXPECT_EQ(p.contentType, "text/xml; charset=utf-8") << p.operacion;
        EXPECT_EQ(v.ValidarSobre(p.cuerpo), "") << p.operacion << "\n" << p.cuerpo;
    }
    // The set of operations seen shows that every kind of request was checked, including the
    // loginCms sent to obtain the tickets.
    EXPECT_EQ(vistas, (std::set<std::string>{"loginCms", "FEDummy", "FECompConsultar", "FECompUltimoAutorizado",
                                             "ComprobanteDummy", "ComprobanteConstatar"}));
    // The validator itself catches what it is there for.
    const auto& v = wsdl.at("wsfe");
    const std::string malo =
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:fe=\"http://ar.gov.afip.dif.FEV1/\">"
        "<soap:Body><fe:FECompConsultar><fe:Auth><fe:Token>t</fe:Token><fe:Sign>s</fe:Sign><fe:Cuit>1</fe:Cuit></fe:Auth>"
        "<fe:FeCompConsReq><fe:CbteNro>1</fe:CbteNro><fe:CbteTipo>1</fe:CbteTipo><fe:PtoVta>1</fe:PtoVta>"
        "</fe:FeCompConsReq></fe:FECompConsultar></soap:Body></soap:Envelope>";
    EXPECT_NE(v.ValidarSobre(malo), "");  // CbteNro before CbteTipo
    std::string sinNs = malo;
    // Replacing the 22-character qualified Token element with an unqualified one must trip the
    // namespace check.
    sinNs.replace(sinNs.find("<fe:Token>t</fe:Token>"), 22, "<Token>t</Token>");
    EXPECT_NE(wsdl.at("wsfe").ValidarSobre(sinNs), "");
}
