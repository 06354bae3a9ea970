// Reconciliation of AFIP's issued vouchers with a real SQLite company database: one voucher in
// each list, the matching rules, and recording a voucher of the "only at AFIP" list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "app/lotes/conciliacion.h"
#include "carpeta_temporal.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "servicios/sentencias.h"

using namespace ixo;
using namespace ixo::lotes;

namespace {

const std::string kEncabezado =
    "\"Fecha de Emisión\";\"Tipo de Comprobante\";\"Punto de Venta\";\"Número Desde\";\"Número Hasta\";"
    "\"Cód. Autorización\";\"Tipo Doc. Emisor\";\"Nro. Doc. Emisor\";\"Denominación Emisor\";\"Tipo Doc. Receptor\";"
    "\"Nro. Doc. Receptor\";\"Tipo Cambio\";\"Moneda\";\"Imp. Neto Gravado IVA 0%\";\"IVA 2,5%\";"
    "\"Imp. Neto Gravado IVA 2,5%\";\"IVA 5%\";\"Imp. Neto Gravado IVA 5%\";\"IVA 10,5%\";"
    "\"Imp. Neto Gravado IVA 10,5%\";\"IVA 21%\";\"Imp. Neto Gravado IVA 21%\";\"IVA 27%\";"
    "\"Imp. Neto Gravado IVA 27%\";\"Imp. Neto Gravado Total\";\"Imp. Neto No Gravado\";\"Imp. Op. Exentas\";"
    "\"Otros Tributos\";\"IVA\";\"Imp. Total\"\n";

// An issued voucher at 21 %, as the newer layout lists it.
std::string Emitido(const std::string& fecha, int tipo, int pv, int nro, const std::string& cae,
                    const std::string& neto, const std::string& iva, const std::string& total) {
    const std::string n = std::to_string(nro);
    return fecha + ";" + std::to_string(tipo) + ";" + std::to_string(pv) + ";" + n + ";" + n + ";" + cae +
           ";80;30712345671;EMPRESA;80;30500012345;1,00;$;;;;;;;;" + iva + ";" + neto + ";;;" + neto + ";0,00;0,00;0,00;" +
           iva + ";" + total + "\n";
}

class Conciliacion : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* x = std::getenv("CONSULTAIXO_APPDIR")) appdir_ = x;
        ::setenv("CONSULTAIXO_APPDIR", carpetas.Ruta().c_str(), 1);
        DescartarObjetosDatos();
        ReiniciarSesion();
        gTablaConfiguracion = "ta_configuracion";
        gUsuarioActual = "OPERADOR";
        gPeriodo = 2024;
        gCampos().clear();
        base.emplace();
        DB_Dll& d = DB();
        d.gServidor = "SQLITE";
        d.gDBName = d.gUsuario = d.gUserPassWord = base->Nombre();
        d.OpenServerADODB(false, 3, "", false, false);
        ASSERT_TRUE(d.gOpenFlag);
    }
    void TearDown() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
        base.reset();
        if (appdir_) ::setenv("CONSULTAIXO_APPDIR", appdir_->c_str(), 1);
        else ::unsetenv("CONSULTAIXO_APPDIR");
    }

    // A voucher recorded as the suite does: its electronic-voucher row and the first line of its
    // entry (either may be left out). Amounts in cents; the entry's book amounts carry the sign.
    void Grabado(const std::string& tc, int tipo, int pv, int nro, const std::string& letra, const std::string& fecha,
                 const std::string& cae, double total, double neto, double iva, bool fila = true, bool asiento = true) {
        const std::string s = (pv < 10 ? "000" : "00") + std::to_string(pv);
        std::string n = std::to_string(nro);
        n.insert(0, 8 - n.size(), '0');
        if (fila)
            base->Ejecutar("INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, TC, IdComprobante, Tipo_Cpte, Punto_Vta, "
                           "Cpte_Desde, Cpte_Hasta, Imp_Total, Imp_NetoGrav, Fecha_Cpte, Resultado, CAE) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?)",
                           {cae, tc, s + n + letra, std::int64_t{tipo}, std::int64_t{pv}, std::to_string(nro),
                            std::to_string(nro), total, neto, fecha + " 00:00:00", cae});
        const double signo = tc == "NC" ? -1 : 1;
        if (asiento)
            base->Ejecutar("INSERT INTO MV_ASIENTOS (Fecha, MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, "
                           "CABIMPORTE, Cuenta, Secuencia, [numero asiento], LIVA_TIPO, LIVA_TOTAL, LIVA_IMPNETOGRAV, "
                           "LIVA_ImpIVA, [DEBE-HABER], Importe, NROCAI) "
                           "VALUES (?, 5, 2024, ?, ?, ?, ?, ?, '112010002', 1, ?, 'VENTAS', ?, ?, ?, 'D', ?, ?)",
                           {fecha + " 00:00:00", tc, s, n, letra, total, std::int64_t{++asientos_}, signo * total,
                            signo * neto, signo * iva, total, fila ? esquema::Dato{cae} : esquema::Dato{}});
    }

    FilaConciliacion Buscar(const std::vector<FilaConciliacion>& l, const std::string& clave) {
        for (const auto& f : l)
            if ((f.Afip ? ClaveComprobante(f.Afip->PtoVta, f.Afip->NumeroDesde, TipoDeAfip(f.Afip->TipoAfip).Letra)
                        : f.Base->Clave()) == clave)
                return f;
        ADD_FAILURE() << "falta " << clave;
        return {};
    }

    test::DialogosGuionados dlg;
    test::CarpetaTemporal carpetas;
    std::optional<test::BaseEmpresa> base;

