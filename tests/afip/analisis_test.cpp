// What the components make of documents and answers, without a server: paths, AFIP's errors,
// tickets and their expiry, the login request, the factory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "afip/ws/fabrica.h"
#include "afip/ws/transporte.h"
#include "validador_wsdl.h"
#include "afip/ws/tiempo.h"

using namespace ixo;
using namespace ixo::afip::ws;

namespace {

std::string Sobre(const std::string& resultado) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
           "<FECompConsultarResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECompConsultarResult>" +
           resultado + "</FECompConsultarResult></FECompConsultarResponse></soap:Body></soap:Envelope>";
}

// A voucher with two VAT rates, an associated voucher (whose PtoVta comes before the voucher's
// own), a buyer (with its own DocTipo), a nil element, an empty one and an unknown one.
const std::string kRespuesta = Sobre(
    "<ResultGet><Concepto>1</Concepto><DocTipo>80</DocTipo><DocNro>30711111111</DocNro>"
    "<CbtesAsoc><CbteAsoc><Tipo>1</Tipo><PtoVta>9</PtoVta><Nro>5</Nro></CbteAsoc></CbtesAsoc>"
    "<Iva><AlicIva><Id>5</Id><BaseImp>1000</BaseImp><Importe>210</Importe></AlicIva>"
    "<AlicIva><Id>4</Id><BaseImp>100</BaseImp><Importe>10.5</Importe></AlicIva></Iva>"
    "<Compradores><Comprador><DocTipo>96</DocTipo><DocNro>1</DocNro><Porcentaje>100</Porcentaje></Comprador>"
    "</Compradores><Novedad>x</Novedad><FchVto xsi:nil=\"true\"/><Resultado></Resultado>"
    "<PtoVta>7</PtoVta><CbteTipo>1</CbteTipo></ResultGet>");

}  // namespace

TEST(ObtenerTagXml, PathsOfNamesAndIndexes) {
    WSFEv1 fe;
    ASSERT_TRUE(fe.AnalizarXml(kRespuesta)) << fe.Excepcion();
    struct Caso {
        std::vector<PasoRuta> ruta;
        Variant esperado;
    };
    const Caso casos[] = {
        {{"PtoVta"}, "7"},                          // shallowest wins over CbtesAsoc/CbteAsoc/PtoVta
        {{"DocTipo"}, "80"},                        // not the buyer's
        {{"Iva", "AlicIva", 0, "Id"}, "5"},
        {{"Iva", "AlicIva", 1, "Importe"}, "10.5"},
        {{"Iva", "AlicIva", 2, "Id"}, Null{}},      // only two rates
        {{"AlicIva", 1, "Id"}, "4"},                // an index on the first name
        {{"CbtesAsoc", "CbteAsoc", 0, "PtoVta"}, "9"},
        {{"Tributos", "Tributo", 0, "Desc"}, Null{}},
        {{"FchVto"}, Null{}},                       // xsi:nil
        {{"Resultado"}, ""},                        // present and empty is not absent
        {{"Novedad"}, "x"},                         // elements newer than the description are readable
        {{"NoExiste"}, Null{}},
        {{0}, Null{}},
        {{"Iva", 0, 0}, Null{}},
        {{"Iva", "AlicIva", -1, "Id"}, Null{}},
    };
    for (const auto& c : casos) {
        std::string ruta;
        for (const auto& p : c.ruta) ruta += (p.EsIndice() ? std::to_string(p.indice) : p.nombre) + "/";
        EXPECT_EQ(fe.ObtenerTagXml(c.ruta), c.esperado) << ruta;
    }
    EXPECT_EQ(fe.ObtenerTagXml("Iva", "AlicIva", 1, "Id"), Variant("4"));

    // Prefixes differ between servers: only local names count.
    WSFEv1 otro;
    ASSERT_TRUE(otro.AnalizarXml(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><f:FECompConsultarResponse "
        "xmlns:f=\"http://ar.gov.afip.dif.FEV1/\"><f:FECompConsultarResult><f:ResultGet><f:Iva><f:AlicIva><f:Id>5"
        "</f:Id></f:AlicIva></f:Iva></f:ResultGet></f:FECompConsultarResult></f:FECompConsultarResponse></s:Body>"
        "</s:Envelope>"));
    EXPECT_EQ(otro.ObtenerTagXml("Iva", "AlicIva", 0, "Id"), Variant("5"));
    // Nothing analysed, or a failed analysis, reads as Null rather than a leftover value.
    EXPECT_FALSE(otro.AnalizarXml("<roto"));
    EXPECT_TRUE(otro.ObtenerTagXml("Id").EsNull());
    EXPECT_TRUE(WSFEv1().ObtenerTagXml("PtoVta").EsNull());
}

