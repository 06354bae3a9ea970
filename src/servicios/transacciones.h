#pragma once
// GActualizarDatoScript: a list of statements run as one batch inside a transaction on DB(),
// committed when the server reports no error and rolled back otherwise.
#include <cstdint>
#include <string>
#include <vector>

namespace ixo {

// Runs "BEGIN TRANSACTION " CR CR + each non-blank statement after a CR + CR, then COMMIT or,
// when the connection reports errors, ROLLBACK. On failure: HayError, NumeroError (native number
// of the first error), Descripcion (one "number : description" CR LF line per error, the last
// one left out when there are several), an AUX_ERR row, and with Mostrar the text in a box
// "Aviso al Operador!". A duplicate key (2627) with IgnorarDuplicado, or a constraint violation
// (547) with IgnorarRestriccion, is kept quiet: Descripcion holds the first description alone and
// nothing is shown, but the batch is still rolled back and logged. Script receives the batch.
// Without an open connection on DB() nothing is sent and the batch fails with 3709.
// Returns NumeroError (0 when the batch went through); with no statement at all nothing runs
// and only HayError is set (false).
std::int32_t GActualizarDatoScript(const std::vector<std::string>& Sentencias, bool& HayError,
                                   std::int32_t& NumeroError, bool IgnorarDuplicado, bool IgnorarRestriccion,
                                   std::string& Script, std::string& Descripcion, bool Mostrar);

}  // namespace ixo
