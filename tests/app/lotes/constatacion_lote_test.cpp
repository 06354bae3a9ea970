// Batch verification of received vouchers end to end: the company database's settings, the
// "wscdc" ticket and every voucher through the loopback simulator over real HTTPS.
#include <gtest/gtest.h>

#include <fstream>

#include "afip/configuracion_fe.h"
#include "app/lotes/constatacion_lote.h"
#include "modulo_entorno.h"

using namespace ixo;
using namespace ixo::lotes;

namespace {

// Suppliers' vouchers to the test company (CUIT 20111111112).
const char* kFixture = R"({"cuit": "20111111112", "comprobantes": [
  {"cuitEmisor": "30500012345", "CbteTipo": 1, "PtoVta": 2, "CbteNro": 1501, "DocTipo": 80, "DocNro": 20111111112,
   "CbteFch": "20240502", "ImpTotal": 12100, "CodAutorizacion": "74210000001501", "EmisionTipo": "CAE"},
  {"cuitEmisor": "30500012345", "CbteTipo": 1, "PtoVta": 2, "CbteNro": 1502, "DocTipo": 80, "DocNro": 20111111112,
   "CbteFch": "20240509", "ImpTotal": 3025.61, "CodAutorizacion": "74210000001502", "EmisionTipo": "CAE",
   "observacionesConstatacion": [{"Code": 150, "Msg": "El emisor registra incumplimientos formales, revise"}]},
  {"cuitEmisor": "30716665554", "CbteTipo": 1, "PtoVta": 4, "CbteNro": 310, "DocTipo": 80, "DocNro": 20111111112,
   "CbteFch": "20240510", "ImpTotal": 5808, "CodAutorizacion": "74210000000310", "EmisionTipo": "CAE",
   "resultadoConstatacion": "O", "observacionesConstatacion": [{"Code": 200, "Msg": "Comprobante observado"}]},
  {"cuitEmisor": "30716665554", "CbteTipo": 1, "PtoVta": 4, "CbteNro": 311, "DocTipo": 80, "DocNro": 20111111112,
   "CbteFch": "20240517", "ImpTotal": 1452, "CodAutorizacion": "74210000000311", "EmisionTipo": "CAE"},
  {"cuitEmisor": "30716665554", "CbteTipo": 6, "PtoVta": 4, "CbteNro": 312, "DocTipo": 80, "DocNro": 20111111112,
   "CbteFch": "20240518", "ImpTotal": 100, "CodAutorizacion": "64210000000312", "EmisionTipo": "CAEA"}
]})";

// Builds one line of the older received layout with the issuer's CUIT and the authorisation mode
// in the last column. "Número Desde" and "Número Hasta" both get nro, so each line stands for
// exactly one voucher; the exchange rate is always "1.00" and the currency "$".
std::string Fila(const std::string& fecha, const std::string& tipo, const std::string& pv, const std::string& nro,
                 const std::string& cae, const std::string& cuit, const std::string& total, const std::string& modo) {
    return "\"" + fecha + "\",\"" + tipo + "\",\"" + pv + "\",\"" + nro + "\",\"" + nro + "\",\"" + cae +
           "\",\"80\",\"" + cuit + "\",\"PROVEEDOR\",\"1.00\",\"$\",\"0.00\",\"0.00\",\"0.00\",\"0.00\",\"" + total +
           "\",\"" + modo + "\"\r\n";
}

