// Any script: Eval must not crash; it returns text or raises a run-time error, and the nesting
// depth is back to 0 afterwards.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/errores.h"
#include "dialogos_mudos.h"
#include "json/cjsonscript.h"

using namespace ixo::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::DialogosMudos mudos;
    static cJSONScript compartido;  // variables carry over between inputs, as on one object
    std::string_view t(reinterpret_cast<const char*>(data), size);
    cJSONScript s;
    for (cJSONScript* g : {&s, &compartido}) {
        try {
            g->Eval(t);
        } catch (const ixo::ErrorEjecucion& e) {
            if (e.Numero() != 13) std::abort();
        }
        if (g->Profundidad() != 0) std::abort();
    }
    return 0;
}
