/*
 * Writes the header, then each row, every line closed by CR LF. A field holding a comma, a quote,
 * CR or LF is enclosed in quotes with inner quotes doubled, so a"b is written as "a""b".
 */
#include "app/lotes/csv.h"

namespace ixo::lotes {

namespace {
std::string Campo(const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string r = "\"";
    for (char c : v) r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

void Linea(std::ostream& o, const std::vector<std::string>& f) {
    for (std::size_t i = 0; i < f.size(); ++i) o << (i ? "," : "") << Campo(f[i]);
    o << "\r\n";
}
}  // namespace

void EscribirCsv(std::ostream& o, const std::vector<std::string>& titulos,
                 const std::vector<std::vector<std::string>>& filas) {
    Linea(o, titulos);
    for (const auto& f : filas) Linea(o, f);
}

}  // namespace ixo::lotes
