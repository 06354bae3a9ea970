/*
 * Maps SQLite result codes and messages onto DbError records shaped like SQL Server's, following
 * the table in the header. Clasificar first matches the two trigger messages by prefix, then the
 * primary result code, with extended codes and message text telling constraint kinds apart. It
 * then checks message text for errors that SQLite reports under generic codes. Mapear adds the
 * "statement has been terminated" record for errors that end only their statement, and
 * MapearMensajeOdbc strips the ODBC driver's wrapping before taking the same path. The message
 * builders at the end produce exactly the prefixes Clasificar looks for, so the two must change
 * together.
 */
#include "data/platform/sqlite/errors.h"

#include <sqlite3.h>

namespace ixo::db::sqlite {

namespace {

bool Contiene(std::string_view s, std::string_view x) { return s.find(x) != std::string_view::npos; }
// substr clamps its length, so a shorter s simply compares unequal.
bool Empieza(std::string_view s, std::string_view x) { return s.substr(0, x.size()) == x; }

// These prefixes are shared by Clasificar and the Mensaje builders below; editing one text changes
// both sides.
constexpr const char* kTruncado = "String or binary data would be truncated";
constexpr const char* kFecha = "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value";

DbError Item(std::int32_t numero, std::string estado, std::int32_t nativo, std::string descripcion) {
    DbError e;
    e.Number = numero;
    e.SQLState = std::move(estado);
    e.NativeError = nativo;
    e.Description = std::move(descripcion);
    e.Source = kOrigen;
    return e;
}

DbError Clasificar(int codigo, std::string_view msg) {
    std::string m(msg);
    // The low byte of an extended code is its primary code; for example, SQLITE_CONSTRAINT_UNIQUE
    // masks to SQLITE_CONSTRAINT.
    int primario = codigo & 0xff;
    // A RAISE from a trigger arrives with a constraint code, so the known trigger texts must be
    // matched before the switch would file them as generic constraint failures.
    if (Empieza(msg, kTruncado)) return Item(hr::DataOverflow, "22001", nativo::Truncado, m);
    if (Empieza(msg, kFecha)) return Item(-2147217913, "22007", 242, m);
    switch (primario) {
        case SQLITE_CONSTRAINT:
            // The message checks also classify calls whose code is only primary rather than
            // extended.
            if (codigo == SQLITE_CONSTRAINT_UNIQUE || codigo == SQLITE_CONSTRAINT_PRIMARYKEY || Contiene(msg, "UNIQUE constraint") ||
                Contiene(msg, "PRIMARY KEY"))
                return Item(hr::IntegrityViolation, "23000", nativo::ClaveDuplicada, "Violation of UNIQUE KEY constraint. Cannot insert duplicate key (" + m + ").");
            if (codigo == SQLITE_CONSTRAINT_NOTNULL || Contiene(msg, "NOT NULL constraint"))
                return Item(hr::IntegrityViolation, "23000", 515, "Cannot insert the value NULL into a column that does not allow nulls (" + m + ").");
            // A trigger failure whose text is not SQLite's own "constraint failed" is the schema's
            // message, and it is passed through as written.
            if (codigo == SQLITE_CONSTRAINT_TRIGGER && !Contiene(msg, "constraint failed"))
                return Item(hr::Unspecified, "42000", 50000, m);  // RAISE() of a trigger of the schema
            return Item(hr::IntegrityViolation, "23000", nativo::Restriccion, "The statement conflicted with a constraint (" + m + ").");
        case SQLITE_MISMATCH:
            return Item(-2147217913, "22018", 245, "Conversion failed (" + m + ").");
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return RedCaida("Communication link failure (" + m + ").");
        // Another connection held its lock past the busy time-out (the command time-out): a wait
        // that ran out, not a lost connection; the connection and its transaction are intact.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Item(hr::Timeout, "HYT00", nativo::BloqueoAgotado, "Lock request time out period exceeded. (" + m + ")");
        case SQLITE_INTERRUPT:
            return Item(hr::Timeout, "HYT00", 0, "Query timeout expired (" + m + ").");
        case SQLITE_FULL:
            return Item(hr::Unspecified, "HY000", 1105, "Could not allocate space: the disk is full (" + m + ").");
        case SQLITE_READONLY:
            return Item(hr::Unspecified, "HY000", 3906, "Failed to update database because the database is read-only (" + m + ").");
        default:
            break;
    }
    // Only codes not returned above reach these text checks, for example SQLITE_ERROR with "no
    // such table: X".
    if (Contiene(msg, "no such table") || Contiene(msg, "no such view"))
        return Item(hr::TableNotFound, "42S02", nativo::ObjetoInvalido, "Invalid object name (" + m + ").");
    if (Contiene(msg, "no such column") || Contiene(msg, "has no column named"))
        return Item(hr::SyntaxError, "42S22", nativo::ColumnaInvalida, "Invalid column name (" + m + ").");
    if (Contiene(msg, "syntax error") || Contiene(msg, "incomplete input") || Contiene(msg, "unrecognized token"))
        return Item(hr::SyntaxError, "42000", nativo::Sintaxis, "Incorrect syntax (" + m + ").");
    if (Contiene(msg, "already exists"))
        return Item(hr::SyntaxError, "42S01", 2714, "There is already an object with that name in the database (" + m + ").");
    if (Contiene(msg, "no such function") || Contiene(msg, "wrong number of arguments"))
        return Item(hr::SyntaxError, "42000", 195, m);
    return Item(hr::Unspecified, "HY000", 0, m);
}

}  // namespace

DbError RedCaida(std::string descripcion) { return Item(hr::Unspecified, "08S01", nativo::RedCaida, std::move(descripcion)); }

DbError NoSePudoAbrir(const std::string& base, const std::string& detalle) {
    std::string d = "Cannot open database \"" + base + "\" requested by the login. The login failed.";
    // An empty detalle adds nothing to the message.
    if (!detalle.empty()) d += " (" + detalle + ")";
    return Item(hr::Unspecified, "42000", nativo::NoSePudoAbrir, d);
}

bool TerminaSoloLaSentencia(const DbError& e) {
    switch (e.NativeError) {
        // Matching is by NativeError alone, so any DbError built elsewhere with one of these
        // natives also counts as ending only its statement.
        case nativo::ClaveDuplicada: case nativo::Restriccion: case 515: case nativo::Truncado: case 242: case 245: return true;
        default: return false;
    }
}

bool EsSintaxis(const DbError& e) { return e.NativeError == nativo::Sintaxis; }

std::vector<DbError> Mapear(int codigo, std::string_view mensaje) {
    std::vector<DbError> r{Clasificar(codigo, mensaje)};
    // For example, a UNIQUE conflict yields two records: native 2627, then 3621 with the same
    // Number.
    if (TerminaSoloLaSentencia(r.front()))
        r.push_back(Item(r.front().Number, "01000", 3621, "The statement has been terminated."));
    return r;
}

std::vector<DbError> MapearMensajeOdbc(int codigo, std::string_view m) {
    // "[SQLite]UNIQUE constraint failed: U.a (19)": drop the tag and the code.
    if (Empieza(m, "[SQLite]")) m.remove_prefix(8);
    // The trailing " (code)" is cut only when the text ends in ')', at the last " (" found.
    if (auto p = m.rfind(" ("); p != std::string_view::npos && !m.empty() && m.back() == ')') m = m.substr(0, p);
    return Mapear(codigo, m);
}

std::string MensajeTruncado(std::string_view tabla, std::string_view columna) {
    // The result begins with kTruncado, so when a trigger raises it, Clasificar maps it to 22001.
    return std::string(kTruncado) + " in table '" + std::string(tabla) + "', column '" + std::string(columna) + "'.";
}

std::string MensajeFechaInvalida(std::string_view tabla, std::string_view columna) {
    return std::string(kFecha) + " (table '" + std::string(tabla) + "', column '" + std::string(columna) + "').";
}

}  // namespace ixo::db::sqlite
