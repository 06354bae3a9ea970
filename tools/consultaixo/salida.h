#pragma once
// How the headless tool writes lists: an aligned table for people, RFC 4180 CSV for programs.
#include <iosfwd>
#include <string>
#include <vector>

namespace ixo::cli {

using FilaTexto = std::vector<std::string>;

// One CSV field: quoted when it holds a comma, a quote or a line break (quotes doubled).
std::string CampoCsv(const std::string& v);
// Header and rows, comma-separated, each line ended by CR LF.
void EscribirCsv(std::ostream& o, const FilaTexto& titulos, const std::vector<FilaTexto>& filas);
// Columns padded to their widest cell (counted in characters, not bytes); the columns listed in
// `derecha` are right-aligned (amounts).
void EscribirTabla(std::ostream& o, const FilaTexto& titulos, const std::vector<FilaTexto>& filas,
                   const std::vector<std::size_t>& derecha = {});

}  // namespace ixo::cli
