/*
 * Reads a prepared SQLite statement's results into an in-memory cursor, and binds parameter
 * values, converting between SQLite's storage classes and the provider's typed Variant. LeerFilas
 * steps the statement once, describes the columns from the compiled statement, then reads every
 * row through LeerValor using each column's declared type. Vincular goes the other way: it
 * normalises a value through ValorParaEscribir and then picks the matching bind call. A failing
 * step is handed to the caller's fallar callback.
 */
#include "data/platform/sqlite/cursor.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>

#include "data/platform/sqlite/catalogo.h"
#include "data/platform/sqlite/connection.h"
#include "data/platform/sqlite/errors.h"

namespace ixo::db::sqlite {

namespace {
std::string Citar(std::string_view n) { return CitarNombre(n); }

// sqlite3_column_bytes is read after sqlite3_column_text so that it counts the text just produced,
// and the explicit length keeps any embedded NUL bytes. A NULL pointer becomes an empty string.
std::string TextoColumna(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

// %.15g keeps up to 15 significant digits, so 12.34 becomes "12.34" rather than a longer binary
// tail. ValorDeTexto then parses that text as currency.
Variant MonedaDeReal(double d) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", d);
    return ValorDeTexto(b, TipoDato::Moneda);
}
}  // namespace

Variant LeerValor(sqlite3_stmt* s, int i, TipoDato tipo) {
    int almacenado = sqlite3_column_type(s, i);
    // NULL is checked before the requested type, so every TipoDato yields Null for a stored NULL.
    if (almacenado == SQLITE_NULL) return Null{};
    switch (tipo) {
        case TipoDato::Entero:
            if (almacenado == SQLITE_INTEGER) return Variant(static_cast<long long>(sqlite3_column_int64(s, i)));
            if (almacenado == SQLITE_FLOAT) {
                double d = sqlite3_column_double(s, i);
                // A whole float whose magnitude is below 9e18 fits in long long and becomes an
                // integer, for example 42.0 to 42. A value like 2.5, or one too large to fit,
                // stays a double.
                if (d == std::floor(d) && std::fabs(d) < 9e18) return Variant(static_cast<long long>(d));
                return Variant(d);
            }
            return ValorDeTexto(TextoColumna(s, i), tipo);
        case TipoDato::Booleano:
            // Any nonzero number reads as true and 0 or 0.0 as false; text goes through
            // ValorDeTexto.
            if (almacenado == SQLITE_INTEGER || almacenado == SQLITE_FLOAT) return Variant(sqlite3_column_double(s, i) != 0);
            return ValorDeTexto(TextoColumna(s, i), tipo);
        case TipoDato::Doble:
            if (almacenado == SQLITE_INTEGER || almacenado == SQLITE_FLOAT) return Variant(sqlite3_column_double(s, i));
            return ValorDeTexto(TextoColumna(s, i), tipo);
        case TipoDato::Moneda:
            if (almacenado == SQLITE_INTEGER) return Variant(Moneda::DesdeEntero(sqlite3_column_int64(s, i)));
            if (almacenado == SQLITE_FLOAT) return MonedaDeReal(sqlite3_column_double(s, i));
            return ValorDeTexto(TextoColumna(s, i), tipo);
        case TipoDato::Fecha:
            // Only text is parsed as a date; a number stored in a date column comes back as the
            // text form SQLite gives it.
            if (almacenado == SQLITE_TEXT) return ValorDeTexto(TextoColumna(s, i), tipo);
            return Variant(TextoColumna(s, i));
        case TipoDato::Texto:
            return Variant(TextoColumna(s, i));
        case TipoDato::Otro:
            break;
    }
    // TipoDato::Otro lands here and is typed by what is stored: integers and floats map directly,
    // and text and blobs go through ValorDeTexto with Otro.
    switch (almacenado) {
        case SQLITE_INTEGER: return Variant(static_cast<long long>(sqlite3_column_int64(s, i)));
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(s, i));
        default: return ValorDeTexto(TextoColumna(s, i), TipoDato::Otro);
    }
}

void Vincular(sqlite3_stmt* s, int k, const Variant& original, TipoDato tipo) {
    // The switch works on the converted value, so a Variant may be bound under a different kind
    // than it arrived with.
    Variant v = ValorParaEscribir(original, tipo);
    using T = Variant::Tipo;
    switch (v.tipo()) {
        case T::Empty: case T::Null: sqlite3_bind_null(s, k); break;
        case T::Entero: sqlite3_bind_int64(s, k, v.Entero()); break;
        case T::Doble: sqlite3_bind_double(s, k, v.Doble()); break;
        case T::Booleano: sqlite3_bind_int(s, k, v.Booleano() ? 1 : 0); break;
        case T::Moneda: {
            // Currency is bound as text with 4 decimals. SQLITE_TRANSIENT makes SQLite copy the
            // bytes, because t is destroyed at the end of this block.
            std::string t = v.Moneda().Texto(4);
            sqlite3_bind_text(s, k, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case T::Fecha: {
            std::string t = v.SiFecha()->Iso();
            sqlite3_bind_text(s, k, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case T::Texto: {
            const std::string& t = *v.SiTexto();
            sqlite3_bind_text(s, k, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

std::shared_ptr<CursorSqlite> LeerFilas(sqlite3_stmt* s, bool conRowid, const std::function<void()>& fallar) {
    auto c = std::make_shared<CursorSqlite>();
    // The columns are read after the first step: a statement kept from before a schema change
    // recompiles there, and only then describes the table as it is now.
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fallar();
    int n = sqlite3_column_count(s);
    // With conRowid, result column 0 is skipped, and column i maps to columnas[i - desde]. For
    // example, 4 result columns give 3 described columns, with the rowid taken from column 0.
    int desde = conRowid ? 1 : 0;
    for (int i = desde; i < n; ++i) {
        ColumnaResultado col;
        col.nombre = sqlite3_column_name(s, i) ? sqlite3_column_name(s, i) : "";
        const char* decl = sqlite3_column_decltype(s, i);
        // Expression columns have no declared type; they become Otro and are typed value by value.
        // TipoDeDeclaracion also fills largo.
        col.tipo = decl ? TipoDeDeclaracion(decl, &col.largo) : TipoDato::Otro;
        // Table and origin names are null for computed columns, which leave tablaBase and
        // columnaBase empty.
        if (const char* t = sqlite3_column_table_name(s, i)) col.tablaBase = t;
        if (const char* o = sqlite3_column_origin_name(s, i)) col.columnaBase = o;
        c->columnas.push_back(std::move(col));
    }
    // The loop starts from the first step's result, so the row it produced is kept. A first
    // SQLITE_DONE gives zero rows but still a full column description.
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s)) {
        Fila f;
        f.reserve(static_cast<std::size_t>(n - desde));
        for (int i = desde; i < n; ++i) f.push_back(LeerValor(s, i, c->columnas[static_cast<std::size_t>(i - desde)].tipo));
        if (conRowid) c->rowids.push_back(sqlite3_column_int64(s, 0));
        c->filas.push_back(std::move(f));
    }
    // The loop stops on any code other than SQLITE_ROW; only SQLITE_DONE counts as a clean end.
    if (rc != SQLITE_DONE) fallar();
    return c;
}

// The writable cursor base gets the identifier-quoting function and kOrigen as its source name.
CursorSqlite::CursorSqlite() : CursorEscribible(Citar, kOrigen) {}

}  // namespace ixo::db::sqlite
