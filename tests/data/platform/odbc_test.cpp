// The ODBC provider: the strings it hands the driver manager, how diagnostics map, and the
// forms that reach drivers this machine has (SQLite, MDBTools) or lacks (SQL Server, Oracle).
#include "data/platform/odbc/dialect.h"
#include "data/platform/odbc/errors.h"
#include "suite.h"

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
        {"HYT00", 0, hr::Unspecified, nativo::RedCaida},     {"23000", 2627, hr::IntegrityViolation, 2627},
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
