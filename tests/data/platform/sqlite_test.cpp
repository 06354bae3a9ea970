// What only the embedded provider does: its files, a connection lost under it, its own checks.
#include <filesystem>

#include "data/platform/sqlite/connection.h"
#include "plataforma.h"
#include "suite.h"

using namespace ixo;
using namespace ixo::db;
using namespace ixo::db::prueba;

namespace {

class Sqlite : public ::testing::Test {
protected:
    test::CarpetaTemporal tmp;
    void SetUp() override { setenv("CONSULTAIXO_DATA", tmp.Ruta().c_str(), 1); }
};

}  // namespace

TEST_F(Sqlite, OpenFailuresLandInTheErrorsCollectionAndCreateNothing) {
    test::EscribirBytes(tmp / "BASURA.sqlite", std::string(4096, 'x'));
    std::filesystem::create_directories(tmp / "CARPETA.sqlite");
    struct C {
        const char* nombre;
        std::string cadena;
        std::int32_t numero;
        std::int32_t nativo;
    };
    const C casos[] = {
        {"missing_file", CadenaSqlite("NO_EXISTE"), hr::Unspecified, nativo::NoSePudoAbrir},
        {"not_a_database", CadenaSqlite("BASURA"), hr::Unspecified, nativo::NoSePudoAbrir},
        {"a_folder", CadenaSqlite("CARPETA"), hr::Unspecified, nativo::NoSePudoAbrir},
        {"path_in_the_name", CadenaSqlite("../fuera"), hr::Unspecified, nativo::NoSePudoAbrir},
        {"unknown_provider", "Provider=Acme.Base.1;Data Source=x;", hr::ProviderNotFound, 0},
        {"malformed", "esto no es una cadena", -2147217805, 0},
    };
    for (const auto& c : casos) {
        Connection cnn;
        EXPECT_EQ(NumeroDeError([&] { cnn.Open(c.cadena); }), c.numero) << c.nombre;
        ASSERT_EQ(cnn.GetErrors().Count(), 1u) << c.nombre;
        EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, c.nativo) << c.nombre;
        EXPECT_EQ(cnn.State(), adStateClosed) << c.nombre;
        EXPECT_EQ(cnn.ConnectionString(), c.cadena) << c.nombre;
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "NO_EXISTE.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(tmp.Ruta().parent_path() / "fuera.sqlite"));
    EXPECT_EQ(test::LeerBytes(tmp / "BASURA.sqlite"), std::string(4096, 'x'));
}

// The file renamed away under an open connection: the next statement reports a network failure
// (native 11) and the connection stays broken, even with the file back, until it is reopened.
TEST_F(Sqlite, LostFileIsANetworkFailureUntilReopened) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    CrearArchivoSqlite(tmp / "GESTION.sqlite", "CREATE TABLE T (a INT); INSERT INTO T VALUES (1);");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    EXPECT_EQ(Contar(cnn, "T"), 1);
    std::filesystem::rename(tmp / "GESTION.sqlite", tmp / "movida.sqlite");
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "INSERT INTO T VALUES (2)"); }), hr::Unspecified);
        ASSERT_FALSE(cnn.GetErrors().Empty());
        EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, nativo::RedCaida);
        EXPECT_EQ(cnn.GetErrors().Item(0).SQLState, "08S01");
        Recordset rs;
        EXPECT_EQ(NumeroDeError([&] { rs.Open("SELECT * FROM T", cnn); }), hr::Unspecified);
        EXPECT_EQ(cnn.State(), adStateOpen);  // like a dropped link, only the next use tells
        if (vuelta == 0) std::filesystem::rename(tmp / "movida.sqlite", tmp / "GESTION.sqlite");
    }
    cnn.Close();
    cnn.Open(CadenaSqlite("GESTION"));
    EXPECT_EQ(Contar(cnn, "T"), 1);

    std::filesystem::remove(tmp / "GESTION.sqlite");
    std::filesystem::remove(tmp / "GESTION.sqlite-wal");
    EXPECT_EQ(NumeroDeError([&] { Contar(cnn, "T"); }), hr::Unspecified);
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, nativo::RedCaida);
    cnn.Close();
    EXPECT_EQ(NumeroDeError([&] { cnn.Open(CadenaSqlite("GESTION")); }), hr::Unspecified);
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, nativo::NoSePudoAbrir);
}

