// Connection strings: parsing and the provider each form selects.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/errores.h"
#include "data/platform/connection_string.h"
#include "data/platform/provider.h"

using namespace ixo::db;

// Lookup ignores key case and the spaces around keys and values, so "database" finds "Database ".
// The empty pair in ";;" is skipped. The later "connect timeout = 7" replaces the earlier 5. A
// quoted value keeps its semicolon, and inside braces a doubled "}}" stands for one "}", so
// "{x}}y}" gives "x}y".
TEST(CadenaConexion, KeysAreTrimmedCaseInsensitiveAndTheLastOneWins) {
    auto c = CadenaConexion::Parse("PROVIDER=SQLOLEDB;Server=srv1;Database =GESTION;UId=GESTION;Pwd=\"a;b\";;Connect Timeout=5; connect timeout = 7 ;Ext={x}}y}");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Valor({"database"}), "GESTION");
    EXPECT_EQ(c->Valor({"PWD"}), "a;b");
    EXPECT_EQ(c->Valor({"Connect Timeout"}), "7");
    EXPECT_EQ(c->Valor({"ext"}), "x}y");
    EXPECT_EQ(c->Valor({"Nada"}), std::nullopt);
}

// Each string is refused for its own reason: a segment with no "=", an unclosed quote, text after
// a closing quote, or an empty key.
TEST(CadenaConexion, MalformedStringsAreRejected) {
    for (const char* s : {"garbage", "Server=x;garbage;", "Pwd=\"abc;", "Pwd='a'b;", "=x"})
        EXPECT_FALSE(CadenaConexion::Parse(s)) << s;
}

TEST(ResolverDestino, EachFormSelectsItsProvider) {
    // The data folder set here is where the Sqlite form places its file, as checked below.
    setenv("CONSULTAIXO_DATA", "/datos/ixo", 1);
    struct C {
        const char* cadena;
        TipoDestino tipo;
        const char* base;
    };
    // Server SQLITE, in any case or as "(sqlite)", selects Sqlite even under the SQLOLEDB
    // provider, and any other server selects SQL Server. Jet keeps its Data Source unchanged.
    // DRIVER and DSN forms, even lower-case or with leading spaces, go to ODBC directly with no
    // database name.
    const C casos[] = {
        {"PROVIDER=SQLOLEDB;Server=SQLITE;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;", TipoDestino::Sqlite, "GESTION"},
        {"PROVIDER=SQLOLEDB;Server=(sqlite);Database =VL_ESTADISTICAS;UId=x;Pwd=x;", TipoDestino::Sqlite, "VL_ESTADISTICAS"},
        // the private copy the reconnection builds
        {"PROVIDER=SQLOLEDB;Server=Sqlite;Database =GESTION;UId=G;Pwd=G;Connect Timeout=5;;Connect Timeout=5", TipoDestino::Sqlite, "GESTION"},
        {"PROVIDER=SQLOLEDB;Server=srv1;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;", TipoDestino::SqlServer, "GESTION"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;", TipoDestino::Oracle, "ORCL"},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =c:\\datos\\x.mdb;User ID=Admin;Password=;", TipoDestino::Jet, "c:\\datos\\x.mdb"},
        {"PROVIDER=Microsoft.Jet.OLEDB.3.51;Data Source =/tmp/x.mdb;", TipoDestino::Jet, "/tmp/x.mdb"},
        {"DRIVER={SQLite3};Database=/tmp/x.sqlite", TipoDestino::OdbcDirecto, ""},
        {"  dsn=Gestion;UID=x", TipoDestino::OdbcDirecto, ""},
    };
    for (const auto& c : casos) {
        Destino d = ResolverDestino(c.cadena);
        EXPECT_EQ(d.tipo, c.tipo) << c.cadena;
        EXPECT_EQ(d.baseDatos, c.base) << c.cadena;
    }
    // "/datos/ixo" plus "GESTION" plus ".sqlite" gives the file, and "Connect Timeout=5" gives 5.
    Destino d = ResolverDestino(casos[0].cadena);
    EXPECT_EQ(d.archivo, std::filesystem::path("/datos/ixo/GESTION.sqlite"));
    EXPECT_EQ(d.tiempoConexion, 5);
}

TEST(ResolverDestino, BadStringsGiveTheirErrors) {
    struct C {
        const char* cadena;
        std::int32_t numero;
        std::int32_t nativo;
    };
    // Names with parent-directory steps, empty names and drive-prefixed names are refused as
    // unopenable. A non-numeric timeout counts as a malformed string.
    const C casos[] = {
        {"Provider=Acme.Db.1;Data Source=x", hr::ProviderNotFound, 0},
        {"garbage", -2147217805, 0},
        {"", -2147217805, 0},
        {"PROVIDER=SQLOLEDB;Server=SQLITE;Database =../../etc/passwd;", hr::Unspecified, nativo::NoSePudoAbrir},
        {"PROVIDER=SQLOLEDB;Server=SQLITE;Database =;", hr::Unspecified, nativo::NoSePudoAbrir},
        {"PROVIDER=SQLOLEDB;Server=SQLITE;Database =C:x;", hr::Unspecified, nativo::NoSePudoAbrir},
        {"PROVIDER=SQLOLEDB;Server=x;Connect Timeout=abc;", -2147217805, 0},
    };
    for (const auto& c : casos) {
        // Every case must throw, so a return counts as a failure.
        try {
            ResolverDestino(c.cadena);
            ADD_FAILURE() << "accepted: " << c.cadena;
        } catch (const FalloProveedor& f) {
            // Each rejection carries exactly one error record, with a non-empty description.
            ASSERT_EQ(f.Errores().size(), 1u);
            EXPECT_EQ(f.Errores()[0].Number, c.numero) << c.cadena;
            EXPECT_EQ(f.Errores()[0].NativeError, c.nativo) << c.cadena;
            EXPECT_FALSE(f.Errores()[0].Description.empty());
        }
    }
}
