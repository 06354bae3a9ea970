// How calls are made beyond one exchange: transient failures of read-only operations tried again
// (never a login), the answer size cap, the masking of the ticket and the optional call log.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "afip/ws/llamadas.h"
#include "afip/ws/transporte.h"
#include "carpeta_temporal.h"
#include "entorno.h"

using namespace ixo;
using namespace ixo::afip::ws;
using ixo::test::RutaPki;
namespace fs = std::filesystem;

using Llamadas = ixo::test::ConSimulador;

namespace {

// Counts the simulator's recorded requests for one operation; each match adds the bool as 0 or 1.
int Pedidos(const simulador::Simulador& s, const std::string& operacion) {
    int n = 0;
    for (const auto& p : s.Pedidos()) n += p.operacion == operacion;
    return n;
}

}  // namespace

TEST_F(Llamadas, TransientFailuresOfReadOnlyCallsAreTriedAgainUpToThreeTimes) {
    auto fe = WsfeConTicket();
    std::vector<std::string> avisos;
    // Collects one notice per retry; the callback receives the attempt number and the limit.
    FijarAvisoReintento([&](int i, int n) { avisos.push_back(TextoReintento(i, n)); });
    struct Caso {
        const char* falla;
        bool sale;     // the call ends well
        int pedidos;   // requests the simulator saw
    };
    // The table shows "*N" as N consecutive faults. For example, http503*3 takes 1 + 3 retries = 4
    // requests and succeeds. http500*4 fails even the third retry, so the caller sees the failure
    // after 4 requests.
    const Caso casos[] = {
        {"wsfe/FECompConsultar:http500*2", true, 3},
        {"wsfe/FECompConsultar:http503*3", true, 4},
        {"wsfe/FECompConsultar:soapfault*1", true, 2},
        {"wsfe/FECompConsultar:drop*2", true, 3},
        {"wsfe/FECompConsultar:http500*4", false, 4},     // the limit: the failure reaches the caller
        {"wsfe/FECompConsultar:malformed*1", false, 1},   // not a server's passing trouble
        {"wsfe/FECompConsultar:token600*1", false, 1},    // AFIP's answer, not a failure to retry
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.falla);
        sim->FijarFallas({simulador::LeerFalla(c.falla)});
        // Clearing the log makes the request count per case rather than cumulative.
        sim->OlvidarPedidos();
        avisos.clear();
        EXPECT_EQ(fe->CompConsultar(1, 7, 50), c.sale) << fe->Excepcion();
        EXPECT_EQ(Pedidos(*sim, "FECompConsultar"), c.pedidos);
        // ASSERT rather than EXPECT, so avisos.back() below is never read from an empty vector.
        ASSERT_EQ(avisos.size(), static_cast<std::size_t>(c.pedidos - 1));
        // With 4 requests, the last notice reads "Reintentando (3 de 3)…".
        if (!avisos.empty()) EXPECT_EQ(avisos.back(), "Reintentando (" + std::to_string(c.pedidos - 1) + " de 3)…");
    }
    // The debug log accumulates across cases; http503*3 and http500*4 both reach the third retry.
    EXPECT_NE(fe->DebugLog().find("reintento 3 de 3"), std::string::npos);

    // The waits double: 1, 2 and 4 times the first.
    FijarPoliticaReintentos({3, std::chrono::milliseconds(60)});
    sim->FijarFallas({simulador::LeerFalla("wsfe/FEDummy:http500")});
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(fe->Dummy());
    // Without a count the fault persists, so all three waits happen: 60 + 120 + 240 = 420 ms = 7 *
    // 60.
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(7 * 60));
    EXPECT_NE(fe->Excepcion().find("HTTP 500"), std::string::npos) << fe->Excepcion();
    // Clearing the callback before `avisos` goes out of scope stops later calls from reaching a
    // dead reference.
    FijarAvisoReintento({});

    // A login is never sent twice: AFIP would refuse the second while the first is valid.
    sim->FijarFallas({simulador::LeerFalla("wsaa:http500*1")});
    sim->OlvidarPedidos();
    // Forgetting remembered tickets makes Autenticar actually send loginCms, so the request count
    // shows whether it was repeated.
    OlvidarTicketsRecordados();
    auto wsaa = WsaaConectado();
    EXPECT_EQ(wsaa->Autenticar("wsfe", RutaPki("contribuyente.crt"), RutaPki("contribuyente.key")), "");
    EXPECT_EQ(Pedidos(*sim, "loginCms"), 1);
}

