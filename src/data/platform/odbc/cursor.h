#pragma once
// Result sets read through ODBC: every column fetched as text (UTF-8) and typed by its SQL type
// (or, for drivers that report declared names such as MONEY as text, by that name); write-back
// for recordsets opened to update.
#include <memory>
#include <optional>

#include "data/platform/escritura.h"
#include "data/platform/odbc/dialect.h"
#include "data/platform/provider.h"

namespace ixo::db::odbc {

class ConexionOdbc;

class CursorOdbc : public CursorEscribible {
public:
    CursorOdbc();
};

TipoDato TipoDeSql(int tipoSql, const std::string& nombreTipo);

// Reads the current result of a statement handle to its end. With `conRowid` the first column is
// the rowid the provider asked for. Throws FalloProveedor when a fetch fails.
std::shared_ptr<CursorOdbc> LeerResultado(void* hstmt, Dialecto d, bool conRowid);

// Text sent for a parameter of a column of type `t`; std::nullopt for NULL.
std::optional<std::string> TextoParametro(const Variant& v, TipoDato t);

}  // namespace ixo::db::odbc