// The older layout, with the kind of authorisation code that some exports add.
const std::string kRecibidos =
    "\"Fecha\",\"Tipo\",\"Punto de Venta\",\"Número Desde\",\"Número Hasta\",\"Cód. Autorización\","
    "\"Tipo Doc. Emisor\",\"Nro. Doc. Emisor\",\"Denominación Emisor\",\"Tipo Cambio\",\"Moneda\","
    "\"Imp. Neto Gravado\",\"Imp. Neto No Gravado\",\"Imp. Op. Exentas\",\"IVA\",\"Imp. Total\","
    "\"Tipo Cód. Autorización\"\r\n" +
    Fila("02/05/2024", "1 - Factura A", "2", "1501", "74210000001501", "30500012345", "12100.00", "") +  // A
    Fila("09/05/2024", "1 - Factura A", "2", "1502", "74210000001502", "30500012345", "3025.61", "") +   // A, observed
    Fila("10/05/2024", "1 - Factura A", "4", "310", "74210000000310", "30716665554", "5808.00", "") +    // O
    Fila("17/05/2024", "1 - Factura A", "4", "311", "74210000000311", "30716665554", "2952.00", "") +    // R: total
    Fila("18/05/2024", "6 - Factura B", "4", "312", "64210000000312", "30716665554", "100.00", "CAEA") + // A by CAEA
    Fila("19/05/2024", "6 - Factura B", "4", "313", "64210000000313", "30716665554", "100.00", "") +     // R: none
    Fila("20/05/2024", "1 - Factura A", "4", "314", "74210000000314", "3071666555", "100.00", "");       // bad CUIT

// Each test runs against ModuloAfip's company database and loopback simulator, with the simulator
// answering from the suppliers' list in kFixture.
class ConstatacionLote : public test::ModuloAfip {
protected:
    void SetUp() override {
        ModuloAfip::SetUp();
        // The list is written into the test folder before Reiniciar, so the simulator is started
        // with cfg.fixture already pointing at it.
        const auto fixture = carpeta / "proveedores.json";
        std::ofstream(fixture) << kFixture;
        auto cfg = ConfiguracionBase();
        cfg.fixture = fixture;
        Reiniciar(cfg);
        // The batch needs no invoicing address.
        base->Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'WSFE_URL'");
    }
    // Keeps only the bodies of ComprobanteConstatar requests, in the order the simulator received
    // them, so index i is the i-th voucher actually sent.
    std::vector<std::string> Cuerpos() const {
        std::vector<std::string> r;
        for (const auto& p : sim->Pedidos())
            if (p.operacion == "ComprobanteConstatar") r.push_back(p.cuerpo);
        return r;
    }
    // Reads kRecibidos as the received list and expects all seven lines to parse with no line
    // errors; the malformed CUIT is therefore caught by the batch, not by the reader.
    ResultadoConstatacion Correr() {
        const auto l = LeerMisComprobantes(kRecibidos, Lista::Recibidos);
        EXPECT_TRUE(l.Valida) << l.Mensaje;
        EXPECT_TRUE(l.Errores.empty());
        auto c = ConstatadorAfip();
        return ConstatarLote(l.Filas, *c);
    }
};

}  // namespace