private:
    std::optional<std::string> appdir_;
    int asientos_ = 0;
};

}  // namespace

TEST_F(Conciliacion, OneVoucherInEachList) {
    Grabado("FC", 1, 7, 100, "A", "2024-05-02", "74000000000100", 121, 100, 21);      // both agree
    Grabado("FC", 6, 7, 50, "B", "2024-05-10", "74000000000050", 600, 495.87, 104.13); // AFIP says 605
    Grabado("FC", 1, 7, 102, "A", "2024-05-15", "74000000000102", 363, 300, 63);      // AFIP lacks it
    Grabado("NC", 3, 7, 9, "A", "2024-05-16", "74000000000009", 121, 100, 21);        // signed entry, agrees
    Grabado("FC", 1, 9, 5, "A", "2024-05-16", "", 50, 50, 0, false, true);            // pre-printed point of sale
    Grabado("FC", 1, 7, 88, "A", "2024-04-30", "74000000000088", 10, 10, 0);          // before the period
    const std::string t = kEncabezado +
                          Emitido("2024-05-02", 1, 7, 100, "74000000000100", "100,00", "21,00", "121,00") +
                          Emitido("2024-05-03", 1, 7, 101, "74000000000101", "200,00", "42,00", "242,00") +
                          Emitido("2024-05-10", 6, 7, 50, "74000000000050", "495,87", "104,13", "605,00") +
                          Emitido("2024-05-16", 3, 7, 9, "74000000000009", "100,00", "21,00", "121,00") +
                          Emitido("2024-05-20", 1, 7, 103, "74000000000103", "10,00", "2,10", "12,10");
    const auto l = LeerMisComprobantes(t, Lista::Emitidos);
    ASSERT_TRUE(l.Valida) << l.Mensaje;
    ResultadoConciliacion r = Conciliar(l.Filas);
    EXPECT_EQ(r.Desde, "20240502");
    EXPECT_EQ(r.Hasta, "20240520");
    EXPECT_EQ(r.Coinciden, 2);

    ASSERT_EQ(r.SoloAfip.size(), 2u);
    const FilaConciliacion soloAfip = Buscar(r.SoloAfip, "000700000101A");
    EXPECT_TRUE(soloAfip.Grabable);
    EXPECT_FALSE(soloAfip.Base);
    ASSERT_EQ(r.SoloBase.size(), 1u);
    EXPECT_EQ(r.SoloBase[0].Base->Clave(), "000700000102A");
    EXPECT_EQ(r.SoloBase[0].TotalBase, Moneda::DesdeEntero(363));
    ASSERT_EQ(r.Diferencias.size(), 1u);
    EXPECT_EQ(r.Diferencias[0].Detalle, "difiere: total");
    EXPECT_EQ(r.Diferencias[0].TotalBase, Moneda::DesdeEntero(600));
    EXPECT_FALSE(r.TodoBien());

    // The CSV closes each list with its count and totals.
    std::ostringstream csv;
    EscribirCsvConciliacion(csv, r);
    EXPECT_NE(csv.str().find("Solo en AFIP,TOTAL,,,,,,,254.10,0.00,,,,,2 comprobantes\r\n"), std::string::npos)
        << csv.str();
    EXPECT_NE(csv.str().find("Solo en la base,000700000102A,FC,,15/05/2024,74000000000102,"), std::string::npos);

    // Recorded with the normal recording, the voucher no longer misses; a second try finds it there.
    EXPECT_EQ(GrabarSoloAfip(soloAfip), consulta::ResultadoGrabacion::Grabado);
    EXPECT_EQ(base->Contar("MV_ASIENTOS", "TC = 'FC' AND NUMERO = '00000101' AND LETRA = 'A'"), 3);
    EXPECT_EQ(GrabarSoloAfip(soloAfip), consulta::ResultadoGrabacion::YaExiste);
    r = Conciliar(l.Filas);
    EXPECT_EQ(r.Coinciden, 3);
    EXPECT_EQ(r.SoloAfip.size(), 1u);  // 103: nothing of it is recorded
}

