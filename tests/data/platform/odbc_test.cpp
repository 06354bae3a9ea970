// The ODBC provider: the strings it hands the driver manager, how diagnostics map, and the
// forms that reach drivers this machine has (SQLite, MDBTools) or lacks (SQL Server, Oracle).
#include "data/platform/odbc/dialect.h"
#include "data/platform/odbc/errors.h"
#include "data/platform/odbc/sesion.h"
#include "data/platform/provider.h"
#include "suite.h"

#include <sql.h>
#include <sqlext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace ixo;
using namespace ixo::db;
using namespace ixo::db::prueba;

namespace {

// Sets an environment variable for one scope.
class Variable {
public:
    Variable(const char* n, const char* v) : n_(n) {
        if (const char* a = std::getenv(n)) antes_ = a;
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    }
    ~Variable() {
        if (antes_) setenv(n_, antes_->c_str(), 1);
        else unsetenv(n_);
    }

private:
    const char* n_;
    std::optional<std::string> antes_;
};

class Odbc : public ::testing::Test {
protected:
    test::CarpetaTemporal tmp;
    Variable datos{"CONSULTAIXO_DATA", tmp.Ruta().c_str()};
};

}  // namespace

TEST(CadenaOdbc, EachFormBecomesADriverString) {
    Variable sinDriver("CONSULTAIXO_ODBC_DRIVER", nullptr);
    Variable sinOracle("CONSULTAIXO_ODBC_ORACLE_DRIVER", nullptr);
    Variable sinExtra("CONSULTAIXO_ODBC_EXTRA", nullptr);
    struct C {
        const char* nombre;
        const char* cadena;
        const char* odbc;
    };
    const C casos[] = {
        {"sql_server", "PROVIDER=SQLOLEDB;Server=srv1;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;",
         "DRIVER=ODBC Driver 18 for SQL Server;SERVER=srv1;DATABASE=GESTION;UID=GESTION;PWD=GESTION;"},
        {"instance_and_extended", "PROVIDER=SQLOLEDB;Server=srv1\\QUORVIX;Database =G;UId=u;Pwd=\"p;q\";Connect Timeout=5;Application Name=Ixo;Encrypt=no",
         "DRIVER=ODBC Driver 18 for SQL Server;SERVER=srv1\\QUORVIX;DATABASE=G;UID=u;PWD={p;q};APP=Ixo;Encrypt=no;"},
        {"integrated_security", "PROVIDER=SQLOLEDB;Server=s;Database =G;Integrated Security=SSPI;",
         "DRIVER=ODBC Driver 18 for SQL Server;SERVER=s;DATABASE=G;Trusted_Connection=yes;"},
        {"oracle", "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;", "DRIVER=Oracle ODBC Driver;DBQ=ORCL;UID=u;PWD=p;"},
        {"jet", "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/datos/x.mdb;User ID=Admin;Password=;", "DRIVER=MDBTools;DBQ=/datos/x.mdb;"},
        {"driver_as_given", "DRIVER={SQLite3};Database=/tmp/x.sqlite", "DRIVER={SQLite3};Database=/tmp/x.sqlite"},
        {"msdasql_dropped", "Provider=MSDASQL;DSN=Gestion;UID=x", "DSN=Gestion;UID=x;"},
    };
    for (const auto& c : casos) EXPECT_EQ(odbc::CadenaOdbc(ResolverDestino(c.cadena)), c.odbc) << c.nombre;

    Variable freetds("CONSULTAIXO_ODBC_DRIVER", "FreeTDS");
    Variable extra("CONSULTAIXO_ODBC_EXTRA", "TDS_Version=7.4");
    EXPECT_EQ(odbc::CadenaOdbc(ResolverDestino("PROVIDER=SQLOLEDB;Server=10.0.0.5,1433;Database =G;UId=u;Pwd=p;")),
              "DRIVER=FreeTDS;SERVER=10.0.0.5;PORT=1433;DATABASE=G;UID=u;PWD=p;ClientCharset=UTF-8;TDS_Version=7.4;");
}

