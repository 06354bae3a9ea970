#pragma once
// The application user's check against TA_USUARIOS and the login loop with the access window.
#include <string>

namespace ixo {

// True when `Usuario` is the database itself (DB().gDBName, ignoring case, untrimmed), or when a
// row of TA_USUARIOS named like the trimmed user, of a system this program accepts ("TOLVAN"
// for the executable TOLVAN, else "zi000ro" or "QUOR"), holds `Clave` as its decoded password
// (ignoring case). gUsuarioActual becomes `Usuario` whenever the user was found.
bool ValidaUsuario(const std::string& Usuario, const std::string& Clave);

// Whether `Usuario` is an administrator: TA_USUARIOS says so ("Administrador" of its row is 1).
// False without a database name, without the users table or without the row. The start-up
// asks this for the user who has just passed the check, and the synonym filter follows it.
bool EsAdministrador(const std::string& Usuario);

// The lookup ValidaUsuario runs: the name goes in as a quoted literal with its quotes doubled,
// so no user name can end it early or add a condition.
std::string SentenciaUsuario(const std::string& Usuario);

// What the login loop decided when it does not end the program.
struct ResultadoLogin {
    bool Reconectar = false;  // the operator chose another database or server
    std::string BaseDatos;    // with Reconectar: the new database name
    std::string Servidor;     // with Reconectar: the new server text
};

// Run when the start-up's check failed: "El usuario o clave ..." and up to three tries in the
// access window; each wrong try shows "Usuario o Clave incorrecta" and writes an audit row.
// Cancel, or the third wrong try (after "Demasiados intentos ..."), ends the program.
ResultadoLogin CicloLogin();

}  // namespace ixo
