/*
 * Answers questions about the workstation (computer name, user, temporary folder) by trying
 * environment variables first and then the operating system. It also asks the desktop to open a
 * file or start a program. On Windows, opening goes through ShellExecuteW, with the UTF-8 strings
 * turned into UTF-16. Elsewhere, the target is found by a PATH search and started by a detached
 * double fork, and the exec result comes back over a close-on-exec pipe. Window messages are
 * forwarded to the MensajesVentana held in a file-level pointer.
 */
#include "common/equipo.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "common/proceso.h"
#include "common/texto.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#ifdef _MSC_VER
#pragma comment(lib, "shell32.lib")
#endif
#else
#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ixo {

namespace {

namespace fs = std::filesystem;

MensajesVentana* gMensajes = nullptr;

std::string VariableNoVacia(const char* nombre) {
    auto v = proceso::Entorno(nombre);
    return v ? texto::Recortar(*v) : std::string();
}

std::string SinSeparadorFinal(std::string carpeta) {
    // Trailing slashes and backslashes are stripped, but never the root "/" (size 1) nor the
    // separator of a drive root such as "C:\" (size 3 with ':' second). For example, "/tmp//"
    // becomes "/tmp".
    while (carpeta.size() > 1 && (carpeta.back() == '/' || carpeta.back() == '\\') &&
           !(carpeta.size() == 3 && carpeta[1] == ':'))
        carpeta.pop_back();
    return carpeta;
}

std::string SinComillas(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

#ifdef _WIN32
std::wstring Ancho(const std::string& s) {
    if (s.empty()) return {};
    // The first call measures the UTF-16 length; the second fills a buffer of exactly that size.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}
#else
// Full path of an executable: names with a "/" as they are, others looked up in PATH.
std::string BuscarEjecutable(const std::string& programa) {
    if (programa.find('/') != std::string::npos) return ::access(programa.c_str(), X_OK) == 0 ? programa : std::string();
    std::string path = proceso::Entorno("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    for (const std::string& dir : texto::Dividir(path, ":")) {
        // An empty PATH entry stands for the current folder.
        std::string candidato = (dir.empty() ? std::string(".") : dir) + "/" + programa;
        std::error_code ec;
        if (fs::is_regular_file(candidato, ec) && ::access(candidato.c_str(), X_OK) == 0) return candidato;
    }
    return {};
}

// Starts `ruta` with `args` detached (double fork: the program is adopted by init and never
// waited for, nor left as a zombie). A close-on-exec pipe reports whether exec succeeded.
bool LanzarSinEsperar(const std::string& ruta, const std::vector<std::string>& args, const std::string& carpeta) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int aviso[2];
    // Close-on-exec means a successful execv closes the write end, so the parent's read sees end
    // of file (0 bytes). A failed execv writes errno into the pipe first.
    if (::pipe2(aviso, O_CLOEXEC) != 0) return false;
    pid_t hijo = ::fork();
    if (hijo < 0) {
        ::close(aviso[0]);
        ::close(aviso[1]);
        return false;
    }
    if (hijo == 0) {
        // Only async-signal-safe calls from here on: the parent may have other threads.
        ::close(aviso[0]);
        ::setsid();
        pid_t nieto = ::fork();
        // The first child exits at once (0, or 1 if the second fork failed), so the parent's
        // waitpid returns quickly and the grandchild is reparented.
        if (nieto != 0) ::_exit(nieto < 0 ? 1 : 0);
        // The started program reads its standard input from /dev/null.
        int nulo = ::open("/dev/null", O_RDONLY);
        if (nulo >= 0) {
            ::dup2(nulo, 0);
            if (nulo != 0) ::close(nulo);
        }
        if (!carpeta.empty() && ::chdir(carpeta.c_str()) != 0) {
            // A missing working folder is no reason not to open the document.
        }
        ::execv(ruta.c_str(), argv.data());
        int e = errno;
        ssize_t escrito = ::write(aviso[1], &e, sizeof e);
        (void)escrito;
        ::_exit(127);
    }
    ::close(aviso[1]);
    int estado = 0;
    // Retries when a signal interrupts the wait. The child's exit status tells whether the second
    // fork succeeded.
    while (::waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    int e = 0;
    ssize_t leido;
    // The read ends with 0 bytes only once the grandchild has exec'd or exited, because it holds
    // the last write end.
    do {
        leido = ::read(aviso[0], &e, sizeof e);
    } while (leido < 0 && errno == EINTR);
    ::close(aviso[0]);
    // Counts as started only when the intermediate child exited with 0 and the pipe delivered no
    // errno.
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && leido == 0;
}
#endif

}  // namespace

MensajesVentana* EstablecerMensajesVentana(MensajesVentana* m) {
    MensajesVentana* previo = gMensajes;
    gMensajes = m;
    return previo;
}

std::vector<std::string> DividirParametros(const std::string& parametros) {
    std::vector<std::string> args;
    std::string actual;
    bool hay = false, entreComillas = false;
    // Quotes toggle grouping and are dropped. hay records that a quote was seen, so "" yields an
    // empty argument: a "b c" "" gives a, b c and an empty string.
    for (char c : parametros) {
        if (c == '"') {
            entreComillas = !entreComillas;
            hay = true;
        } else if ((c == ' ' || c == '\t') && !entreComillas) {
            if (hay) args.push_back(actual);
            actual.clear();
            hay = false;
        } else {
            actual += c;
            hay = true;
        }
    }
    if (hay) args.push_back(actual);
    return args;
}

std::string clsEquipo::NombreEquipo() const {
    std::string n = VariableNoVacia("COMPUTERNAME");
    if (!n.empty()) return n;
#ifdef _WIN32
    wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD largo = MAX_COMPUTERNAME_LENGTH + 1;
    // On success, largo holds the name length without the terminating null.
    if (GetComputerNameW(buf, &largo)) return fs::path(std::wstring(buf, largo)).string();
#else
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) == 0) {
        n = buf;
        // The domain part is dropped: "pc1.red" gives "pc1".
        return n.substr(0, n.find('.'));
    }
#endif
    return n;
}

