// The synonym filter on any text, for each kind of user: no crash, valid UTF-8 kept, and every
// quoted literal unchanged and in order (the filter renames tables, never data). For an
// administrator it only takes the "@Admin_" marks away.
#include <cstdint>
#include <string>

#include "comun.h"
#include "data/reescritura.h"
#include "sql/literales.h"

using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = ixo::fuzz::Texto(data, size);
    const bool utf8 = ixo::fuzz::Utf8Valido(t);
    const auto antes = ixo::fuzz::Literales(t);
    for (bool esAdmin : {false, true}) {
        for (bool confidencialidad : {false, true}) {
            const std::string s = ixo::datos::AplicarSinonimos(t, esAdmin, confidencialidad);
            if (utf8) Exigir(ixo::fuzz::Utf8Valido(s), "AplicarSinonimos: UTF-8 roto", s);
            const auto despues = ixo::fuzz::Literales(s);
            if (despues != antes)
                ixo::fuzz::Fallo("AplicarSinonimos cambió un literal", std::string(t) + "\n--\n" + s);
            if (esAdmin)
                Exigir(s == ixo::datos::ReemplazarFueraDeComillas(t, "@Admin_", ""),
                       "AplicarSinonimos de un administrador hizo algo más que quitar @Admin_", s);
        }
    }
    return 0;
}
