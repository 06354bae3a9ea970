// Removing the "@Admin_" marks (what every statement of the data-access class goes through), on
// any text, against a model written here: outside quoted literals, comments and double-quoted
// names every occurrence, in any letter case, is gone in one left-to-right pass; literals are
// untouched and stay apart (a blank is left between two that would touch), and no comment is
// opened by what a removal brings together.
// BuscarFueraDeComillas finds the first occurrence outside literals.
#include <cstdint>
#include <string>

#include "comun.h"
#include "data/reescritura.h"
#include "sql/literales.h"

using ixo::fuzz::Exigir;

namespace {

bool IgualSinMayus(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

constexpr std::string_view kMarca = "@Admin_";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = ixo::fuzz::Texto(data, size);
    // Literals, comments and "names" are kept; the rest (plain text and [names]) loses its marks,
    // each run of it searched as one.
    std::string esperado;
    std::size_t primera = std::string_view::npos;
    // A run between two kept pieces that loses everything leaves one blank, so the pieces stay
    // apart ('a'@Admin_'b' must not become the one literal 'a''b').
    auto quitar = [&](std::string_view run, std::size_t base, bool antesDeOtra) {
        const std::size_t largo = esperado.size();
        for (std::size_t i = 0; i < run.size();) {
            if (IgualSinMayus(run.substr(i, kMarca.size()), kMarca)) {
                if (primera == std::string_view::npos) primera = base + i;
                i += kMarca.size();
                // What the removal brings together must not open a comment: a blank between.
                const char a = esperado.empty() ? '\0' : esperado.back();
                const char b = base + i < t.size() ? t[base + i] : '\0';
                if ((a == '-' && b == '-') || (a == '/' && b == '*')) esperado += ' ';
            } else {
                esperado += run[i++];
            }
        }
        if (!run.empty() && esperado.size() == largo && base > 0 && antesDeOtra) esperado += ' ';
    };
    std::size_t pos = 0, inicioRun = 0;
    for (const auto& p : ixo::fuzz::Piezas(t)) {
        const bool protegido = p.clase == ixo::fuzz::Clase::Literal || p.clase == ixo::fuzz::Clase::Comentario ||
                               p.clase == ixo::fuzz::Clase::Nombre;
        if (protegido) {
            quitar(t.substr(inicioRun, pos - inicioRun), inicioRun, true);
            esperado += p.texto;
            inicioRun = pos + p.texto.size();
        }
        pos += p.texto.size();
    }
    quitar(t.substr(inicioRun), inicioRun, false);
    const std::string s = ixo::datos::ReemplazarFueraDeComillas(t, kMarca, "");
    Exigir(s == esperado, "ReemplazarFueraDeComillas(@Admin_) no da lo esperado", std::string(t) + "\n--\n" + s + "\n--\n" + esperado);
    // Taking a mark away must not bring two literals together into one ('a'@Admin_'b').
    if (ixo::fuzz::Literales(s) != ixo::fuzz::Literales(t))
        ixo::fuzz::Fallo("quitar @Admin_ cambió los literales", std::string(t) + "\n--\n" + s);
    const std::size_t p = ixo::datos::BuscarFueraDeComillas(t, kMarca);
    Exigir(p == primera, "BuscarFueraDeComillas(@Admin_) no da la primera fuera de literales", t);
    if (p != std::string_view::npos && p + 1 < t.size()) {
        const std::size_t q = ixo::datos::BuscarFueraDeComillas(t, kMarca, p + 1);
        Exigir(q == std::string_view::npos || q > p, "BuscarFueraDeComillas volvió atrás", t);
    }
    return 0;
}
