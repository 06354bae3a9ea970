#pragma once
// IniciarAplicacion: the start-up of the run, with the progress notice on screen. It reads the
// parameter string (or the settings file), opens the company database on DB() (showing the
// access window when the server or user is missing), the statistics database, prepares the
// search definitions, loads the session configuration, checks the application user (login
// loop with three tries), reads the menu task and records the access.
//
// The program ends (dialogos().TerminarPrograma) without an open connection, on cancel in the
// access window, after the third failed login, and on any unexpected run-time failure; the
// last one is told to the operator first. MotivoFinArranque says afterwards which it was.
//
// The stored-password hand-off: a parameter string whose password equals the database name
// means "take this user's stored password" (the suite's launcher has checked the user). It
// applies to the user the string names, once, before the first check; an access window where
// the operator changed the user or typed a password ends it.
// Administrator rights (DB().gEsAdmin, which drives the synonym filter) are those of the user
// who passed the check; none before it.
// A search-definitions file that cannot be created in the application folder (an install the
// user may not write to) is a warning: the start-up goes on without it.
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

// Why the last start-up ended the program.
enum class FinArranque {
    Ninguno,         // it did not (or has not run)
    SinConexion,     // no connection to the company database (failed or cancelled)
    LoginRechazado,  // the login loop ended it: cancelled, or three wrong tries
    Interrumpido,    // something else ended the program (the operator, e.g. at a lost connection)
    Falla,           // an unexpected failure; Detalle says which
};
struct MotivoArranque {
    FinArranque Fin = FinArranque::Ninguno;
    std::string Detalle;
};
const MotivoArranque& MotivoFinArranque();

// The application folder ending in its separator, and the help file of the session.
std::string CarpetaAplicacionConBarra();
const std::string& ArchivoAyuda();

}  // namespace ixo
