// WSFEv1 end to end: a voucher's every field as the query reads them, a voucher AFIP does not
// hold, and AFIP's refusals of the ticket or the CUIT.
#include <gtest/gtest.h>

#include "entorno.h"

using namespace ixo;
using namespace ixo::afip::ws;

using Consulta = ixo::test::ConSimulador;

TEST_F(Consulta, EveryFieldOfTheVoucherRecord) {
    auto fe = WsfeConTicket();
    ASSERT_TRUE(fe->Dummy()) << fe->Excepcion();
    EXPECT_EQ(fe->AppServerStatus(), "OK");
    struct Caso {
        std::int64_t numero;
        std::vector<std::pair<std::vector<PasoRuta>, Variant>> campos;
    };
    // The paths the voucher query reads (its 31-field record), per fixture voucher.
    const Caso casos[] = {
        {53,  // two VAT rates, four taxes (the fourth never reaches the record), observations
         {{{"CodAutorizacion"}, "74123456789014"}, {{"CbteFch"}, "20240602"}, {{"MonId"}, "PES"},
          {{"MonCotiz"}, "1"}, {{"DocTipo"}, "80"}, {{"DocNro"}, "30711111111"},
          {{"Iva", "AlicIva", 0, "Id"}, "5"}, {{"Iva", "AlicIva", 0, "Importe"}, "210"},
          {{"Iva", "AlicIva", 1, "Id"}, "4"}, {{"Iva", "AlicIva", 1, "Importe"}, "10.5"},
          {{"Tributos", "Tributo", 0, "Desc"}, "Impuestos nacionales"}, {{"Tributos", "Tributo", 0, "Importe"}, "30"},
          {{"Tributos", "Tributo", 1, "Desc"}, "Ingresos brutos"}, {{"Tributos", "Tributo", 1, "Importe"}, "35"},
          {{"Tributos", "Tributo", 2, "Desc"}, "Tasa municipal"}, {{"Tributos", "Tributo", 2, "Importe"}, "10"},
          {{"Tributos", "Tributo", 3, "Importe"}, "16.25"}, {{"Tributos", "Tributo", 4, "Importe"}, Null{}},
          {{"ImpIVA"}, "220"}, {{"ImpTotal"}, "1461.25"}, {{"FchVto"}, "20240612"}, {{"ImpTrib"}, "91.25"},
          {{"ImpNeto"}, "1100"}, {{"ImpOpEx"}, "50"}, {{"CbteDesde"}, "53"}, {{"CbteTipo"}, "1"},
          {{"Concepto"}, "1"}, {{"PtoVta"}, "7"}, {{"Observaciones", "Obs", 0, "Code"}, "10063"}}},
        {50,  // one VAT rate: the second is absent
         {{{"Iva", "AlicIva", 0, "Id"}, "5"}, {{"Iva", "AlicIva", 1, "Id"}, Null{}},
          {{"Iva", "AlicIva", 1, "Importe"}, Null{}}, {{"Tributos", "Tributo", 0, "Desc"}, Null{}}}},
        {54,  // foreign currency, services
         {{{"MonId"}, "DOL"}, {{"MonCotiz"}, "1045.5"}, {{"Concepto"}, "2"}, {{"FchVtoPago"}, "20240620"}}},
        {10,  // credit note: the associated voucher's PtoVta does not shadow the voucher's
         {{{"PtoVta"}, "7"}, {{"CbtesAsoc", "CbteAsoc", 0, "Nro"}, "50"}, {{"CbteTipo"}, "3"}}},
    };
    for (const auto& c : casos) {
        const int tipo = c.numero == 10 ? 3 : 1;
        ASSERT_TRUE(fe->CompConsultar(tipo, 7, c.numero)) << c.numero << ": " << fe->Excepcion();
        EXPECT_EQ(fe->Excepcion(), "");
        ASSERT_TRUE(fe->AnalizarXml("XmlResponse")) << fe->Excepcion();
        for (const auto& [ruta, esperado] : c.campos) {
            std::string r;
            for (const auto& p : ruta) r += (p.EsIndice() ? std::to_string(p.indice) : p.nombre) + "/";
            EXPECT_EQ(fe->ObtenerTagXml(ruta), esperado) << c.numero << " " << r;
        }
    }
    // Class C without VAT elements at all.
    ASSERT_TRUE(fe->CompConsultar(11, 7, 52)) << fe->Excepcion();
    EXPECT_TRUE(fe->ObtenerTagXml("Iva", "AlicIva", 0, "Id").EsNull());
    EXPECT_EQ(fe->ObtenerTagXml("ImpIVA"), Variant("0"));
    // Numbers beyond 16 bits travel whole.
    ASSERT_TRUE(fe->CompConsultar(6, 7, 40000)) << fe->Excepcion();
    EXPECT_EQ(fe->ObtenerTagXml("CbteDesde"), Variant("40000"));
    EXPECT_EQ(fe->CompUltimoAutorizado(1, 7), 54);
    EXPECT_EQ(fe->CompUltimoAutorizado(1, 8), 0);
}

TEST_F(Consulta, VoucherNotHeldIsAnAnswerNotAFailure) {
    auto fe = WsfeConTicket();
    EXPECT_FALSE(fe->CompConsultar(1, 7, 999));
    EXPECT_EQ(fe->Excepcion(), "");
    EXPECT_NE(fe->Traceback().find("602"), std::string::npos);
    EXPECT_TRUE(fe->ObtenerTagXml("CodAutorizacion").EsNull());  // nothing left from an earlier voucher
    EXPECT_FALSE(fe->AnalizarXml("XmlResponse"));
    EXPECT_EQ(fe->Excepcion(), "");
    // The next voucher is read normally on the same connection.
    EXPECT_TRUE(fe->CompConsultar(1, 7, 50));
    EXPECT_EQ(fe->ConexionesAbiertas(), 1);
}

