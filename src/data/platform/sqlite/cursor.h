#pragma once
// Result sets of the embedded provider: rows read into memory with values typed by the declared
// column types, and write-back for recordsets opened to update.
#include <memory>

#include "data/platform/escritura.h"
#include "data/platform/provider.h"

struct sqlite3_stmt;

namespace ixo::db::sqlite {

class ConexionSqlite;

class CursorSqlite : public CursorEscribible {
public:
    CursorSqlite();
};

// Steps `stmt` to the end and keeps its rows. With `conRowid` the first result column is the
// rowid the provider added: it goes to rowids instead of the columns.
// Throws the mapped error of a failing step through `fallar`.
std::shared_ptr<CursorSqlite> LeerFilas(sqlite3_stmt* stmt, bool conRowid, const std::function<void()>& fallar);

// Binds v for a column of type `tipo` (converted as ValorParaEscribir says).
void Vincular(sqlite3_stmt* stmt, int indice, const Variant& v, TipoDato tipo);

// The value of column i of the current row, typed by `tipo` (Otro: by what is stored).
Variant LeerValor(sqlite3_stmt* stmt, int i, TipoDato tipo);

}  // namespace ixo::db::sqlite
