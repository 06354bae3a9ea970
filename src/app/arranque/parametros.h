#pragma once
// The command-line parameter string and the settings file ZI000ro.INI as the start-up reads
// them.
//
// Parameter string: name=value pairs, each name starting with "@" and each pair ended by ";",
// e.g. "@server=SRV01; @dbname= EMPRESA; @usuario= JUAN; @Password= ; @Caja=1;quor@".
// A name is found at its first occurrence anywhere in the string, ignoring letter case and
// also inside a longer name ("@Usuario" matches in "@UsuarioLogeado"). Its value runs from
// right after the name to the first ";" after it; every "=" is removed and blanks trimmed.
// With no ";" after the name the value is empty, except "@ParametroAdicional", which then
// takes the 19 characters after the name.
#include <optional>
#include <string>

namespace ixo::arranque {

// The value of `nombre` in `linea`; std::nullopt when the name does not occur.
std::optional<std::string> ValorParametro(const std::string& linea, const std::string& nombre);

// The recognised names, in the order they are looked for.
struct ParametrosInicio {
    std::optional<std::string> ParametroAdicional;  // "@ParametroAdicional"
    std::optional<std::string> Menu;                // "@Menu" (read, never used)
    std::optional<std::string> Server;              // "@Server"
    std::optional<std::string> DbName;              // "@DbName"
    std::optional<std::string> Usuario;             // "@Usuario"
    std::optional<std::string> UsuarioLogeado;      // "@UsuarioLogeado"
    std::optional<std::string> Password;            // "@Password"
    std::optional<std::string> Caja;                // "@Caja"

    std::string ServidorTexto() const { return Server.value_or(""); }
    std::string BaseDatos() const { return DbName.value_or(""); }
    std::string UsuarioTexto() const { return Usuario.value_or(""); }
};

ParametrosInicio LeerParametros(const std::string& linea);

// The session values a parameter string gives.
struct ValoresSesion {
    std::string UsuarioActual;        // gUsuarioActual
    std::string ClaveUsuario;         // gClaveUsuario
    std::string Caja;                 // gCaja
    std::string ParametroAdicional;   // gParametroAdicional
    // The suite's launcher hands over a user it has already checked by giving the database name
    // as the password: the start-up then takes that user's stored password (ClaveUsuario stays
    // empty). Only this derivation sets it; no typed text stands for it.
    bool ClaveGuardada = false;
};

// "@UsuarioLogeado" (else "@Usuario") as the user; a password equal to the database name
// (ignoring case, two empty ones are equal) is the stored-password hand-off; without
// "@Password" the password stays `claveActual`; "@Caja" defaults to "1".
ValoresSesion DerivarSesion(const ParametrosInicio& p, const std::string& claveActual);

// The server part of a server text: after the first "/", before the first ":" of that part.
// "tcp/SRV01:1433" gives "SRV01"; "SRV01\SQL2008" is unchanged.
std::string NombreServidor(const std::string& servidor);

// The Oracle connection string built when the server text starts with "#".
std::string CadenaOracle(const std::string& baseDatos, const std::string& usuario, const std::string& clave);

// The section of the settings file that holds the connection of this computer and user:
// "<COMPUTER>|<USER>BaseDeDatos", both names in upper case.
std::string SeccionBaseDeDatos();

// The parameter string built from the settings file (when the command line is empty): server,
// database, user and password ("Usuario" and "UserPassWord" are stored encoded; the defaults
// are the encoded "Velmora" and "tarucho"), each without "|".
std::string LineaDesdeArchivoIni();

}  // namespace ixo::arranque
