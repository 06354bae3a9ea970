#pragma once
// ODBC diagnostics as errors-collection items: every record of SQLGetDiagRec, in order, with
// the SQL Server run-time number for its SQLState. Lost links (08S01, 08003, 08007, 08001,
// 08004) become native 11 so the reconnection logic sees them; time-outs (HYT00, HYT01) are
// -2147217871 with the driver's native number: a wait, not a lost link. Drivers that report the DBMS
// "SQLite" carry SQLite's messages, mapped as the embedded provider maps them.
#include <string>
#include <vector>

#include "data/platform/errors.h"
#include "data/platform/odbc/dialect.h"

namespace ixo::db::odbc {

inline constexpr const char* kOrigen = "ODBC";

DbError MapearDiagnostico(const std::string& estado, int nativo, const std::string& mensaje);
// The records of one handle; SQLite messages expand as sqlite::Mapear does (with 3621 after
// statement-ending errors).
std::vector<DbError> Diagnosticos(short tipoHandle, void* handle, Dialecto d);

}  // namespace ixo::db::odbc
