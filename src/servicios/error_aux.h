#pragma once
// GrabaErrorAux: one row about a failed statement in the company database's table AUX_ERR.
#include <cstdint>
#include <string>

namespace ixo {

// Writes executable name, "dd/mm/yy hh:mm", the number, the description fitted to 250
// characters, the statement, the computer and gUsuarioActual. Failing steps are skipped
// silently: without the table nothing is written.
void GrabaErrorAux(const std::string& Sql, std::int32_t NumeroError, const std::string& Descripcion);

}  // namespace ixo
