#pragma once
// What differs between the databases reached through ODBC: the connection string each OLE DB
// form becomes, and the dialect of the DBMS the driver reports (read once at open).
#include <string>
#include <string_view>

#include "data/platform/connection_string.h"

namespace ixo::db::odbc {

enum class Dialecto { SqlServer, Sqlite, Oracle, Otro };

// The ODBC connection string for a destination:
//   SQL Server  DRIVER={<CONSULTAIXO_ODBC_DRIVER or "ODBC Driver 18 for SQL Server">};SERVER=;DATABASE=;UID=;PWD=;
//               plus the extended keys ODBC knows (Encrypt, TrustServerCertificate, Application Name
//               -> APP, Workstation ID -> WSID, Integrated Security -> Trusted_Connection); FreeTDS
//               gets PORT from "host,port" and ClientCharset=UTF-8
//   Oracle      DRIVER={<CONSULTAIXO_ODBC_ORACLE_DRIVER or "Oracle ODBC Driver">};DBQ=;UID=;PWD=;
//   Jet         DRIVER={MDBTools};DBQ=<file>;
//   DRIVER=/DSN= the string as given (a Provider=MSDASQL pair is dropped)
// CONSULTAIXO_ODBC_EXTRA, when set, is appended to the SQL Server and Oracle forms.
std::string CadenaOdbc(const Destino& d);

Dialecto DialectoDeDbms(std::string_view dbms);

// value, or {value} with "}" doubled when it holds ";", braces or outer blanks.
std::string ValorOdbc(std::string_view v);

}  // namespace ixo::db::odbc
