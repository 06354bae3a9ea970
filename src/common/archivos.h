#pragma once
#include <string>

namespace ixo {

// True when the file can be opened for reading; double quotes in the path are ignored.
bool ExisteArchivo(const std::string& Archivo);

}  // namespace ixo
