// Connections and providers: the object's fields, the connection strings, opening with the
// operator's help, the connection-failure dialogue and the open check before every recordset.
#include <array>

#include "common/dialogos.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"
#include "data/ventanas_datos.h"

namespace ixo {

using texto::Contiene;
using texto::Recortar;

DB_Dll::DB_Dll() = default;
DB_Dll::~DB_Dll() = default;

// Creates the connection on first use, so callers always get an object. EstablecerCnn can put a
// shared connection in its place, and later calls return that one.
db::Connection& DB_Dll::gCnn() {
    if (!cnn_) cnn_ = std::make_shared<db::Connection>();
    return *cnn_;
}

clsDialogoArchivo& DB_Dll::CmdDlg() {
    if (!cmdDlg_) cmdDlg_ = std::make_shared<clsDialogoArchivo>();
    return *cmdDlg_;
}

// A "#" in gServidor selects the Oracle form: gDBName is the data source, and neither gExtended
// nor a time-out is added. Otherwise the provider is always pSQLOLEDB(), whatever gProveedor
// holds.
void DB_Dll::ArmarConexion() {
    if (Contiene(gServidor, "#", true)) {
        gConnString = "Provider=OraOLEDB.Oracle.1;Data Source=" + gDBName + ";User Id=" + gUsuario +
                      ";Password=" + gUserPassWord + ";";
        return;
    }
    std::string s = "PROVIDER=" + pSQLOLEDB() + ";" + "Server=" + gServidor + ";" + "Database =" + gDBName + ";" +
                    "UId=" + gUsuario + ";" + "Pwd=" + gUserPassWord + ";";
    // Checked before gExtended goes on, so an extended text with its own time-out still gets ours first.
    if (!Contiene(s, "Connect Timeout=", true)) s += "Connect Timeout=5;";
    // For server SRV and database VENTAS this gives "PROVIDER=SQLOLEDB;Server=SRV;Database
    // =VENTAS;UId=VENTAS;Pwd=VENTAS;Connect Timeout=5;" followed by gExtended.
    gConnString = s + gExtended;
}

// The window opens with the current database and server and with the application user's name and
// key; Plataforma 0 means SQL Server. The window writes the operator's choices back into d.
bool DB_Dll::PedirParametros() {
    DatosAcceso d;
    d.BaseDatos = gDBName;
    d.Servidor = gServidor;
    d.Usuario = gUsuarioActual;
    d.Clave = gClaveUsuario;
    d.Plataforma = 0;
    VentanaAccesoActual().Mostrar(d);
    if (!d.Aceptar) {
        gOpenFlag = false;
        return false;
    }
    // Setting gOpenFlag true here only records the acceptance; the trap in OpenServerADODB sets it
    // false again when the open fails.
    gOpenFlag = true;
    gDBName = d.BaseDatos;
    gServidor = d.Servidor;
    // The database login and its password are both the database name.
    gUsuario = d.BaseDatos;
    gUserPassWord = d.BaseDatos;
    // A positive Plataforma picks Oracle; the "#" added to gServidor makes ArmarConexion build the
    // Oracle string.
    if (d.Plataforma > 0) {
        gProveedor = "OraOLEDB.Oracle.1";
        if (!Contiene(gServidor, "#")) gServidor += "#";
    } else {
        gProveedor = DB().pSQLOLEDB();
    }
    return true;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, std::int32_t lCursor, const std::string& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    // Set first and cleared by the trap's handler on the failing ways out, so callers read success
    // from it.
    gOpenFlag = true;
    if (gProveedor.empty()) gProveedor = pSQLOLEDB();

    bool cerradaYa = false;  // the "already open" error closes the connection once per call
    // A failure to close is swallowed, so the retry still goes ahead.
    auto cerrarYReintentar = [&]() {
        cerradaYa = true;
        try {
            gCnn().Close();
        } catch (const ErrorEjecucion&) {
        }
        return AccionTrampa::Reintentar;
    };

    Trampa t([&](const DatosError& e) -> AccionTrampa {
        db::Errors& errores = gCnn().GetErrors();
        // Without MuestraError nothing is shown: an already open connection gets its one
        // close-and-retry, and any other error ends the open.
        if (!MuestraError) {
            if (e.Numero == db::hr::ObjectOpen && !cerradaYa) return cerrarYReintentar();
            gOpenFlag = false;
            return AccionTrampa::Salir;
        }
        // With provider errors, the operator sees the first one's details and may enter new
        // parameters. ArmarConexion then replaces gConnString, even when the caller had passed its
        // own ConnString.
        if (!errores.Empty()) {
            const db::DbError& d = errores.Item(0);
            const std::string CR = "\r", CRLF = "\r\n";
            std::string m = " Estado de Sql: " + d.SQLState + CR + "Numero de Error: " + std::to_string(d.Number) + CR +
                            "Descripcion: " + d.Description + CR + "Codigo Nativo: " + std::to_string(d.NativeError) +
                            CR + CRLF + "Nombre de Proceso: " + proceso::NombreEjecutable() + CR + CRLF + CRLF +
                            "1. Verifique el Usuario, contraseña y base de datos" + CRLF +
                            "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la "
                            "instancia, por ejemplo : " +
                            gServidor + "\\QUORVIX" + CRLF + "3. Verifique si el inicio de sesion para el usuario " +
                            gUsuario + " existe" + CRLF + CRLF + CRLF + " - Desea Intentarlo Nuevamente??? ";
            if (dialogos().MsgBox(m, vbYesNo + vbCritical, " Error de Conexion a Base de Datos") == vbYes) {
                errores.Clear();
                VentanaAccesoActual().Ocultar();
                if (!PedirParametros()) return AccionTrampa::Salir;  // cancelled: gOpenFlag is false
                ArmarConexion();
                return AccionTrampa::Reintentar;
            }
            // Answering No ends the open with gOpenFlag false.
            gOpenFlag = false;
            return AccionTrampa::Salir;
        }
        // Without provider errors, the error's own description is shown with only an OK button.
        if (e.Numero == db::hr::ObjectOpen && !cerradaYa) return cerrarYReintentar();
        dialogos().MsgBox(e.Descripcion, vbOKOnly, "");
        // The flag must not claim a connection this call failed to open.
        gOpenFlag = gCnn().State() == db::adStateOpen;
        return AccionTrampa::Salir;
    });

    t.Paso([&] {
        // A blank ConnString builds the string from the fields; any other is used as given.
        if (Recortar(ConnString).empty()) ArmarConexion();
        else gConnString = ConnString;
    });
    // Parameters are asked for only while the trap is still running. A cancel returns with the
    // gOpenFlag false that PedirParametros left.
    if (PideParametrosSQL && !t.Salio()) {
        bool aceptado = true;
        t.Paso([&] { aceptado = PedirParametros(); });
        if (!aceptado) return;
        t.Paso([&] { ArmarConexion(); });
    }
    t.Paso([&] {
        gCnn().SetConnectionTimeout(3);
        gCnn().SetCursorLocation(lCursor);
    });
    t.Paso([&] { gCnn().Open(gConnString); });
    // Any way out of the trap ends here, and gOpenFlag holds the outcome.
    if (t.Salio()) return;

    // Is the application user an administrator?
    if (!ValidaAdmin) {
        gEsAdmin = true;
        return;
    }
    // With no database name, or with no TA_USUARIOS table, gEsAdmin keeps whatever value it had.
    if (Recortar(gDBName).empty()) return;
    bool existe = false;
    t.Paso([&] { gCnn().SetDefaultDatabase(gDBName); });
    // The table check goes through the shared DB() object and its connection.
    t.Paso([&] { existe = DB().ExisteTablaDB("TA_USUARIOS"); });
    if (t.Salio() || !existe) return;
    // In silent mode the user is taken as administrator without reading the user row.
    if (!MuestraError) {
        gEsAdmin = true;
        return;
    }
    Variant administrador;
    // Reads the Administrador column of the row whose nombre is the application user, as trimmed
    // text (kind 8); only a value that reads as 1 makes gEsAdmin true.
    t.Paso([&] { administrador = DatosTabla("ta_usuarios", gUsuarioActual, "Administrador", "nombre", 8, "", true); });
    t.Paso([&] { gEsAdmin = datos::ValorNumerico(administrador.Texto()) == 1.0; });
}

bool DB_Dll::AsegurarConexion() {
    // IntentosAsegurar is a member rather than a local and is passed by reference to
    // ControlarPerdidaConexion. Ignore is not offered, and the operator is asked rather than the
    // error being thrown.
    Trampa t([&](const DatosError& e) { return ErrorDeRecordset(e, IntentosAsegurar, "AsegurarConexion", false, false); });
    // Only creates the connection object when none exists yet.
    t.Paso([&] { gCnn(); });
    t.Paso([&] {
        if (gCnn().State() != db::adStateOpen) gCnn().Open(gConnString);
    });
    // A failed open leaves gOpenFlag as it was and returns false.
    if (t.Salio()) return false;
    gOpenFlag = gCnn().State() == db::adStateOpen;
    return gOpenFlag;
}

AccionTrampa DB_Dll::ErrorDeRecordset(const DatosError& e, std::int16_t& intentos, const std::string& rutina,
                                      bool permiteIgnorar, bool silencioso) {
    // A lost connection is handled first: 1 repeats the step and 2 ends the program.
    switch (ControlarPerdidaConexion(e.Numero, intentos, rutina)) {
        case 1: return AccionTrampa::Reintentar;
        case 2: dialogos().TerminarPrograma();
        default: break;
    }
    // The link was lost inside a transaction: no answer of the operator can bring the
    // transaction back. The read stays closed and the loss in the errors collection, for the
    // caller that rolls back and says so once.
    if (EnTransaccion() && cnn_->GetErrors().Count() > 0 &&
        cnn_->GetErrors().Item(0).NativeError == db::nativo::RedCaida)
        return AccionTrampa::Salir;
    // silencioso skips the question and throws the error out of the handler as an ErrorEjecucion.
    if (silencioso) throw ErrorEjecucion(e);
    int respuesta = mGenerales.MostrarErrorRutina(e, -1, rutina);
    // Retry repeats the step. Ignore continues only where permiteIgnorar allows it
    // (AsegurarConexion passes false), and every other answer ends the trap.
    if (respuesta == vbRetry) return AccionTrampa::Reintentar;
    if (respuesta == vbIgnore && permiteIgnorar) return AccionTrampa::Continuar;
    return AccionTrampa::Salir;
}

namespace {
// Slot 0 is DB(), 1 is DBEstadisticas() and 2 is DBAuxiliar(); the array is a function-local
// static created on the first call.
std::array<std::unique_ptr<DB_Dll>, 3>& Compartidos() {
    static std::array<std::unique_ptr<DB_Dll>, 3> objetos;
    return objetos;
}
// Creates the object in slot i when the slot is empty; i must be below 3, since operator[] does
// not check it.
DB_Dll& Compartido(std::size_t i) {
    auto& p = Compartidos()[i];
    if (!p) p = std::make_unique<DB_Dll>();
    return *p;
}
}  // namespace

DB_Dll& DB() { return Compartido(0); }
DB_Dll& DBEstadisticas() { return Compartido(1); }
DB_Dll& DBAuxiliar() { return Compartido(2); }

// Destroys all three objects; references taken earlier from DB(), DBEstadisticas() or DBAuxiliar()
// must not be used afterwards.
void DescartarObjetosDatos() {
    for (auto& p : Compartidos()) p.reset();
}

}  // namespace ixo
