#pragma once
// RFC 4180 output of the batch lists (comma-separated, UTF-8, CR LF), for the tool and the window.
#include <ostream>
#include <string>
#include <vector>

namespace ixo::lotes {

// Header and rows; a field is quoted when it holds a comma, a quote or a line break.
void EscribirCsv(std::ostream& o, const std::vector<std::string>& titulos,
                 const std::vector<std::vector<std::string>>& filas);

}  // namespace ixo::lotes