TEST_F(ConstatacionLote, VerdictsColoursAndTotals) {
    const ResultadoConstatacion r = Correr();
    ASSERT_TRUE(r.Abierta) << r.Mensaje;
    struct Esperado {
        bool constatada;
        const char* resultado;
        Color color;
        const char* enObservaciones;
    };
    // One entry per line of kRecibidos, in order, with the verdicts the comments beside each line
    // mark. A is green unless AFIP adds an observation, which turns it amber, as O always is. The
    // codes are only searched as substrings of the observations.
    const Esperado esperados[] = {
        {true, "A", Color::Verde, ""},
        {true, "A", Color::Ambar, "150: El emisor registra incumplimientos formales"},
        {true, "O", Color::Ambar, "200: Comprobante observado"},
        {true, "R", Color::Rojo, "110"},
        {true, "A", Color::Verde, ""},
        {true, "R", Color::Rojo, "101"},
        {false, "", Color::Rojo, "CUIT del emisor"},
    };
    ASSERT_EQ(r.Filas.size(), std::size(esperados));
    for (std::size_t i = 0; i < r.Filas.size(); ++i) {
        SCOPED_TRACE(i);
        const FilaConstatada& f = r.Filas[i];
        EXPECT_EQ(f.Constatada, esperados[i].constatada);
        EXPECT_EQ(f.Resultado, esperados[i].resultado);
        EXPECT_EQ(f.color, esperados[i].color);
        if (*esperados[i].enObservaciones)
            EXPECT_NE(f.Observaciones.find(esperados[i].enObservaciones), std::string::npos) << f.Observaciones;
        else
            EXPECT_EQ(f.Observaciones, "");
    }
    // A counts 1501, 1502 and 312; R counts 311 and 313; the one left without a verdict is the
    // malformed CUIT.
    EXPECT_EQ(r.Totales.A, 3);
    EXPECT_EQ(r.Totales.O, 1);
    EXPECT_EQ(r.Totales.R, 2);
    EXPECT_EQ(r.Totales.SinConstatar, 1);
    // ImporteA sums only A verdicts: 12100 + 3025.61 + 100 = 15225.61, which is 152256100
    // ten-thousandths.
    EXPECT_EQ(r.Totales.ImporteA, Moneda::DesdeDiezmilesimos(152256100));
    EXPECT_FALSE(r.TodoBien());

    // One ticket for the whole batch; the company is the receiver; the mode follows the file.
    EXPECT_EQ(Logins(), 1);
    const auto cuerpos = Cuerpos();
    // The malformed CUIT is the last line, so the six bodies keep the file's order and cuerpos[4]
    // is voucher 312, the one marked CAEA.
    ASSERT_EQ(cuerpos.size(), 6u);  // the voucher with a malformed CUIT never left
    for (const auto& c : cuerpos) {
        EXPECT_NE(c.find("<cdc:DocTipoReceptor>80</cdc:DocTipoReceptor><cdc:DocNroReceptor>20111111112<"),
                  std::string::npos);
    }
    EXPECT_NE(cuerpos[4].find("<cdc:CbteModo>CAEA</cdc:CbteModo>"), std::string::npos);
    EXPECT_NE(cuerpos[0].find("<cdc:CbteModo>CAE</cdc:CbteModo>"), std::string::npos);

    std::ostringstream csv;
    EscribirCsvConstatacion(csv, r);
    EXPECT_NE(csv.str().find(",\"150: El emisor registra incumplimientos formales, revise\"\r\n"), std::string::npos)
        << "observations holding a comma are quoted";
    // The TOTAL line carries the count and amount of the A vouchers, the same 15225.61 as
    // ImporteA.
    EXPECT_NE(csv.str().find("TOTAL,,,,,,,,3 comprobantes,15225.61,A,\r\n"), std::string::npos) << csv.str();
}

TEST_F(ConstatacionLote, AVoucherAFIPNeverAnsweredIsNotTakenForAVerdict) {
    // Dropped on every try: a single drop is tried again and answered.
    sim->FijarFallas({{"wscdc", "ComprobanteConstatar", "drop", 4}});
    // All four drops are spent on the first voucher's tries, since the second is answered. That
    // leaves two without a verdict, the dropped one and the malformed CUIT, and two A.
    const ResultadoConstatacion r = Correr();
    ASSERT_TRUE(r.Abierta) << r.Mensaje;
    ASSERT_EQ(r.Filas.size(), 7u);
    EXPECT_FALSE(r.Filas[0].Constatada);
    EXPECT_EQ(r.Filas[0].color, Color::Rojo);
    EXPECT_FALSE(r.Filas[0].Observaciones.empty());
    // The batch goes on with the next voucher.
    EXPECT_EQ(r.Filas[1].Resultado, "A");
    EXPECT_EQ(r.Totales.SinConstatar, 2);
    EXPECT_EQ(r.Totales.A, 2);
}

// A private key path that does not exist stops the batch before any request, login included, so
// the simulator records nothing and no row is produced.
TEST_F(ConstatacionLote, SettingsThatCannotSignAskNothing) {
    Configurar("RUTA_ARCHIVOPRIVADA", (carpeta / "no-existe.key").string());
    const ResultadoConstatacion r = Correr();
    EXPECT_FALSE(r.Abierta);
    EXPECT_EQ(r.Mensaje.rfind(afip::kRutaClaveIncorrecta, 0), 0u) << r.Mensaje;
    EXPECT_TRUE(r.Filas.empty());
    EXPECT_TRUE(sim->Pedidos().empty());
}
