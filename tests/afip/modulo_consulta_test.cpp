// ConsultarComprobanteElectronico end to end: settings from the company database, the ticket
// from the simulator (and its cache file), FECompConsultar, the 31-field record.
#include <gtest/gtest.h>

#include <map>

#include "afip/componentes.h"
#include "afip/configuracion_fe.h"
#include "afip/ws/fabrica.h"
#include "modulo_entorno.h"

using namespace ixo;
using ixo::afip::ResCpteElectronicoConsulta;

namespace {

using Campos = std::map<std::string, std::string>;

// Flattens every field of the record into a name-to-text map, with success as "true"/"false", so
// each case can check any subset by name. at() throws on an unknown key, so a misspelled field
// name in a case fails the test instead of passing unchecked.
Campos Todos(const ResCpteElectronicoConsulta& r) {
    return {{"Cae", r.Cae},
            {"fecha", r.fecha},
            {"Moneda", r.Moneda},
            {"Cotizacion", r.Cotizacion},
            {"DocTipo", r.DocTipo},
            {"DocNro", r.DocNro},
            {"iva1_alic", r.iva1_alic},
            {"iva1_importe", r.iva1_importe},
            {"iva2_alic", r.iva2_alic},
            {"iva2_importe", r.iva2_importe},
            {"tributo1", r.tributo1},
            {"tributo1_importe", r.tributo1_importe},
            {"tributo2", r.tributo2},
            {"tributo2_importe", r.tributo2_importe},
            {"tributo3", r.tributo3},
            {"tributo3_importe", r.tributo3_importe},
            {"iva", r.iva},
            {"total", r.total},
            {"vencimiento", r.vencimiento},
            {"tributos", r.tributos},
            {"neto", r.neto},
            {"exento", r.exento},
            {"CpteDesde", r.CpteDesde},
            {"PtoVta", r.PtoVta},
            {"CpteTipo", r.CpteTipo},
            {"concepto", r.concepto},
            // never filled
            {"Mensaje", r.Mensaje},
            {"DetalleError", r.DetalleError},
            {"vtoCae", r.vtoCae},
            {"UltimoNumero", r.UltimoNumero},
            {"success", r.success ? "true" : "false"}};
}

}  // namespace

using ConsultaModulo = ixo::test::ModuloAfip;