TEST_F(Llamadas, AnAnswerBeyondEightMiBIsCutOffWithAClearMessage) {
    auto fe = WsfeConTicket();
    // One oversized answer: it is refused once, not retried, and the next call succeeds, so the
    // cap leaves no lasting state.
    sim->FijarFallas({simulador::LeerFalla("wsfe/FECompConsultar:enorme*1")});
    sim->OlvidarPedidos();
    EXPECT_FALSE(fe->CompConsultar(1, 7, 50));
    EXPECT_NE(fe->Excepcion().find("supera el máximo admitido de 8 MiB"), std::string::npos) << fe->Excepcion();
    EXPECT_EQ(Pedidos(*sim, "FECompConsultar"), 1);
    EXPECT_LE(fe->XMLResponse().size(), kMaximoRespuesta);
    EXPECT_TRUE(fe->CompConsultar(1, 7, 50)) << fe->Excepcion();
}

// Masking keeps the first eight characters and adds "…", e.g. "ABCDEFGHIJKLMNOP" becomes
// "ABCDEFGH…". It also covers escaped tags and wsaa:in0. In the third case the leading whitespace
// stays and the trailing newline goes, while <tokens> and the empty <token/> are left alone.
TEST(Enmascarar, TokenSignAndSignedRequestKeepEightCharacters) {
    const std::pair<std::string, std::string> casos[] = {
        {"<fe:Token>ABCDEFGHIJKLMNOP</fe:Token><fe:Sign>0123456789</fe:Sign><fe:Cuit>20111111112</fe:Cuit>",
         "<fe:Token>ABCDEFGH…</fe:Token><fe:Sign>01234567…</fe:Sign><fe:Cuit>20111111112</fe:Cuit>"},
        // The ticket inside a loginCms answer, escaped, and a signed login request.
        {"<loginCmsReturn>&lt;token&gt;PD94bWwgdmVyc2lvbj0&lt;/token&gt;&lt;sign&gt;c2lnbmF0dXJl&lt;/sign&gt;"
         "</loginCmsReturn><wsaa:in0>MIIHmQYJKoZIhvcNAQcC</wsaa:in0>",
         "<loginCmsReturn>&lt;token&gt;PD94bWwg…&lt;/token&gt;&lt;sign&gt;c2lnbmF0…&lt;/sign&gt;"
         "</loginCmsReturn><wsaa:in0>MIIHmQYJ…</wsaa:in0>"},
        {"<token>\n    abcdefghijkl\n</token><tokens>visible</tokens><token/>",
         "<token>\n    abcdefgh…</token><tokens>visible</tokens><token/>"},
        {"sin secretos", "sin secretos"},
    };
    for (const auto& [entrada, salida] : casos) EXPECT_EQ(EnmascararSecretos(entrada), salida);
}

TEST_F(Llamadas, TheCallLogKeepsOnePairPerCallMaskedAndBounded) {
    test::CarpetaTemporal carpeta;
    const fs::path registro = carpeta / "registro";
    auto fe = WsfeConTicket();
    // Off unless CONSULTAIXO_AFIP_REGISTRO enables it from outside.
    EXPECT_TRUE(CarpetaRegistroLlamadas().empty() || std::getenv("CONSULTAIXO_AFIP_REGISTRO"));  // off by default
    FijarRegistroLlamadas(registro, 40 * 1024);
    // The destructor switches the log off even when an ASSERT below ends the test early.
    struct Restaurar {
        ~Restaurar() { FijarRegistroLlamadas({}); }
    } restaurar;
    ASSERT_TRUE(fe->CompConsultar(1, 7, 50)) << fe->Excepcion();
    std::vector<std::string> nombres;
    for (const auto& e : fs::directory_iterator(registro)) nombres.push_back(e.path().filename().string());
    // The test expects both names to share the part before "pedido"/"respuesta", so sorting puts
    // the request first.
    std::sort(nombres.begin(), nombres.end());
    ASSERT_EQ(nombres.size(), 2u);
    // The name carries the operation, the CUIT and CompConsultar's arguments 1, 7 and 50.
    EXPECT_NE(nombres[0].find("_FECompConsultar_20111111112_1-7-50_pedido.xml"), std::string::npos) << nombres[0];
    EXPECT_NE(nombres[1].find("_FECompConsultar_20111111112_1-7-50_respuesta.xml"), std::string::npos);
    const std::string pedido = test::LeerBytes(registro / nombres[0]);
    // The whole token never reaches disk; only its first eight characters followed by "…" do.
    EXPECT_EQ(pedido.find(fe->token()), std::string::npos);
    EXPECT_NE(pedido.find(fe->token().substr(0, 8) + "…"), std::string::npos);
    // Answers are stored with their data; the CAE stays visible.
    EXPECT_NE(test::LeerBytes(registro / nombres[1]).find("74123456789012"), std::string::npos);
    // Only the owner can read and write each file (0600).
    EXPECT_EQ(fs::status(registro / nombres[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The folder stays within its bound, the newest calls kept.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(fe->CompConsultar(1, 7, 53));
    std::uintmax_t total = 0;
    int archivos = 0;
    for (const auto& e : fs::directory_iterator(registro)) total += e.file_size(), ++archivos;
    EXPECT_LE(total, 40u * 1024u);
    EXPECT_GE(archivos, 4);
    EXPECT_FALSE(fs::exists(registro / nombres[0]));
}
