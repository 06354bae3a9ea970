#include "common/archivos.h"

#include <filesystem>
#include <fstream>

#include "common/texto.h"

namespace ixo {

bool ExisteArchivo(const std::string& Archivo) {
    const std::string ruta = texto::Reemplazar(Archivo, "\"", "");
    if (ruta.empty()) return false;
    std::error_code ec;
    // A folder opens for reading on some systems; it is not a file.
    if (std::filesystem::is_directory(ruta, ec)) return false;
    std::ifstream f(ruta, std::ios::binary);
    return f.is_open();
}

}  // namespace ixo
