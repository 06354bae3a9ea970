/*
 * Builds and writes the desktop shortcut: it finds the desktop folder, makes the parameter string
 * and the file name, and writes either a shell link through COM on Windows or a .desktop text file
 * elsewhere. The platform is chosen at compile time, so each build has exactly one
 * CarpetaEscritorio, ContenidoDesktop and GuardarAccesoDirecto; on Windows ContenidoDesktop
 * returns an empty string. The expected order of calls is CarpetaEscritorio, then
 * RutaAccesoDirecto, then GuardarAccesoDirecto. Every failure leaves through FalloAccesoDirecto.
 */
#include "app/acceso/acceso_directo.h"

#include <fstream>
#include <system_error>

#include "common/errores.h"
#include "common/proceso.h"
#include "common/texto.h"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#endif

namespace ixo::acceso {

namespace {

[[noreturn]] void FalloAccesoDirecto(const std::string& que, const std::filesystem::path& ruta) {
    // The error is always number 75 with the source "CmdLineaComando", and its message ends with
    // the path involved.
    throw ErrorEjecucion(75, que + ": " + ruta.string(), "CmdLineaComando");
}

#ifndef _WIN32
// XDG_DESKTOP_DIR from the user's user-dirs.dirs ("$HOME/Escritorio" and the like).
std::string DesktopDeUserDirs(const std::string& home) {
    std::filesystem::path config;
    // A non-empty XDG_CONFIG_HOME takes precedence; otherwise $HOME/.config is used. When the file
    // is missing, the stream is failed, getline stops at once and "" is returned.
    if (auto x = proceso::Entorno("XDG_CONFIG_HOME"); x && !x->empty()) config = *x;
    else config = std::filesystem::path(home) / ".config";
    std::ifstream f(config / "user-dirs.dirs");
    std::string linea;
    while (std::getline(f, linea)) {
        linea = texto::Recortar(linea);
        const std::string clave = "XDG_DESKTOP_DIR=";
        // Only trimmed lines that start exactly with the key are used, so comments and other keys
        // are skipped. The first match returns, even when its value is empty, and the caller
        // treats that "" as not found.
        if (linea.rfind(clave, 0) != 0) continue;
        std::string v = linea.substr(clave.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // Only a leading $HOME is expanded. With home "/home/u", "\"$HOME/Escritorio\"" becomes
        // "/home/u/Escritorio"; any other variable stays literal.
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        return v;
    }
    return {};
}

// One argument of an Exec line: quoted when it holds a reserved character, with quote, backquote,
// dollar and backslash escaped inside the quotes.
std::string ArgumentoExec(const std::string& arg) {
    const std::string reservados = " \t\n\"'\\><~|&;$*?#()`";
    std::string salida;
    // An empty argument is quoted as "" so that it still counts as an argument. Inside the quotes
    // only the quote, backquote, dollar and backslash characters get a backslash, so "/opt/my app"
    // becomes "\"/opt/my app\"".
    if (!arg.empty() && arg.find_first_of(reservados) == std::string::npos) {
        salida = arg;
    } else {
        salida = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') salida += '\\';
            salida += c;
        }
        salida += '"';
    }
    // "%" starts a field code in an Exec line, so it is doubled after the quoting, in bare and
    // quoted arguments alike: "50%" becomes "50%%".
    return texto::Reemplazar(salida, "%", "%%");
}

// The string escapes of a .desktop value, applied after the Exec quoting.
std::string ValorDesktop(const std::string& v) {
    // This is the second escaping layer, so the backslashes added by ArgumentoExec are doubled
    // again. The argument a\b becomes "a\\b" after ArgumentoExec and "a\\\\b" in the file.
    std::string salida;
    for (char c : v) {
        switch (c) {
            case '\\': salida += "\\\\"; break;
            case '\n': salida += "\\n"; break;
            case '\r': salida += "\\r"; break;
            case '\t': salida += "\\t"; break;
            default: salida += c;
        }
    }
    return salida;
}
#endif

}  // namespace

std::string ArgumentosAccesoDirecto(const std::string& servidor, const std::string& base, const std::string& usuario) {
    // The three values are inserted exactly as given. The password and the remaining keys are
    // always written empty.
    return " ; @server=" + servidor + "; @dbname=" + base + "; @usuario=" + usuario +
           "; @Password=; @ParametroAdicional=; quor@ ; @UsuarioLogeado = ; @Caja=;";
}

std::filesystem::path RutaAccesoDirecto(const std::filesystem::path& escritorio, const std::string& titulo) {
#ifdef _WIN32
    // The title's bytes are read as UTF-8 through u8string, so a non-ASCII title gives the
    // matching wide file name instead of being read in the active code page.
    return escritorio / std::filesystem::path(std::u8string(titulo.begin(), titulo.end()) + u8".lnk");
#else
    return escritorio / (titulo + ".desktop");
#endif
}

#ifdef _WIN32
// The shell's "Desktop" special folder and its link object (IShellLink saved through
// IPersistFile), the platform's own way to make a .lnk.
std::filesystem::path CarpetaEscritorio() {
    // The override is read as UTF-8, just like the title.
    if (auto v = proceso::Entorno("CONSULTAIXO_ESCRITORIO"); v && !v->empty())
        return std::filesystem::path(std::u8string(v->begin(), v->end()));
    PWSTR ruta = nullptr;
    std::filesystem::path p;
    // ruta is freed in both cases. p stays empty when the shell call fails.
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &ruta))) p = ruta;
    CoTaskMemFree(ruta);
    return p;
}

