// Statements and recordsets through the real SQLite provider.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosGuionados;

// SetUp and TearDown call the same pair, so each test starts after those calls even when the test
// before it failed halfway.
class Sentencias : public ::testing::Test {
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

// MA_CUENTAS with one confidential account that the restricted view hides.
const char* kCuentas =
    "CREATE TABLE MA_CUENTAS (CODIGO VARCHAR(10), NOMBRE VARCHAR(5), CONFIDENCIAL INT);"
    "INSERT INTO MA_CUENTAS VALUES ('1.1', 'Caja', 0);"
    "INSERT INTO MA_CUENTAS VALUES ('9.9', 'Socio', 1);"
    "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE CONFIDENCIAL = 0;"
    "CREATE TABLE T (A INT, B VARCHAR(5));";

// EjecutaConsultaSQL sets n to the affected rows and leaves the error collection empty on success.
// Given a recordset pointer, it fills it with the SELECT's rows.
TEST_F(Sentencias, EjecutaYDevuelveLasFilasAfectadas) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    std::int32_t n = 0;
    std::string sql = "INSERT INTO T VALUES (1, 'x')";
    d.EjecutaConsultaSQL(sql, n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 1);
    EXPECT_TRUE(d.gCnn().GetErrors().Empty());

    std::unique_ptr<db::Recordset> rs;
    d.EjecutaConsultaSQL("SELECT A FROM T", n, &rs);
    ASSERT_TRUE(rs);
    EXPECT_FALSE(rs->EOF());
    EXPECT_EQ(rs->Fields("A").Value().Entero(), 1);
}

// What reaches the database, written back into the caller's variable.
TEST_F(Sentencias, PreparacionDelTexto) {
    struct Caso {
        const char* nombre;
        bool admin;
        std::string entrada, enviado;
    };
    // @Admin_ marks are removed in any case. Synonyms are applied only when the text has both
    // CREATE and DROP and the user is not an administrator, and a mark anywhere stops all
    // renaming. WHERE 1=0 keeps the UPDATE and DELETE rows from changing data, so later rows see
    // the same tables.
    const Caso casos[] = {
        {"marca sin CREATE y DROP: sin marca ni sinonimos", false, "UPDATE @Admin_MA_CUENTAS SET NOMBRE = 'x' WHERE 1=0",
         "UPDATE MA_CUENTAS SET NOMBRE = 'x' WHERE 1=0"},
        {"marca en minusculas", false, "update @admin_T set A = 2 where 1=0", "update T set A = 2 where 1=0"},
        {"sin CREATE y DROP no hay sinonimos", false, "DELETE FROM MA_CUENTAS WHERE 1=0", "DELETE FROM MA_CUENTAS WHERE 1=0"},
        {"CREATE y DROP van por los sinonimos", false,
         "DROP VIEW IF EXISTS V1; CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE 1=1",
         "DROP VIEW IF EXISTS V1; CREATE VIEW V1 AS SELECT * FROM SS_MA_CUENTAS WHERE 1=1"},
        {"del administrador no", true, "DROP VIEW IF EXISTS V2; CREATE VIEW V2 AS SELECT * FROM MA_CUENTAS WHERE 1=1",
         "DROP VIEW IF EXISTS V2; CREATE VIEW V2 AS SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"CREATE, DROP y DELETE sin marca quedan igual", false,
         "DROP TABLE IF EXISTS X; CREATE TABLE X (A INT); DELETE FROM MA_CUENTAS WHERE 1=0",
         "DROP TABLE IF EXISTS X; CREATE TABLE X (A INT); DELETE FROM MA_CUENTAS WHERE 1=0"},
        {"CREATE, DROP y marca: solo sin marca", false,
         "DROP VIEW IF EXISTS V3; CREATE VIEW V3 AS SELECT * FROM @ADMIN_MA_CUENTAS a, MA_CUENTAS b",
         "DROP VIEW IF EXISTS V3; CREATE VIEW V3 AS SELECT * FROM MA_CUENTAS a, MA_CUENTAS b"},
    };
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    for (const auto& c : casos) {
        d.gEsAdmin = c.admin;
        std::string sql = c.entrada;
        std::int32_t n = 0;
        // sql is passed by reference and is overwritten with the text actually sent.
        d.EjecutaConsultaSQL(sql, n);
        EXPECT_EQ(sql, c.enviado) << c.nombre;
    }
    // The restricted view really was used.
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'V1' AND sql LIKE '%SS_MA_CUENTAS%'"), 1);
}

// A failing statement shows no box; its error stays in the connection's collection with native
// code ObjetoInvalido.
TEST_F(Sentencias, SentenciaInvalidaNoMuestraNadaYDejaElErrorEnLaColeccion) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    std::int32_t n = 0;
    d.EjecutaConsultaSQL("INSERT INTO NO_EXISTE VALUES (1)", n);
    ASSERT_FALSE(d.gCnn().GetErrors().Empty());
    EXPECT_EQ(d.gCnn().GetErrors().Item(0).NativeError, db::nativo::ObjetoInvalido);
    // An empty statement, run after the failure, shows no box either.
    d.EjecutaConsultaSQL("", n);
    EXPECT_TRUE(dlg.Cajas().empty());
}

