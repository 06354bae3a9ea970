#pragma once
// clsEquipo of the maker's helper library: the workstation, its user, its temporary folder,
// and asking the desktop to open a file or address.
#include <cstdint>
#include <string>
#include <vector>

namespace ixo {

// Receives the window messages that EnviarMensaje sends; the Qt layer installs one that maps
// the few messages the program uses onto its widgets (277 WM_VSCROLL with 7 SB_BOTTOM:
// scroll a text box to its last line).
class MensajesVentana {
public:
    virtual ~MensajesVentana() = default;
    virtual std::intptr_t Enviar(void* ventana, int mensaje, std::intptr_t wParam, std::intptr_t lParam) = 0;
};

// Installs m (not owned; nullptr: messages have no effect). Returns the previous one.
MensajesVentana* EstablecerMensajesVentana(MensajesVentana* m);

class clsEquipo {
public:
    // Show modes of AbrirConShell.
    static constexpr int kNormal = 1;
    static constexpr int kMinimizada = 6;

    // The computer's name: the variable COMPUTERNAME when set (always on Windows), else the
    // host name without its domain.
    std::string NombreEquipo() const;
    // The operating-system user: USERNAME, USER or LOGNAME, else the account of the process.
    std::string NombreUsuario() const;
    // The temporary folder: the first of the variables TEMP, temp, TMP, tmp that (trimmed)
    // names an existing folder, else the system's temporary folder. No trailing separator.
    std::string CarpetaTemporal() const;

    // Asks the desktop to open a document, program or web address, without waiting for it.
    // One pair of double quotes around `archivo` is removed (callers quote names with blanks
    // for the Windows shell; no shell is involved here). On Linux the opener (xdg-open, or the
    // program named by CONSULTAIXO_ABRIR) is started with fork/exec and the name as a single
    // argument, so nothing in the name is ever interpreted. With `parametros`, `archivo` is
    // started itself as a program with them as its arguments (split at blanks, double quotes
    // group). `carpeta` is the started program's working folder. The show mode only matters
    // on Windows. Returns whether the program was started.
    bool AbrirConShell(void* ventana, const std::string& operacion, const std::string& archivo,
                       const std::string& parametros, const std::string& carpeta, int modo = kNormal) const;
    bool AbrirConShell(const std::string& archivo, int modo = kNormal) const {
        return AbrirConShell(nullptr, {}, archivo, {}, {}, modo);
    }

    // Sends a window message through the installed MensajesVentana; without one (no window
    // system) it has no effect and gives 0.
    std::intptr_t EnviarMensaje(void* ventana, int mensaje, std::intptr_t wParam, std::intptr_t lParam) const;
};

// Splits a parameter text as the Windows command line does for simple cases: blanks separate,
// double quotes group (and are removed).
std::vector<std::string> DividirParametros(const std::string& parametros);

// The shared instance of the run, created on first use.
clsEquipo& Equipo();

}  // namespace ixo
