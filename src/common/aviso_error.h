#pragma once
// AvisoError: tells the operator about a run-time error, asks what to do, and appends a line
// to "VLERR.LOG" in the temporary folder. GrabaErrorAux (the AUX_ERR row) lives with the
// database helpers.
#include <filesystem>
#include <string>

#include "common/errores.h"

namespace ixo {

// The folder of the shared module's error log: "tmp" when "temp" is set (the suite's own
// order), else the helper library's temporary folder; always ending in a separator.
std::string CarpetaTemporalAviso();

// Shows the error (buttons default to 18: Abort/Retry/Ignore, critical icon), logs the line,
// returns the answer; 0 without showing or writing anything when the error number is 0.
int AvisoError(const DatosError& Error, int Botones = -1, const std::string& Rutina = {});

}  // namespace ixo
