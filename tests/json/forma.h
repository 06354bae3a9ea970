#pragma once
// Compact text form of a read value, so tables can state whole results in one cell:
// maps {k:v,...}, lists [a,b], texts "..." (raw bytes), numbers as text, true/false, null,
// and ~ for the empty value.
#include <string>

#include "json/valor.h"

namespace ixo::json::test {

inline std::string Forma(const Valor& v) {
    switch (v.tipo()) {
        case Valor::Tipo::Vacio: return "~";
        case Valor::Tipo::Nulo: return "null";
        case Valor::Tipo::Booleano: return *v.SiBooleano() ? "true" : "false";
        case Valor::Tipo::Numero: return v.SiNumero()->Texto();
        case Valor::Tipo::Texto: return '"' + *v.SiTexto() + '"';
        case Valor::Tipo::Mapa: {
            std::string out = "{";
            for (const auto& [k, x] : *v.SiMapa()) out += (out.size() > 1 ? "," : "") + k + ":" + Forma(x);
            return out + "}";
        }
        case Valor::Tipo::Lista: {
            std::string out = "[";
            for (const auto& x : *v.SiLista()) out += (out.size() > 1 ? "," : "") + Forma(x);
            return out + "]";
        }
    }
    return "?";
}

}  // namespace ixo::json::test
