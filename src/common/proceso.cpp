/*
 * Keeps the process's start-up facts in one lazily created Estado (argv[0], the joined argument
 * line and an optional name override) and derives folders and names from them. Iniciar must run
 * first; until then LineaComandos gives "" and the lookups cannot use argv[0]. Folder lookups
 * prefer an environment variable, then the executable path the system reports, then argv[0] made
 * absolute, and last the working directory.
 */
#include "common/proceso.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

#ifndef IXO_VERSION
#define IXO_VERSION "1.0.0"
#endif

namespace ixo::proceso {

namespace {
// argv0 and linea are filled by Iniciar, and nombre only by EstablecerNombreEjecutable. An empty
// nombre means the name is derived on each call.
struct Estado {
    std::string argv0;
    std::string linea;
    std::string nombre;
};
// A function-local static is built on its first call, so it exists even when called before main.
Estado& E() {
    static Estado e;
    return e;
}

// The running executable's full path, as the system knows it ("" when it does not say).
std::filesystem::path RutaEjecutable() {
#ifdef _WIN32
    std::wstring ruta(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, ruta.data(), static_cast<DWORD>(ruta.size()));
        if (n == 0) return {};
        // GetModuleFileNameW returns the buffer size when the path is cut, so only n below the
        // size means the whole path arrived. A 300-character path returns 260 with the first
        // buffer and 300 once the buffer is 520.
        if (n < ruta.size()) return std::filesystem::path(ruta.substr(0, n));
        ruta.resize(ruta.size() * 2);
    }
#elif defined(__linux__)
    std::error_code ec;
    // On Linux /proc/self/exe links to the running binary; any error gives an empty path so
    // callers fall back.
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
#else
    return {};
#endif
}

std::filesystem::path CarpetaEjecutable() {
    std::error_code ec;
    if (auto p = RutaEjecutable(); !p.empty()) return p.parent_path();
    if (!E().argv0.empty()) {
        auto p2 = std::filesystem::absolute(E().argv0, ec);
        if (!ec) return p2.parent_path();
    }
    // This is the last resort, and the working directory need not be the executable's folder.
    return std::filesystem::current_path(ec);
}
}  // namespace

void Iniciar(int argc, char** argv) {
#ifdef _WIN32
    // Output leaves as the program writes it: no "\n" turned into "\r\n" behind its back (the
    // CSV already ends its lines with "\r\n"), and the console shows the UTF-8 it is given.
    _setmode(_fileno(stdout), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
#endif
    // When argc is 0 or argv[0] is null, argv0 stays empty and the argv[0] fallbacks are skipped.
    if (argc > 0 && argv[0]) E().argv0 = argv[0];
    std::string linea;
    // Arguments are joined without quoting, so {"a b","c"} and {"a","b","c"} both give "a b c".
    for (int i = 1; i < argc; ++i) {
        if (i > 1) linea += ' ';
        linea += argv[i];
    }
    E().linea = linea;
}

std::string LineaComandos() { return E().linea; }
void EstablecerLineaComandos(std::string linea) { E().linea = std::move(linea); }

std::optional<std::string> Entorno(const std::string& nombre) {
    const char* v = std::getenv(nombre.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
}

std::filesystem::path CarpetaAplicacion() {
    // A variable that is set but empty counts as unset.
    if (auto v = Entorno("CONSULTAIXO_APPDIR"); v && !v->empty()) return std::filesystem::path(*v);
    return CarpetaEjecutable();
}

std::filesystem::path CarpetaDatos() {
    if (auto v = Entorno("CONSULTAIXO_DATA"); v && !v->empty()) return std::filesystem::path(*v);
    return CarpetaAplicacion() / "datos";
}

std::string NombreEjecutable() {
    // The order is the override, then the system's executable path, then argv[0], then the fixed
    // name.
    if (!E().nombre.empty()) return E().nombre;
    if (auto p = RutaEjecutable(); !p.empty()) return p.stem().string();
    if (!E().argv0.empty()) return std::filesystem::path(E().argv0).stem().string();
    return "consultaixo";
}

void EstablecerNombreEjecutable(std::string nombre) { E().nombre = std::move(nombre); }

std::string Version() { return IXO_VERSION; }

std::string CarpetaConBarra(const std::string& carpeta) {
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    // Either the platform separator or '/' counts as an ending; an empty folder becomes the
    // separator alone.
    if (!carpeta.empty() && (carpeta.back() == sep || carpeta.back() == '/')) return carpeta;
    return carpeta + sep;
}

std::tm HoraLocal(std::time_t t) {
    std::tm tm{};
#ifdef _WIN32
    // localtime_s and localtime_r fill the caller's tm rather than a shared static buffer.
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

}  // namespace ixo::proceso