TEST(Diagnosticos, SqlStatesMapToRunTimeNumbers) {
    struct C {
        const char* estado;
        int nativoDriver;
        std::int32_t numero;
        std::int32_t nativo;
    };
    const C casos[] = {
        {"08S01", 10054, hr::Unspecified, nativo::RedCaida}, {"08003", 0, hr::Unspecified, nativo::RedCaida},
        {"HYT00", 0, hr::Timeout, 0},                        {"HYT00", 1222, hr::Timeout, 1222},
        {"08001", 0, hr::Unspecified, nativo::RedCaida},     {"23000", 2627, hr::IntegrityViolation, 2627},
        {"42S02", 208, hr::TableNotFound, 208},              {"42000", 102, hr::SyntaxError, 102},
        {"42S22", 207, hr::SyntaxError, 207},                {"22001", 8152, hr::DataOverflow, 8152},
        {"22007", 242, -2147217913, 242},                    {"28000", 18456, -2147217843, 18456},
        {"IM002", 0, hr::Unspecified, 0},
    };
    for (const auto& c : casos) {
        DbError e = odbc::MapearDiagnostico(c.estado, c.nativoDriver, "m");
        EXPECT_EQ(e.Number, c.numero) << c.estado;
        EXPECT_EQ(e.NativeError, c.nativo) << c.estado;
        EXPECT_EQ(e.SQLState, c.estado);
    }
    EXPECT_EQ(odbc::DialectoDeDbms("Microsoft SQL Server"), odbc::Dialecto::SqlServer);
    EXPECT_EQ(odbc::DialectoDeDbms("SQLite"), odbc::Dialecto::Sqlite);
    EXPECT_EQ(odbc::DialectoDeDbms("Oracle"), odbc::Dialecto::Oracle);
}

// The SQL Server form goes through the configured driver: served here by the SQLite driver,
// which takes DATABASE as its file, the route is exercised end to end.
TEST_F(Odbc, SqlServerFormReachesTheConfiguredDriver) {
    CrearArchivoSqlite(tmp / "G.sqlite", "CREATE TABLE T (a INT); INSERT INTO T VALUES (7);");
    {
        Variable driver("CONSULTAIXO_ODBC_DRIVER", "SQLite3");
        Connection cnn;
        cnn.Open("PROVIDER=SQLOLEDB;Server=localhost;Database =" + (tmp / "G.sqlite").string() + ";UId=G;Pwd=G;Connect Timeout=5;");
        EXPECT_EQ(cnn.Dbms(), "SQLite");
        EXPECT_EQ(Consultar(cnn, "SELECT TOP 1 a FROM dbo.T with(nolock)"), (Filas{{Variant(7)}}));
    }
    for (const char* cadena : {"PROVIDER=SQLOLEDB;Server=srv1;Database =G;UId=G;Pwd=G;Connect Timeout=1;",
                               "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;",
                               "DRIVER={Ningun Driver};X=1", "DSN=ixo_no_existe"}) {
        Variable driver("CONSULTAIXO_ODBC_DRIVER", "Ningun Driver SQL");
        Variable oracle("CONSULTAIXO_ODBC_ORACLE_DRIVER", "Ningun Driver Oracle");
        Connection cnn;
        EXPECT_NE(NumeroDeError([&] { cnn.Open(cadena); }), 0) << cadena;
        ASSERT_FALSE(cnn.GetErrors().Empty()) << cadena;
        EXPECT_EQ(cnn.GetErrors().Item(0).Source, "ODBC");
        EXPECT_FALSE(cnn.GetErrors().Item(0).SQLState.empty()) << cadena;
        EXPECT_EQ(cnn.State(), adStateClosed);
    }
}

TEST_F(Odbc, JetFilesReportJetStates) {
    test::EscribirBytes(tmp / "roto.mdb", "esto no es una base de Access");
    struct C {
        std::string archivo;
        const char* estado;
    };
    const C casos[] = {{(tmp / "falta.mdb").string(), "3024"},
                       {(tmp / "no_hay_carpeta" / "x.mdb").string(), "3044"},
                       {(tmp / "roto.mdb").string(), "3051"}};
    for (const auto& c : casos) {
        Connection cnn;
        EXPECT_EQ(NumeroDeError([&] { cnn.Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + c.archivo + ";User ID=Admin;Password=;"); }),
                  hr::Unspecified);
        ASSERT_FALSE(cnn.GetErrors().Empty());
        EXPECT_EQ(cnn.GetErrors().Item(0).SQLState, c.estado) << c.archivo;
    }
    EXPECT_FALSE(std::filesystem::exists(tmp / "falta.mdb"));
}

