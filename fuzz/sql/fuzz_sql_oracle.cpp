// The SQL Server to Oracle dictionary on any text: no crash (an open quote, or a bracket
// without its pair, is refused with a run-time error, never more), valid UTF-8 kept, and the same quoted literals before and after,
// compared as multisets because the TOP rewrite moves the GROUP BY / ORDER BY tail. Exempt, by
// design: literals that read as dates (they become TO_DATE('DD/MM/YYYY','DD/MM/YYYY')), the
// format literal 'DD/MM/YYYY' itself (TO_DATE and style 103 add it), and the empty literal
// ('' compared with = becomes IS NULL: Oracle stores '' as NULL).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "comun.h"
#include "common/errores.h"
#include "data/reescritura.h"
#include "sql/literales.h"

using ixo::fuzz::Exigir;

namespace {

bool Exento(const std::string& literal) {
    const std::string_view c = ixo::fuzz::Contenido(literal);
    if (c.empty() || c == "DD/MM/YYYY") return true;
    // Date-like: digits with "/" or "-" between them and an optional time.
    bool separador = false;
    for (char ch : c) {
        if (ch == '/' || ch == '-') separador = true;
        else if (!((ch >= '0' && ch <= '9') || ch == ' ' || ch == ':')) return false;
    }
    return separador;
}

std::vector<std::string> Comparables(std::string_view s) {
    std::vector<std::string> v;
    for (auto& l : ixo::fuzz::Literales(s))
        if (!Exento(l)) v.push_back(std::move(l));
    std::sort(v.begin(), v.end());
    return v;
}

// An open literal or [name], or a "]" outside any.
bool SinPareja(std::string_view s) {
    for (const auto& p : ixo::fuzz::Piezas(s)) {
        if ((p.literal() || p.clase == ixo::fuzz::Clase::Corchetes) && !p.cerrado) return true;
        if (p.clase == ixo::fuzz::Clase::Texto && p.texto.find(']') != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = ixo::fuzz::Texto(data, size);
    std::string s;
    try {
        s = ixo::datos::TraducirOracle(t);
    } catch (const ixo::ErrorEjecucion&) {
        Exigir(SinPareja(t), "TraducirOracle rechazó un texto sin comillas ni corchetes abiertos", t);
        return 0;
    }
    if (ixo::fuzz::Utf8Valido(t)) Exigir(ixo::fuzz::Utf8Valido(s), "TraducirOracle: UTF-8 roto", s);
    if (Comparables(t) != Comparables(s))
        ixo::fuzz::Fallo("TraducirOracle cambió un literal", std::string(t) + "\n--\n" + s);
    return 0;
}
