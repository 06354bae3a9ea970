#pragma once
// The POSIX environment calls the tests use, on Windows (force-included there by add_ixo_test).
// Windows keeps no empty variables: setting "" removes the variable.
#ifdef _WIN32
#include <cstdlib>
inline int setenv(const char* nombre, const char* valor, int reemplazar) {
    if (!reemplazar && std::getenv(nombre)) return 0;
    return _putenv_s(nombre, valor);
}
inline int unsetenv(const char* nombre) { return _putenv_s(nombre, ""); }
#endif
