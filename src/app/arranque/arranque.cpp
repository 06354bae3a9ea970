#include "app/arranque/arranque.h"

#include <exception>
#include <filesystem>

#include "app/arranque/configuracion_sesion.h"
#include "app/arranque/definiciones_busqueda.h"
#include "app/arranque/login.h"
#include "app/arranque/parametros.h"
#include "app/arranque/permisos.h"
#include "common/definiciones.h"
#include "common/dialogos.h"
#include "common/display.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "servicios/sentencias.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

using texto::Recortar;

namespace {
std::string& Ayuda() {
    static std::string a;
    return a;
}

MotivoArranque& Motivo() {
    static MotivoArranque m;
    return m;
}

[[noreturn]] void Terminar() {
    Display().CartelCerrar();
    dialogos().TerminarPrograma();
    throw ProgramaTerminado{};  // a dialog layer that came back must not let the start-up go on
}

// The stored password of gUsuarioActual replaces the empty one the hand-off left; with no such
// user it stays empty and the check that follows fails.
void UsarClaveGuardada() {
    db::Recordset rs;
    std::string sql =
        "Select * from ta_usuarios  with(nolock)  where Nombre = '" + DentroDeComillas(gUsuarioActual) + "'";
    DB().AbrirRecordset(sql, rs);
    if (rs.State() == db::adStateOpen && !rs.EOF())
        gClaveUsuario = Generales().Decodificar(Generales().CampoATexto(rs.Fields("Password")));
    DB().CierraRecordset(rs);
}

// The search definitions are a convenience of the helper library's search facility: without
// them the run can go on, so a folder the user may not write to only earns a warning.
void CrearDefiniciones(const std::string& ruta) {
    try {
        GrabaDefinicionesBusqueda();
    } catch (const ErrorEjecucion& e) {
        const std::string CRLF = texto::CRLF;
        dialogos().MsgBox("No se pudo crear el archivo de definiciones de búsqueda" + CRLF + ruta + CRLF +
                              e.Datos().Descripcion + CRLF + CRLF + "El sistema sigue sin él.",
                          vbOKOnly + vbExclamation, "");
    }
}

void PrepararBase(const std::string& carpeta) {
    DB_Dll& db = DB();
    db.gCnn().SetDefaultDatabase(db.gDBName);
    clsDefiniciones& def = Definiciones();
    def.EstablecerConexion(db.gConnString);
    def.EstablecerHabilitado(true);
    def.EstablecerArchivoDefiniciones(carpeta + "consultas.vlm");
    const std::string& ruta = def.ArchivoDefiniciones();
    if (!std::filesystem::exists(std::filesystem::path(std::u8string(ruta.begin(), ruta.end()))))
        CrearDefiniciones(ruta);
    db.gCnn().SetDefaultDatabase(db.gDBName);
    CargarConfiguracion();
}

std::string DescribirFalla(const DatosError& e) {
    std::string t = e.Descripcion.empty() ? "error " + std::to_string(e.Numero) : e.Descripcion;
    if (!e.Origen.empty() && e.Origen != e.Descripcion) t += " (" + e.Origen + ")";
    return t;
}

// An unexpected failure: the operator is told why before the program ends.
[[noreturn]] void TerminarPorFalla(const std::string& detalle) {
    Motivo() = {FinArranque::Falla, detalle};
    Display().CartelCerrar();
    dialogos().MsgBox("No se pudo iniciar el sistema:" + std::string(texto::CRLF) + detalle, vbOKOnly + vbCritical, "");
    Terminar();
}

enum class Fase { Conexion, Login, Otra };
}  // namespace

std::string CarpetaAplicacionConBarra() { return Generales().CarpetaConBarra(proceso::CarpetaAplicacion().string()); }

const std::string& ArchivoAyuda() { return Ayuda(); }

const MotivoArranque& MotivoFinArranque() { return Motivo(); }

