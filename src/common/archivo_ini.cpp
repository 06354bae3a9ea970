/*
 * Turns a settings file's raw bytes into UTF-8 text and finds one key in it. LeerClave drives the
 * path: UbicarArchivo resolves the name to a path on disk, the whole file is read in binary,
 * DecodificarArchivoIni picks the encoding from a byte-order mark or from UTF-8 validity, and
 * BuscarClaveIni scans the lines once for the first matching section and key. A failure anywhere
 * along that path gives the caller's default instead of an error.
 */
#include "common/archivo_ini.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "common/proceso.h"
#include "common/texto.h"

namespace ixo {

namespace {

namespace fs = std::filesystem;

// UTF-16 after its byte-order mark (Notepad's "Unicode"); unpaired surrogates become U+FFFD
// and an odd last byte is dropped.
std::string DeUtf16(std::string_view b, bool bigEndian) {
    std::string out;
    out.reserve(b.size() / 2);
    // Builds one 16-bit unit from bytes i and i+1, in the order the mark chose; the loop bound
    // below keeps i+1 inside b.
    auto unidad = [&](std::size_t i) -> std::uint32_t {
        auto x = static_cast<unsigned char>(b[i]), y = static_cast<unsigned char>(b[i + 1]);
        return bigEndian ? (x << 8 | y) : (y << 8 | x);
    };
    // Stepping by two while i+1 is in range is what drops an odd last byte.
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        std::uint32_t u = unidad(i);
        // A high surrogate followed by a low one forms one code point, e.g. 0xD83D then 0xDE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; i+3 < size makes sure the second unit
        // exists.
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < b.size()) {
            std::uint32_t v = unidad(i + 2);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                texto::AgregarUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                // Skips the low surrogate just used; the loop's own step skips the high one.
                i += 2;
                continue;
            }
        }
        // A high surrogate without its pair, or a stray low one, lands here and becomes U+FFFD.
        texto::AgregarUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

std::string_view Recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool MismoNombre(std::string_view a, std::string_view b) { return texto::IgualesSinMayusculas(a, b); }

}  // namespace

std::string DecodificarArchivoIni(std::string_view b) {
    if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") return DeUtf16(b.substr(2), false);
    if (b.size() >= 2 && b.substr(0, 2) == "\xFE\xFF") return DeUtf16(b.substr(2), true);
    // The UTF-8 mark is stripped before the validity check, so it never reaches the output.
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    if (texto::EsUtf8Valido(b)) return std::string(b);
    // Decoded line by line: one line in Windows-1252 does not spoil the UTF-8 ones.
    std::string out;
    out.reserve(b.size() + b.size() / 8);
    std::size_t i = 0;
    while (i < b.size()) {
        std::size_t fin = b.find_first_of("\r\n", i);
        if (fin == std::string_view::npos) fin = b.size();
        std::string_view linea = b.substr(i, fin - i);
        out += texto::EsUtf8Valido(linea) ? std::string(linea) : texto::De1252(linea);
        std::size_t sig = fin;
        while (sig < b.size() && (b[sig] == '\r' || b[sig] == '\n')) ++sig;
        out.append(b.substr(fin, sig - fin));
        i = sig;
    }
    return out;
}

std::optional<std::string> BuscarClaveIni(std::string_view contenido, std::string_view seccion, std::string_view clave) {
    const std::string_view buscadaSeccion = Recortar(seccion);
    const std::string_view buscadaClave = Recortar(clave);
    bool enSeccion = false;
    bool seccionVista = false;
    std::size_t i = 0;
    while (i < contenido.size()) {
        std::size_t fin = contenido.find_first_of("\r\n", i);
        if (fin == std::string_view::npos) fin = contenido.size();
        std::string_view linea = Recortar(contenido.substr(i, fin - i));
        // Steps past only one end character; the LF of a CR LF then reads as an empty line, which
        // the next check skips.
        i = fin + 1;
        if (linea.empty() || linea.front() == ';' || linea.front() == '#') continue;
        if (linea.front() == '[') {
            // Only the first section of that name is searched, as the Windows reader does.
            if (seccionVista) return std::nullopt;
            std::string_view nombre = linea.substr(1);
            nombre = Recortar(nombre.substr(0, nombre.find(']')));
            enSeccion = MismoNombre(nombre, buscadaSeccion);
            seccionVista = enSeccion;
            continue;
        }
        if (!enSeccion) continue;
        std::size_t igual = linea.find('=');
        if (igual == std::string_view::npos) continue;
        std::string_view k = Recortar(linea.substr(0, igual));
        // A line such as "=x" has an empty key and is never a match.
        if (k.empty() || !MismoNombre(k, buscadaClave)) continue;
        std::string_view v = Recortar(linea.substr(igual + 1));
        // Quotes go only when both ends hold the same quote character: "\"\"" gives "", while
        // "'a\"" is kept whole.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

std::optional<fs::path> clsArchivoIni::UbicarArchivo(const std::string& archivo) {
    // A name that is empty or only blanks gives no path without touching the disk.
    if (Recortar(archivo).empty()) return std::nullopt;
    std::error_code ec;
    fs::path p(archivo);
    // A bare name is looked for in the application folder.
    fs::path carpeta = p.has_parent_path() ? p.parent_path() : proceso::CarpetaAplicacion();
    std::string nombre = p.filename().string();
    if (nombre.empty()) return std::nullopt;
    fs::path exacta = carpeta / nombre;
    // The exact spelling is tried first; ec keeps file-system errors from throwing.
    if (fs::is_regular_file(exacta, ec)) return exacta;
    std::vector<std::string> candidatos;
    // An error while listing ends the loop, so an unreadable folder yields no candidates and
    // nullopt.
    for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
        std::string n = it->path().filename().string();
        std::error_code ec2;
        if (MismoNombre(n, nombre) && it->is_regular_file(ec2)) candidatos.push_back(n);
    }
    if (candidatos.empty()) return std::nullopt;
    // min_element compares bytes, so of "CONFIG.INI" and "config.ini" the upper-case name wins
    // ('C' sorts before 'c').
    return carpeta / *std::min_element(candidatos.begin(), candidatos.end());
}

std::string clsArchivoIni::LeerClave(const std::string& archivo, const std::string& seccion, const std::string& clave,
                                     const std::string& porDefecto) const {
    try {
        auto ruta = UbicarArchivo(archivo);
        if (!ruta) return porDefecto;
        // Binary mode hands UTF-16 bytes and CR characters to the decoder unchanged.
        std::ifstream f(*ruta, std::ios::binary);
        if (!f) return porDefecto;
        std::ostringstream bytes;
        bytes << f.rdbuf();
        return BuscarClaveIni(DecodificarArchivoIni(bytes.str()), seccion, clave).value_or(porDefecto);
    } catch (const std::exception&) {
        // Out of memory or a file-system failure mid-read: a settings file never stops the program.
        return porDefecto;
    }
}

clsArchivoIni& ArchivoIni() {
    // A function-local static is built on the first call and then returned to every caller.
    static clsArchivoIni a;
    return a;
}

}  // namespace ixo
