// The range query with the real AFIP module against the loopback simulator: several vouchers in
// flight (the setting WSFE_CONSULTAS_SIMULTANEAS), one ticket and one FEDummy per run, rows in
// number order whatever order the answers come in, a failed voucher and a stop in the middle.
#include <gtest/gtest.h>

#include <chrono>

#include "afip/ws/llamadas.h"

#include <algorithm>
#include <string>
#include <vector>

#include "afip/consulta.h"
#include "app/consulta/frm_consulta_ixo.h"
#include "common/dialogos.h"
#include "common/sesion.h"
#include "modulo_entorno.h"
#include "common/texto.h"
#include "carpeta_temporal.h"

namespace ixo::test {
namespace {

constexpr int kPtoVta = 5;
constexpr int kHueco = 6;  // the number AFIP does not hold

class CorridaRango : public ModuloAfip {
protected:
    void SetUp() override {
        ModuloAfip::SetUp();
        ReiniciarSesion();
        gUsuarioActual = "OPERADOR";
        gPeriodo = 2024;
        // Invoices A 0005-1..12 without number 6; totals that differ by voucher.
        std::string cptes;
        for (int n = 1; n <= 12; ++n) {
            if (n == kHueco) continue;
            const std::string cae = "740000000000" + std::string(n < 10 ? "0" : "") + std::to_string(n);
            if (!cptes.empty()) cptes += ",";
            cptes += R"({"CbteTipo": 1, "PtoVta": 5, "CbteNro": )" + std::to_string(n) +
                     R"(, "Concepto": 1, "DocTipo": 80, "DocNro": 30711111111, "CbteFch": "20240601", "ImpTotal": )" +
                     std::to_string(100 + n) + R"(.5, "ImpNeto": 100, "ImpIVA": )" + std::to_string(n) +
                     R"(.5, "MonId": "PES", "MonCotiz": 1, "Iva": [{"Id": 5, "BaseImp": 100, "Importe": )" +
                     std::to_string(n) + R"(.5}], "Resultado": "A", "FchVto": "20240611", "CodAutorizacion": ")" +
                     cae + R"("})";
        }
        const auto fixture = carpeta / "rango.json";
        EscribirBytes(fixture, R"({"cuit": "20111111112", "comprobantes": [)" + cptes + "]}");
        auto cfg = ConfiguracionBase();
        cfg.fixture = fixture;
        cfg.eventoCada = 0;
        // Long enough for the answers of a run to overlap at the server, short enough for CI.
        cfg.demoraPorServicio["wsfe"] = 40;
        Reiniciar(cfg);
        // Voucher 2 recorded with its entry ("SI"); voucher 8 without it ("NO", not red).
        base->Ejecutar("INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, TC, IdComprobante, CAE) VALUES "
                       "('74000000000002', 'FC', '000500000002A', '74000000000002'), "
                       "('74000000000008', 'FC', '000500000008A', '74000000000008')");
        base->Ejecutar("INSERT INTO MV_ASIENTOS (MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, Tipo_Reg, "
                       "Secuencia, [numero asiento]) VALUES (6, 2024, 'FC', '0005', '00000002', 'A', '', 1, 2)");
        frm.emplace();
        frm->PrepararControles();
    }
    void TearDown() override {
        frm.reset();
        ModuloAfip::TearDown();
    }

    // Range 1 (and range 2 when hasta2 > 0) of invoices A at point of sale 5.
    void Rangos(int desde, int hasta, int desde2 = 0, int hasta2 = 0) {
        const auto& tipos = consulta::ListaTiposComprobante();
        for (std::size_t i = 0; i < tipos.size(); ++i)
            if (texto::Recortar(texto::Izquierda(tipos[i], 4)) == "FC") frm->cbotc.ListIndex = static_cast<int>(i);
        frm->cboTc1.ListIndex = frm->cbotc.ListIndex;
        frm->txtFields[0].Caja.Texto = std::to_string(kPtoVta);
        frm->txtFields[1].Caja.Texto = std::to_string(desde);
        frm->txtFields[2].Caja.Texto = "A";
        frm->txtFields[3].Caja.Texto = std::to_string(hasta);
        frm->chkIncluir1 = hasta2 > 0;
        frm->txtFields[7].Caja.Texto = std::to_string(kPtoVta);
        frm->txtFields[6].Caja.Texto = std::to_string(desde2);
        frm->txtFields[5].Caja.Texto = "A";
        frm->txtFields[4].Caja.Texto = std::to_string(hasta2);
    }

    // The numbers asked for with FECompConsultar, in the order the simulator received them.
    std::vector<int> Consultados() const {
        std::vector<int> r;
        for (const auto& p : sim->Pedidos()) {
            if (p.operacion != "FECompConsultar") continue;
            const auto a = p.cuerpo.find("CbteNro>") + 8;
            r.push_back(std::stoi(p.cuerpo.substr(a, p.cuerpo.find('<', a) - a)));
        }
        return r;
    }
    int Operaciones(const std::string& operacion) const {
        int n = 0;
        for (const auto& p : sim->Pedidos()) n += p.operacion == operacion;
        return n;
    }

    std::optional<consulta::FrmConsultaIxo> frm;
};