// Each case queries one voucher at point of sale 7 and checks two layers: first the fields every
// found voucher shares (vacio), then the case's own expectations. A field a case leaves out is not
// checked for that case.
TEST_F(ConsultaModulo, EveryFieldOfTheRecordPerVoucherShape) {
    struct Caso {
        const char* que;
        std::int16_t tipo;
        std::int32_t numero;
        Campos esperado;  // checked on top of the voucher's common fields
    };
    // The five fields the query never fills stay empty and success stays "false" even for a found
    // voucher. PtoVta echoes the 7 passed to every Consultar below.
    const Campos vacio = {{"Mensaje", ""}, {"DetalleError", ""}, {"vtoCae", ""}, {"UltimoNumero", ""},
                          {"success", "false"}, {"PtoVta", "7"}};
    // Numbers from the example fixture. In the first case the three tax slots add to 30+35+10 = 75
    // while tributos is 91.25, so the remaining 16.25 is the fourth tax with no slot. The total
    // checks out: 1100 neto + 50 exento + 220 iva + 91.25 = 1461.25. The last case uses 40000,
    // above the 32767 of a signed 16-bit number, and it must come back whole.
    const Caso casos[] = {
        {"four taxes, two VAT rates: the fourth tax never reaches the record", 1, 53,
         {{"Cae", "74123456789014"}, {"fecha", "20240602"}, {"Moneda", "PES"}, {"Cotizacion", "1"},
          {"DocTipo", "80"}, {"DocNro", "30711111111"}, {"iva1_alic", "5"}, {"iva1_importe", "210"},
          {"iva2_alic", "4"}, {"iva2_importe", "10.5"}, {"tributo1", "Impuestos nacionales"},
          {"tributo1_importe", "30"}, {"tributo2", "Ingresos brutos"}, {"tributo2_importe", "35"},
          {"tributo3", "Tasa municipal"}, {"tributo3_importe", "10"}, {"iva", "220"}, {"total", "1461.25"},
          {"vencimiento", "20240612"}, {"tributos", "91.25"}, {"neto", "1100"}, {"exento", "50"},
          {"CpteDesde", "53"}, {"CpteTipo", "1"}, {"concepto", "1"}}},
        {"one VAT rate: the second is empty, no taxes", 1, 50,
         {{"Cae", "74123456789012"}, {"iva1_alic", "5"}, {"iva1_importe", "210"}, {"iva2_alic", ""},
          {"iva2_importe", ""}, {"tributo1", ""}, {"tributo1_importe", ""}, {"tributo3_importe", ""},
          {"total", "1210"}, {"tributos", "0"}, {"vencimiento", "20240610"}}},
        {"no VAT elements: the first rate reads 0", 11, 52,
         {{"Cae", "74123456789013"}, {"iva1_alic", "0"}, {"iva1_importe", "0"}, {"iva2_alic", ""},
          {"iva2_importe", ""}, {"iva", "0"}, {"DocTipo", "96"}, {"CpteTipo", "11"}, {"concepto", "2"}}},
        {"a number beyond 16 bits", 6, 40000,
         {{"Cae", "74123456789017"}, {"CpteDesde", "40000"}, {"DocTipo", "99"}, {"DocNro", "0"},
          {"total", "1210.5"}, {"iva1_importe", "210.09"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        auto q = Consultar(c.tipo, 7, c.numero);
        // An ASSERT here ends the whole test, not just this case, because nothing can be checked
        // without a record.
        ASSERT_TRUE(q.r) << q.mensaje;
        EXPECT_FALSE(q.hayError);
        EXPECT_EQ(q.mensaje, "");
        const Campos todos = Todos(*q.r);
        for (const auto& [campo, valor] : vacio) EXPECT_EQ(todos.at(campo), valor) << campo;
        for (const auto& [campo, valor] : c.esperado) EXPECT_EQ(todos.at(campo), valor) << campo;
    }
    // One login for the whole series, then the cached ticket.
    EXPECT_EQ(Logins(), 1);
}

// Voucher 999 is not in the fixture. The result is empty, with no flag and no message, and no
// exception dump is written, so an absent voucher is not handled as a fault.
TEST_F(ConsultaModulo, AVoucherAfipDoesNotHoldGivesNothingAndNoMessage) {
    auto q = Consultar(1, 7, 999);
    EXPECT_FALSE(q.r);
    EXPECT_FALSE(q.hayError);
    EXPECT_EQ(q.mensaje, "");
    EXPECT_FALSE(std::filesystem::exists(Programa() / "excepcion.txt"));
}

// Calls the module directly with the flag already set and a message already present. A success
// leaves both untouched, so callers must clear them before each call.
TEST_F(ConsultaModulo, TheFlagIsNeverClearedBySuccess) {
    bool hay = true;
    std::string mensaje = "anterior";
    auto r = afip::ConsultarComprobanteElectronico(1, 7, 50, "", hay, mensaje);
    ASSERT_TRUE(r);
    EXPECT_TRUE(hay);
    EXPECT_EQ(mensaje, "anterior");
}

// For each service in turn, the kept components are dropped and the factory creator is made to
// return nullptr, so the next query has to build that component and fails. The result is empty,
// the flag is set and the message is that component's constant. Resetting the creator with {}
// restores the default before the next pass.
TEST_F(ConsultaModulo, AMissingComponentIsNamed) {
    for (const auto& [nombre, mensaje] : {std::pair{"WSAA", afip::kSinWSAA}, std::pair{"WSFEv1", afip::kSinWSFEv1}}) {
        SCOPED_TRACE(nombre);
        afip::DescartarComponentes();
        afip::ws::EstablecerCreador(nombre, [] { return nullptr; });
        auto q = Consultar(1, 7, 50);
        EXPECT_FALSE(q.r);
        EXPECT_TRUE(q.hayError);
        EXPECT_EQ(q.mensaje, mensaje);
        afip::ws::EstablecerCreador(nombre, {});
    }
    // Neither missing component let any request reach the simulator, not even a login.
    EXPECT_EQ(sim->Pedidos().size(), 0u);
}

// Each fault the simulator can inject reaches the operator as the flag and a message naming
// what happened, and the service's exchange is dumped for support; the cached ticket survives.
TEST_F(ConsultaModulo, InjectedFaultsReachTheOperatorAndKeepTheTicket) {
    // The first query caches the ticket, so each fault below hits only the invoicing service. Its
    // bytes are saved to prove no fault alters the cache.
    ASSERT_TRUE(Consultar(1, 7, 50).r);  // ticket cached
    const std::string ticket = test::LeerBytes(CacheProduccion());
    struct Caso {
        const char* falla;
        const char* enElMensaje;
    };
    const Caso casos[] = {
        {"wsfe/FECompConsultar:http500", "error HTTP 500"},
        {"wsfe/FECompConsultar:soapfault", "rechazó el pedido"},
        {"wsfe/FECompConsultar:malformed", "no es un XML válido"},
        {"wsfe/FECompConsultar:drop", "se cortó"},
        {"wsfe/FEDummy:http500", "error HTTP 500"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falla);
        // The dump is removed before each case, so the read below sees only this case's dump.
        std::filesystem::remove(Programa() / "excepcion.txt");
        // One fault per case. The FEDummy case fails the preliminary call, before FECompConsultar
        // is sent.
        sim->FijarFallas({simulador::LeerFalla(c.falla)});
        auto q = Consultar(1, 7, 50);
        EXPECT_FALSE(q.r);
        EXPECT_TRUE(q.hayError);
        EXPECT_NE(q.mensaje.find(c.enElMensaje), std::string::npos) << q.mensaje;
        const std::string volcado = test::LeerBytes(Programa() / "excepcion.txt");
        // rfind(x, 0) == 0 is a starts-with test: the dump must open with the operator's message
        // followed by CR LF.
        EXPECT_EQ(volcado.rfind(q.mensaje + "\r\n", 0), 0u) << volcado.substr(0, 300);
        EXPECT_EQ(test::LeerBytes(CacheProduccion()), ticket);
    }
    // With the faults cleared the query works again, still on the single login from before all
    // five failures.
    sim->FijarFallas({});
    ASSERT_TRUE(Consultar(1, 7, 50).r);
    EXPECT_EQ(Logins(), 1);
}

TEST_F(ConsultaModulo, ExceptionDumpHoldsTheFourPartsOwnerOnlyAndFallsBackToTheTemporaryFolder) {
    sim->FijarFallas({simulador::LeerFalla("wsfe/FECompConsultar:soapfault")});
    auto q = Consultar(1, 7, 50);
    ASSERT_TRUE(q.hayError);
    const auto dump = Programa() / "excepcion.txt";
    const std::string volcado = test::LeerBytes(dump);
    // Owner read and write only.
    EXPECT_EQ(test::Permisos(dump), 0600u);
    // Excepcion, Traceback (which starts with it), the request (its ticket masked) and the answer.
    EXPECT_EQ(volcado.rfind(q.mensaje + "\r\n" + q.mensaje, 0), 0u);
    const std::string cache = test::LeerBytes(CacheProduccion());
    // Returns the text between the first occurrence of a and the next b after it.
    auto entre = [](const std::string& t, const std::string& a, const std::string& b) {
        const auto i = t.find(a) + a.size();
        return t.substr(i, t.find(b, i) - i);
    };
    const std::string token = entre(cache, "<token>", "</token>"), sign = entre(cache, "<sign>", "</sign>");
    // The token must be longer than 8 characters, so that its 8-character prefix differs from the
    // whole and the full-token check below means something.
    ASSERT_GT(token.size(), 8u);
    // The dump shows only the first 8 characters of the token and sign, each followed by an
    // ellipsis; the full values must appear nowhere.
    EXPECT_NE(volcado.find("<fe:Token>" + token.substr(0, 8) + "…</fe:Token>"), std::string::npos) << volcado;
    EXPECT_NE(volcado.find("<fe:Sign>" + sign.substr(0, 8) + "…</fe:Sign>"), std::string::npos);
    EXPECT_EQ(volcado.find(token), std::string::npos);
    EXPECT_EQ(volcado.find(sign), std::string::npos);
    EXPECT_NE(volcado.find("Fault"), std::string::npos);
    // The dump ends with CR LF.
    EXPECT_EQ(volcado.substr(volcado.size() - 2), "\r\n");

    // Where the log belongs cannot be written (here: a folder stands in its way): the dump goes
    // to the temporary folder and the operator still gets the service's message, no error box.
    // The temporary folder is shared by every user: the file is this user's own and a link
    // planted in its place is not followed.
    std::filesystem::remove(dump);
    // A folder at the dump's path makes writing the dump fail.
    std::filesystem::create_directory(dump);
    // The fallback name carries the effective user id, so each user of the shared temporary folder
    // gets their own file.
    const auto alternativa = Temporal() / ("excepcion-" + std::to_string(::geteuid()) + ".txt");
    EXPECT_EQ(afip::RutaArchivoExcepcionAlternativa(), alternativa);
    const auto victima = carpeta / "victima.txt";
    test::EscribirBytes(victima, "intacto");
    // The link points the fallback name at a file the query must not touch.
    std::filesystem::create_symlink(victima, alternativa);
    dlg.Responder(vbAbort, "excepcion");
    auto q2 = Consultar(1, 7, 50);
    EXPECT_EQ(test::LeerBytes(victima), "intacto");
    // With the link in place the fallback write also fails. The operator gets one box, answered
    // Abort, and the victim keeps "intacto".
    EXPECT_EQ(dlg.Cajas().size(), 1u);

    std::filesystem::remove(alternativa);
    auto q3 = Consultar(1, 7, 50);
    EXPECT_TRUE(q3.hayError);
    EXPECT_EQ(q3.mensaje, q.mensaje);
    // With the link gone the dump lands in the fallback file, owner-only, with the same message.
    // The box count stays at 1, so this time no box was shown.
    EXPECT_EQ(test::LeerBytes(alternativa).rfind(q.mensaje + "\r\n", 0), 0u);
    EXPECT_EQ(test::Permisos(alternativa), 0600u);
    EXPECT_EQ(dlg.Cajas().size(), 1u);
}

// A voucher without one of the elements the record takes as it comes (FchVto here): the
// operator is asked; Ignorar leaves that field empty and fills the rest, Anular gives nothing.
TEST_F(ConsultaModulo, AnAbsentElementAsksTheOperator) {
    const auto fixture = carpeta / "sin-vencimiento.json";
    test::EscribirBytes(fixture, R"({"cuit": "20111111112", "comprobantes": [
        {"CbteTipo": 1, "PtoVta": 7, "CbteNro": 60, "Concepto": 1, "DocTipo": 80, "DocNro": 30711111111,
         "CbteFch": "20240601", "ImpTotal": 121, "ImpNeto": 100, "ImpIVA": 21, "MonId": "PES", "MonCotiz": 1,
         "Iva": [{"Id": 5, "BaseImp": 100, "Importe": 21}], "Resultado": "A", "CodAutorizacion": "74000000000060"}]})");
    auto cfg = ConfiguracionBase();
    cfg.fixture = fixture;
    // The simulator restarts on a fixture holding only voucher 60, which has no FchVto.
    Reiniciar(cfg);

    // The scripted answer is Ignorar for the box whose text contains "Null".
    dlg.Responder(vbIgnore, "Null");
    auto q = Consultar(1, 7, 60);
    ASSERT_TRUE(q.r);
    EXPECT_FALSE(q.hayError);
    EXPECT_EQ(q.r->vencimiento, "");
    EXPECT_EQ(q.r->Cae, "74000000000060");
    EXPECT_EQ(q.r->concepto, "1");
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_NE(dlg.Cajas()[0].titulo.find("Aviso al operador!!"), std::string::npos);

    // Answering Abort gives an empty result with no flag, so the refusal is not reported as an
    // error.
    dlg.Responder(vbAbort, "Null");
    q = Consultar(1, 7, 60);
    EXPECT_FALSE(q.r);
    EXPECT_FALSE(q.hayError);
    // A run-time error is no reason to drop a good ticket.
    EXPECT_TRUE(std::filesystem::exists(CacheProduccion()));
    // Across both queries there was one login to the restarted simulator; the second query reused
    // the ticket.
    EXPECT_EQ(Logins(), 1);
}

TEST_F(ConsultaModulo, SettingsMessagesReachTheCaller) {
    Configurar("RUTA_ARCHIVOPRIVADA", (carpeta / "no-esta.key").string());
    auto q = Consultar(1, 7, 50);
    EXPECT_FALSE(q.r);
    EXPECT_TRUE(q.hayError);
    // The message is the key-path constant, then CR LF, then the path that was configured.
    EXPECT_EQ(q.mensaje, std::string(afip::kRutaClaveIncorrecta) + "\r\n" + (carpeta / "no-esta.key").string());
    // The bad key path is detected before any request is sent.
    EXPECT_EQ(sim->Pedidos().size(), 0u);
}
