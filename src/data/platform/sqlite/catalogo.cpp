/*
 * Reads the tables and views of an SQLite database, with their declared columns, through a query
 * function handed in by the connection, and keeps them until the version passed to Refrescar
 * changes. Columnas finds an object by its upper-cased name through indice_, which holds positions
 * into objetos_. SqlValidaciones turns declared text lengths and date columns into temp trigger
 * statements. FilasEsquema turns the same list into rows of the Tables or Columns rowset.
 */
#include "data/platform/sqlite/catalogo.h"

#include "common/texto.h"
#include "data/platform/connection.h"
#include "data/platform/lexico.h"
#include "data/platform/sqlite/errors.h"

namespace ixo::db::sqlite {

// Wraps the name in double quotes and doubles each quote inside it, so a"b becomes "a""b"; every
// other character is copied unchanged.
std::string CitarNombre(std::string_view n) {
    std::string r = "\"";
    for (char c : n) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + "\"";
}

bool CatalogoSqlite::Refrescar(long long version) {
    // version_ starts at -1, so the first call reads the schema; a repeated version keeps the
    // lists and returns false.
    if (version == version_) return false;
    // Both containers are emptied first; if a query throws partway, version_ keeps its old value,
    // so the next call reads everything again.
    objetos_.clear();
    indice_.clear();
    auto tablas = consultar_(
        "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
    for (const auto& f : tablas) {
        if (f.size() < 2 || !f[0]) continue;
        ObjetoEsquema o;
        o.nombre = *f[0];
        o.vista = f[1] && *f[1] == "view";
        for (const auto& c : consultar_("PRAGMA table_xinfo(" + CitarNombre(o.nombre) + ")")) {
            // cid, name, type, notnull, dflt_value, pk, hidden (1 virtual-table column, 2/3 generated)
            if (c.size() < 7 || !c[1] || c[6].value_or("0") == "1") continue;
            ColumnaDeclarada col;
            col.nombre = *c[1];
            col.tipo = c[2].value_or("");
            // The declared type text decides the data type and, for sized text types, the length
            // stored in largo.
            col.dato = TipoDeDeclaracion(col.tipo, &col.largo);
            // notnull is 0 when the column allows Null; pk is the column's position in the primary
            // key, and 0 when the column is outside it.
            col.admiteNulos = c[3].value_or("0") == "0";
            col.clave = c[5].value_or("0") != "0";
            // Generated columns stay in the list but are flagged, so the triggers leave them out.
            col.generada = c[6].value_or("0") != "0";
            o.columnas.push_back(std::move(col));
        }
        // The index stores the position the object is about to take in objetos_.
        indice_[sql::MayusculasAscii(o.nombre)] = objetos_.size();
        objetos_.push_back(std::move(o));
    }
    version_ = version;
    return true;
}

const std::vector<ColumnaDeclarada>* CatalogoSqlite::Columnas(std::string_view tabla) {
    auto it = indice_.find(sql::MayusculasAscii(tabla));
    // The pointer is into objetos_ and stays valid only until the next Refrescar that reads the
    // schema again.
    return it == indice_.end() ? nullptr : &objetos_[it->second].columnas;
}

std::vector<std::string> CatalogoSqlite::SqlValidaciones() const {
    std::vector<std::string> r;
    // The drop statements come first in the result, so every earlier ixo_val_ trigger is gone
    // before the new numbering is created.
    for (const auto& f : consultar_("SELECT name FROM sqlite_temp_master WHERE type='trigger' AND name LIKE 'ixo\\_val\\_%' ESCAPE '\\'"))
        if (!f.empty() && f[0]) r.push_back("DROP TRIGGER IF EXISTS temp." + CitarNombre(*f[0]));
    // n counts only tables that get triggers, giving the names ixo_val_0_i, ixo_val_0_u,
    // ixo_val_1_i and so on.
    int n = 0;
    for (const auto& o : objetos_) {
        if (o.vista) continue;
        std::string casos, columnas;
        for (const auto& c : o.columnas) {
            if (c.generada) continue;
            std::string nombre = "NEW." + CitarNombre(c.nombre);
            // For a column declared VARCHAR(10) this adds WHEN length(NEW."x") > 10 THEN
            // RAISE(ABORT, ...), which stops the statement before the row is written.
            if (c.dato == TipoDato::Texto && c.largo > 0) {
                casos += " WHEN length(" + nombre + ") > " + std::to_string(c.largo) + " THEN RAISE(ABORT, " +
                         sql::Citar(MensajeTruncado(o.nombre, c.nombre)) + ")";
            } else if (c.dato == TipoDato::Fecha) {
                // datetime() returns Null for a value it cannot read as a date, so a non-null
                // value it cannot parse raises the date error.
                casos += " WHEN " + nombre + " IS NOT NULL AND datetime(" + nombre + ") IS NULL THEN RAISE(ABORT, " +
                         sql::Citar(MensajeFechaInvalida(o.nombre, c.nombre)) + ")";
            } else {
                continue;
            }
            // Only checked columns are listed, so the update trigger fires only when the SET
            // touches one of them.
            columnas += (columnas.empty() ? "" : ",") + CitarNombre(c.nombre);
        }
        // Views and tables with no checked column get no triggers.
        if (casos.empty()) continue;
        std::string cuerpo = " BEGIN SELECT CASE" + casos + " END; END";
        std::string base = "ixo_val_" + std::to_string(n++);
        r.push_back("CREATE TEMP TRIGGER " + CitarNombre(base + "_i") + " BEFORE INSERT ON " + CitarNombre(o.nombre) + cuerpo);
        r.push_back("CREATE TEMP TRIGGER " + CitarNombre(base + "_u") + " BEFORE UPDATE OF " + columnas + " ON " + CitarNombre(o.nombre) + cuerpo);
    }
    return r;
}

std::vector<Fila> FilasEsquema(const CatalogoSqlite& cat, int esquema, const std::vector<Variant>& r, const std::string& base) {
    auto coincide = [&](std::size_t i, const std::string& valor) {
        // An absent restriction matches anything; a present one is trimmed and compared without
        // regard to case.
        return !RestriccionPresente(r, i) || texto::IgualesSinMayusculas(texto::Recortar(r[i].Texto()), valor);
    };
    std::vector<Fila> filas;
    // The schema restriction accepts dbo, or main, the name SQLite gives the database.
    bool esquemaOk = !RestriccionPresente(r, 1) || texto::IgualesSinMayusculas(r[1].Texto(), "dbo") ||
                     texto::IgualesSinMayusculas(r[1].Texto(), "main");
    // A non-matching catalogue or schema restriction yields no rows at all.
    if (!coincide(0, base) || !esquemaOk) return filas;
    for (const auto& o : cat.Objetos()) {
        if (!coincide(2, o.nombre)) continue;
        // Any rowset number other than Tables is answered with column rows.
        if (esquema == adSchemaTables) {
            std::string tipo = o.vista ? "VIEW" : "TABLE";
            if (!coincide(3, tipo)) continue;
            filas.push_back({Variant(base), Variant("dbo"), Variant(o.nombre), Variant(tipo)});
            continue;
        }
        // The ordinal counts every listed column, including those the column restriction skips, so
        // it stays the column's 1-based position in its table.
        int ordinal = 0;
        for (const auto& c : o.columnas) {
            ++ordinal;
            if (!coincide(3, c.nombre)) continue;
            // The last field is the declared length, or Null when the type has none.
            filas.push_back({Variant(base), Variant("dbo"), Variant(o.nombre), Variant(c.nombre), Variant(ordinal),
                             Variant(TipoOleDb(c.dato)), Variant(c.admiteNulos), c.largo > 0 ? Variant(c.largo) : Variant(Null{})});
        }
    }
    return filas;
}

}  // namespace ixo::db::sqlite