TEST_F(Sqlite, StatisticsDatabaseIsASecondFile) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite", "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(50));");
    CrearArchivoSqlite(tmp / "VL_ESTADISTICAS.sqlite",
                       "CREATE TABLE TA_CONFIGURACION (CLAVE VARCHAR(50), VALOR VARCHAR(50)); INSERT INTO TA_CONFIGURACION VALUES ('X', 'estadisticas');");
    Connection a, b;
    a.Open(CadenaSqlite("GESTION"));
    b.Open(CadenaSqlite("VL_ESTADISTICAS"));
    EXPECT_EQ(Contar(a, "TA_CONFIGURACION"), 0);
    EXPECT_EQ(Consultar(b, "SELECT VALOR FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'x'"), (Filas{{Variant("estadisticas")}}));
}

// The entry lines of a voucher as the recording writes them: triggers "disabled", one batch of
// CR LF joined INSERTs with bracketed names, then read back by the numbering query.
TEST_F(Sqlite, VoucherEntryBatchRoundTrip) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite",
                       "CREATE TABLE MV_ASIENTOS (Fecha DATETIME, MES_OPERATIVO INT, Periodo VARCHAR(4), tc VARCHAR(4), "
                       "Numero VARCHAR(8), Cuenta VARCHAR(20), Secuencia INT, [numero asiento] INT, [DEBE-HABER] CHAR(1), "
                       "Importe MONEY, TIPO_REG VARCHAR(3), Moneda CHAR(4));");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    std::string lote;
    const char* lineas[][4] = {{"112010001", "1", "D", "121"}, {"21201", "2", "H", "21"}, {"43101", "3", "H", "100"}};
    for (auto& l : lineas)
        lote += std::string("\r\nINSERT INTO MV_ASIENTOS (Cuenta,Secuencia,MES_OPERATIVO,[numero asiento],Fecha,tc,Numero,[DEBE-HABER],Importe,Moneda,Periodo,Tipo_Reg) VALUES ('") +
                l[0] + "'," + l[1] + ",3,8,'15/03/2024','FC','00000123','" + l[2] + "'," + l[3] + ",'   1','2024','')";
    Ejecutar(cnn, "ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL");
    Ejecutar(cnn, lote);
    Ejecutar(cnn, "ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL");
    EXPECT_TRUE(cnn.GetErrors().Empty());
    auto f = Consultar(cnn,
                       "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WITH(NOLOCK) WHERE MES_OPERATIVO = 3 "
                       "AND (TIPO_REG = '\xC3\xBFRS' OR TIPO_REG = '') AND PERIODO = 2024");
    EXPECT_EQ(f[0][0], Variant(8));
    auto suma = Consultar(cnn, "SELECT Importe, Moneda, Fecha FROM MV_ASIENTOS WHERE [DEBE-HABER] = 'h' ORDER BY Secuencia");
    EXPECT_EQ(suma, (Filas{{Moneda::DesdeEntero(21), Variant("   1"), FechaHora{2024, 3, 15, 0, 0, 0}},
                          {Moneda::DesdeEntero(100), Variant("   1"), FechaHora{2024, 3, 15, 0, 0, 0}}}));
}