TEST_F(Consulta, RefusedTicketOrCuitReachesTheOperatorWithAfipsCode) {
    struct Caso {
        const char* nombre;
        std::string token, sign, cuit;
        const char* enExcepcion;
    };
    std::string token, sign;
    Ticket("wsfe", &token, &sign);
    std::string tokenCdc, signCdc;
    Ticket("wscdc", &tokenCdc, &signCdc);
    const Caso casos[] = {
        {"unknown token", "bm90LWEtdG9rZW4=", sign, ixo::test::kCuit, "600"},
        {"ticket of another service", tokenCdc, signCdc, ixo::test::kCuit, "600"},
        {"CUIT not in the ticket", token, sign, "30711111111", "601: CUIT representada no incluida en Token"},
        {"CUIT with dashes", token, sign, "20-11111111-2", "deben ser 11 dígitos"},
        {"no ticket", "", sign, ixo::test::kCuit, "Falta el ticket de acceso"},
    };
    for (const auto& c : casos) {
        auto fe = afip::ws::CrearWSFEv1();
        ASSERT_TRUE(fe->Conectar("", sim->UrlWsfe(), "", "", ixo::test::RutaPki("ac.crt")));
        fe->token(c.token);
        fe->sign(c.sign);
        fe->Cuit(c.cuit);
        EXPECT_FALSE(fe->CompConsultar(1, 7, 50)) << c.nombre;
        EXPECT_NE(fe->Excepcion().find(c.enExcepcion), std::string::npos) << c.nombre << ": " << fe->Excepcion();
        // Analysing the answer afterwards keeps the message instead of reading empty fields.
        if (!fe->XMLResponse().empty()) {
            EXPECT_FALSE(fe->AnalizarXml("XmlResponse")) << c.nombre;
            EXPECT_NE(fe->Excepcion().find(c.enExcepcion), std::string::npos) << c.nombre;
        }
    }
}

// Vouchers in flight: each answer, taken in whatever order the answers came, leaves the object as
// the waited-for CompConsultar of the same voucher does (held, not held, refused), a discarded
// call neither shows up nor lets more than k requests reach the server, and the calls reuse the
// kept connections.
TEST_F(Consulta, CallsInFlightAnswerAsTheWaitedForCall) {
    auto fe = WsfeConTicket();
    ASSERT_TRUE(fe->Dummy()) << fe->Excepcion();
    struct Respuesta {
        bool ok;
        std::string excepcion, traceback, request, cae;
    };
    auto foto = [&](bool ok) {
        const Variant cae = fe->ObtenerTagXml("CodAutorizacion");
        return Respuesta{ok, fe->Excepcion(), fe->Traceback(), fe->XMLRequest(), cae.EsNull() ? "-" : cae.Texto()};
    };
    const std::int64_t numeros[] = {50, 99, 53, 54};  // 99: AFIP does not hold it
    std::vector<Respuesta> esperadas;
    for (std::int64_t n : numeros) esperadas.push_back(foto(fe->CompConsultar(1, 7, n)));

    fe->Simultaneas(4);
    sim->FijarDemora(0, {{"wsfe", 100}});
    sim->OlvidarPedidos();
    std::vector<int> ids;
    for (std::int64_t n : numeros) ids.push_back(fe->EnviarCompConsultar(1, 7, n));
    EXPECT_EQ(fe->EnviarCompConsultar(1, 7, 10), 0) << "a fifth call while four are out";
    for (int i = 3; i >= 0; --i) {  // taken in the reverse order
        while (!fe->LlamadaTerminada(ids[static_cast<std::size_t>(i)])) fe->Avanzar(50);
        const Respuesta r = foto(fe->RecibirCompConsultar(ids[static_cast<std::size_t>(i)], 1, 7, numeros[i]));
        const Respuesta& e = esperadas[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.ok, e.ok) << numeros[i];
        EXPECT_EQ(r.excepcion, e.excepcion) << numeros[i];
        EXPECT_EQ(r.traceback, e.traceback) << numeros[i];
        EXPECT_EQ(r.request, e.request) << numeros[i];
        EXPECT_EQ(r.cae, e.cae) << numeros[i];
    }
    // Together at the server, within k (a loaded machine may open a connection late).
    EXPECT_LE(sim->MaximoSimultaneos(), 4);
    EXPECT_GE(sim->MaximoSimultaneos(), 2);

    // Two calls discarded: their places come back only when their answers came, thrown away.
    const int a = fe->EnviarCompConsultar(1, 7, 50), b = fe->EnviarCompConsultar(1, 7, 53);
    fe->DescartarLlamada(a);
    fe->DescartarLlamadas();
    EXPECT_EQ(fe->LlamadasEnCurso(), 2);
    while (fe->LlamadasEnCurso() > 0) fe->Avanzar(50);
    EXPECT_FALSE(fe->LlamadaTerminada(a));
    EXPECT_FALSE(fe->LlamadaTerminada(b));
    EXPECT_LE(fe->ConexionesAbiertas(), 5);  // the object's own and at most one per call at once

    // A refused ticket is a failure of the call, as for the waited-for one.
    fe->token("otro");
    const bool esperado = fe->CompConsultar(1, 7, 50);
    const std::string excepcion = fe->Excepcion();
    const int c = fe->EnviarCompConsultar(1, 7, 50);
    while (!fe->LlamadaTerminada(c)) fe->Avanzar(50);
    EXPECT_EQ(fe->RecibirCompConsultar(c, 1, 7, 50), esperado);
    EXPECT_EQ(fe->Excepcion(), excepcion);
    EXPECT_NE(excepcion, "");
}
