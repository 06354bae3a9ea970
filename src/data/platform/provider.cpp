/*
 * Holds the engine-independent parts of the data layer. It classifies declared SQL types and turns
 * text read from an engine into typed Variants. It turns provider failures into run-time errors
 * while filling the Errors collection, supplies ADO error texts and builds schema rowset cursors.
 * TipoDeDeclaracion yields the TipoDato that ValorDeTexto and TipoOleDb then rely on, and
 * LanzarFallo is the single path by which FalloProveedor and other standard exceptions become
 * ErrorEjecucion. AbrirProveedor resolves the connection string once and sends SQLite targets to
 * the embedded provider and everything else to ODBC.
 */
#include "data/platform/provider.h"

#include <cstdlib>

#include "common/errores.h"
#include "data/platform/connection.h"
#include "data/platform/connection_string.h"
#include "data/platform/lexico.h"
#include "data/platform/sqlite/connection.h"
#ifdef IXO_CON_ODBC
#include "data/platform/odbc/connection.h"
#endif

namespace ixo::db {

namespace {
// The runtime_error message is the first record's description, or a generic text when there are no
// records.
std::string Resumen(const std::vector<DbError>& e) { return e.empty() ? std::string("database error") : e.front().Description; }

bool Contiene(const std::string& s, std::string_view x) { return s.find(x) != std::string::npos; }
}  // namespace

// The base is built before errores_, so Resumen reads `e` before it is moved into the member.
FalloProveedor::FalloProveedor(std::vector<DbError> e) : std::runtime_error(Resumen(e)), errores_(std::move(e)) {}

// Any number without its own text falls through to the generic description.
std::string DescripcionAdo(std::int32_t n) {
    switch (n) {
        case hr::ObjectClosed: return "Operation is not allowed when the object is closed.";
        case hr::ObjectOpen: return "Operation is not allowed when the object is open.";
        case hr::ConnectionUnusable: return "The connection cannot be used to perform this operation. It is either closed or invalid in this context.";
        case hr::NotAllowedInContext: return "Operation is not allowed in this context.";
        case hr::ProviderNotFound: return "Provider cannot be found. It may not be properly installed.";
        case hr::EofOrBof: return "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";
        case hr::ItemNotFound: return "Item cannot be found in the collection corresponding to the requested name or ordinal.";
        case 3251: return "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.";
        case 3001: return "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another.";
        default: return "Database access error.";
    }
}

// Never returns: every call throws ErrorEjecucion with the ADO text for `numero`.
void ErrorAdo(std::int32_t numero, const char* origen) { throw ErrorEjecucion(numero, DescripcionAdo(numero), origen); }

TipoDato TipoDeDeclaracion(std::string_view declarado, int* largo) {
    // Upper-casing makes every match below ignore case.
    std::string t = sql::MayusculasAscii(declarado);
    if (largo) {
        *largo = 0;
        auto p = t.find('(');
        // The length is the number right after the first '(': for "DECIMAL(10,2)", atoi stops at
        // the comma and reads 10.
        if (p != std::string::npos) *largo = std::atoi(t.c_str() + p + 1);
    }
    // The base name drops everything from '(' and any trailing blanks, so "VARCHAR (10)" and
    // "varchar(10)" both give "VARCHAR".
    auto base = t.substr(0, t.find('('));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    // All tests are substring matches, so their order decides overlaps; this one covers SMALLMONEY
    // and DECIMAL and discards their length.
    if (Contiene(base, "MONEY") || Contiene(base, "DEC") || Contiene(base, "NUMERIC")) {
        if (largo) *largo = 0;
        return TipoDato::Moneda;
    }
    // Date, boolean and double types return the length as parsed; only Moneda, Entero, Otro and
    // the unbounded text forms reset it to 0.
    if (Contiene(base, "DATE") || Contiene(base, "SMALLDATETIME")) return TipoDato::Fecha;
    if (base == "TIMESTAMP") return TipoDato::Fecha;
    if (Contiene(base, "BOOL")) return TipoDato::Booleano;
    // INTEGER, BIGINT, SMALLINT and TINYINT all contain INT; BIT must match exactly.
    if (Contiene(base, "INT") || base == "BIT") {
        if (largo) *largo = 0;
        return TipoDato::Entero;
    }
    if (Contiene(base, "CHAR") || Contiene(base, "TEXT") || Contiene(base, "CLOB") || base == "STRING" || base == "SYSNAME") {
        // TEXT, CLOB and any (MAX) declaration have no fixed length, so "NVARCHAR(MAX)" gives
        // Texto with length 0, while "CHAR(5)" keeps 5.
        if (largo && (Contiene(base, "TEXT") || Contiene(base, "CLOB") || Contiene(t, "MAX"))) *largo = 0;
        return TipoDato::Texto;
    }
    // The prefixes match FLOAT, FLOAT8, DOUBLE and DOUBLE PRECISION.
    if (Contiene(base, "REAL") || Contiene(base, "FLOA") || Contiene(base, "DOUB")) return TipoDato::Doble;
    if (largo) *largo = 0;
    return TipoDato::Otro;
}

bool PareceFechaIso(std::string_view s) {
    static const char patron[] = "dddd-dd-dd dd:dd:dd";
    // The pattern has 19 characters (sizeof counts the terminator), so only texts of exactly that
    // length are examined.
    if (s.size() != sizeof patron - 1) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (patron[i] == 'd' ? (s[i] < '0' || s[i] > '9') : s[i] != patron[i]) return false;
    }
    // The shape check accepts any digits, such as 99 in the month place, so FechaHora::Parse
    // decides whether the values form a date.
    return FechaHora::Parse(s).has_value();
}

