// Any input: the reader must not crash, must bound its error text and end every message with
// CR LF; what it reads must evaluate or raise a run-time error; numbers must survive a round
// trip through their text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/errores.h"
#include "dialogos_mudos.h"
#include "json/cjsonscript.h"
#include "json/decimal.h"
#include "json/json.h"

using namespace ixo::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::DialogosMudos mudos;
    std::string_view t(reinterpret_cast<const char*>(data), size);

    LectorJson lector;
    auto r = lector.JsonRead(t);
    const std::string& e = lector.JsonErrors();
    if (e.size() > LectorJson::kLimiteErrores + 2 * size + 200) std::abort();
    if (!e.empty() && e.substr(e.size() - 2) != "\r\n") std::abort();
    if (!r && e.empty()) std::abort();
    if (lector.FinDeLectura() > size) std::abort();

    if (r) {
        cJSONScript s;
        try {
            s.ExecCommand(*r);
        } catch (const ixo::ErrorEjecucion&) {
        }
        if (s.Profundidad() != 0) std::abort();
    }

    int nro = 0;
    if (auto d = Decimal::Leer(t, &nro)) {
        auto otra = Decimal::Leer(d->Texto());
        if (!otra || !(*otra == *d) || otra->Texto() != d->Texto()) std::abort();
    } else if (nro != 13 && nro != 6) {
        std::abort();
    }
    return 0;
}