// The path every other DBMS takes (statements as written, SQLTables/SQLColumns, primary keys,
// manual commit, typed parameters), driven through the SQLite driver with its dialect switched off.
TEST_F(Odbc, GenericPathThroughARealDriver) {
    CrearArchivoSqlite(tmp / "G.sqlite",
                       "CREATE TABLE CLIENTES (Codigo VARCHAR(10) PRIMARY KEY, Alta DATETIME, Saldo DECIMAL(18,4), N INT);"
                       "CREATE TABLE MOVS (Nro INT, Detalle VARCHAR(10));"
                       "INSERT INTO CLIENTES VALUES ('A', '2024-03-15 00:00:00', 10.5, 1);");
    Variable generico("CONSULTAIXO_ODBC_DIALECTO", "generico");
    Connection cnn;
    cnn.Open("DRIVER=SQLite3;Database=" + (tmp / "G.sqlite").string() + ";NoCreat=1;");
    EXPECT_EQ(cnn.Dbms(), "SQLite");

    auto tablas = cnn.OpenSchema(adSchemaTables, {Variant(), Variant(), Variant("clientes"), Variant()});
    ASSERT_FALSE(tablas->EOF());
    EXPECT_EQ((*tablas)["TABLE_NAME"], Variant("CLIENTES"));
    auto columnas = cnn.OpenSchema(adSchemaColumns, {Variant(), Variant(), Variant("CLIENTES"), Variant()});
    std::vector<std::string> nombres;
    for (; !columnas->EOF(); columnas->MoveNext()) nombres.push_back((*columnas)["COLUMN_NAME"].Texto());
    EXPECT_EQ(nombres, (std::vector<std::string>{"Codigo", "Alta", "Saldo", "N"}));

    Recordset rs;  // keyed table: written back by its primary key
    rs.Open("SELECT * FROM CLIENTES WHERE Codigo = 'A'", cnn, adOpenDynamic, adLockOptimistic);
    EXPECT_EQ(rs["Alta"], Variant(FechaHora{2024, 3, 15, 0, 0, 0}));
    EXPECT_EQ(rs["Saldo"], Variant(Moneda::DesdeDiezmilesimos(105000)));
    rs.Fields("Saldo").SetValue(Moneda::DesdeDiezmilesimos(12345));
    rs.Fields("N").SetValue(2);
    rs.Update();
    rs.AddNew();
    rs.Fields("Codigo").SetValue("B");
    rs.Fields("N").SetValue(3);
    rs.Update();
    rs.Close();
    EXPECT_EQ(Consultar(cnn, "SELECT Codigo, Saldo, N FROM CLIENTES ORDER BY Codigo"),
              (Filas{{Variant("A"), Moneda::DesdeDiezmilesimos(12345), Variant(2)}, {Variant("B"), Variant(Null{}), Variant(3)}}));

    Ejecutar(cnn, "INSERT INTO MOVS VALUES (1, 'x')");
    Recordset m;  // no key: located by every original value
    m.Open("SELECT * FROM MOVS", cnn, adOpenDynamic, adLockOptimistic);
    m.Fields("Detalle").SetValue("y");
    m.Update();
    m.Delete();
    m.Close();
    EXPECT_EQ(Contar(cnn, "MOVS"), 0);

    cnn.BeginTrans();
    EXPECT_EQ(Ejecutar(cnn, "UPDATE CLIENTES SET N = 9"), 2);
    cnn.RollbackTrans();
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE N = 9"), 0);
    cnn.BeginTrans();
    Ejecutar(cnn, "DELETE FROM CLIENTES WHERE Codigo = 'B'");
    cnn.CommitTrans();
    EXPECT_EQ(Contar(cnn, "CLIENTES"), 1);
    EXPECT_EQ(NumeroDeError([&] { cnn.CommitTrans(); }), hr::Unspecified);
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, 3902);

    EXPECT_NE(NumeroDeError([&] { Ejecutar(cnn, "SELECT * FROM NO_EXISTE"); }), 0);
    ASSERT_FALSE(cnn.GetErrors().Empty());
    EXPECT_EQ(cnn.GetErrors().Item(0).Source, "ODBC");
    EXPECT_NE(cnn.GetErrors().Item(0).Description.find("no such table"), std::string::npos);
}

// What a new connection is told, per DBMS: the isolation level asked for, and day-first dates on
// SQL Server. Recorded at the seam where the provider talks to the connection handle.
namespace {
class Grabadora : public odbc::CanalSesion {
public:
    bool Atributo(int atributo, std::intptr_t valor) override {
        hechos.push_back(std::to_string(atributo) + "=" + std::to_string(valor));
        return !rechazaAtributos;
    }
    void Ejecutar(const std::string& sql) override {
        hechos.push_back(sql);
        if (rechazaSentencias) throw FalloProveedor(DbError{hr::Unspecified, "not a recognized SET option", "42000", 195, "ODBC"});
    }
    std::vector<std::string> hechos;
    bool rechazaAtributos = false, rechazaSentencias = false;
};
}  // namespace