std::string ContenidoDesktop(const AccesoDirecto&) { return {}; }

void GuardarAccesoDirecto(const std::filesystem::path& ruta, const AccesoDirecto& a) {
    std::error_code ec;
    // The folder is checked first so that the error names the missing folder rather than a failed
    // save.
    if (!std::filesystem::is_directory(ruta.parent_path(), ec))
        FalloAccesoDirecto("No existe la carpeta del escritorio", ruta.parent_path());
    // When the thread already has COM initialised, the call still succeeds and is balanced by the
    // CoUninitialize below. A failed call is not balanced, and the link is still attempted.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (SUCCEEDED(hr)) {
        // The parameter string is converted from UTF-8 to UTF-16 through path, the same way as the
        // title.
        std::wstring args = std::filesystem::path(std::u8string(a.Argumentos.begin(), a.Argumentos.end())).wstring();
        // The setter results do not go into hr. Only the object's creation, the IPersistFile query
        // and Save decide success.
        link->SetPath(a.Destino.wstring().c_str());
        link->SetArguments(args.c_str());
        link->SetIconLocation(a.Icono.wstring().c_str(), 0);
        IPersistFile* archivo = nullptr;
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&archivo));
        if (SUCCEEDED(hr)) {
            hr = archivo->Save(ruta.wstring().c_str(), TRUE);
            archivo->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    // Every COM object is released, and COM uninitialised, before the error is thrown.
    if (FAILED(hr)) FalloAccesoDirecto("No se pudo crear el acceso directo", ruta);
}
#else
std::filesystem::path CarpetaEscritorio() {
    // The lookup order is: the program's override, then an XDG_DESKTOP_DIR in the environment,
    // then user-dirs.dirs, then HOME/Desktop.
    if (auto v = proceso::Entorno("CONSULTAIXO_ESCRITORIO"); v && !v->empty()) return *v;
    if (auto v = proceso::Entorno("XDG_DESKTOP_DIR"); v && !v->empty()) return *v;
    std::string home = proceso::Entorno("HOME").value_or("");
    if (std::string v = DesktopDeUserDirs(home); !v.empty()) return v;
    // When HOME is unset, home is "" and this gives the relative path "Desktop".
    return std::filesystem::path(home) / "Desktop";
}

std::string ContenidoDesktop(const AccesoDirecto& a) {
    // Destino and the whole Argumentos each become a single Exec argument. The parameter string "
    // ; @server=S; ..." holds blanks and semicolons, so it is quoted and is not split, and the
    // program receives it as one argument.
    std::string exec = ArgumentoExec(a.Destino.string()) + " " + ArgumentoExec(a.Argumentos);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + ValorDesktop(a.Nombre) + "\n"
           "Exec=" + ValorDesktop(exec) + "\n"
           "Icon=" + ValorDesktop(a.Icono.string()) + "\n"
           "Terminal=false\n";
}

void GuardarAccesoDirecto(const std::filesystem::path& ruta, const AccesoDirecto& a) {
    std::error_code ec;
    if (!std::filesystem::is_directory(ruta.parent_path(), ec))
        FalloAccesoDirecto("No existe la carpeta del escritorio", ruta.parent_path());
    // Written aside and renamed, so a failed write leaves no broken launcher behind.
    std::filesystem::path tmp = ruta;
    // The temporary file sits in the same folder, so the rename stays within one file system.
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        std::string contenido = ContenidoDesktop(a);
        f.write(contenido.data(), static_cast<std::streamsize>(contenido.size()));
        f.flush();
        // The state checked after flush covers both a failed open and a failed write. The partial
        // temporary file is removed before the error is raised.
        if (!f) {
            f.close();
            std::filesystem::remove(tmp, ec);
            FalloAccesoDirecto("No se pudo crear el acceso directo", ruta);
        }
    }
    // Desktops only start launchers their owner may execute.
    std::filesystem::permissions(tmp, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec,
                                 std::filesystem::perm_options::add, ec);
    // The launcher appears at ruta only through this rename. If the rename fails, the temporary
    // file is removed and the error is raised.
    std::filesystem::rename(tmp, ruta, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        FalloAccesoDirecto("No se pudo crear el acceso directo", ruta);
    }
}
#endif

}  // namespace ixo::acceso
