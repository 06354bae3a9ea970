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

[[noreturn]] void Terminar() {
    Display().CartelCerrar();
    dialogos().TerminarPrograma();
    throw ProgramaTerminado{};  // a dialog layer that came back must not let the start-up go on
}

// The stored password of gUsuarioActual replaces the marker; with no such user the marker stays
// and the check that follows fails.
void UsarClaveGuardada() {
    db::Recordset rs;
    std::string sql =
        "Select * from ta_usuarios  with(nolock)  where Nombre = '" + DentroDeComillas(gUsuarioActual) + "'";
    DB().AbrirRecordset(sql, rs);
    if (rs.State() == db::adStateOpen && !rs.EOF())
        gClaveUsuario = Generales().Decodificar(Generales().CampoATexto(rs.Fields("Password")));
    DB().CierraRecordset(rs);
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
        GrabaDefinicionesBusqueda();
    db.gCnn().SetDefaultDatabase(db.gDBName);
    CargarConfiguracion();
}
}  // namespace

std::string CarpetaAplicacionConBarra() { return Generales().CarpetaConBarra(proceso::CarpetaAplicacion().string()); }

const std::string& ArchivoAyuda() { return Ayuda(); }

void IniciarAplicacion(bool UsarArchivoConfiguracion, const std::string& LineaComando, std::string& CadenaConexion,
                       std::int32_t UbicacionCursor) {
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
        if (conectar) {
            p = arranque::LeerParametros(linea);
            const arranque::ValoresSesion v = arranque::DerivarSesion(p, gClaveUsuario);
            gUsuarioActual = v.UsuarioActual;
            gClaveUsuario = v.ClaveUsuario;
            gCaja = v.Caja;
            gParametroAdicional = v.ParametroAdicional;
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
                DB_Dll& db = DB();
                db.gUsuario = base;
                db.gDBName = base;
                db.gUserPassWord = base;
                db.gServidor = arranque::NombreServidor(servidor);
                const bool pedir = Recortar(servidor).empty() || Recortar(p.UsuarioTexto()).empty();
                db.OpenServerADODB(pedir, UbicacionCursor, CadenaConexion, true, true);
                if (!db.gOpenFlag) Terminar();
                ConectarEstadisticas();
                db.gCnn().SetCommandTimeout(gTimeOut);
            }
            conectar = true;

            if (!DB().gDBName.empty()) PrepararBase(carpeta);
            if (gClaveUsuario == arranque::kMarcaClaveGuardada) UsarClaveGuardada();
            if (ValidaUsuario(gUsuarioActual, gClaveUsuario)) break;
            const ResultadoLogin r = CicloLogin();
            if (!r.Reconectar) break;
            // Another database or server: connect, configure and check again there.
            base = r.BaseDatos;
            servidor = r.Servidor;
        }

        PermisosMenu("");
        cartel.CartelCerrar();
    } catch (const ProgramaTerminado&) {
        Display().CartelCerrar();
        throw;
    } catch (const ErrorEjecucion&) {
        Terminar();
    } catch (const std::exception&) {
        Terminar();
    }
}

}  // namespace ixo