// AnalizarXml decides what the operator hears: AFIP's message for a failure, nothing for a
// voucher AFIP does not hold (602).
TEST(AnalizarXml, AfipErrorsFaultsAndBrokenAnswers) {
    struct Caso {
        const char* nombre;
        std::string xml;
        bool resultado;
        std::string enExcepcion;  // "" = Excepcion must be empty
        std::string enTraceback;
    };
    const Caso casos[] = {
        {"voucher not held", Sobre("<Errors><Err><Code>602</Code><Msg>No existen datos en nuestros registros</Msg>"
                                   "</Err></Errors>"),
         false, "", "602: No existen datos"},
        {"bad ticket", Sobre("<Errors><Err><Code>600</Code><Msg>ValidacionDeToken: firma invalida</Msg></Err></Errors>"),
         false, "600: ValidacionDeToken: firma invalida", "600"},
        {"602 with another error is a failure",
         Sobre("<Errors><Err><Code>602</Code><Msg>a</Msg></Err><Err><Code>601</Code><Msg>CUIT representada</Msg></Err>"
               "</Errors>"),
         false, "601: CUIT representada", ""},
        {"SOAP fault", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
                       "<faultcode>soap:Server</faultcode><faultstring>Server was unable to process request</faultstring>"
                       "</soap:Fault></soap:Body></soap:Envelope>",
         false, "Server - Server was unable to process request", ""},
        {"malformed", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><FEDummyR",
         false, "no es un XML válido", ""},
        {"empty", "", false, "No hay XML para analizar", ""},
        {"events are not failures", Sobre("<ResultGet><PtoVta>7</PtoVta></ResultGet><Events><Evt><Code>1</Code><Msg>"
                                          "aviso</Msg></Evt></Events>"),
         true, "", ""},
    };
    for (const auto& c : casos) {
        WSFEv1 fe;
        fe.LanzarExcepciones(true);  // analysis never raises
        EXPECT_EQ(fe.AnalizarXml(c.xml), c.resultado) << c.nombre;
        if (c.enExcepcion.empty()) EXPECT_EQ(fe.Excepcion(), "") << c.nombre;
        else EXPECT_NE(fe.Excepcion().find(c.enExcepcion), std::string::npos) << c.nombre << ": " << fe.Excepcion();
        EXPECT_NE(fe.Traceback().find(c.enTraceback), std::string::npos) << c.nombre << ": " << fe.Traceback();
    }
    // "XmlResponse" with no call made says so instead of reading stale data.
    WSFEv1 fe;
    EXPECT_FALSE(fe.AnalizarXml("XmlResponse"));
    EXPECT_NE(fe.Excepcion(), "");
}

