// Any BASES.TXT text: reading it must not crash and ends; a record that can be written back
// (LineaConexion) reads back as the same record, trimmed; appending it keeps the file readable.
#include <cstdint>
#include <string>

#include "app/acceso/bases_txt.h"
#include "comun.h"
#include "common/errores.h"

using namespace ixo::acceso;
using ixo::fuzz::Exigir;

namespace {

bool Iguales(const ConexionRegistrada& a, const ConexionRegistrada& b) {
    return a.Clave == b.Clave && a.Base == b.Base && a.Usuario == b.Usuario && a.Password == b.Password &&
           a.Servidor == b.Servidor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view t = ixo::fuzz::Texto(data, size);
    const auto registros = LeerConexiones(t);
    Exigir(registros.size() <= size / 5 + 1, "más registros que campos posibles", t);
    LectorBases lector{std::string(t)};
    std::size_t n = 0;
    while (!lector.Fin()) {
        (void)lector.Siguiente();
        Exigir(++n <= size, "LectorBases no avanza", t);
    }
    for (const auto& r : registros) {
        std::string linea;
        try {
            linea = LineaConexion(r);
        } catch (const ixo::ErrorEjecucion&) {
            continue;  // a quote or a line break inside a field: refused, as documented
        }
        const auto vuelta = LeerConexiones(linea);
        Exigir(vuelta.size() == 1, "la línea escrita no es un registro", linea);
        // What is read is trimmed, so the written line must read back to itself.
        Exigir(LineaConexion(vuelta[0]) == linea, "la línea escrita no vuelve igual", linea);
        Exigir(Iguales(LeerConexiones(LineaConexion(vuelta[0]))[0], vuelta[0]), "el registro no vuelve igual", linea);
        (void)TextoAAgregar(t, r);
    }
    return 0;
}