TEST_F(Conciliacion, MatchingRules) {
    // Recorded under another number but AFIP's CAE: found by the CAE, the number told as a difference.
    Grabado("FC", 1, 7, 130, "A", "2024-05-02", "74000000000013", 121, 100, 21);
    // Recorded without the CAE stamped: found by type, point of sale and number; a different CAE shows.
    Grabado("FC", 1, 7, 14, "A", "2024-05-03", "74000000000099", 121, 100, 21);
    // Electronic-voucher row without its entry, and an entry without its row: not recorded.
    Grabado("FC", 1, 7, 15, "A", "2024-05-04", "74000000000015", 121, 100, 21, true, false);
    Grabado("FC", 1, 7, 16, "A", "2024-05-05", "74000000000016", 121, 100, 21, false, true);
    const std::string t = kEncabezado +
                          Emitido("2024-05-02", 1, 7, 13, "74000000000013", "100,00", "21,00", "121,00") +
                          Emitido("2024-05-03", 1, 7, 14, "74000000000014", "100,00", "21,00", "121,00") +
                          Emitido("2024-05-04", 1, 7, 15, "74000000000015", "100,00", "21,00", "121,00") +
                          Emitido("2024-05-05", 1, 7, 16, "74000000000016", "100,00", "21,00", "121,00");
    const auto l = LeerMisComprobantes(t, Lista::Emitidos);
    ASSERT_TRUE(l.Valida) << l.Mensaje;
    const ResultadoConciliacion r = Conciliar(l.Filas);
    EXPECT_TRUE(r.SoloBase.empty());
    ASSERT_EQ(r.Diferencias.size(), 2u);
    EXPECT_NE(Buscar(r.Diferencias, "000700000013A").Detalle.find("número (en la base 000700000130A)"),
              std::string::npos);
    EXPECT_NE(Buscar(r.Diferencias, "000700000014A").Detalle.find("CAE (en la base 74000000000099)"),
              std::string::npos);
    ASSERT_EQ(r.SoloAfip.size(), 2u);
    const auto sinAsiento = Buscar(r.SoloAfip, "000700000015A");
    EXPECT_FALSE(sinAsiento.Grabable);  // the recording would only repeat the row it has
    EXPECT_NE(sinAsiento.Detalle.find("falta el asiento"), std::string::npos);
    const auto sinFila = Buscar(r.SoloAfip, "000700000016A");
    EXPECT_TRUE(sinFila.Grabable);  // the recording writes the row and stamps the entry
    EXPECT_EQ(GrabarSoloAfip(sinFila), consulta::ResultadoGrabacion::Sellado);
}

// A read that fails must not pass for an empty table: every voucher would be reported missing.
TEST_F(Conciliacion, AReadThatFailsStopsTheComparison) {
    base->Ejecutar("DROP VIEW V_MV_CPTE_ELECTRONICOS");
    const std::string t = kEncabezado + Emitido("2024-05-02", 1, 7, 100, "74000000000100", "100,00", "21,00", "121,00");
    const auto l = LeerMisComprobantes(t, Lista::Emitidos);
    ASSERT_TRUE(l.Valida);
    dlg.Responder(vbAbort, "AbrirRecordset");  // the data-access layer asks; the operator gives up
    EXPECT_THROW(Conciliar(l.Filas), ErrorEjecucion);
    EXPECT_TRUE(dlg.GuionAgotado());
}