TEST(SesionOdbc, IsolationAndDateFormatPerDbms) {
    const std::string iso = std::to_string(SQL_ATTR_TXN_ISOLATION) + "=";
    struct C {
        const char* nombre;
        odbc::Dialecto d;
        int nivel;
        bool rechaza;
        std::vector<std::string> hechos;
    };
    const C casos[] = {
        {"sql_server", odbc::Dialecto::SqlServer, adXactReadUncommitted, false,
         {iso + std::to_string(SQL_TXN_READ_UNCOMMITTED), "SET DATEFORMAT dmy"}},
        {"sql_server_sin_nivel", odbc::Dialecto::SqlServer, adXactUnspecified, false, {"SET DATEFORMAT dmy"}},
        {"sqlite", odbc::Dialecto::Sqlite, adXactReadUncommitted, false, {iso + std::to_string(SQL_TXN_READ_UNCOMMITTED)}},
        // Oracle has no read uncommitted: the refusal leaves its own level, and the open goes on.
        {"oracle_rechaza", odbc::Dialecto::Oracle, adXactReadUncommitted, true, {iso + std::to_string(SQL_TXN_READ_UNCOMMITTED)}},
        {"otro_serializable", odbc::Dialecto::Otro, adXactSerializable, false, {iso + std::to_string(SQL_TXN_SERIALIZABLE)}},
    };
    for (const C& c : casos) {
        Grabadora g;
        g.rechazaAtributos = c.rechaza;
        EXPECT_NO_THROW(odbc::PrepararSesion(c.d, c.nivel, g)) << c.nombre;
        EXPECT_EQ(g.hechos, c.hechos) << c.nombre;
    }
    // A SQL Server that refuses day-first dates must not be used: the open fails with its message.
    Grabadora g;
    g.rechazaSentencias = true;
    EXPECT_THROW(odbc::PrepararSesion(odbc::Dialecto::SqlServer, adXactReadUncommitted, g), FalloProveedor);
}

// Through the real driver: the driver manager's trace shows the isolation level reaching the
// SQLite ODBC driver when it is set on the open connection and again when the same Connection
// opens anew (a reconnection). The trace settings are read when a process first creates its ODBC
// environment, so the connection runs in a child process whose ODBCSYSINI turns the trace on.
TEST_F(Odbc, IsolationReachesTheDriverAndSurvivesAReopen) {
    CrearArchivoSqlite(tmp / "G.sqlite", "CREATE TABLE T (a INT);");
    const auto ini = tmp / "ini";
    std::filesystem::create_directories(ini);
    // The driver manager keeps only about 60 characters of the trace file's path: a short one.
    char corta[] = "/tmp/ixo-odbc-XXXXXX";
    ASSERT_NE(mkdtemp(corta), nullptr);
    const std::filesystem::path rastro = std::filesystem::path(corta) / "r.log";
    struct Borrar {
        std::filesystem::path p;
        ~Borrar() {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
    } borrar{corta};
    {
        std::ifstream sistema("/etc/odbcinst.ini");
        std::stringstream texto;
        texto << sistema.rdbuf();
        std::ofstream(ini / "odbcinst.ini") << texto.str() << "\n[ODBC]\nTrace=Yes\nTraceFile=" << rastro.string() << "\n";
    }
    const std::string cadena = "DRIVER=SQLite3;Database=" + (tmp / "G.sqlite").string() + ";NoCreat=1;";
    const pid_t hijo = fork();
    if (hijo == 0) {
        setenv("ODBCSYSINI", ini.c_str(), 1);
        int r = 0;
        try {
            Connection cnn;
            cnn.Open(cadena);                                // no level asked for: nothing sent
            Ejecutar(cnn, "INSERT INTO T VALUES (1)");
            cnn.SetIsolationLevel(adXactReadUncommitted);  // on the open connection
            cnn.Close();
            cnn.Open(cadena);                                // the same object opens again
            if (cnn.IsolationLevel() != adXactReadUncommitted) r = 2;
        } catch (...) {
            r = 1;
        }
        _exit(r);
    }
    int estado = -1;
    waitpid(hijo, &estado, 0);
    ASSERT_TRUE(WIFEXITED(estado));
    ASSERT_EQ(WEXITSTATUS(estado), 0);
    std::ifstream f(rastro);
    ASSERT_TRUE(f) << "no trace: the ODBC environment was created before ODBCSYSINI was set";
    // Each SQLSetConnectAttr of the isolation level, with the value it carried.
    std::vector<std::string> valores;
    std::vector<int> conexiones;  // how many SQLDriverConnect calls had returned before it
    int conectadas = 0;
    bool enIsolation = false;
    for (std::string l; std::getline(f, l);) {
        if (l.find("[SQLDriverConnect.c]") != std::string::npos) ++conectadas;
        if (l.find("Attribute = SQL_ATTR_TXN_ISOLATION") != std::string::npos) {
            enIsolation = true;
        } else if (enIsolation && l.find("Value = ") != std::string::npos) {
            valores.push_back(l.substr(l.find("Value = ") + 8));
            conexiones.push_back(conectadas);
            enIsolation = false;
        }
    }
    EXPECT_EQ(valores, (std::vector<std::string>{"0x1", "0x1"}));  // SQL_TXN_READ_UNCOMMITTED twice
    // The second comes with the second connection, before anything else is asked of it.
    ASSERT_EQ(conexiones.size(), 2u);
    EXPECT_LT(conexiones[0], conexiones[1]);
}