std::string clsEquipo::NombreUsuario() const {
    for (const char* v : {"USERNAME", "USER", "LOGNAME"}) {
        std::string n = VariableNoVacia(v);
        if (!n.empty()) return n;
    }
#ifdef _WIN32
    wchar_t buf[257] = {};
    DWORD largo = 257;
    // Here the count includes the terminating null, hence largo - 1.
    if (GetUserNameW(buf, &largo) && largo > 0) return fs::path(std::wstring(buf, largo - 1)).string();
#else
    struct passwd pw;
    struct passwd* r = nullptr;
    std::vector<char> buf(16384);
    // getpwuid_r writes into the caller's buffer. r stays null when the effective user has no
    // entry.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &r) == 0 && r && r->pw_name) return r->pw_name;
#endif
    return {};
}

std::string clsEquipo::CarpetaTemporal() const {
    for (const char* v : {"TEMP", "temp", "TMP", "tmp"}) {
        std::string c = VariableNoVacia(v);
        std::error_code ec;
        if (!c.empty() && fs::is_directory(c, ec)) return SinSeparadorFinal(c);
    }
    std::error_code ec;
    fs::path sistema = fs::temp_directory_path(ec);
    if (!ec && !sistema.empty()) return SinSeparadorFinal(sistema.string());
#ifdef _WIN32
    return "C:\\Windows\\Temp";
#else
    return "/tmp";
#endif
}

bool clsEquipo::AbrirConShell(void* ventana, const std::string& operacion, const std::string& archivo,
                              const std::string& parametros, const std::string& carpeta, int modo) const {
    const std::string destino = SinComillas(texto::Recortar(archivo));
    if (destino.empty()) return false;
#ifdef _WIN32
    std::wstring op = Ancho(operacion), arch = Ancho(destino), par = Ancho(parametros), dir = Ancho(carpeta);
    // Success is a result above 32. Empty strings are passed as null, so the shell uses its
    // defaults for the verb, the parameters and the folder.
    auto r = reinterpret_cast<INT_PTR>(ShellExecuteW(static_cast<HWND>(ventana), op.empty() ? nullptr : op.c_str(),
                                                     arch.c_str(), par.empty() ? nullptr : par.c_str(),
                                                     dir.empty() ? nullptr : dir.c_str(), modo));
    return r > 32;
#else
    (void)ventana;
    (void)operacion;
    (void)modo;
    std::string ruta;
    std::vector<std::string> args;
    // With parameters, archivo is run directly as a program, and its own name becomes argv[0].
    if (!texto::Recortar(parametros).empty()) {
        ruta = BuscarEjecutable(destino);
        args.push_back(destino);
        for (std::string& p : DividirParametros(parametros)) args.push_back(std::move(p));
    } else {
        std::string abridor = VariableNoVacia("CONSULTAIXO_ABRIR");
#ifdef __APPLE__
        if (abridor.empty()) abridor = "open";
#else
        if (abridor.empty()) abridor = "xdg-open";
#endif
        ruta = BuscarEjecutable(abridor);
        // A name starting with "-" would be read as an option of the opener.
        args = {abridor, destino.front() == '-' ? "./" + destino : destino};
    }
    if (ruta.empty()) return false;
    return LanzarSinEsperar(ruta, args, carpeta);
#endif
}

std::intptr_t clsEquipo::EnviarMensaje(void* ventana, int mensaje, std::intptr_t wParam, std::intptr_t lParam) const {
    return gMensajes ? gMensajes->Enviar(ventana, mensaje, wParam, lParam) : 0;
}

clsEquipo& Equipo() {
    static clsEquipo e;
    return e;
}

}  // namespace ixo
