// Any settings file, as bytes on disk: decoding gives valid UTF-8 whatever the encoding; every
// section and key named in it can be looked up without crashing, and a value found has no line
// break; the stored-password decoding of a value never fails and encoding round-trips.
#include <cstdint>
#include <string>
#include <vector>

#include "comun.h"
#include "common/archivo_ini.h"
#include "common/generales.h"

using ixo::fuzz::Exigir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = ixo::fuzz::Texto(data, size);
    const std::string texto = ixo::DecodificarArchivoIni(bytes);
    Exigir(ixo::fuzz::Utf8Valido(texto), "DecodificarArchivoIni: UTF-8 roto", texto);

    // Names as they appear (a rough look of our own: "[" starts a section, "=" ends a key).
    std::vector<std::string> secciones{"DATOS"}, claves{"Servidor"};
    std::size_t ini = 0;
    while (ini < texto.size() && secciones.size() + claves.size() < 16) {
        std::size_t fin = texto.find_first_of("\r\n", ini);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(ini, fin - ini);
        if (!linea.empty() && linea[0] == '[') secciones.push_back(linea.substr(1, linea.find(']') - 1));
        else if (const auto igual = linea.find('='); igual != std::string::npos) claves.push_back(linea.substr(0, igual));
        ini = fin + 1;
    }
    const ixo::clsGenerales& g = ixo::Generales();
    for (const auto& s : secciones) {
        for (const auto& k : claves) {
            const auto v = ixo::BuscarClaveIni(texto, s, k);
            if (!v) continue;
            Exigir(v->find_first_of("\r\n") == std::string::npos, "un valor con salto de línea", *v);
            (void)g.Decodificar(*v);
            Exigir(g.Decodificar(g.Codificar(*v)) == *v, "Codificar/Decodificar no vuelve", *v);
        }
    }
    return 0;
}
