// Lookups through the real SQLite provider.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosGuionados;

class Busquedas : public ::testing::Test {
protected:
    void SetUp() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
    void TearDown() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
};

const char* kClientes =
    "CREATE TABLE VT_CLIENTES (CODIGO VARCHAR(10), NUMERO_DOCUMENTO VARCHAR(20), NOMBRE VARCHAR(30), SALDO MONEY);"
    "INSERT INTO VT_CLIENTES VALUES ('  12', '  20123456789 ', 'Perez', 10.5);"
    "INSERT INTO VT_CLIENTES VALUES ('7', '27000000001', NULL, 3);"
    "CREATE TABLE VACIA (N INT, C VARCHAR(10));"
    "CREATE TABLE CODIGOS (C VARCHAR(10));"
    "INSERT INTO CODIGOS VALUES ('A12'); INSERT INTO CODIGOS VALUES ('9');"
    "CREATE TABLE V_MA_ARTICULOS (IDARTICULO VARCHAR(10), OTRO VARCHAR(10));"
    "INSERT INTO V_MA_ARTICULOS VALUES ('0999', '05');"
    "INSERT INTO V_MA_ARTICULOS VALUES ('-5', '01');";

TEST_F(Busquedas, ExisteEnTabla) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    // Both sides trimmed.
    EXPECT_TRUE(d.ExisteEnTabla("VT_CLIENTES", " 20123456789", "NUMERO_DOCUMENTO", nullptr, 8));
    EXPECT_FALSE(d.ExisteEnTabla("VT_CLIENTES", "20999999999", "NUMERO_DOCUMENTO", nullptr, 8));
    // Kind 3: "7abc" is 7; the stored "7" compares as a number.
    EXPECT_TRUE(d.ExisteEnTabla("VT_CLIENTES", "3abc", "SALDO", nullptr, 3));
    // With a condition, value and column are ignored.
    EXPECT_TRUE(d.ExisteEnTabla("VT_CLIENTES", "nada", "NO_ES_COLUMNA", nullptr, 8, "NOMBRE = 'Perez'"));
    // The caller keeps the recordset on the row.
    db::Recordset rs;
    ASSERT_TRUE(d.ExisteEnTabla("VT_CLIENTES", "20123456789", "NUMERO_DOCUMENTO", &rs, 8, "", true));
    EXPECT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs.Fields("NOMBRE").Value().Texto(), "Perez");
    // Reused: closed and opened again.
    EXPECT_FALSE(d.ExisteEnTabla("VT_CLIENTES", "1", "NUMERO_DOCUMENTO", &rs, 8, "", true));
    EXPECT_EQ(rs.State(), db::adStateOpen);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Busquedas, ExisteEnTablaSTComparaSinRecortar) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_FALSE(d.ExisteEnTablaST("VT_CLIENTES", "20123456789", "NUMERO_DOCUMENTO", nullptr, 8));
    EXPECT_TRUE(d.ExisteEnTablaST("VT_CLIENTES", "27000000001", "NUMERO_DOCUMENTO", nullptr, 8));
    EXPECT_TRUE(d.ExisteEnTablaST("VT_CLIENTES", "", "", nullptr, 8, "CODIGO = '7'"));
}

TEST_F(Busquedas, ErrorDeBusquedaPreguntaAlOperador) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    dlg.Responder(vbRetry).Responder(vbAbort);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_FALSE(d.ExisteEnTabla("NO_EXISTE", "1", "C", nullptr, 8));
    ASSERT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbAbortRetryIgnore + vbCritical);
    EXPECT_EQ(dlg.Cajas()[0].texto, d.gCnn().GetErrors().Item(0).Description);
}

TEST_F(Busquedas, DatosTabla) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_EQ(d.DatosTabla("VT_CLIENTES", " 12 ", "NOMBRE", "CODIGO", 8, "", true), Variant("Perez"));
    EXPECT_EQ(d.DatosTabla("VT_CLIENTES", "12", "SALDO", "CODIGO", "'", "NOMBRE = 'Perez'", true), Variant("10.5"));
    // A Null column reads as "", and so does a missing row (not Empty).
    EXPECT_EQ(d.DatosTabla("VT_CLIENTES", "7", "NOMBRE", "CODIGO", 8), Variant(""));
    EXPECT_EQ(d.DatosTabla("VT_CLIENTES", "99", "NOMBRE", "CODIGO", 8), Variant(""));
    // IgnoraError: a missing table gives "" and nobody is asked.
    EXPECT_EQ(d.DatosTabla("NO_EXISTE", "1", "X", "C", 8, "", true, true), Variant(""));
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Busquedas, DatosTablaConErrores) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    // The recordset's own question, once: the lookup does not ask again about the closed recordset.
    dlg.Responder(vbAbort, "AbrirRecordset");
    EXPECT_EQ(d.DatosTabla("NO_EXISTE", "1", "X", "C", 8), Variant(""));
    EXPECT_EQ(dlg.Cajas().size(), 1u);
    // A returned column that does not exist: the lookup's question; abort leaves Empty.
    dlg.Responder(vbRetry, "").Responder(vbAbort, "");
    EXPECT_TRUE(d.DatosTabla("VT_CLIENTES", "7", "NO_ES_COLUMNA", "CODIGO", 8).EsEmpty());
    ASSERT_EQ(dlg.Cajas().size(), 3u);
    EXPECT_EQ(dlg.Cajas()[2].titulo, "Aviso al Operador");
}

TEST_F(Busquedas, MaximoMinimoYUltimoCodigo) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_EQ(d.BuscaMaximo("VT_CLIENTES", "SALDO").Doble(), 10.5);
    EXPECT_EQ(d.BuscaMaximo("VT_CLIENTES", "NUMERO_DOCUMENTO", 7), Variant("27000000001"));
    EXPECT_EQ(d.BuscaMaximo("VT_CLIENTES", "SALDO", {}, "CODIGO = '7'").Doble(), 3.0);
    EXPECT_EQ(d.BuscaMinimo("VT_CLIENTES", "SALDO").Doble(), 3.0);
    EXPECT_EQ(d.BuscaMinimo("VT_CLIENTES", "SALDO", {}, " NOMBRE = 'Perez' ").Doble(), 10.5);
    EXPECT_TRUE(d.BuscaUltimoCodigo("VACIA", "N").EsEmpty());
    EXPECT_TRUE(d.BuscaMaximo("VACIA", "C", 7).EsEmpty());
    // The largest text "A12" has no leading number.
    Variant ultimo = d.BuscaUltimoCodigo("CODIGOS", "C");
    EXPECT_FALSE(ultimo.EsEmpty());
    EXPECT_EQ(ultimo.Doble(), 0.0);
    // These have no trap: the error reaches the caller.
    EXPECT_THROW(d.BuscaMaximo("NO_EXISTE", "C"), ErrorEjecucion);
}

TEST_F(Busquedas, ArticulosQueEmpiezanConCeroNoCuentan) {
    DialogosGuionados dlg;
    BasePrueba base(kClientes);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_EQ(d.BuscaMaximo("V_MA_ARTICULOS", "IDARTICULO").Doble(), -5.0);
    // Another column whose largest value starts with "0" whatever the rule excludes: the
    // query is repeated once, not forever.
    EXPECT_EQ(d.BuscaMaximo("v_ma_articulos", "OTRO").Doble(), 1.0);
}

}  // namespace
}  // namespace ixo