namespace {
// A whole-text number in C form ("-12", "3.5", "1e3"); false for anything else.
bool NumeroCompleto(std::string_view s, double* d = nullptr) {
    // The copy gives strtod a terminated string. A leading blank is refused even though strtod
    // would skip it, and any text after the number makes `*fin` non-zero: "3.5x" is false, "1e3"
    // gives 1000.
    if (s.empty() || s.size() > 60) return false;
    std::string z(s);
    char* fin = nullptr;
    double v = std::strtod(z.c_str(), &fin);
    if (fin == z.c_str() || *fin != '\0' || z.front() == ' ') return false;
    if (d) *d = v;
    return true;
}
bool EnteroCompleto(std::string_view s, long long* v) {
    if (s.empty() || s.size() > 20) return false;
    std::string z(s);
    char* fin = nullptr;
    // The parse is base 10 only; the same leading-blank and trailing-text rules apply as in
    // NumeroCompleto.
    long long x = std::strtoll(z.c_str(), &fin, 10);
    if (fin == z.c_str() || *fin != '\0' || z.front() == ' ') return false;
    *v = x;
    return true;
}
}  // namespace

Variant ValorDeTexto(std::string_view s, TipoDato tipo) {
    switch (tipo) {
        case TipoDato::Entero: {
            long long v;
            // For an integer column, "12" becomes 12, "3.5" becomes the double 3.5 rather than
            // being truncated, and "abc" stays text.
            if (EnteroCompleto(s, &v)) return Variant(v);
            double d;
            if (NumeroCompleto(s, &d)) return Variant(d);
            return Variant(std::string(s));
        }
        case TipoDato::Booleano: {
            long long v;
            // Only numbers count as booleans: "0" is false, "-1" is true, and "true" stays text.
            if (EnteroCompleto(s, &v)) return Variant(v != 0);
            return Variant(std::string(s));
        }
        case TipoDato::Doble: {
            double d;
            if (NumeroCompleto(s, &d)) return Variant(d);
            return Variant(std::string(s));
        }
        case TipoDato::Moneda: {
            double d;
            if (!NumeroCompleto(s, &d)) return Variant(std::string(s));
            // Exponent forms reach Moneda through the double. Plain decimal text goes to
            // Moneda::Parse directly, so its digits do not pass through a double.
            if (s.find_first_of("eE") != std::string_view::npos) return Variant(Moneda::DesdeDouble(d));
            if (auto m = Moneda::Parse(s)) return Variant(*m);
            return Variant(std::string(s));
        }
        case TipoDato::Fecha:
            if (auto f = FechaHora::Parse(s)) return Variant(*f);
            return Variant(std::string(s));
        case TipoDato::Texto: return Variant(std::string(s));
        case TipoDato::Otro:
            // The dereference cannot fail, because PareceFechaIso has already required Parse to
            // succeed.
            if (PareceFechaIso(s)) return Variant(*FechaHora::Parse(s));
            return Variant(std::string(s));
    }
    // Reached only when `tipo` holds a value outside the enumerators.
    return Variant(std::string(s));
}

