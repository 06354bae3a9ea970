#pragma once
// The desktop shortcut that starts this program with a parameter string naming a server,
// database and user, so that the next start connects without asking.
//
// On Windows it is a shell link (.lnk) made through the shell's link object. Elsewhere it is a
// freedesktop launcher (.desktop) whose Exec line passes the whole parameter string as one
// argument, which the program reads back unchanged as its command line.
#include <filesystem>
#include <string>

namespace ixo::acceso {

struct AccesoDirecto {
    std::string Nombre;             // shown under the icon: the program's title
    std::filesystem::path Destino;  // the executable
    std::string Argumentos;         // the parameter string
    std::filesystem::path Icono;
};

// The user's desktop folder: env CONSULTAIXO_ESCRITORIO when set; else on Windows the shell's
// "Desktop" folder, elsewhere XDG_DESKTOP_DIR (environment, then the user's user-dirs.dirs),
// else ~/Desktop.
std::filesystem::path CarpetaEscritorio();

// " ; @server=" + servidor + "; @dbname=" + base + "; @usuario=" + usuario + "; @Password=; ..."
std::string ArgumentosAccesoDirecto(const std::string& servidor, const std::string& base, const std::string& usuario);

// The shortcut's file in `escritorio` for a program title (".lnk" on Windows, ".desktop" elsewhere).
std::filesystem::path RutaAccesoDirecto(const std::filesystem::path& escritorio, const std::string& titulo);

// Text of a .desktop launcher (UTF-8, LF line ends), quoting the Exec line by the launcher
// rules so blanks, backslashes, quotes and "%" in the boxes arrive unchanged.
std::string ContenidoDesktop(const AccesoDirecto& a);

// Writes the shortcut at `ruta` (complete or not at all). Raises ErrorEjecucion on failure.
void GuardarAccesoDirecto(const std::filesystem::path& ruta, const AccesoDirecto& a);

}  // namespace ixo::acceso