// The setting: 4 unless it says otherwise, never more than 8 nor less than 1.
TEST_F(CorridaRango, SimultaneousVouchersSetting) {
    const std::pair<const char*, int> casos[] = {{"", 4},  {" ", 4},  {"x", 4},  {"2x", 4},  {"1", 1},
                                                 {"0", 1}, {"-3", 1}, {" 6 ", 6}, {"8", 8}, {"9", 8},
                                                 {"99999999999999999999", 8}};
    for (const auto& [valor, k] : casos) {
        Configurar("WSFE_CONSULTAS_SIMULTANEAS", valor);
        EXPECT_EQ(afip::ConsultasSimultaneas(), k) << "\"" << valor << "\"";
    }
}

// k = 1 and k = 4 give the same list: the rows in number order, the totals, the "Existe" marks
// and the red rows; each run asks for the ticket and FEDummy once, never has more than k
// vouchers at the server at once, and with k = 4 really has several.
TEST_F(CorridaRango, SameListWithOneOrFourInFlight) {
    struct Corrida {
        std::vector<consulta::FilaLista> filas;
        int dummies = 0, logins = 0, maximo = 0;
        std::vector<int> consultados;
    };
    auto correr = [&](const std::string& k) {
        Configurar("WSFE_CONSULTAS_SIMULTANEAS", k);
        Rangos(1, 5, 7, 12);
        sim->OlvidarPedidos();
        frm->Command1_Click();
        Corrida c{frm->lvDatos, Operaciones("FEDummy"), Operaciones("loginCms"), sim->MaximoSimultaneos(),
                  Consultados()};
        return c;
    };
    const Corrida uno = correr("1");
    const Corrida cuatro = correr("4");
    EXPECT_TRUE(dlg.Cajas().empty());

    ASSERT_EQ(uno.filas.size(), 12u);  // 11 vouchers and the totals
    for (std::size_t i = 0; i < uno.filas.size(); ++i) {
        EXPECT_EQ(uno.filas[i].Celdas, cuatro.filas[i].Celdas) << "fila " << i;
        EXPECT_EQ(uno.filas[i].Rojo, cuatro.filas[i].Rojo) << "fila " << i;
        EXPECT_EQ(uno.filas[i].Negrita, cuatro.filas[i].Negrita) << "fila " << i;
    }
    EXPECT_EQ(uno.filas[0].Texto(), "000500000001A");
    EXPECT_EQ(uno.filas[5].Texto(), "000500000007A");
    EXPECT_EQ(uno.filas[1].SubItem(10), "SI");
    EXPECT_FALSE(uno.filas[1].Rojo);
    EXPECT_EQ(uno.filas[6].SubItem(10), "NO");  // voucher 8: CAE recorded, entry missing
    EXPECT_FALSE(uno.filas[6].Rojo);
    EXPECT_TRUE(uno.filas[0].Rojo);
    EXPECT_EQ(uno.filas[11].SubItem(4), "1177.5");  // 11 x 100.5 + (1 + .. + 12 - 6)
    EXPECT_EQ(uno.filas[11].SubItem(6), "77.5");

    EXPECT_EQ(uno.dummies, 1);
    EXPECT_EQ(cuatro.dummies, 1);
    EXPECT_LE(uno.logins, 1);
    EXPECT_EQ(cuatro.logins, 0);  // the ticket of the first run
    EXPECT_EQ(uno.maximo, 1);
    EXPECT_LE(cuatro.maximo, 4);
    EXPECT_GE(cuatro.maximo, 2);
    const std::vector<int> todos{1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(uno.consultados, todos);
    // Each voucher asked for once; out of order only within the k in flight.
    auto ordenados = cuatro.consultados;
    std::sort(ordenados.begin(), ordenados.end());
    EXPECT_EQ(ordenados, todos);
}

// A voucher AFIP does not hold in the middle of the range, with four in flight: the operator's
// answer to the range query's trap decides at that row, whatever the answers already on their way.
TEST_F(CorridaRango, FailedVoucherInTheMiddle) {
    Configurar("WSFE_CONSULTAS_SIMULTANEAS", "4");
    struct Caso {
        std::vector<int> respuestas;
        std::size_t filas;  // totals row included when the run ends
        bool totales;
    } casos[] = {
        {{vbRetry, vbIgnore}, 12, true},  // retried, still absent, then skipped
        {{vbIgnore}, 12, true},
        {{vbAbort}, 5, false},
    };
    for (const auto& c : casos) {
        const std::size_t antes = dlg.Cajas().size();
        for (int r : c.respuestas) dlg.Responder(r);
        Rangos(1, 12);
        sim->OlvidarPedidos();
        frm->Command1_Click();
        EXPECT_TRUE(dlg.GuionAgotado());
        ASSERT_EQ(dlg.Cajas().size() - antes, c.respuestas.size());
        EXPECT_EQ(dlg.Cajas().back().titulo, "Aviso");
        EXPECT_NE(dlg.Cajas().back().texto.find("AFIP no tiene el comprobante FC A 0005-0000000"), std::string::npos)
            << dlg.Cajas().back().texto;
        ASSERT_EQ(frm->lvDatos.size(), c.filas) << c.respuestas.front();
        EXPECT_EQ(frm->lvDatos.back().Negrita, c.totales);
        EXPECT_EQ(frm->lvDatos[4].Texto(), "000500000005A");
        if (c.totales) EXPECT_EQ(frm->lvDatos[5].Texto(), "000500000007A");
        const auto pedidos = Consultados();
        // Left at voucher 6: nothing beyond the k numbers that were in flight then.
        if (!c.totales)
            for (int n : pedidos) EXPECT_LE(n, kHueco + 3);
        EXPECT_LE(sim->MaximoSimultaneos(), 4);
        EXPECT_EQ(Operaciones("FEDummy"), 1);
    }
}

// A failure AFIP reports for a voucher in the middle (an HTTP 500 for the first request to reach
// the server once row 3 is listed): its message at its own row, after every voucher before it,
// and nothing after it, whatever answers of later vouchers had come already.
TEST_F(CorridaRango, ReportedFailureAtItsOwnRow) {
    Configurar("WSFE_CONSULTAS_SIMULTANEAS", "4");
    struct Fallar : consulta::VistaConsulta {
        simulador::Simulador* sim = nullptr;
        void FilaAgregada(std::size_t n) override {
            // Beyond the retries of a read-only call: the failure reaches the operator.
            if (n == 2) sim->FijarFallas({{"wsfe", "FECompConsultar", "http500", 40}});
        }
    } fallar;
    fallar.sim = sim.get();
    frm->EstablecerVista(&fallar);
    afip::ws::FijarPoliticaReintentos({3, std::chrono::milliseconds(5)});
    dlg.Responder(vbOK, "error HTTP 500");
    Rangos(1, 5, 7, 12);
    sim->OlvidarPedidos();
    frm->Command1_Click();
    frm->EstablecerVista(nullptr);
    afip::ws::FijarPoliticaReintentos({});
    EXPECT_TRUE(dlg.GuionAgotado());
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Aviso");
    // The failed voucher is whichever request reached the server first (4 or 5, or one of 7 to
    // 10 once range 2 began): the rows before it, in order, and no totals row.
    const std::vector<std::string> orden{"000500000001A", "000500000002A", "000500000003A", "000500000004A",
                                         "000500000005A", "000500000007A", "000500000008A", "000500000009A"};
    ASSERT_GE(frm->lvDatos.size(), 3u);
    ASSERT_LE(frm->lvDatos.size(), orden.size());
    for (std::size_t i = 0; i < frm->lvDatos.size(); ++i) EXPECT_EQ(frm->lvDatos[i].Texto(), orden[i]);
    EXPECT_FALSE(frm->lvDatos.back().Negrita);
    EXPECT_LE(sim->MaximoSimultaneos(), 4);
}

// "Detener" in the middle: the run stops before the next row, the answers in flight are dropped,
// and the next run (while those answers are still on their way) stays within k at the server.
TEST_F(CorridaRango, StopInTheMiddle) {
    Configurar("WSFE_CONSULTAS_SIMULTANEAS", "4");
    struct Parar : consulta::VistaConsulta {
        consulta::FrmConsultaIxo* f = nullptr;
        void FilaAgregada(std::size_t n) override {
            if (n == 2) f->Detener();
        }
    } parar;
    parar.f = &*frm;
    frm->EstablecerVista(&parar);
    Rangos(1, 5, 7, 12);
    sim->OlvidarPedidos();
    frm->Command1_Click();
    frm->EstablecerVista(nullptr);
    EXPECT_TRUE(frm->Detenido());
    EXPECT_EQ(frm->lblproceso, "DETENIDO");
    ASSERT_EQ(frm->lvDatos.size(), 3u);
    EXPECT_EQ(frm->lvDatos[2].Texto(), "000500000003A");
    for (int n : Consultados()) EXPECT_LE(n, 6);

    sim->OlvidarPedidos();
    frm->Command1_Click();
    EXPECT_FALSE(frm->Detenido());
    EXPECT_EQ(frm->lvDatos.size(), 12u);
    EXPECT_LE(sim->MaximoSimultaneos(), 4);
    EXPECT_TRUE(dlg.Cajas().empty());
}

}  // namespace
}  // namespace ixo::test
