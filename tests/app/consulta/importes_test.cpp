// What a recorded voucher books, to the cent: each voucher of the table is served by the loopback
// simulator over TLS, queried with the real AFIP module procedures, selected and recorded into a
// real company database; then its electronic-voucher row, every entry line, the balance and the
// VAT-book identity are read back.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "afip/componentes.h"
#include "afip/ws/fabrica.h"
#include "base_consulta.h"
#include "entorno.h"

namespace ixo::test {
namespace {

using consulta::ResultadoGrabacion;
using json = nlohmann::json;

struct Linea {
    int secuencia;
    const char* cuenta;
    const char* lado;
    const char* importe;
};

struct Caso {
    const char* nombre;
    int cbotc;          // entry of the type list: 0 FC, 1 NC
    const char* letra;
    json voucher;       // AFIP's record (CbteTipo, PtoVta and CbteNro included)
    const char* impuestoLiquidado;  // Imp_ImpuestoLiquidado
    const char* noGravado;          // Imp_NoGrav
    std::vector<Linea> lineas;
    // VAT book of line 1: total, net, non-taxed + exempt, VAT, other taxes, rate.
    std::array<const char*, 6> libroIva;
};

json Voucher(int tipo, int numero, json extra) {
    json v = {{"CbteTipo", tipo}, {"PtoVta", 5}, {"CbteNro", numero}, {"Concepto", 1}, {"DocTipo", 80},
              {"DocNro", 30711111111LL}, {"CbteFch", "20240610"}, {"ImpTotConc", 0}, {"ImpOpEx", 0},
              {"ImpTrib", 0}, {"MonId", "PES"}, {"MonCotiz", 1}, {"Resultado", "A"}, {"EmisionTipo", "CAE"},
              {"CodAutorizacion", std::to_string(74500000000000LL + tipo * 100 + numero)}, {"FchVto", "20240620"}};
    v.update(extra);
    return v;
}

json Iva(int id, double base, double importe) { return {{"Id", id}, {"BaseImp", base}, {"Importe", importe}}; }
json Tributo(int id, const char* desc, double importe) {
    return {{"Id", id}, {"Desc", desc}, {"BaseImp", 10000}, {"Alic", 1}, {"Importe", importe}};
}

// The accounts are deliberately not 21201 / 43101: a line's amount must follow its role.
const std::vector<Caso>& Casos() {
    static const std::vector<Caso> casos = {
        {"UnaAlicuota", 0, "A",
         Voucher(1, 1, {{"ImpTotal", 1210}, {"ImpNeto", 1000}, {"ImpIVA", 210}, {"Iva", {Iva(5, 1000, 210)}}}),
         "0.00", "0.00",
         {{1, "11201001", "D", "1210.00"}, {2, "21300", "H", "210.00"}, {3, "41100", "H", "1000.00"}},
         {"1210.00", "1000.00", "0.00", "210.00", "0.00", "21.00"}},
        // 210 at 21 % plus 52.50 at 10.5 %: the whole VAT, not the first rate's.
        {"DosAlicuotas", 0, "A",
         Voucher(1, 2, {{"ImpTotal", 1762.5}, {"ImpNeto", 1500}, {"ImpIVA", 262.5},
                        {"Iva", {Iva(5, 1000, 210), Iva(4, 500, 52.5)}}}),
         "0.00", "0.00",
         {{1, "11201001", "D", "1762.50"}, {2, "21300", "H", "262.50"}, {3, "41100", "H", "1500.00"}},
         {"1762.50", "1500.00", "0.00", "262.50", "0.00", "21.00"}},
        // Four taxes (700): all of them on the taxes line, so D 12 800 = H 2 100 + 10 000 + 700.
        {"CuatroTributos", 0, "A",
         Voucher(1, 3, {{"ImpTotal", 12800}, {"ImpNeto", 10000}, {"ImpIVA", 2100}, {"ImpTrib", 700},
                        {"Iva", {Iva(5, 10000, 2100)}},
                        {"Tributos", {Tributo(1, "Impuestos nacionales", 300), Tributo(2, "Percepcion IIBB", 200),
                                      Tributo(3, "Tasa municipal", 150), Tributo(99, "Otra percepcion", 50)}}}),
         "700.00", "0.00",
         {{1, "11201001", "D", "12800.00"}, {2, "21300", "H", "2100.00"}, {3, "41100", "H", "10000.00"},
          {4, "21205", "H", "700.00"}},
         {"12800.00", "10000.00", "0.00", "2100.00", "700.00", "21.00"}},
        // Non-taxed 50 and exempt 30 go with the sales: D 1 290 = H 210 + 1 080.
        {"NoGravadoYExento", 0, "B",
         Voucher(6, 4, {{"ImpTotal", 1290}, {"ImpNeto", 1000}, {"ImpIVA", 210}, {"ImpTotConc", 50}, {"ImpOpEx", 30},
                        {"Iva", {Iva(5, 1000, 210)}}}),
         "0.00", "50.00",
         {{1, "11201001", "D", "1290.00"}, {2, "21300", "H", "210.00"}, {3, "41100", "H", "1080.00"}},
         {"1290.00", "1000.00", "80.00", "210.00", "0.00", "21.00"}},
        // A credit note: sides reversed, VAT book negative; the larger base is at 10.5 %.
        {"NotaDeCreditoDosAlicuotas", 1, "A",
         Voucher(3, 5, {{"ImpTotal", 1347}, {"ImpNeto", 1200}, {"ImpIVA", 147},
                        {"Iva", {Iva(5, 200, 42), Iva(4, 1000, 105)}}}),
         "0.00", "0.00",
         {{1, "11201001", "H", "1347.00"}, {2, "21300", "D", "147.00"}, {3, "41100", "D", "1200.00"}},
         {"-1347.00", "-1200.00", "0.00", "-147.00", "0.00", "10.50"}},
        // Dollars at 872.5: each part converted to the cent (18 331.225 -> .23), the net is what
        // is left of the total, so the entry balances.
        {"Dolares", 0, "A",
         Voucher(1, 6, {{"ImpTotal", 122.04}, {"ImpNeto", 100.03}, {"ImpIVA", 21.01}, {"ImpTrib", 1},
                        {"MonId", "DOL"}, {"MonCotiz", 872.5}, {"Iva", {Iva(5, 100.03, 21.01)}},
                        {"Tributos", {Tributo(2, "Percepcion IIBB", 1)}}}),
         "1.00", "0.00",
         {{1, "11201001", "D", "106479.90"}, {2, "21300", "H", "18331.23"}, {3, "41100", "H", "87276.17"},
          {4, "21205", "H", "872.50"}},
         {"106479.90", "87276.17", "0.00", "18331.23", "872.50", "21.00"}},
        // Class C: no VAT at all; the VAT line is still written, with 0.
        {"FacturaCSinIva", 0, "C",
         Voucher(11, 7, {{"ImpTotal", 5000}, {"ImpNeto", 5000}, {"ImpIVA", 0}}), "0.00", "0.00",
         {{1, "11201001", "D", "5000.00"}, {2, "21300", "H", "0.00"}, {3, "41100", "H", "5000.00"}},
         {"5000.00", "5000.00", "0.00", "0.00", "0.00", "0.00"}},
        // A final consumer: the account of "CuentaConsunmidorFinal".
        {"ConsumidorFinal", 0, "B",
         Voucher(6, 8, {{"DocTipo", 99}, {"DocNro", 0}, {"ImpTotal", 121}, {"ImpNeto", 100}, {"ImpIVA", 21},
                        {"Iva", {Iva(5, 100, 21)}}}),
         "0.00", "0.00",
         {{1, "112010009", "D", "121.00"}, {2, "21300", "H", "21.00"}, {3, "41100", "H", "100.00"}},
         {"121.00", "100.00", "0.00", "21.00", "0.00", "21.00"}},
    };
    return casos;
}

class Importes : public BaseConsulta {
protected:
    void SetUp() override {
        BaseConsulta::SetUp();
        afip.reset();  // the real module procedures, not the stand-in
        json fixture = {{"cuit", kCuit}, {"comprobantes", json::array()}};
        for (const Caso& c : Casos()) fixture["comprobantes"].push_back(c.voucher);
        const auto ruta = carpetas / "fixture.json";
        std::ofstream(ruta) << fixture.dump(2);
        std::filesystem::create_directories(carpetas / "programa");
        ::setenv("CONSULTAIXO_APPDIR", (carpetas / "programa").c_str(), 1);
        for (const char* n : {"afip_ca_info.crt", "afip_ca_info_homo.crt"})
            std::filesystem::copy_file(PkiDePrueba() / "ac.crt", carpetas / "programa" / n);
        afip::DescartarComponentes();
        afip::ws::OlvidarTicketsRecordados();
        simulador::Configuracion cfg;
        cfg.pki = PkiDePrueba();
        cfg.fixture = ruta;
        sim = std::make_unique<simulador::Simulador>(cfg);
        sim->Iniciar();
        base->Configurar("WSFE_CUIT", kCuit);
        base->Configurar("RUTA_CRT", RutaPki("contribuyente.crt"));
        base->Configurar("RUTA_ARCHIVOPRIVADA", RutaPki("contribuyente.key"));
        base->Configurar("WSAA_URL", sim->UrlWsaa());
        base->Configurar("WSFE_URL", sim->UrlWsfe());
        base->Configurar("CuentaConsunmidorFinal", "112010009");
        base->Configurar("CuentaTributosVentas", "21205");
        base->AgregarInputVentas("   1", "41100", "21300");
        base->AgregarCliente("11201001", "CLIENTE A SA", "30-71111111-1");
    }
    void TearDown() override {
        afip::DescartarComponentes();
        afip::ws::OlvidarTicketsRecordados();
        sim.reset();
        BaseConsulta::TearDown();
    }
    std::unique_ptr<simulador::Simulador> sim;
};

TEST_F(Importes, CadaComprobanteSeGrabaEnteroYBalanceado) {
    for (const Caso& c : Casos()) {
        SCOPED_TRACE(c.nombre);
        const std::string numero = std::to_string(c.voucher["CbteNro"].get<int>());
        Rango1(c.cbotc, "5", numero, c.letra);
        frm->Command1_Click();
        ASSERT_EQ(frm->lvDatos.size(), 2u) << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);
        frm->lvDatos_ItemClick(0);
        // The detail shows what will be recorded: the whole VAT and the whole other taxes.
        EXPECT_EQ(frm->lbIVA, Moneda::DesdeDouble(c.voucher["ImpIVA"].get<double>()).Texto(2));
        EXPECT_EQ(frm->lbTributos, Moneda::DesdeDouble(c.voucher["ImpTrib"].get<double>()).Texto(2));
        ASSERT_EQ(frm->CmdAgregar_Click(), ResultadoGrabacion::Grabado)
            << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);

