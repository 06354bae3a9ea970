#pragma once
// Evaluator of a small command language written as JSON: a script is a list whose items are
// texts (copied to the result), nulls ("null") and commands (maps whose keys name commands and
// whose values are their arguments). Commands show a message, ask for a value, keep variables,
// choose by condition or by case, return text; any other command passes through as a
// "<%NAME(arguments)%>" placeholder for a later stage.
//
// Message and input boxes go through ixo::dialogos(). Evaluation errors raise ErrorEjecucion.
#include <string>
#include <string_view>
#include <unordered_map>

#include "json/valor.h"

namespace ixo::json {

class cJSONScript {
public:
    static constexpr int kNivelMaximo = 40;
    // A result longer than this raises ErrorEjecucion 14: a script that doubles a variable on
    // every step would otherwise exhaust memory within a few dozen lines.
    static constexpr std::size_t kTextoMaximo = std::size_t{64} << 20;

    // Reads sJSON with JsonRead (this thread's reader) and evaluates its top-level list. Reader
    // errors are shown in a "Parser Error" box and give "".
    std::string Eval(std::string_view sJSON);
    // Evaluates one value. Past kNivelMaximo levels of nesting gives
    // "ERROR: Nesting level exceeded." and goes no deeper.
    std::string ExecCommand(const Valor& obj);

    // Variables set by "set", kept for the life of the object.
    const std::unordered_map<std::string, std::string>& Variables() const { return variables_; }
    // Current nesting depth: 0 between calls, also after a call that raised.
    int Profundidad() const { return profundidad_; }

private:
    std::string EjecutarMapa(const Mapa& comandos);
    std::string Ejecutar(const std::string& comando, const Valor& argumento);

    std::unordered_map<std::string, std::string> variables_;
    int profundidad_ = 0;
};

}  // namespace ixo::json
