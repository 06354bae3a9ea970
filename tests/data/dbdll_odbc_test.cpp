// DB_Dll over ODBC, through the SQLite ODBC driver: the same operations as on the embedded
// provider, and the driver's own failure (a database held locked past the time-out reports a
// network failure, native error 11) handled by the statement variant of the reconnection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosConAccion;
using test::DialogosGuionados;

class DbDllOdbc : public ::testing::Test {
protected:
    void SetUp() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
    void TearDown() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
    // A short busy time-out, so a locked database fails fast.
    static std::string Cadena(const BasePrueba& b) {
        return "DRIVER=SQLite3;Database=" + b.Archivo().string() + ";Timeout=200";
    }
};

const char* kBase =
    "CREATE TABLE TA_USUARIOS (NOMBRE VARCHAR(20), ADMINISTRADOR VARCHAR(5));"
    "INSERT INTO TA_USUARIOS VALUES (' ana ', '1');"
    "CREATE TABLE MA_CUENTAS (CODIGO VARCHAR(10), CONFIDENCIAL INT);"
    "INSERT INTO MA_CUENTAS VALUES ('1.1', 0); INSERT INTO MA_CUENTAS VALUES ('9.9', 1);"
    "CREATE VIEW SS_MA_CUENTAS AS SELECT * FROM MA_CUENTAS WHERE CONFIDENCIAL = 0;"
    "CREATE TABLE T (A INT);";

TEST_F(DbDllOdbc, OperacionesComunes) {
    DialogosGuionados dlg;
    BasePrueba base(kBase);
    gUsuarioActual = "ana";
    DB_Dll& d = DB();
    d.OpenServerADODB(false, 3, Cadena(base), true, true);
    ASSERT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gProveedor, "SQLOLEDB");
    EXPECT_TRUE(d.ExisteTablaDB("ta_usuarios"));
    EXPECT_EQ(d.DatosTabla("TA_USUARIOS", "ana", "ADMINISTRADOR", "NOMBRE", 8, "", true), Variant("1"));

    d.gEsAdmin = false;
    std::string sql = "select * from MA_CUENTAS where 1=1";
    db::Recordset rs;
    d.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, "select * from SS_MA_CUENTAS where 1=1");
    int filas = 0;
    for (; !rs.EOF(); rs.MoveNext()) ++filas;
    EXPECT_EQ(filas, 1);
    d.CierraRecordset(rs);

    std::int32_t n = 0;
    d.EjecutaConsultaSQL("INSERT INTO T VALUES (1)", n);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(dlg.Cajas().empty());
}

// While another process holds the database past the time-out, the statement fails with a lock
// time-out: a wait that ran out, not a lost connection, so nothing reconnects and nothing runs
// again on another session. The failure stays in the errors collection for the writer, and once
// the lock is gone the same statement goes through on the same connection.
TEST_F(DbDllOdbc, BaseBloqueadaEsUnTiempoAgotadoNoUnaConexionPerdida) {
    DialogosGuionados dlg;
    BasePrueba base(kBase);
    DB_Dll& d = DB();
    d.OpenServerADODB(false, 3, Cadena(base), false, false);
    ASSERT_TRUE(d.gOpenFlag);

    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(base.Archivo().c_str(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otro, "BEGIN EXCLUSIVE; INSERT INTO T VALUES (9);", nullptr, nullptr, nullptr), SQLITE_OK);
    std::int32_t n = 0;
    const auto sesion = d.gCnn().SessionId();
    d.EjecutaConsultaSQL("INSERT INTO T VALUES (1)", n);
    ASSERT_FALSE(d.gCnn().GetErrors().Empty());
    EXPECT_EQ(d.gCnn().GetErrors().Item(0).NativeError, db::nativo::BloqueoAgotado);
    EXPECT_EQ(d.gCnn().GetErrors().Item(0).Number, db::hr::Timeout);
    EXPECT_EQ(d.gCnn().SessionId(), sesion);
    EXPECT_TRUE(dlg.Cajas().empty());
    sqlite3_exec(otro, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(otro);

    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 0);
    d.EjecutaConsultaSQL("INSERT INTO T VALUES (1)", n);
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 1);
}

}  // namespace
}  // namespace ixo
