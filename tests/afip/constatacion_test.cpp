// WSCDC end to end: AFIP's verdict on vouchers of the company and of others.
#include <gtest/gtest.h>

#include "entorno.h"

using namespace ixo;
using namespace ixo::afip::ws;

using Constatacion = ixo::test::ConSimulador;

// Each case sends one voucher through ConstatarComprobante in mode "CAE" and checks AFIP's verdict
// ("A" or "R") and its observations; the seven calls share one component, so every case also
// proves the previous answer does not leak into the next.
TEST_F(Constatacion, ApprovedRejectedAndObserved) {
    auto cdc = WscdcConTicket();
    ASSERT_TRUE(cdc->Dummy()) << cdc->Excepcion();
    EXPECT_EQ(cdc->AuthServerStatus(), "OK");
    struct Caso {
        const char* nombre;
        std::string emisor;
        int pto, tipo;
        std::int64_t nro;
        std::string fecha, importe, cae, docTipo, docNro;
        std::string resultado;
        std::string enObs;  // "" = Obs must be empty
    };
    // "1.210,00" is expected to match like "1210,00", so the amount accepts a thousands dot with a
    // decimal comma; the 40000 case checks a number past 16 bits.
    const Caso casos[] = {
        {"matches", "20111111112", 7, 1, 50, "20240531", "1210,00", "74123456789012", "80", "30711111111", "A", ""},
        {"amount in thousands notation", "20111111112", 7, 1, 50, "20240531", "1.210,00", "74123456789012", "80",
         "30711111111", "A", ""},
        {"number above 32767", "20111111112", 7, 6, 40000, "20240605", "1210.50", "74123456789017", "99", "0", "A",
         ""},
        {"another issuer, approved with an observation", "30711111111", 3, 6, 1234, "20240606", "2420",
         "71000000000001", "80", "20111111112", "A", "200: El receptor informado"},
        {"wrong amount", "20111111112", 7, 1, 50, "20240531", "1300", "74123456789012", "80", "30711111111", "R",
         "110: El importe total no coincide"},
        {"wrong CAE and date", "20111111112", 7, 1, 50, "20240601", "1210", "74123456789099", "80", "30711111111", "R",
         "102: El codigo de autorizacion no corresponde al comprobante; 103:"},
        {"not registered", "20111111112", 7, 1, 777, "20240531", "1210", "74123456789012", "80", "30711111111", "R",
         "101:"},
    };
    for (const auto& c : casos) {
        // A false return means the call itself failed; a rejection ("R") is still a successful
        // call with Excepcion empty.
        ASSERT_TRUE(cdc->ConstatarComprobante("CAE", c.emisor, c.pto, c.tipo, c.nro, c.fecha, c.importe, c.cae,
                                              c.docTipo, c.docNro))
            << c.nombre << ": " << cdc->Excepcion();
        EXPECT_EQ(cdc->Excepcion(), "") << c.nombre;
        EXPECT_EQ(cdc->Resultado(), c.resultado) << c.nombre;
        // enObs is matched as a substring, and several observations arrive joined by "; ", as in
        // "102: ...; 103:".
        if (c.enObs.empty()) EXPECT_EQ(cdc->Obs(), "") << c.nombre;
        else EXPECT_NE(cdc->Obs().find(c.enObs), std::string::npos) << c.nombre << ": " << cdc->Obs();
        // CbteNro and Cae are read back from the answer, tying the verdict to the voucher that was
        // sent.
        EXPECT_EQ(cdc->CbteNro(), std::to_string(c.nro)) << c.nombre;  // AFIP's echo of the voucher
        EXPECT_EQ(cdc->Cae(), c.cae) << c.nombre;
    }
    // All seven calls, rejections included, went over a single connection.
    EXPECT_EQ(cdc->ConexionesAbiertas(), 1);
}

// The first three cases must be refused before any request is sent, which shows as an unchanged
// request count; the unknown mode reaches AFIP and its error 1 is wrapped in the component's
// message.
TEST_F(Constatacion, MalformedDataIsRefusedBeforeOrByAfip) {
    auto cdc = WscdcConTicket();
    // Clearing the simulator's log makes the before and after sizes count only this test's
    // requests.
    sim->OlvidarPedidos();
    struct Caso {
        const char* nombre;
        std::string modo, emisor, fecha, importe;
        bool llegaAAfip;
        const char* enExcepcion;
    };
    const Caso casos[] = {
        {"date with slashes", "CAE", "20111111112", "31/05/2024", "1210", false, "AAAAMMDD"},
        {"amount not a number", "CAE", "20111111112", "20240531", "mil", false, "no es un número"},
        {"issuer with dashes", "CAE", "20-11111111-2", "20240531", "1210", false, "CUIT del emisor"},
        {"unknown mode", "XYZ", "20111111112", "20240531", "1210", true, "AFIP no pudo constatar el comprobante (AFIP: 1:"},
    };
    for (const auto& c : casos) {
        const auto antes = sim->Pedidos().size();
        EXPECT_FALSE(cdc->ConstatarComprobante(c.modo, c.emisor, 7, 1, 50, c.fecha, c.importe, "74123456789012", "80",
                                               "30711111111"))
            << c.nombre;
        EXPECT_NE(cdc->Excepcion().find(c.enExcepcion), std::string::npos) << c.nombre << ": " << cdc->Excepcion();
        // Traceback must begin with the Excepcion text, so the operator's message is its first
        // part.
        EXPECT_EQ(cdc->Traceback().find(cdc->Excepcion()), 0u) << c.nombre;  // readable as the operator's message
        EXPECT_EQ(sim->Pedidos().size() > antes, c.llegaAAfip) << c.nombre;
        // Every refusal leaves Obs empty.
        EXPECT_EQ(cdc->Obs(), "") << c.nombre;
    }
}
