/*
 * Turns the current result of an ODBC statement into a CursorOdbc. Column metadata comes from
 * SQLDescribeCol and SQLColAttribute, and TipoDeSql plus a few adjustments give each column a
 * type. Every row is then fetched as text through SQLGetData and converted with ValorDeTexto.
 * TextoParametro goes the other way, rendering a value as the text sent for a parameter, and Citar
 * supplies identifier quoting to the write-back base CursorEscribible.
 */
#include "data/platform/odbc/cursor.h"

#ifdef _WIN32
#include <windows.h>  // before sql.h, which needs its types there
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstring>

#include "data/platform/odbc/connection.h"
#include "data/platform/odbc/errors.h"

namespace ixo::db::odbc {

namespace {
// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
std::string Citar(std::string_view n) {
    std::string r = "\"";
    for (char c : n) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + "\"";
}

// A failing call yields an empty string, so a missing type name, base table or base column reads
// as empty to the callers.
std::string AtributoTexto(SQLHSTMT st, SQLUSMALLINT col, SQLUSMALLINT campo) {
    SQLCHAR b[512] = {0};
    SQLSMALLINT largo = 0;
    if (!SQL_SUCCEEDED(SQLColAttribute(st, col, campo, b, sizeof b, &largo, nullptr))) return {};
    return reinterpret_cast<char*>(b);
}
}  // namespace

// The ODBC type decides first. For the remaining types, a declared name that TipoDeDeclaracion
// recognises wins over the character-type fallback, so a VARCHAR column declared with a known name
// gets that type instead of Texto.
TipoDato TipoDeSql(int t, const std::string& nombre) {
    switch (t) {
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIGINT: case SQL_BIT: return TipoDato::Entero;
        case SQL_DECIMAL: case SQL_NUMERIC: return TipoDato::Moneda;
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return TipoDato::Doble;
        case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: case SQL_TIMESTAMP: return TipoDato::Fecha;
        default: break;
    }
    // Drivers over typeless engines (SQLite) say VARCHAR but keep the declared name.
    TipoDato porNombre = TipoDeDeclaracion(nombre);
    if (porNombre != TipoDato::Otro) return porNombre;
    switch (t) {
        case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
            return TipoDato::Texto;
        default: return TipoDato::Otro;
    }
}

std::shared_ptr<CursorOdbc> LeerResultado(void* h, Dialecto d, bool conRowid) {
    SQLHSTMT st = h;
    auto c = std::make_shared<CursorOdbc>();
    SQLSMALLINT n = 0;
    SQLNumResultCols(st, &n);
    // With conRowid, column 1 is the rowid and gets no ColumnaResultado, so the columns vector is
    // indexed by i - desde.
    SQLUSMALLINT desde = conRowid ? 2 : 1;
    for (SQLUSMALLINT i = desde; i <= n; ++i) {
        SQLCHAR nombre[256] = {0};
        SQLSMALLINT largoNombre = 0, tipo = 0, decimales = 0, nulos = 0;
        SQLULEN tamanio = 0;
        SQLDescribeCol(st, i, nombre, sizeof nombre, &largoNombre, &tipo, &tamanio, &decimales, &nulos);
        ColumnaResultado col;
        col.nombre = reinterpret_cast<char*>(nombre);
        col.tipoSql = tipo;
        std::string nombreTipo = AtributoTexto(st, i, SQL_DESC_TYPE_NAME);
        col.tablaBase = AtributoTexto(st, i, SQL_DESC_BASE_TABLE_NAME);
        col.columnaBase = AtributoTexto(st, i, SQL_DESC_BASE_COLUMN_NAME);
        // When the driver gives a base table but no base column, the result name stands in for it,
        // so write-back still has a column to address.
        if (col.columnaBase.empty() && !col.tablaBase.empty()) col.columnaBase = col.nombre;
        col.tipo = TipoDeSql(tipo, nombreTipo);
        // NUMBER(10) and DECIMAL(18,0) keys are whole numbers, not amounts.
        if ((tipo == SQL_DECIMAL || tipo == SQL_NUMERIC) && decimales == 0 && tamanio <= 18 &&
            TipoDeDeclaracion(nombreTipo) != TipoDato::Moneda)
            col.tipo = TipoDato::Entero;
        // An SQLite expression has no declared type: let its value decide (dates look ISO).
        if (d == Dialecto::Sqlite && col.tablaBase.empty() && col.tipo == TipoDato::Texto) col.tipo = TipoDato::Otro;
        // Only text columns of a base table with a size from 1 to 7999 record a length; a size of
        // 0 or anything larger leaves largo unset.
        if (col.tipo == TipoDato::Texto && !col.tablaBase.empty() && tamanio > 0 && tamanio < 8000) col.largo = static_cast<int>(tamanio);
        c->columnas.push_back(std::move(col));
    }
    // Rows are read until SQL_NO_DATA. Any other failed fetch throws with the statement's
    // diagnostics, and the rows already read are discarded.
    for (;;) {
        SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) throw FalloProveedor(Diagnosticos(SQL_HANDLE_STMT, st, d));
        Fila f;
        for (SQLUSMALLINT i = 1; i <= n; ++i) {
            std::string texto;
            bool nulo = false;
            char b[1024];
            // Reads one value in 1024-byte pieces. SQL_SUCCESS_WITH_INFO with an indicator of
            // SQL_NO_TOTAL or at least the buffer size means the buffer is full and more remains,
            // so 1023 bytes (the last byte holds the terminator) are kept and the call repeats. A
            // 2500-byte value arrives as 1023 + 1023 + 454.
            for (;;) {
                SQLLEN ind = 0;
                SQLRETURN g = SQLGetData(st, i, SQL_C_CHAR, b, sizeof b, &ind);
                if (g == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(g)) throw FalloProveedor(Diagnosticos(SQL_HANDLE_STMT, st, d));
                if (ind == SQL_NULL_DATA) {
                    nulo = true;
                    break;
                }
                bool trozo = g == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof b));
                // An indicator outside 0..1023 on a final piece falls back to strlen of the
                // null-terminated buffer.
                std::size_t n = trozo ? sizeof b - 1 : (ind >= 0 && ind < static_cast<SQLLEN>(sizeof b) ? static_cast<std::size_t>(ind) : std::strlen(b));
                texto.append(b, n);
                if (!trozo) break;
            }
            if (conRowid && i == 1) {
                // A NULL rowid is stored as 0; text that is not a number makes std::stoll throw.
                c->rowids.push_back(nulo ? 0 : std::stoll(texto));
                continue;
            }
            const auto& col = c->columnas[static_cast<std::size_t>(i - desde)];
            f.push_back(nulo ? Variant(Null{}) : ValorDeTexto(texto, col.tipo));
        }
        c->filas.push_back(std::move(f));
    }
    return c;
}

// The value is first converted for the column type. Empty and Null both become SQL NULL (nullopt).
// Doubles use 17 significant digits so they read back unchanged, Moneda uses 4 decimals, dates use
// ISO form, booleans become 1 or 0, and anything else is sent as its text.
std::optional<std::string> TextoParametro(const Variant& original, TipoDato t) {
    Variant v = ValorParaEscribir(original, t);
    using T = Variant::Tipo;
    switch (v.tipo()) {
        case T::Empty: case T::Null: return std::nullopt;
        case T::Doble: {
            char b[40];
            std::snprintf(b, sizeof b, "%.17g", v.Doble());
            return std::string(b);
        }
        case T::Moneda: return v.Moneda().Texto(4);
        case T::Fecha: return v.SiFecha()->Iso();
        case T::Booleano: return std::string(v.Booleano() ? "1" : "0");
        default: return v.Texto();
    }
}

// The base cursor receives the identifier quoting and the source name.
CursorOdbc::CursorOdbc() : CursorEscribible(Citar, kOrigen) {}

}  // namespace ixo::db::odbc
