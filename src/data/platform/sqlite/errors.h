#pragma once
// SQLite's result codes and messages mapped onto the numbers a SQL Server connection reports
// (Number, SQLState, native error), so the data-access class reacts to them unchanged:
//
//   UNIQUE / PRIMARY KEY            -2147217873  23000  2627
//   FOREIGN KEY, CHECK              -2147217873  23000   547
//   NOT NULL                        -2147217873  23000   515
//   longer than CHAR/VARCHAR(n)     -2147217833  22001  8152   (raised by the length triggers)
//   not a date for a date column    -2147217913  22007   242   (raised by the date triggers)
//   datatype mismatch               -2147217913  22018   245
//   no such table / view            -2147217865  42S02   208
//   no such column                  -2147217900  42S22   207
//   syntax error, incomplete input  -2147217900  42000   102
//   object already exists           -2147217900  42S01  2714
//   I/O error, file gone, not a db  -2147467259  08S01    11   (lost connection)
//   busy / locked past the time-out -2147217871  HYT00  1222   (lock time-out, still connected)
//   interrupted                     -2147217871  HYT00     0
//   anything else                   -2147467259  HY000     0
#include <string>
#include <string_view>
#include <vector>

#include "data/platform/errors.h"

namespace ixo::db::sqlite {

inline constexpr const char* kOrigen = "SQLite";

// The records for one failed SQLite call: the mapped error, followed for statement-ending
// errors by SQL Server's "The statement has been terminated." (native 3621).
std::vector<DbError> Mapear(int codigoExtendido, std::string_view mensaje);
// Same mapping for a message alone (the SQLite ODBC driver reports "[SQLite]<message> (<code>)").
std::vector<DbError> MapearMensajeOdbc(int codigo, std::string_view mensaje);

DbError RedCaida(std::string descripcion);
DbError NoSePudoAbrir(const std::string& base, const std::string& detalle);

// Errors that end only their statement: the rest of a batch still runs.
bool TerminaSoloLaSentencia(const DbError& e);
bool EsSintaxis(const DbError& e);

// Messages raised by the validation triggers.
std::string MensajeTruncado(std::string_view tabla, std::string_view columna);
std::string MensajeFechaInvalida(std::string_view tabla, std::string_view columna);

}  // namespace ixo::db::sqlite