        const std::string cae = c.voucher["CodAutorizacion"].get<std::string>();
        EXPECT_EQ(base->Valor("SELECT printf('%.2f', Imp_ImpuestoLiquidado) || '|' || printf('%.2f', Imp_NoGrav) "
                              "FROM MV_CPTE_ELECTRONICOS WHERE IdRequerimiento = ?",
                              {cae}),
                  std::string(c.impuestoLiquidado) + "|" + c.noGravado);

        const std::string donde = " FROM MV_ASIENTOS WHERE Numero = '" + std::string(8 - numero.size(), '0') + numero + "'";
        auto filas = base->Filas("SELECT Secuencia, Cuenta, [DEBE-HABER], printf('%.2f', Importe)" + donde +
                                 " ORDER BY Secuencia");
        std::vector<std::string> vistas, esperadas;
        for (const auto& f : filas) vistas.push_back(*f[0] + " " + *f[1] + " " + *f[2] + " " + *f[3]);
        for (const Linea& l : c.lineas)
            esperadas.push_back(std::to_string(l.secuencia) + " " + l.cuenta + " " + l.lado + " " + l.importe);
        EXPECT_EQ(vistas, esperadas);

        // Debits equal credits, to the cent.
        EXPECT_EQ(base->Valor("SELECT CAST(SUM(CASE [DEBE-HABER] WHEN 'D' THEN ROUND(Importe * 100) ELSE "
                              "-ROUND(Importe * 100) END) AS INTEGER)" + donde),
                  "0");
        auto libro = base->Filas("SELECT printf('%.2f', LIVA_TOTAL), printf('%.2f', LIVA_IMPNETOGRAV), "
                                 "printf('%.2f', LIVA_IMPNETONGRAV), printf('%.2f', LIVA_ImpIVA), "
                                 "printf('%.2f', LIVA_RET_PERC), printf('%.2f', LIVA_ALICIVA)" + donde +
                                 " AND Secuencia = 1");
        ASSERT_EQ(libro.size(), 1u);
        std::array<std::string, 6> visto;
        for (std::size_t i = 0; i < 6; ++i) visto[i] = *libro[0][i];
        EXPECT_EQ(visto, (std::array<std::string, 6>{c.libroIva[0], c.libroIva[1], c.libroIva[2], c.libroIva[3],
                                                      c.libroIva[4], c.libroIva[5]}));
        // The VAT book adds up: total = net + non-taxed and exempt + VAT + other taxes.
        EXPECT_EQ(base->Valor("SELECT CAST(ROUND(LIVA_TOTAL * 100) - ROUND(LIVA_IMPNETOGRAV * 100) - "
                              "ROUND(LIVA_IMPNETONGRAV * 100) - ROUND(LIVA_ImpIVA * 100) - ROUND(LIVA_RET_PERC * 100) "
                              "AS INTEGER)" + donde + " AND Secuencia = 1"),
                  "0");
    }
}

}  // namespace
}  // namespace ixo::test
