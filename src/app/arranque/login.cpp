/*
 * Checks the application user and runs the login retries. ValidaUsuario accepts the database name
 * as the user outright; otherwise it looks the user up with SentenciaUsuario and compares the
 * decoded stored password. CicloLogin shows the access window up to three times, checks what was
 * typed with ValidaUsuario and calls GrabaAccion for each wrong try. gUsuarioActual and
 * gClaveUsuario are shared with the access window: the loop fills the window from them and reads
 * the typed values back from them. EsAdministrador reads the Administrador column of the user's
 * row.
 */
#include "app/arranque/login.h"

#include "app/arranque/auditoria.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"
#include "data/ventanas_datos.h"

namespace ixo {

using texto::IgualesSinMayusculas;

namespace {
// The throw means no caller ever goes on past Terminar, even if TerminarPrograma returns.
[[noreturn]] void Terminar() {
    dialogos().TerminarPrograma();
    throw ProgramaTerminado{};  // a dialog layer that came back must not let the login go on
}
}  // namespace

std::string SentenciaUsuario(const std::string& Usuario) {
    // A TOLVAN executable accepts only rows of system "TOLVAN"; any other executable accepts
    // "zi000ro" and "QUOR".
    const std::string sistemas = IgualesSinMayusculas(proceso::NombreEjecutable(), "TOLVAN") ? "'TOLVAN'"
                                                                                             : "'zi000ro','QUOR'";
    return "SELECT * FROM TA_USUARIOS WHERE NOMBRE = " + DB().SQLValue(texto::Recortar(Usuario), "'").Texto() +
           " AND SISTEMA IN (" + sistemas + ")";
}

bool ValidaUsuario(const std::string& Usuario, const std::string& Clave) {
    // No lookup and no password: a user named like the database passes at once.
    if (IgualesSinMayusculas(DB().gDBName, Usuario)) {
        gUsuarioActual = Usuario;
        return true;
    }
    db::Recordset rs;
    std::string sql = SentenciaUsuario(Usuario);
    DB().AbrirRecordset(sql, rs);
    bool valido = false;
    // A failed or empty lookup returns false and leaves gUsuarioActual as it was.
    if (rs.State() == db::adStateOpen && !rs.EOF()) {
        gUsuarioActual = Usuario;
        const clsGenerales& g = Generales();
        valido = IgualesSinMayusculas(g.Decodificar(g.CampoATexto(rs.Fields("Password"))), Clave);
    }
    // Closed on every path that reaches the lookup, whether or not a row was found.
    DB().CierraRecordset(rs);
    return valido;
}

bool EsAdministrador(const std::string& Usuario) {
    DB_Dll& db = DB();
    // Both checks come before the query, so a missing database name or users table gives false
    // instead of a failing lookup.
    if (texto::Recortar(db.gDBName).empty() || !db.ExisteTablaDB("TA_USUARIOS")) return false;
    const Variant a = db.DatosTabla("ta_usuarios", Usuario, "Administrador", "nombre", 8, "", true);
    // "1" and "1.0" both count; a text with no number reads as 0 and gives false.
    return datos::ValorNumerico(a.Texto()) == 1.0;
}

ResultadoLogin CicloLogin() {
    const std::string CRLF = texto::CRLF;
    // Shown once, before the first try, because the loop runs only after a failed check.
    dialogos().MsgBox("El usuario o clave en la base de datos es incorrecto!" + CRLF + "Intentelo nuevamente",
                      vbCritical, "Atencion!");
    for (int intento = 1; intento <= 3; ++intento) {
        // Filled on each try from the current connection and the shared user and password, so a
        // second try starts from what was typed before.
        DatosAcceso d;
        d.BaseDatos = DB().gDBName;
        d.Servidor = DB().gServidor;
        d.Usuario = gUsuarioActual;
        d.Clave = gClaveUsuario;
        d.Plataforma = 0;
        // "Conectar" leaves the typed user and password in gUsuarioActual and gClaveUsuario.
        VentanaAccesoActual().Mostrar(d);
        if (!d.Aceptar) Terminar();
        if (ValidaUsuario(gUsuarioActual, gClaveUsuario)) {
            // Same database and server gives an empty result; anything else tells the caller to
            // reconnect to d.BaseDatos on d.Servidor.
            if (IgualesSinMayusculas(d.BaseDatos, DB().gDBName) && IgualesSinMayusculas(d.Servidor, DB().gServidor))
                return {};
            return {true, d.BaseDatos, d.Servidor};
        }
        dialogos().MsgBox("Usuario o Clave incorrecta", vbInformation, "Atencion");
        // A variable because GrabaAccion takes the complement by non-const reference.
        std::string complemento = "0";
        GrabaAccion("", "", complemento, true, false, "Intento de inicio de sesion fallido", "", false);
    }
    dialogos().MsgBox("Demasiados intentos para iniciar sesión!" + CRLF + "Comuniquese con el administrador de sistemas",
                      vbCritical, "Atencion!");
    Terminar();
}

}  // namespace ixo
