#pragma once
// The `json` command of the headless tool:
//   eval   reads a script from `entrada`, prints Eval's result on `salida`. Message boxes are
//          printed on `errores` as "[title] text"; input boxes read the lines that follow the
//          script in `entrada`.
//   check  reads JSON from `entrada` and prints the reader's error text (nothing when valid).
// Returns the exit status: 0 success, 1 reader or evaluation error, 2 wrong usage.
#include <iosfwd>
#include <string>
#include <vector>

namespace ixo::json {

int EjecutarComandoJson(const std::vector<std::string>& args, std::istream& entrada, std::ostream& salida,
                        std::ostream& errores);

}  // namespace ixo::json
