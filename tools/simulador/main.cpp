// ixo-simulador: the loopback AFIP simulator as a program. See simulador.h.
#include <iostream>
#include <string>
#include <vector>

#include "simulador.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return ixo::simulador::EjecutarLineaComandos(args, std::cout, std::cerr);
}
