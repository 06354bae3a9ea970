#pragma once
// Session values of the run: set by the start-up and the session configuration, read across
// the system. One process, one session, one user-interface thread.
#include <string>

namespace ixo {

inline std::string gUsuarioActual;       // logged-in application user
inline std::string gClaveUsuario;        // application user's password, or the marker "* *"
inline std::string gCaja = "1";          // cash-register / point-of-sale code
inline std::string gParametroAdicional;  // free text written into audit rows
inline int gTimeOut = 45;                // command time-out of the company connection (seconds)
inline std::string gTablaConfiguracion;  // name of the company configuration table
inline std::string gTituloClientes;      // heading account of customer accounts
inline bool gConfidencialidad = false;   // "SS_CONFIDENCIALIDAD" = "SI"
inline bool gUtilizarFechaDia = false;   // "UTILIZARFECHADIA" = "SI"
inline int gPeriodo = 0;                 // accounting period ("PERIODO")

// Puts every session value back to its start-up default (tests start from a clean session).
inline void ReiniciarSesion() {
    gUsuarioActual.clear();
    gClaveUsuario.clear();
    gCaja = "1";
    gParametroAdicional.clear();
    gTimeOut = 45;
    gTablaConfiguracion.clear();
    gTituloClientes.clear();
    gConfidencialidad = false;
    gUtilizarFechaDia = false;
    gPeriodo = 0;
}

}  // namespace ixo