void IniciarAplicacion(bool UsarArchivoConfiguracion, const std::string& LineaComando, std::string& CadenaConexion,
                       std::int32_t UbicacionCursor) {
    Motivo() = {};
    Fase fase = Fase::Otra;
    try {
        Dll_Display& cartel = Display();
        cartel.CartelInicio("Conectando Base de Datos", false);
        bool cancelado = false;
        cartel.CartelMostrar(cancelado, Variant("Iniciando Aplicacion"), Variant(proceso::NombreEjecutable()),
                             Variant("Espere por favor"));

        const std::string carpeta = CarpetaAplicacionConBarra();
        Ayuda() = carpeta + "htmlhelp" + static_cast<char>(std::filesystem::path::preferred_separator) +
                  "quorvixdesk.chm";

        std::string linea = LineaComando.empty() ? proceso::LineaComandos() : LineaComando;
        if (Recortar(linea).empty() && UsarArchivoConfiguracion) linea = arranque::LineaDesdeArchivoIni();

        // An open connection (the start-up run again) keeps its session and only reloads it.
        bool conectar = !DB().gOpenFlag;
        arranque::ParametrosInicio p;
        std::string servidor, base;
        // The hand-off of the parameter string, with the user and password it left.
        bool claveGuardada = false;
        std::string usuarioGuardado;
        if (conectar) {
            p = arranque::LeerParametros(linea);
            const arranque::ValoresSesion v = arranque::DerivarSesion(p, gClaveUsuario);
            gUsuarioActual = v.UsuarioActual;
            gClaveUsuario = v.ClaveUsuario;
            gCaja = v.Caja;
            gParametroAdicional = v.ParametroAdicional;
            claveGuardada = v.ClaveGuardada;
            usuarioGuardado = v.UsuarioActual;
            servidor = p.ServidorTexto();
            base = p.BaseDatos();
            // "#SERVER" names an Oracle server: the connection string is built here.
            const std::string s = Recortar(servidor);
            if (!s.empty() && s.front() == '#') {
                servidor = s.substr(1);
                if (CadenaConexion.empty())
                    CadenaConexion = arranque::CadenaOracle(base, p.UsuarioTexto(), p.Password.value_or(""));
            }
        }

        for (;;) {
            if (conectar) {
                fase = Fase::Conexion;
                DB_Dll& db = DB();
                db.gUsuario = base;
                db.gDBName = base;
                db.gUserPassWord = base;
                db.gServidor = arranque::NombreServidor(servidor);
                const bool pedir = Recortar(servidor).empty() || Recortar(p.UsuarioTexto()).empty();
                db.OpenServerADODB(pedir, UbicacionCursor, CadenaConexion, true, true);
                if (!db.gOpenFlag) {
                    Motivo() = {FinArranque::SinConexion, ""};
                    Terminar();
                }
                fase = Fase::Otra;
                // The open checked whoever was named before any check: no rights until one passes.
                db.gEsAdmin = false;
                ConectarEstadisticas();
                db.gCnn().SetCommandTimeout(gTimeOut);
                // Lookups without with(nolock) must not wait on other workstations' locks.
                db.gCnn().SetIsolationLevel(db::adXactReadUncommitted);
            }
            conectar = true;

            if (!DB().gDBName.empty()) PrepararBase(carpeta);
            // Only for the user the string named, with the password it left: an access window
            // where the operator typed another user or a password has ended the hand-off.
            if (claveGuardada && gUsuarioActual == usuarioGuardado && gClaveUsuario.empty()) UsarClaveGuardada();
            claveGuardada = false;
            bool valido = ValidaUsuario(gUsuarioActual, gClaveUsuario);
            ResultadoLogin r;
            if (!valido) {
                fase = Fase::Login;
                r = CicloLogin();
                fase = Fase::Otra;
            }
            if (!r.Reconectar) break;
            // Another database or server: connect, configure and check again there.
            base = r.BaseDatos;
            servidor = r.Servidor;
        }

        // The rights are those of the user who has just passed the check.
        DB().gEsAdmin = EsAdministrador(gUsuarioActual);
        PermisosMenu("");
        cartel.CartelCerrar();
    } catch (const ProgramaTerminado&) {
        if (Motivo().Fin == FinArranque::Ninguno)
            Motivo() = {fase == Fase::Login ? FinArranque::LoginRechazado
                        : fase == Fase::Conexion && !DB().gOpenFlag ? FinArranque::SinConexion
                                                                    : FinArranque::Interrumpido,
                        ""};
        Display().CartelCerrar();
        throw;
    } catch (const ErrorEjecucion& e) {
        TerminarPorFalla(DescribirFalla(e.Datos()));
    } catch (const std::exception& e) {
        TerminarPorFalla(e.what());
    }
}

}  // namespace ixo