// Length checks follow the schema: a table another connection created after this one opened is
// checked too, and the checks come back after a rollback took them away with the transaction
// that made them.
TEST_F(Sqlite, ChecksFollowSchemaChangesAndRollbacks) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    Ejecutar(cnn, "CREATE TABLE N (a VARCHAR(2))");
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "INSERT INTO N VALUES ('abc')"); }), hr::DataOverflow);

    {
        sqlite3* otra = nullptr;
        ASSERT_EQ(sqlite3_open((tmp / "GESTION.sqlite").c_str(), &otra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otra, "CREATE TABLE R (a VARCHAR(2))", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(otra);
    }
    cnn.BeginTrans();
    Ejecutar(cnn, "INSERT INTO N VALUES ('ok')");  // notices R, makes its checks inside the transaction
    cnn.RollbackTrans();
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "INSERT INTO R VALUES ('abc')"); }), hr::DataOverflow);
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "INSERT INTO N VALUES ('abc')"); }), hr::DataOverflow);
    EXPECT_EQ(Contar(cnn, "R"), 0);
}

// The connection keeps the translation and the compiled form of texts it runs again. Another
// workstation changing the schema in between must change what the same texts do: the new column
// shows, and a date bound for a column now declared as a date is stored as one.
TEST_F(Sqlite, RepeatedTextsFollowSchemaChangesMadeElsewhere) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite", "CREATE TABLE D (a INT, f VARCHAR(10))");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    const std::string insertar = "INSERT INTO D (a, f) VALUES (1, '15/03/2024')";
    for (int i = 0; i < 2; ++i) Ejecutar(cnn, insertar);
    ASSERT_EQ(Consultar(cnn, "SELECT * FROM D").at(0).size(), 2u);
    EXPECT_EQ(Consultar(cnn, "SELECT f FROM D").at(0).at(0).Texto(), "15/03/2024");
    {
        sqlite3* otra = nullptr;
        ASSERT_EQ(sqlite3_open((tmp / "GESTION.sqlite").c_str(), &otra), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(otra, "DROP TABLE D; CREATE TABLE D (a INT, f DATETIME, g INT DEFAULT 7)", nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
        sqlite3_close(otra);
    }
    Ejecutar(cnn, insertar);
    const auto filas = Consultar(cnn, "SELECT * FROM D");
    ASSERT_EQ(filas.size(), 1u);
    ASSERT_EQ(filas[0].size(), 3u);
    EXPECT_EQ(filas[0][2].Entero(), 7);
    EXPECT_EQ(Consultar(cnn, "SELECT f FROM D").at(0).at(0).tipo(), Variant::Tipo::Fecha);
    cnn.Close();
    // Nothing of the connection is left holding the file.
    std::filesystem::remove(tmp / "GESTION.sqlite");
    EXPECT_THROW(cnn.Open(CadenaSqlite("GESTION")), ErrorEjecucion);
}

TEST_F(Sqlite, ComparisonsIgnoreCaseAndTrailingBlanks) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite", "CREATE TABLE TA_TAREAS (USUARIO VARCHAR(20)); INSERT INTO TA_TAREAS VALUES ('ñandú');");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    // the menu query puts a blank before the closing quote of the user name
    EXPECT_EQ(Contar(cnn, "TA_TAREAS WHERE (TA_TAREAS.USUARIO = 'ÑANDÚ ')"), 1);
    EXPECT_EQ(Contar(cnn, "TA_TAREAS WHERE USUARIO <> 'Ñandú'"), 0);
    // plain ASCII compares under NOCASE (so indexes serve it) and still ignores case
    Ejecutar(cnn, "INSERT INTO TA_TAREAS VALUES ('Juan')");
    EXPECT_EQ(Contar(cnn, "TA_TAREAS WHERE USUARIO = 'JUAN'"), 1);
    EXPECT_EQ(Contar(cnn, "TA_TAREAS WHERE USUARIO = 'JUAN  '"), 1);

    struct C {
        const char* a;
        const char* b;
        int signo;
    };
    const C casos[] = {{"juan", "JUAN  ", 0}, {"ñandú", "ÑANDÚ", 0}, {"a", "b", -1}, {"ab", "a", 1},
                       {" a", "a", -1},        {"ÿRS", "ÿrs", 0},     {"", "   ", 0}};
    for (const auto& c : casos) {
        int r = sqlite::CompararIxoCi(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.signo) << c.a << " / " << c.b;
    }
}