// A text too long for its column ends the statement: nothing is written, so the error must
// stay for the caller (it used to be cleared as if it were a warning and the lost write read
// as done).
TEST_F(Sentencias, TextoTruncadoQuedaEnLaColeccion) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    std::int32_t n = 0;
    // B is declared VARCHAR(5) and the value has 15 characters, so the insert fails with native
    // code Truncado.
    d.EjecutaConsultaSQL("INSERT INTO T VALUES (1, 'demasiado largo')", n);
    ASSERT_FALSE(d.gCnn().GetErrors().Empty());
    EXPECT_EQ(d.gCnn().GetErrors().Item(0).NativeError, db::nativo::Truncado);
    // EjecutaConsultaRSQL shows it.
    dlg.Responder(vbOK, "");
    // EjecutaConsultaRSQL on the auxiliary object does show the error, as a critical box titled
    // "Aviso al operador!!!", answered with vbOK above.
    DB_Dll& aux = DBAuxiliar();
    base.Abrir(aux);
    std::string sql = "INSERT INTO T VALUES (2, 'demasiado largo')";
    aux.EjecutaConsultaRSQL(sql, n);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Aviso al operador!!!");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbCritical);
    // Neither insert wrote a row.
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 0);
}

// What is left in the collection after a statement that ran: a lone truncation warning is
// dropped; anything that says a statement was stopped stays.
TEST_F(Sentencias, LimpiezaDelAvisoDeTruncado) {
    struct Caso {
        const char* nombre;
        std::vector<std::int32_t> nativos;
        std::string sql;
        bool limpia;
    };
    // Injected entries only: the UPDATE itself matches no rows and raises nothing. A single 8152
    // entry is cleared. A second entry, a different first code, three entries, or the word TRANS
    // anywhere in the text, even inside a literal, keeps the collection.
    const Caso casos[] = {
        {"aviso solo", {8152}, "UPDATE T SET A = A WHERE 1=0", true},
        {"sentencia terminada", {8152, 3621}, "UPDATE T SET A = A WHERE 1=0", false},
        {"en una transaccion", {8152}, "UPDATE T SET B = 'TRANS' WHERE 1=0", false},
        {"otro error primero", {2627}, "UPDATE T SET A = A WHERE 1=0", false},
        {"tres errores", {8152, 8152, 8152}, "UPDATE T SET A = A WHERE 1=0", false},
    };
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    for (const auto& c : casos) {
        db::Errors& e = d.gCnn().GetErrors();
        // The collection belongs to the shared connection, so it is cleared before each row is
        // loaded.
        e.Clear();
        for (std::int32_t nativo : c.nativos) e.Add({db::hr::DataOverflow, "String or binary data would be truncated.", "22001", nativo, "SQLite"});
        std::int32_t n = 0;
        std::string sql = c.sql;
        d.EjecutaConsultaSQL(sql, n);
        EXPECT_EQ(e.Empty(), c.limpia) << c.nombre;
    }
}

// An Oracle connection runs a batch statement by statement: shown here on an embedded
// database whose name carries the word, so the real connection takes the Oracle path.
TEST_F(Sentencias, LoteEnConexionOracleSeEjecutaPorPartes) {
    DialogosGuionados dlg;
    BasePrueba base("CREATE TABLE T (A INT);", "ORACLE");
    DB_Dll& d = DB();
    base.Abrir(d);
    std::string sql = "BEGIN TRANSACTION INSERT INTO T VALUES (1) INSERT INTO T VALUES (2) COMMIT TRANSACTION";
    // Starts at 99: EjecutaConsultaSQL replaces n with the batch count of 2 rather than adding to
    // it, and leaves sql empty.
    std::int32_t n = 99;
    d.EjecutaConsultaSQL(sql, n);
    EXPECT_EQ(sql, "");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 2);
}

// AbrirRecordset applies the operator's synonyms without needing CREATE and DROP: the operator
// reads 1 row through SS_MA_CUENTAS and the administrator reads 2. A second CierraRecordset on a
// closed recordset must not raise or show anything.
TEST_F(Sentencias, AbrirRecordsetDeUnOperadorLeeLaVistaRestringida) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    for (bool admin : {false, true}) {
        d.gEsAdmin = admin;
        std::string sql = "select * from MA_CUENTAS where CODIGO <> '' ";
        db::Recordset rs;
        d.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
        EXPECT_EQ(sql, admin ? "select * from MA_CUENTAS where CODIGO <> '' " : "select * from SS_MA_CUENTAS where CODIGO <> '' ");
        int filas = 0;
        for (; !rs.EOF(); rs.MoveNext()) ++filas;
        EXPECT_EQ(filas, admin ? 2 : 1);
        d.CierraRecordset(rs);
        EXPECT_EQ(rs.State(), db::adStateClosed);
        d.CierraRecordset(rs);  // already closed: nothing happens
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Sentencias, AbrirRecordsetCierraElAnteriorYPermiteActualizar) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    db::Recordset rs;
    d.AbrirRecordset("SELECT * FROM T", rs);
    // Reopening the same recordset closes the first; the dynamic cursor with optimistic locking
    // allows AddNew and Update.
    d.AbrirRecordset("SELECT * FROM T", rs, &d.gCnn(), db::adOpenDynamic, db::adLockOptimistic);
    rs.AddNew();
    rs.Fields("A").SetValue(7);
    rs.Update();
    d.CierraRecordset(rs);
    // Contar returns the query's first value, here column A of the only row, which is 7.
    EXPECT_EQ(base.Contar("SELECT A FROM T"), 7);
}

