// Creating the database files, the test fixture built on them, and the SQL Server scripts kept in
// step with the embedded schema.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "ayuda.h"
#include "common/errores.h"
#include "data/esquema/esquema.h"
#include "empresa_fixture.h"

namespace ixo::test {
namespace {

using namespace esquema_ayuda;

// Reads a script from the folder given by IXO_SQL_DIR at build time and returns its whole content
// as a string.
std::string LeerSql(const std::string& relativo) { return LeerBytes(std::filesystem::path(IXO_SQL_DIR) / relativo); }

// The schema texts built into the program must equal the script files byte for byte, so editing
// one without the other fails.
TEST(EsquemaCreacion, ElProgramaLlevaElEsquemaActual) {
    EXPECT_EQ(std::string(esquema::SqlEmpresa()), LeerSql("sqlite/empresa.sql"));
    EXPECT_EQ(std::string(esquema::SqlEstadisticas()), LeerSql("sqlite/estadisticas.sql"));
}

// A company's database must never be overwritten by a creation aimed at the wrong path.
TEST(EsquemaCreacion, NoTocaUnArchivoExistente) {
    // A fresh folder, so the only file present is the one written next.
    CarpetaTemporal dir;
    // The content is plain text rather than a database, so any overwrite shows up as a change in
    // bytes.
    EscribirBytes(dir / "EMPRESA.sqlite", "datos de la empresa");
    // Both creation functions are tried on the same existing path.
    for (auto crear : {&esquema::CrearBaseEmpresa, &esquema::CrearBaseEstadisticas}) {
        // The call must throw ErrorEjecucion carrying kErrorArchivoExiste. An exception of any
        // other type escapes the catch and fails the test.
        try {
            crear(dir / "EMPRESA.sqlite");
            ADD_FAILURE() << "created over an existing file";
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Numero(), esquema::kErrorArchivoExiste);
        }
    }
    // The file keeps its bytes after both refused attempts.
    EXPECT_EQ(LeerBytes(dir / "EMPRESA.sqlite"), "datos de la empresa");
}

// The second statement re-creates table A, so creation fails partway through the script.
TEST(EsquemaCreacion, UnEsquemaQueFallaNoDejaArchivos) {
    CarpetaTemporal dir;
    EXPECT_THROW(esquema::CrearBaseSqlite(dir / "X.sqlite", "CREATE TABLE A (X INT); CREATE TABLE A (Y INT);"),
                 ErrorEjecucion);
    // No partial database file is left behind after the failure.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Ruta()));
    // Opening a path that does not exist throws instead of creating an empty database there.
    EXPECT_THROW(esquema::BaseSqlite(dir / "X.sqlite"), ErrorEjecucion) << "a missing file is never created";
    EXPECT_TRUE(std::filesystem::is_empty(dir.Ruta()));
}

// The fixture rewrites CONSULTAIXO_DATA while it lives, so the process's previous value is saved
// here and restored at the end.
TEST(EsquemaCreacion, LaBaseDePruebaApuntaLosDatosASuCarpetaMientrasVive) {
    const char* previo = std::getenv("CONSULTAIXO_DATA");
    const std::optional<std::string> anterior = previo ? std::optional<std::string>(previo) : std::nullopt;
    // A value different from the fixture's folder, so both the change and the restore are visible.
    setenv("CONSULTAIXO_DATA", "/otra/carpeta", 1);
    {
        // A base named GESTION creates GESTION.sqlite next to VL_ESTADISTICAS.sqlite in its own
        // folder.
        BaseEmpresa base("GESTION");
        EXPECT_EQ(std::string(std::getenv("CONSULTAIXO_DATA")), base.Carpeta().string());
        EXPECT_TRUE(std::filesystem::exists(base.Carpeta() / "GESTION.sqlite"));
        EXPECT_TRUE(std::filesystem::exists(base.Carpeta() / "VL_ESTADISTICAS.sqlite"));

        // The key has surrounding blanks and mixed case, and the query below finds it as
        // TITULOCLIENTES with value 1120.
        base.Configurar(" TituloClientes ", "1120");
        // The statistics configuration is expected under group BaseDeDatos, as the query after
        // this one reads it.
        base.ConfigurarEstadisticas("TimeOut", "120");
        // The apostrophe in the business name checks that AgregarCliente quotes its values. ACME
        // becomes the customer's CODIGOOPCIONAL.
        base.AgregarCliente("11201001", "O'BRIEN SA", "30-71234567-1", "   1", "ACME");
        EXPECT_EQ(base.Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TITULOCLIENTES'"), "1120");
        EXPECT_EQ(base.Estadisticas().Valor("SELECT GRUPO || '=' || VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TIMEOUT'"),
                  "BaseDeDatos=120");
        EXPECT_EQ(base.Valor("SELECT razon_social FROM VT_CLIENTES WHERE CODIGOOPCIONAL = 'ACME'"), "O'BRIEN SA");
        // Adding a customer also leaves exactly one account with that code marked TIPOVISTA 'CL'.
        EXPECT_EQ(base.Contar("MA_CUENTAS", "CODIGO = '11201001' AND TIPOVISTA = 'CL'"), 1);
    }
    // After the fixture is destroyed, the variable holds the value set before it again.
    EXPECT_EQ(std::string(std::getenv("CONSULTAIXO_DATA")), "/otra/carpeta");
    // The environment the test found is restored, including removal when the variable was unset.
    if (anterior) setenv("CONSULTAIXO_DATA", anterior->c_str(), 1);
    else unsetenv("CONSULTAIXO_DATA");
}

// The block of "CREATE TABLE dbo.<name> (" up to its closing line, or "" when absent.
std::string BloqueTabla(const std::string& texto, const std::string& tabla) {
    // The table name is placed into the pattern unescaped, and the match ignores case.
    std::smatch m;
    std::regex inicio("CREATE TABLE dbo\\." + tabla + " \\(", std::regex::icase);
    if (!std::regex_search(texto, m, inicio)) return "";
    // The block starts at the CREATE TABLE text itself.
    auto desde = static_cast<std::size_t>(m.position(0));
    // It ends before the first "\n);" after the start. If that closing line is absent, find
    // returns npos and substr keeps the rest of the text.
    return texto.substr(desde, texto.find("\n);", desde) - desde);
}

// Decides whether a script block declares a column.
bool Nombra(const std::string& bloque, const std::string& nombre) {
    // Names with a blank or hyphen must appear bracketed. For example, "numero asiento" must
    // appear as [NUMERO ASIENTO], compared upper-cased.
    if (nombre.find_first_of(" -") != std::string::npos) return Mayus(bloque).find("[" + Mayus(nombre) + "]") != std::string::npos;
    // Other names must match as whole words, so "Cuenta" is not found inside "CabCuenta".
    return std::regex_search(bloque, std::regex("\\b" + nombre + "\\b", std::regex::icase));
}

// The SQL Server scripts cannot run here; this keeps them from drifting away from the schema the
// tests do run: same tables with the same columns, same views, same named keys and triggers.
TEST(EsquemaCreacion, LosScriptsDeSqlServerTienenElMismoEsquema) {
    // The checks below read both the company and the statistics databases.
    BaseEmpresa base;
    // Each database is paired with the script file name shared by its SQLite and SQL Server
    // versions.
    const std::pair<esquema::BaseSqlite*, std::string> kPares[] = {
        {&base.Empresa(), "empresa.sql"}, {&base.Estadisticas(), "estadisticas.sql"}};
    // Each pair is checked in turn.
    for (auto [b, archivo] : kPares) {
        SCOPED_TRACE(archivo);
        // The SQL Server script is only read as text. Its statements never run here.
        const std::string servidor = LeerSql("sqlserver/" + archivo);
        const std::string embebido = LeerSql("sqlite/" + archivo);
        std::size_t tablas = 0;
        // SQLite's own objects (sqlite_ prefix) are left out, and so are indexes, which are
        // checked separately below.
        for (auto& f : b->Filas("SELECT name, type, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                "AND type IN ('table', 'view', 'trigger')")) {
            // sql can be NULL in sqlite_master, and it is read as an empty text in that case.
            const std::string nombre = *f[0], tipo = *f[1], sql = f[2].value_or("");
            if (tipo == "table") {
                ++tablas;
                const std::string bloque = BloqueTabla(servidor, nombre);
                ASSERT_FALSE(bloque.empty()) << "table " << nombre;
                for (auto& c : b->Filas("SELECT name FROM pragma_table_xinfo(?)", {nombre}))
                    EXPECT_TRUE(Nombra(bloque, *c[0])) << nombre << "." << *c[0];
            } else if (tipo == "view") {
                // Views are checked only by name. Their bodies are not compared.
                EXPECT_TRUE(std::regex_search(servidor, std::regex("CREATE VIEW dbo\\." + nombre + " AS", std::regex::icase)))
                    << "view " << nombre;
            } else if (sql.find("INSTEAD OF") == std::string::npos) {
                // Views over one table are updatable on SQL Server; other triggers must exist there too.
                EXPECT_TRUE(std::regex_search(servidor, std::regex("CREATE TRIGGER dbo\\." + nombre + " ", std::regex::icase)))
                    << "trigger " << nombre;
            }
        }
        // The count of "CREATE TABLE " occurrences must equal the number of SQLite tables, so an
        // extra table in the SQL Server script fails. The search is case-sensitive and counts the
        // text wherever it appears.
        const std::regex crearTabla("CREATE TABLE ");
        EXPECT_EQ(static_cast<std::size_t>(std::distance(
                      std::sregex_iterator(servidor.begin(), servidor.end(), crearTabla), std::sregex_iterator())),
                  tablas);
        // Each named key clause of the SQLite script must appear verbatim in the SQL Server
        // script, with the same name and kind.
        std::regex restriccion(R"(CONSTRAINT (\w+) (PRIMARY KEY|UNIQUE))");
        for (std::sregex_iterator i(embebido.begin(), embebido.end(), restriccion), fin; i != fin; ++i)
            EXPECT_NE(servidor.find((*i)[0].str()), std::string::npos) << (*i)[0];
        // Indexes on plain columns; SQL Server has no index on an expression without a computed column.
        std::regex indice(R"(CREATE INDEX (\w+) ON (\w+) \((\w+)\s*[,)])");
        // The SQL Server script must create the same index name on the same table under the dbo
        // schema.
        for (std::sregex_iterator i(embebido.begin(), embebido.end(), indice), fin; i != fin; ++i)
            EXPECT_NE(servidor.find("CREATE INDEX " + (*i)[1].str() + " ON dbo." + (*i)[2].str()), std::string::npos)
                << (*i)[0];
    }
}

}  // namespace
}  // namespace ixo::test
