// ixo-json eval | check: see json/comando_json.h.
#include <iostream>
#include <string>
#include <vector>

#include "json/comando_json.h"

int main(int argc, char** argv) {
    // The program name is dropped, and the command's result becomes the exit status.
    std::vector<std::string> args(argv + 1, argv + argc);
    return ixo::json::EjecutarComandoJson(args, std::cin, std::cout, std::cerr);
}
