/*
 * Formats rows of strings for the command-line tool in one of two ways. CSV output writes each
 * line field by field through CampoCsv. Table output first measures column widths over the header
 * and all rows, then pads every line to those widths.
 */
#include "salida.h"

#include <algorithm>
#include <ostream>

#include "common/texto.h"

namespace ixo::cli {

std::string CampoCsv(const std::string& v) {
    if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
    std::string r = "\"";
    // Each quote inside the value is doubled and the whole field is wrapped in quotes. So a"b
    // becomes "a""b", and a,b becomes "a,b".
    for (char c : v) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

namespace {
void LineaCsv(std::ostream& o, const FilaTexto& f) {
    for (std::size_t i = 0; i < f.size(); ++i) o << (i ? "," : "") << CampoCsv(f[i]);
    o << "\r\n";
}
}  // namespace

void EscribirCsv(std::ostream& o, const FilaTexto& titulos, const std::vector<FilaTexto>& filas) {
    LineaCsv(o, titulos);
    for (const FilaTexto& f : filas) LineaCsv(o, f);
}

void EscribirTabla(std::ostream& o, const FilaTexto& titulos, const std::vector<FilaTexto>& filas,
                   const std::vector<std::size_t>& derecha) {
    // The header fixes the column count. Cells beyond it are ignored, and short rows get empty
    // cells.
    std::vector<std::size_t> ancho(titulos.size(), 0);
    auto medir = [&](const FilaTexto& f) {
        for (std::size_t i = 0; i < f.size() && i < ancho.size(); ++i) ancho[i] = std::max(ancho[i], texto::Largo(f[i]));
    };
    medir(titulos);
    for (const FilaTexto& f : filas) medir(f);
    auto linea = [&](const FilaTexto& f) {
        std::string l;
        for (std::size_t i = 0; i < ancho.size(); ++i) {
            const std::string c = i < f.size() ? f[i] : std::string();
            const std::string relleno(ancho[i] - std::min(ancho[i], texto::Largo(c)), ' ');
            if (i) l += "  ";
            const bool alDerecha = std::find(derecha.begin(), derecha.end(), i) != derecha.end();
            l += alDerecha ? relleno + c : c + relleno;
        }
        while (!l.empty() && l.back() == ' ') l.pop_back();
        o << l << "\n";
    };
    linea(titulos);
    std::size_t total = 0;
    for (std::size_t a : ancho) total += a;
    // The rule spans all widths plus the two-space gaps: widths 4 and 6 give 4 + 6 + 2 = 12
    // dashes.
    o << std::string(total + 2 * (ancho.empty() ? 0 : ancho.size() - 1), '-') << "\n";
    for (const FilaTexto& f : filas) linea(f);
}

}  // namespace ixo::cli
