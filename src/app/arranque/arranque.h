#pragma once
// IniciarAplicacion: the start-up of the run, with the progress notice on screen. It reads the
// parameter string (or the settings file), opens the company database on DB() (showing the
// access window when the server or user is missing), the statistics database, prepares the
// search definitions, loads the session configuration, checks the application user (login
// loop with three tries), reads the menu task and records the access.
//
// The program ends (dialogos().TerminarPrograma) without an open connection, on cancel in the
// access window, after the third failed login, and on any unexpected run-time failure.
#include <cstdint>
#include <string>

namespace ixo {

// UsarArchivoConfiguracion: build the parameter string from ZI000ro.INI when it is empty.
// LineaComando: used instead of the process command line when not empty. CadenaConexion: a
// complete connection string ("" lets the data-access class build it); filled for Oracle.
// UbicacionCursor: cursor location of the company connection. The main window passes
// false, "", "" and 3.
void IniciarAplicacion(bool UsarArchivoConfiguracion, const std::string& LineaComando, std::string& CadenaConexion,
                       std::int32_t UbicacionCursor);

// The application folder ending in its separator, and the help file of the session.
std::string CarpetaAplicacionConBarra();
const std::string& ArchivoAyuda();

}  // namespace ixo