TEST(FechaHoraXsd, OffsetsFractionsAndMalformedTimes) {
    const std::int64_t base = 1717160400;  // 2024-05-31T13:00:00Z
    struct Caso {
        const char* texto;
        std::optional<std::int64_t> utc;
    };
    const Caso casos[] = {
        {"2024-05-31T10:00:00-03:00", base},
        {"2024-05-31T10:00:00.123-03:00", base},
        {"2024-05-31T13:00:00Z", base},
        {"2024-05-31T15:00:00+02:00", base},
        {"2024-05-31T10:00:00", base},  // no offset: Argentine time
        {"2024-05-31 10:00:00-03:00", std::nullopt},
        {"2024-05-31T10:00:00-0300", std::nullopt},
        {"2024-13-31T10:00:00-03:00", std::nullopt},
        {"2024-05-31T10:00:00.-03:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(LeerFechaHoraXsd(c.texto), c.utc) << c.texto;
    EXPECT_EQ(FechaHoraArgentina(base), "2024-05-31T10:00:00-03:00");
    EXPECT_EQ(FechaHoraArgentina(1704078000), "2024-01-01T00:00:00-03:00");  // across a year boundary
}

TEST(WSAA, TicketDocumentsAndExpiry) {
    auto ticket = [](const std::string& vence, const std::string& extra = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<loginTicketResponse version=\"1.0\">\n"
               "  <header><uniqueId>1</uniqueId>" +
               (vence.empty() ? std::string() : "<expirationTime>" + vence + "</expirationTime>") +
               "</header>\n  <credentials><token>TOK=</token><sign>SIG=</sign></credentials>" + extra +
               "\n</loginTicketResponse>";
    };
    const std::int64_t ahora = AhoraUtc();
    struct Caso {
        const char* nombre;
        std::string doc;
        bool analiza;
        bool expirado;
    };
    const Caso casos[] = {
        {"valid for an hour", ticket(FechaHoraArgentina(ahora + 3600)), true, false},
        {"expired a minute ago", ticket(FechaHoraArgentina(ahora - 60)), true, true},
        {"no expiration time", ticket(""), true, true},
        {"unreadable expiration", ticket("mañana"), true, true},
        {"not a ticket", "<otra><token>x</token></otra>", false, true},
        {"first line of a multi-line ticket", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", false,
         true},
        // Found by fuzzing: the refused ticket stayed readable through ObtenerTagXml.
        // Found by fuzzing: an element named loginCmsReturn inside a field made the ticket read
        // as a loginCms answer, and refused.
        {"a ticket holding an element named loginCmsReturn",
         ticket(FechaHoraArgentina(ahora + 3600), "<x><ns:loginCmsReturn xmlns:ns=\"urn:x\"/></x>"), true, false},
        {"a ticket without a sign leaves nothing to read",
         "<loginTicketResponse><credentials><token>TOK=</token><sign> </sign></credentials></loginTicketResponse>",
         false, true},
    };
    for (const auto& c : casos) {
        WSAA wsaa;
        EXPECT_EQ(wsaa.AnalizarXml(c.doc), c.analiza) << c.nombre << ": " << wsaa.Excepcion();
        EXPECT_EQ(wsaa.Expirado(), c.expirado) << c.nombre;
        if (c.analiza) {
            EXPECT_EQ(wsaa.ObtenerTagXml("token"), Variant("TOK=")) << c.nombre;
            EXPECT_EQ(wsaa.sign(), "SIG=") << c.nombre;
        } else {
            EXPECT_TRUE(wsaa.ObtenerTagXml("token").EsNull()) << c.nombre;
            EXPECT_EQ(wsaa.token(), "") << c.nombre;
        }
    }
}

// Whatever number the answer carries, the last authorised number is a number or -1 with a
// message, never an exception (the answer is served without a server: only its analysis counts).
TEST(WSFEv1, LastAuthorisedNumberOfAnyAnswer) {
    struct Caso {
        const char* nombre;
        std::string cbteNro;
        std::int64_t esperado;
    };
    const Caso casos[] = {
        {"ordinary, with blanks", " 1234 ", 1234},
        {"none yet", "0", 0},
        {"the largest long", "9223372036854775807", 9223372036854775807},
        // Found by fuzzing: std::stoll threw std::out_of_range out of the component.
        {"past a long", "99999999999999999999", -1},
        {"negative", "-1", -1},
        {"empty", "", -1},
    };
    std::string cuerpo;
    SimularRespuestas([&](const std::string&, const std::string&) {
        ResultadoHttp r;
        r.respondio = true;
        r.estado = 200;
        r.cuerpo = cuerpo;
        return r;
    });
    for (const auto& c : casos) {
        cuerpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                 "<FECompUltimoAutorizadoResponse xmlns=\"http://ar.gov.afip.dif.FEV1/\"><FECompUltimoAutorizadoResult>"
                 "<PtoVta>1</PtoVta><CbteTipo>1</CbteTipo><CbteNro>" + c.cbteNro +
                 "</CbteNro></FECompUltimoAutorizadoResult></FECompUltimoAutorizadoResponse></soap:Body></soap:Envelope>";
        WSFEv1 fe;
        fe.token("T");
        fe.sign("S");
        fe.Cuit("20111111112");
        ASSERT_TRUE(fe.Conectar("", "https://wswhomo.afip.gov.ar/wsfev1/service.asmx")) << fe.Excepcion();
        std::int64_t n = 0;
        EXPECT_NO_THROW(n = fe.CompUltimoAutorizado(1, 1)) << c.nombre;
        EXPECT_EQ(n, c.esperado) << c.nombre;
        EXPECT_EQ(fe.Excepcion().empty(), c.esperado >= 0) << c.nombre << ": " << fe.Excepcion();
    }
    SimularRespuestas({});
}

TEST(WSAA, LoginRequestHasUniqueIdsAndArgentineWindow) {
    WSAA wsaa;
    const std::int64_t antes = AhoraUtc();
    const std::string a = wsaa.CreateTRA("wsfe", 36000);
    const std::string b = wsaa.CreateTRA("ws<cdc", 36000);
    pugi::xml_document da, db;
    ASSERT_TRUE(da.load_string(a.c_str()));
    ASSERT_TRUE(db.load_string(b.c_str()));
    auto cab = da.child("loginTicketRequest").child("header");
    EXPECT_STREQ(da.child("loginTicketRequest").attribute("version").value(), "1.0");
    EXPECT_STREQ(da.child("loginTicketRequest").child_value("service"), "wsfe");
    EXPECT_STREQ(db.child("loginTicketRequest").child_value("service"), "ws<cdc");  // escaped, not broken
    // Two requests in the same second must not share an id: AFIP refuses a repeated one.
    EXPECT_STRNE(cab.child_value("uniqueId"), db.child("loginTicketRequest").child("header").child_value("uniqueId"));
    const std::string gen = cab.child_value("generationTime");
    const std::string exp = cab.child_value("expirationTime");
    EXPECT_EQ(gen.substr(gen.size() - 6), "-03:00");
    const auto g = LeerFechaHoraXsd(gen), e = LeerFechaHoraXsd(exp);
    ASSERT_TRUE(g && e);
    EXPECT_NEAR(static_cast<double>(*g), static_cast<double>(antes - 600), 2.0);
    EXPECT_EQ(*e - *g, 36000 + 600);
    // The window stays under AFIP's 24 hours whatever lifetime is asked for.
    pugi::xml_document largo;
    largo.load_string(wsaa.CreateTRA("wsfe", 200000).c_str());
    auto h = largo.child("loginTicketRequest").child("header");
    EXPECT_LT(*LeerFechaHoraXsd(h.child_value("expirationTime")) - *LeerFechaHoraXsd(h.child_value("generationTime")),
              24 * 3600);
    EXPECT_EQ(wsaa.CreateTRA(" ", 36000), "");
    EXPECT_NE(wsaa.Excepcion(), "");
}

TEST(Fabrica, CreatesByNameAndPlaysMissingComponents) {
    EXPECT_EQ(CrearComponente("wsaa")->Nombre(), "WSAA");
    EXPECT_EQ(CrearComponente("WSFEv1")->Nombre(), "WSFEv1");
    EXPECT_EQ(CrearComponente("WSCDC")->Nombre(), "WSCDC");
    EXPECT_EQ(CrearComponente("WSFEX"), nullptr);
    EstablecerCreador("WSCDC", [] { return std::shared_ptr<Componente>(); });
    EXPECT_EQ(CrearWSCDC(), nullptr);
    EstablecerCreador("WSCDC", [] () -> std::shared_ptr<Componente> { throw std::runtime_error("sin handle"); });
    EXPECT_EQ(CrearWSCDC(), nullptr);  // creation failing is "nothing", not an error
    EstablecerCreador("WSCDC", {});
    EXPECT_NE(CrearWSCDC(), nullptr);
}

// The fuzz targets start from real answer shapes: every seed answer of the AFIP targets is valid
// against the service's description, except the ones named "fuera_" (faults, other envelopes,
// broken XML, values out of the declared range), kept on purpose.
TEST(CorpusFuzz, SeedAnswersAreValidAgainstTheDescriptions) {
    namespace fs = std::filesystem;
    const fs::path corpus = IXO_CORPUS_FUZZ;
    const std::pair<const char*, const char*> objetivos[] = {
        {"fuzz_afip_wsaa", "wsaa"}, {"fuzz_afip_wsfev1", "wsfev1"}, {"fuzz_afip_wscdc", "wscdc"}};
    int validadas = 0;
    for (const auto& [objetivo, servicio] : objetivos) {
        const ixo::test::ValidadorWsdl wsdl(fs::path(IXO_WSDL_DIR) / (std::string(servicio) + ".wsdl"));
        for (const auto& e : fs::directory_iterator(corpus / objetivo)) {
            if (e.path().filename().string().rfind("fuera_", 0) == 0) continue;
            std::ifstream f(e.path(), std::ios::binary);
            const std::string sobre((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
            EXPECT_EQ(wsdl.ValidarSobre(sobre), "") << e.path();
            ++validadas;
        }
    }
    EXPECT_GT(validadas, 0);
}
