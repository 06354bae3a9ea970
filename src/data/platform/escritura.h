#pragma once
// Statements with which an updatable recordset writes its rows back: INSERT of the assigned
// columns, UPDATE of the changed ones and DELETE, each locating the row by its rowid, by the
// table's primary key, or by every original value (ADO's optimistic way) when there is neither.
#include <string>
#include <vector>

#include "data/platform/provider.h"

namespace ixo::db {

struct PlanEscritura {
    enum class Modo { Rowid, Clave, Todas };
    std::string tabla;
    std::vector<std::string> columnas;  // base column per result column ("" when not writable)
    Modo modo = Modo::Todas;
    std::vector<std::size_t> clave;     // result columns of the primary key (Modo::Clave)
};

struct SqlConParametros {
    std::string sql;
    std::vector<Variant> parametros;
    std::vector<std::size_t> columnaDe;  // result column each parameter belongs to (SIZE_MAX: rowid)
};

using Citador = std::string (*)(std::string_view);

SqlConParametros SqlInsertar(const PlanEscritura& p, const Fila& valores, const std::vector<bool>& asignados, Citador citar);
// `rowid` is used in Modo::Rowid only.
SqlConParametros SqlModificar(const PlanEscritura& p, const Fila& original, const Fila& valores,
                              const std::vector<bool>& cambiados, std::int64_t rowid, Citador citar);
SqlConParametros SqlBorrar(const PlanEscritura& p, const Fila& original, std::int64_t rowid, Citador citar);

// The value to store for a column of type `tipo`: dates given as text become FechaHora ('' is
// 1900-01-01 as on SQL Server), amounts given as text become Moneda, Booleans 1/0.
Variant ValorParaEscribir(const Variant& v, TipoDato tipo);

// Error raised when the row to update or delete is no longer there as it was read.
DbError FilaNoEncontrada(const char* origen);

}  // namespace ixo::db
