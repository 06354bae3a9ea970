/*
 * Holds process-wide settings and helpers for web service calls: the retry policy and retry
 * notice, the set of read-only operations, and an optional call log. Settings live in globals
 * guarded by gMutex. Values set in code win over the environment variables, which are read only
 * when nothing was set. RegistrarLlamada writes each request and response, with secrets masked, as
 * two new files in the log folder, then trims the folder to its byte bound and swallows any error.
 */
#include "afip/ws/llamadas.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/proceso.h"

namespace ixo::afip::ws {
namespace {

namespace fs = std::filesystem;

std::mutex gMutex;
std::optional<PoliticaReintentos> gPolitica;
AvisoReintento gAviso;
std::optional<fs::path> gCarpetaRegistro;  // nullopt: not set, the environment decides
std::uintmax_t gMaximoRegistro = kMaximoRegistroLlamadas;
// Distinguishes log files written in the same millisecond within one process.
std::atomic<unsigned> gSecuencia{0};

// Characters accepted in a tag name, namespace prefix included.
bool EsNombre(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.'; }

std::string Minusculas(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Keeps the file name portable: letters, digits and "-" only.
std::string ParaNombre(const std::string& s) {
    std::string r;
    // Example: an operation "FE/Comp x" becomes "FE-Comp-x".
    for (char c : s) r += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '-';
    return r;
}

// Writes a new file the owner alone may read; never follows a link planted in its place.
bool EscribirNuevo(const fs::path& ruta, const std::string& contenido) {
#ifndef _WIN32
    // O_EXCL makes the call fail when any entry already has this name, so an existing file is
    // never truncated; 0600 limits it to the owner.
    const int fd = ::open(ruta.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t escrito = 0;
    bool bien = true;
    while (escrito < contenido.size()) {
        const ssize_t n = ::write(fd, contenido.data() + escrito, contenido.size() - escrito);
        // A write interrupted by a signal is retried; a zero or failed write ends the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            bien = false;
            break;
        }
        escrito += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && bien;
#else
    std::error_code ec;
    if (fs::exists(ruta, ec)) return false;
    std::ofstream f(ruta, std::ios::binary);
    f << contenido;
    return static_cast<bool>(f);
#endif
}

// Drops the oldest files (their names start with the time) until the folder fits its bound.
void Acotar(const fs::path& carpeta, std::uintmax_t maximo) {
    std::error_code ec;
    std::vector<std::pair<std::string, std::uintmax_t>> archivos;
    std::uintmax_t total = 0;
    for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
        // Only .xml regular files count toward the bound; other files in the folder are neither
        // counted nor removed.
        if (!it->is_regular_file(ec) || it->path().extension() != ".xml") continue;
        const auto tam = it->file_size(ec);
        if (ec) continue;
        archivos.emplace_back(it->path().filename().string(), tam);
        total += tam;
    }
    if (total <= maximo) return;
    // Names start with the zero-padded local time, so sorting them as text puts the oldest first.
    std::sort(archivos.begin(), archivos.end());
    for (const auto& [nombre, tam] : archivos) {
        if (total <= maximo) break;
        // A file that cannot be removed keeps its size in total, and the loop goes on to newer
        // files.
        if (fs::remove(carpeta / nombre, ec)) total -= tam;
    }
}

}  // namespace

void FijarPoliticaReintentos(const PoliticaReintentos& p) {
    std::lock_guard l(gMutex);
    gPolitica = p;
}

PoliticaReintentos PoliticaReintentosVigente() {
    {
        std::lock_guard l(gMutex);
        if (gPolitica) return *gPolitica;
    }
    PoliticaReintentos p;
    // Used only when FijarPoliticaReintentos was never called. A negative or non-numeric value
    // keeps the default; std::stoll reads leading digits, so "250ms" gives 250.
    if (auto e = proceso::Entorno("CONSULTAIXO_AFIP_REINTENTO_MS"); e && !e->empty()) {
        try {
            const long long ms = std::stoll(*e);
            if (ms >= 0) p.primeraEspera = std::chrono::milliseconds(ms);
        } catch (...) {
        }
    }
    return p;
}

bool OperacionSoloLectura(const std::string& operacion) {
    static const std::set<std::string> lectura = {"FEDummy", "FECompConsultar", "FECompUltimoAutorizado",
                                                  "ComprobanteDummy", "ComprobanteConstatar"};
    return lectura.count(operacion) != 0;
}

AvisoReintento FijarAvisoReintento(AvisoReintento aviso) {
    std::lock_guard l(gMutex);
    // Returns the previous notice so the caller can put it back.
    std::swap(gAviso, aviso);
    return aviso;
}

void AvisarReintento(int intento, int maximo) {
    AvisoReintento aviso;
    {
        std::lock_guard l(gMutex);
        // Copied under the lock and called outside it, so the notice may itself call
        // FijarAvisoReintento without deadlocking on gMutex.
        aviso = gAviso;
    }
    if (aviso) aviso(intento, maximo);
}

std::string TextoReintento(int intento, int maximo) {
    return "Reintentando (" + std::to_string(intento) + " de " + std::to_string(maximo) + ")…";
}

std::string EnmascararSecretos(const std::string& t) {
    static const std::set<std::string> secretos = {"token", "sign", "in0"};
    std::string r;
    r.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        // An opening tag, plain ("<") or escaped ("&lt;").
        std::size_t largoAbre = 0;
        if (t[i] == '<') largoAbre = 1;
        else if (t.compare(i, 4, "&lt;") == 0) largoAbre = 4;
        if (largoAbre == 0) {
            r += t[i++];
            continue;
        }
        const bool escapado = largoAbre == 4;
        std::size_t j = i + largoAbre;
        while (j < t.size() && EsNombre(t[j])) ++j;
        std::string nombre = t.substr(i + largoAbre, j - i - largoAbre);
        // A namespace prefix is dropped, so <wsaa:token> matches as token; the comparison ignores
        // case.
        if (const auto p = nombre.rfind(':'); p != std::string::npos) nombre.erase(0, p + 1);
        if (!secretos.count(Minusculas(nombre))) {
            r.append(t, i, j - i);
            i = j;
            continue;
        }
        // The end of the opening tag, then the content up to the next tag.
        const std::size_t cierra = escapado ? t.find("&gt;", j) : t.find('>', j);
        if (cierra == std::string::npos) {
            r.append(t, i, std::string::npos);
            break;
        }
        const std::size_t inicio = cierra + (escapado ? 4 : 1);
        // A self-closing tag has "/" just before its closing mark and is copied whole.
        if (t[cierra - 1] == '/') {  // <token/>: nothing inside
            r.append(t, i, inicio - i);
            i = inicio;
            continue;
        }
        std::size_t fin = escapado ? t.find("&lt;", inicio) : t.find('<', inicio);
        if (fin == std::string::npos) fin = t.size();
        r.append(t, i, inicio - i);
        const std::string contenido = t.substr(inicio, fin - inicio);
        // Leading whitespace is kept, then at most 8 characters of the value followed by an
        // ellipsis. Example: <sign>abcdefghijk</sign> becomes <sign>abcdefgh…</sign>.
        // Whitespace-only content is copied as it is.
        std::size_t desde = contenido.find_first_not_of(" \t\r\n");
        if (desde == std::string::npos) {
            r += contenido;
        } else {
            r += contenido.substr(0, desde);
            r += contenido.substr(desde, 8);
            r += "…";
        }
        i = fin;
    }
    return r;
}

void FijarRegistroLlamadas(const fs::path& carpeta, std::uintmax_t maximoBytes) {
    std::lock_guard l(gMutex);
    gCarpetaRegistro = carpeta;
    gMaximoRegistro = maximoBytes;
}

fs::path CarpetaRegistroLlamadas() {
    {
        std::lock_guard l(gMutex);
        if (gCarpetaRegistro) return *gCarpetaRegistro;
    }
    if (auto e = proceso::Entorno("CONSULTAIXO_AFIP_REGISTRO"); e && !e->empty()) return fs::path(*e);
    return {};
}

void RegistrarLlamada(const std::string& operacion, const std::string& cuit, const std::string& clave,
                      const std::string& pedido, const std::string& respuesta) {
    const fs::path carpeta = CarpetaRegistroLlamadas();
    if (carpeta.empty()) return;
    std::uintmax_t maximo;
    {
        std::lock_guard l(gMutex);
        maximo = gMaximoRegistro;
    }
    try {
        std::error_code ec;
        // A folder created here is limited to its owner; an existing folder's permissions are left
        // alone.
        if (!fs::is_directory(carpeta, ec)) {
            fs::create_directories(carpeta, ec);
            fs::permissions(carpeta, fs::perms::owner_all, ec);
        }
        const auto ahora = std::chrono::system_clock::now();
        const std::time_t seg = std::chrono::system_clock::to_time_t(ahora);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(ahora.time_since_epoch()).count() % 1000;
        const std::tm tm = proceso::HoraLocal(seg);
        char hora[96];
        // Names look like yyyymmdd-hhmmss.mmm-nnnn, where nnnn is the sequence modulo 10000. Files
        // therefore sort by time, and calls in the same millisecond get different names.
        std::snprintf(hora, sizeof hora, "%04d%02d%02d-%02d%02d%02d.%03d-%04u", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms),
                      gSecuencia.fetch_add(1) % 10000);
        // An empty CUIT is written as "-" so the fields keep their positions.
        std::string base = std::string(hora) + "_" + ParaNombre(operacion) + "_" + ParaNombre(cuit.empty() ? "-" : cuit);
        if (!clave.empty()) base += "_" + ParaNombre(clave);
        // Request and response share one base name, so the pair sorts together.
        EscribirNuevo(carpeta / (base + "_pedido.xml"), EnmascararSecretos(pedido));
        EscribirNuevo(carpeta / (base + "_respuesta.xml"), EnmascararSecretos(respuesta));
        Acotar(carpeta, maximo);
    } catch (...) {
        // A diagnostic aid must never stop the query.
    }
}

}  // namespace ixo::afip::ws