// Closing with an unfinished new row is "not allowed in this context": the row is dropped
// and the recordset closed, without asking.
TEST_F(Sentencias, CierraRecordsetConAltaPendiente) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    DB_Dll& d = DB();
    base.Abrir(d);
    db::Recordset rs;
    d.AbrirRecordset("SELECT * FROM T", rs, nullptr, db::adOpenDynamic, db::adLockOptimistic);
    rs.AddNew();
    rs.Fields("A").SetValue(8);
    // No answer is scripted, and none is needed: the pending row is dropped and the recordset
    // closed without a box.
    d.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 0);
}

TEST_F(Sentencias, AbrirRecordsetConErrorPreguntaConSuRutina) {
    DialogosGuionados dlg;
    BasePrueba base(kCuentas);
    // Both boxes carry the AbrirRecordset routine: Retry reopens, fails again, and Abort leaves
    // the recordset closed, making two boxes.
    dlg.Responder(vbRetry, "AbrirRecordset").Responder(vbAbort, "AbrirRecordset");
    DB_Dll& d = DB();
    base.Abrir(d);
    db::Recordset rs;
    d.AbrirRecordset("SELECT * FROM NO_EXISTE", rs);
    EXPECT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_EQ(rs.State(), db::adStateClosed);
}

// Without a connection the recordset's question names it; retrying raises the same error
// again without asking the ensure step a second time.
TEST_F(Sentencias, AbrirRecordsetSinConexion) {
    DialogosGuionados dlg;
    // Abort for the ensure step, then Retry and Abort for the no-connection message: three boxes,
    // with the ensure step asked only once.
    dlg.Responder(vbAbort, "AsegurarConexion")
        .Responder(vbRetry, "No hay conexión con la base de datos.")
        .Responder(vbAbort, "No hay conexión con la base de datos.");
    DB_Dll& d = DB();
    d.gConnString = "PROVIDER=Nadie;";
    db::Recordset rs;
    d.AbrirRecordset("SELECT 1", rs);
    ASSERT_EQ(dlg.Cajas().size(), 3u);
    EXPECT_EQ(rs.State(), db::adStateClosed);
}

TEST_F(Sentencias, EjecutaConsultaRSQL) {
    BasePrueba base(kCuentas);
    {
        DialogosGuionados dlg;
        DB_Dll& d = DBAuxiliar();
        base.Preparar(d);
        // Only the string is set; EjecutaConsultaRSQL opens the connection before it runs the
        // insert.
        d.gConnString = base.Cadena();  // not open yet: it is ensured first
        std::int32_t n = 0;
        std::string alta = "INSERT INTO T VALUES (3, 'z')";
        d.EjecutaConsultaRSQL(alta, n);
        EXPECT_EQ(n, 1);
        // Errors the caller can read (missing table, syntax) are not shown.
        std::string sql = "INSERT INTO NO_EXISTE VALUES (1)";
        // A nonexistent table and a syntax error show no box; the collection keeps the last error,
        // with native code Sintaxis.
        d.EjecutaConsultaRSQL(sql, n);
        sql = "INSERT INTO T VALUES (1,";
        d.EjecutaConsultaRSQL(sql, n);
        EXPECT_EQ(d.gCnn().GetErrors().Item(0).NativeError, db::nativo::Sintaxis);
        EXPECT_TRUE(dlg.Cajas().empty());
    }
    {
        DialogosGuionados dlg;
        // With an unreachable provider, aborting the ensure step leads to an exclamation box
        // asking to try again, and nothing is written.
        dlg.Responder(vbAbort, "AsegurarConexion").Responder(vbOK, "No hay conexión con el servidor. Intentá de nuevo en unos segundos.");
        DB_Dll d;
        d.gConnString = "PROVIDER=Nadie;";
        std::string sql = "INSERT INTO T VALUES (4, 'w')";
        std::int32_t n = 0;
        d.EjecutaConsultaRSQL(sql, n);
        ASSERT_EQ(dlg.Cajas().size(), 2u);
        EXPECT_EQ(dlg.Cajas()[1].botones, vbExclamation);
        EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T WHERE A = 4"), 0);
    }
}

}  // namespace
}  // namespace ixo