void LanzarFallo(Errors* errores, const FalloProveedor& f) {
    // The records are copied because `f` is const. An empty list gets one record built from
    // what(), so there is always a first item to raise.
    std::vector<DbError> e = f.Errores();
    if (e.empty()) {
        DbError x;
        x.Number = hr::Unspecified;
        x.Description = f.what();
        e.push_back(std::move(x));
    }
    // The first record is copied before the vector is moved into `errores`. With a null `errores`,
    // only the throw happens.
    DbError primero = e.front();
    if (errores) errores->Replace(std::move(e));
    throw ErrorEjecucion(primero.Number, primero.Description, primero.Source);
}

// Any other standard exception becomes one record: unspecified number, SQLState HY000, source
// "ADODB" and the exception's text.
void LanzarFallo(Errors* errores, const std::exception& x) {
    DbError e;
    e.Number = hr::Unspecified;
    e.SQLState = "HY000";
    e.Description = x.what();
    e.Source = "ADODB";
    LanzarFallo(errores, FalloProveedor(e));
}

// The base cursor is read-only: every write operation raises 3251 with the "does not support
// updating" text.
std::size_t ProviderCursor::Insertar(const Fila&, const std::vector<bool>&) { ErrorAdo(3251, "ADODB.Recordset"); }
void ProviderCursor::Modificar(std::size_t, const Fila&, const std::vector<bool>&) { ErrorAdo(3251, "ADODB.Recordset"); }
void ProviderCursor::Borrar(std::size_t) { ErrorAdo(3251, "ADODB.Recordset"); }

bool RestriccionPresente(const std::vector<Variant>& r, std::size_t i) {
    // An index beyond the vector counts as absent, the same as Empty or Null.
    return i < r.size() && !r[i].EsEmpty() && !r[i].EsNull();
}

int TipoOleDb(TipoDato t) {
    switch (t) {
        case TipoDato::Entero: return 3;      // adInteger
        case TipoDato::Doble: return 5;       // adDouble
        case TipoDato::Moneda: return 6;      // adCurrency
        case TipoDato::Fecha: return 135;     // adDBTimeStamp
        case TipoDato::Booleano: return 11;   // adBoolean
        case TipoDato::Texto: return 129;     // adChar (DBTYPE_STR)
        case TipoDato::Otro: return 128;      // adBinary
    }
    return 128;
}

std::shared_ptr<ProviderCursor> CursorEsquema(int esquema, std::vector<Fila> filas) {
    auto c = std::make_shared<ProviderCursor>();
    // `col` captures `c` by reference and appends the columns in the order the rows must already
    // follow.
    auto col = [&](const char* n, TipoDato t) {
        ColumnaResultado x;
        x.nombre = n;
        x.tipo = t;
        c->columnas.push_back(std::move(x));
    };
    // Any esquema other than adSchemaTables gets the eight-column Columns layout.
    if (esquema == adSchemaTables) {
        col("TABLE_CATALOG", TipoDato::Texto);
        col("TABLE_SCHEMA", TipoDato::Texto);
        col("TABLE_NAME", TipoDato::Texto);
        col("TABLE_TYPE", TipoDato::Texto);
    } else {
        col("TABLE_CATALOG", TipoDato::Texto);
        col("TABLE_SCHEMA", TipoDato::Texto);
        col("TABLE_NAME", TipoDato::Texto);
        col("COLUMN_NAME", TipoDato::Texto);
        col("ORDINAL_POSITION", TipoDato::Entero);
        col("DATA_TYPE", TipoDato::Entero);
        col("IS_NULLABLE", TipoDato::Booleano);
        col("CHARACTER_MAXIMUM_LENGTH", TipoDato::Entero);
    }
    c->filas = std::move(filas);
    return c;
}

std::shared_ptr<ProviderConnection> AbrirProveedor(const std::string& cadena, const OpcionesConexion& opciones) {
    Destino d = ResolverDestino(cadena);
    // The copy lets a time-out given in the string override the caller's option without changing
    // the caller's object.
    OpcionesConexion op = opciones;
    if (d.tiempoConexion) op.tiempoConexion = *d.tiempoConexion;
    if (d.tipo == TipoDestino::Sqlite) return sqlite::ConexionSqlite::Abrir(d, op);
#ifdef IXO_CON_ODBC
    return odbc::ConexionOdbc::Abrir(d, op);
#else
    // A build without ODBC refuses every non-SQLite target with ProviderNotFound as a
    // FalloProveedor, so callers report it through LanzarFallo like any open failure.
    DbError e;
    e.Number = hr::ProviderNotFound;
    e.Description = DescripcionAdo(hr::ProviderNotFound) + " (this build has no ODBC support)";
    e.Source = "ADODB.Connection";
    throw FalloProveedor(e);
#endif
}

}  // namespace ixo::db
