// Any amount as an operator types it: Moneda::Parse and TextoAImporte must not crash and agree
// (TextoAImporte is Parse, with 0 for no number and run-time error 6 for one out of range); an
// amount parsed reads back exactly from its text with four decimals.
#include <cstdint>
#include <string>

#include "comun.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/variant.h"

using ixo::Moneda;
using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string t(ixo::fuzz::Texto(data, size));
    const auto m = Moneda::Parse(t);
    try {
        const Moneda a = ixo::Generales().TextoAImporte(t);
        if (m) Exigir(a == *m, "TextoAImporte no da lo de Moneda::Parse", t);
        else Exigir(a == Moneda(), "TextoAImporte sin número no da 0", t);
    } catch (const ixo::ErrorEjecucion& e) {
        Exigir(!m && e.Numero() == 6, "TextoAImporte falló con un importe válido", t);
    }
    if (m) {
        const std::string exacto = m->Texto(4);
        const auto otra = Moneda::Parse(exacto);
        Exigir(otra && *otra == *m, "el importe no vuelve de su texto", t + " -> " + exacto);
        // Fewer decimals round, and the largest amounts round past the range: only no crash.
        for (int d = 0; d <= 4; ++d) (void)m->Texto(d);
    }
    return 0;
}
