/*
 * Builds parameterised INSERT, UPDATE and DELETE statements from a PlanEscritura, pairing each '?'
 * with a parameter and, in columnaDe, the column index it came from. CursorEscribible runs them
 * through an EscritorDeFilas held only weakly, then Insertar and Modificar copy the written values
 * into the cached rows. HacerActualizable must come first: until then every write raises
 * ConnectionUnusable. In Rowid mode rows are found by rowid and re-read after writing; otherwise
 * they are found by key columns or by all columns, using the cached values.
 */
#include "data/platform/escritura.h"

#include <cstdint>

#include "common/texto.h"
#include "data/platform/sqlite/translate.h"

namespace ixo::db {

namespace {

// Marks in columnaDe a parameter that is the rowid, not a column index.
constexpr std::size_t kRowid = SIZE_MAX;

void Donde(const PlanEscritura& p, const Fila& original, std::int64_t rowid, Citador citar, SqlConParametros& r) {
    r.sql += " WHERE ";
    if (p.modo == PlanEscritura::Modo::Rowid) {
        r.sql += "rowid = ?";
        r.parametros.emplace_back(static_cast<long long>(rowid));
        r.columnaDe.push_back(kRowid);
        return;
    }
    bool primero = true;
    auto condicion = [&](std::size_t i) {
        if (p.columnas[i].empty()) return;
        r.sql += primero ? "" : " AND ";
        primero = false;
        // A Null or Empty original becomes IS NULL, since '= ?' with NULL never matches.
        if (original[i].EsNull() || original[i].EsEmpty()) {
            r.sql += citar(p.columnas[i]) + " IS NULL";
        } else {
            r.sql += citar(p.columnas[i]) + " = ?";
            r.parametros.push_back(original[i]);
            r.columnaDe.push_back(i);
        }
    };
    if (p.modo == PlanEscritura::Modo::Clave) {
        for (std::size_t i : p.clave) condicion(i);
    } else {
        for (std::size_t i = 0; i < p.columnas.size(); ++i) condicion(i);
    }
    // With no condition, '1 = 0' matches nothing, so the write affects 0 rows and the cursor
    // raises FilaNoEncontrada.
    if (primero) r.sql += "1 = 0";  // nothing identifies the row: touch none
}

}  // namespace

// With columns a, b and only b assigned, the result is INSERT INTO t (b) VALUES (?) with columnaDe
// {1}; nothing assigned gives DEFAULT VALUES.
SqlConParametros SqlInsertar(const PlanEscritura& p, const Fila& valores, const std::vector<bool>& asignados, Citador citar) {
    SqlConParametros r;
    std::string nombres, marcas;
    for (std::size_t i = 0; i < p.columnas.size(); ++i) {
        if (!asignados[i] || p.columnas[i].empty()) continue;
        nombres += (nombres.empty() ? "" : ",") + citar(p.columnas[i]);
        marcas += marcas.empty() ? "?" : ",?";
        r.parametros.push_back(valores[i]);
        r.columnaDe.push_back(i);
    }
    r.sql = "INSERT INTO " + citar(p.tabla) + (nombres.empty() ? " DEFAULT VALUES" : " (" + nombres + ") VALUES (" + marcas + ")");
    return r;
}

SqlConParametros SqlModificar(const PlanEscritura& p, const Fila& original, const Fila& valores,
                              const std::vector<bool>& cambiados, std::int64_t rowid, Citador citar) {
    SqlConParametros r;
    r.sql = "UPDATE " + citar(p.tabla) + " SET ";
    bool primero = true;
    for (std::size_t i = 0; i < p.columnas.size(); ++i) {
        if (!cambiados[i] || p.columnas[i].empty()) continue;
        r.sql += (primero ? "" : ", ") + citar(p.columnas[i]) + " = ?";
        primero = false;
        // SET parameters come first and Donde appends the WHERE ones, matching the order of the
        // '?' marks.
        r.parametros.push_back(valores[i]);
        r.columnaDe.push_back(i);
    }
    Donde(p, original, rowid, citar, r);
    return r;
}

SqlConParametros SqlBorrar(const PlanEscritura& p, const Fila& original, std::int64_t rowid, Citador citar) {
    SqlConParametros r;
    r.sql = "DELETE FROM " + citar(p.tabla);
    Donde(p, original, rowid, citar, r);
    return r;
}

// Gives the form the cache keeps: Null and Empty become Null, recognised date text becomes
// FechaHora, currency text or a double becomes Moneda, and a Boolean becomes 1 or 0 except in date
// and currency columns; anything else is returned unchanged.
Variant ValorParaEscribir(const Variant& v, TipoDato tipo) {
    using T = Variant::Tipo;
    if (v.EsNull() || v.EsEmpty()) return Null{};
    switch (tipo) {
        case TipoDato::Fecha:
            if (v.tipo() == T::Texto) {
                std::string s = texto::Recortar(v.Texto());
                // The same date forms a statement may carry ('' is 1900-01-01, dd/mm/yy ...).
                if (auto iso = sqlite::FechaIsoDeLiteral(s, true)) return *FechaHora::Parse(*iso);
            }
            return v;
        case TipoDato::Moneda:
            if (v.tipo() == T::Texto) {
                if (auto m = Moneda::Parse(v.Texto())) return *m;
            } else if (v.tipo() == T::Doble) {
                return Moneda::DesdeDouble(v.Doble());
            }
            return v;
        case TipoDato::Entero:
        case TipoDato::Booleano:
            if (v.tipo() == T::Booleano) return Variant(v.Booleano() ? 1 : 0);
            return v;
        default:
            if (v.tipo() == T::Booleano) return Variant(v.Booleano() ? 1 : 0);
            return v;
    }
}

DbError FilaNoEncontrada(const char* origen) {
    DbError e;
    e.Number = -2147217864;
    e.SQLState = "HY000";
    e.Description = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    e.Source = origen;
    return e;
}

void CursorEscribible::HacerActualizable(std::weak_ptr<EscritorDeFilas> cnn, PlanEscritura plan) {
    cnn_ = std::move(cnn);
    plan_ = std::move(plan);
    actualizable_ = true;
}

std::shared_ptr<EscritorDeFilas> CursorEscribible::Conexion() const {
    auto c = cnn_.lock();
    if (!c || !c->Abierta()) ErrorAdo(hr::ConnectionUnusable, "ADODB.Recordset");
    return c;
}

std::size_t CursorEscribible::Insertar(const Fila& valores, const std::vector<bool>& asignados) {
    auto c = Conexion();
    c->EjecutarEscritura(SqlInsertar(plan_, valores, asignados, citar_), columnas);
    // Unassigned columns are cached as Null unless the row is re-read.
    Fila guardada;
    for (std::size_t i = 0; i < columnas.size(); ++i)
        guardada.push_back(asignados[i] ? ValorParaEscribir(valores[i], columnas[i].tipo) : Variant(Null{}));
    // The new row is read back by its rowid, so values the engine set reach the cache.
    if (plan_.modo == PlanEscritura::Modo::Rowid) {
        std::int64_t id = c->UltimoRowid();
        Releer(guardada, id);
        rowids.push_back(id);
    }
    filas.push_back(std::move(guardada));
    return filas.size() - 1;
}

void CursorEscribible::Modificar(std::size_t i, const Fila& valores, const std::vector<bool>& cambiados) {
    auto c = Conexion();
    std::int64_t id = i < rowids.size() ? rowids[i] : 0;
    // The WHERE uses the cached row, so if the database row changed since it was read, nothing
    // matches, FilaNoEncontrada is raised and the cache stays unchanged.
    if (c->EjecutarEscritura(SqlModificar(plan_, filas[i], valores, cambiados, id, citar_), columnas) == 0)
        throw FalloProveedor(FilaNoEncontrada(origen_));
    for (std::size_t k = 0; k < columnas.size(); ++k)
        if (cambiados[k]) filas[i][k] = ValorParaEscribir(valores[k], columnas[k].tipo);
    if (plan_.modo == PlanEscritura::Modo::Rowid) Releer(filas[i], id);
}

void CursorEscribible::Releer(Fila& f, std::int64_t id) {
    auto leida = Conexion()->LeerPorRowid(plan_.tabla, plan_.columnas, columnas, id);
    // A row that can no longer be read keeps the written values.
    if (!leida) return;
    for (std::size_t k = 0; k < f.size() && k < leida->size(); ++k)
        if (!plan_.columnas[k].empty()) f[k] = (*leida)[k];
}

void CursorEscribible::Borrar(std::size_t i) {
    auto c = Conexion();
    std::int64_t id = i < rowids.size() ? rowids[i] : 0;
    if (c->EjecutarEscritura(SqlBorrar(plan_, filas[i], id, citar_), columnas) == 0)
        throw FalloProveedor(FilaNoEncontrada(origen_));
}

}  // namespace ixo::db