TEST_F(Sqlite, RecordsetOnAViewWritesToItsTable) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite",
                       "CREATE TABLE MV_CPTE_ELECTRONICOS (IdRequerimiento VARCHAR(14), CAE VARCHAR(14)); "
                       "CREATE VIEW V_MV_CPTE_ELECTRONICOS AS SELECT * FROM MV_CPTE_ELECTRONICOS; "
                       "INSERT INTO MV_CPTE_ELECTRONICOS VALUES ('1', '1');");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    Recordset rs;
    rs.Open("select * from v_mv_cpte_electronicos where idrequerimiento = '1'", cnn, adOpenDynamic, adLockOptimistic);
    rs.Fields("CAE").SetValue("74123456789012");
    rs.Update();
    rs.Close();
    EXPECT_EQ(Consultar(cnn, "SELECT CAE FROM MV_CPTE_ELECTRONICOS")[0][0], Variant("74123456789012"));
}

TEST_F(Sqlite, DefaultDatabaseMustBeTheOpenOne) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite");
    Connection cnn;
    cnn.Open(CadenaSqlite("GESTION"));
    cnn.SetDefaultDatabase("gestion");
    EXPECT_EQ(NumeroDeError([&] { cnn.SetDefaultDatabase("OTRA"); }), hr::Unspecified);
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, 911);
}

// A lock another connection holds past the command time-out is SQL Server's lock time-out
// (1222), not a lost link: the connection, and a transaction it holds, stay usable.
TEST_F(Sqlite, LockHeldPastTheTimeOutIsALockTimeOutNotALostLink) {
    CrearArchivoSqlite(tmp / "GESTION.sqlite", "CREATE TABLE T (a INT);");
    Connection cnn;
    cnn.SetCommandTimeout(1);
    cnn.Open(CadenaSqlite("GESTION"));
    sqlite3* otra = nullptr;
    ASSERT_EQ(sqlite3_open((tmp / "GESTION.sqlite").c_str(), &otra), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otra, "BEGIN IMMEDIATE; INSERT INTO T VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "INSERT INTO T VALUES (2)"); }), hr::Timeout);
    EXPECT_EQ(cnn.GetErrors().Item(0).SQLState, "HYT00");
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, nativo::BloqueoAgotado);
    // A transaction begins IMMEDIATE: it waits for the write lock at BEGIN, and gives up there.
    EXPECT_EQ(NumeroDeError([&] { cnn.BeginTrans(); }), hr::Timeout);
    EXPECT_EQ(cnn.TransactionLevel(), 0);
    sqlite3_exec(otra, "ROLLBACK", nullptr, nullptr, nullptr);
    Ejecutar(cnn, "INSERT INTO T VALUES (3)");
    EXPECT_EQ(Contar(cnn, "T"), 1);

    // Once begun, the transaction holds the write lock: the other connection waits for it, and
    // this one's read-then-write never meets a busy error.
    const auto sesion = cnn.SessionId();
    cnn.BeginTrans();
    EXPECT_EQ(cnn.TransactionLevel(), 1);
    EXPECT_EQ(sqlite3_exec(otra, "INSERT INTO T VALUES (4)", nullptr, nullptr, nullptr), SQLITE_BUSY);
    EXPECT_EQ(Contar(cnn, "T"), 1);
    Ejecutar(cnn, "INSERT INTO T VALUES (5)");
    cnn.CommitTrans();
    EXPECT_EQ(cnn.TransactionLevel(), 0);
    EXPECT_EQ(cnn.SessionId(), sesion);
    sqlite3_close(otra);
    EXPECT_EQ(Contar(cnn, "T"), 2);
    cnn.Close();
    cnn.Open(CadenaSqlite("GESTION"));
    EXPECT_NE(cnn.SessionId(), sesion);
}
