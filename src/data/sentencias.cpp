// Statements and recordsets: every statement goes through the synonym filter and, on an Oracle
// connection, the dialect translation; failures are handled here and never reach the caller.
#include "common/dialogos.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

using texto::Contiene;

namespace {
std::string QuitarMarcaAdmin(const std::string& s) { return datos::ReemplazarFueraDeComillas(s, "@Admin_", ""); }

// SQL Server's "The statement has been terminated.", which follows an error that stopped the
// statement.
constexpr std::int32_t kSentenciaTerminada = 3621;

// A truncation warning that may be dropped: text cut to fit while the statement still ran.
// When the statement was terminated nothing was written, and dropping the error would make a
// lost write read as done.
bool AvisoDeTruncado(const db::Errors& e) {
    if (e.Empty() || e.Item(0).NativeError != db::nativo::Truncado) return false;
    for (const db::DbError& x : e.All())
        if (x.NativeError == kSentenciaTerminada) return false;
    return true;
}
}  // namespace

std::string DB_Dll::SS_TSinonimos(const std::string& Sql) const {
    return datos::AplicarSinonimos(Sql, gEsAdmin, gConfidencialidad);
}

// Statements that create and drop objects go through the synonym filter unless they are
// marked for the administrator tables; every other statement only loses the marker.
std::string DB_Dll::PrepararSentencia(const std::string& s) const {
    if (!(Contiene(s, "CREATE", true) && Contiene(s, "DROP", true))) return QuitarMarcaAdmin(s);
    if (Contiene(s, "DELETE", true)) return Contiene(s, "@ADMIN_", true) ? QuitarMarcaAdmin(s) : s;
    if (Contiene(s, "@ADMIN_", true)) return QuitarMarcaAdmin(s);
    return SS_TSinonimos(s);
}

bool DB_Dll::HayRedCaida() {
    const db::Errors& e = DB().gCnn().GetErrors();
    return !e.Empty() && e.Item(0).NativeError == db::nativo::RedCaida;
}

AccionTrampa DB_Dll::TratarRedCaida(Red11 variante, int& contador,
                                    const std::function<AccionTrampa()>& mensajeGeneral) {
    const bool sentencia = variante == Red11::Sentencia;
    if (ReintentaConectar()) return ++contador < 3 ? AccionTrampa::Reintentar : mensajeGeneral();
    for (;;) {
        if (ReintentaConectar()) {
            if (sentencia) return AccionTrampa::Reintentar;
            return ++contador < 3 ? AccionTrampa::Reintentar : mensajeGeneral();
        }
        if (sentencia && ++contador < 3) continue;
        const std::string CRLF = "\r\n";
        DB_Dll& db = DB();
        std::string m = CRLF + CRLF + CRLF + "Se perdio la conexion con la base de datos " + db.gDBName + CRLF +
                        " Servidor " + db.gServidor + CRLF + CRLF + "Elija SI para reintentar conectarse" + CRLF +
                        "Elija NO para cerrar la aplicacion" + CRLF + CRLF + CRLF;
        if (dialogos().MsgBox(m, vbYesNo + vbCritical, "AVISO AL OPERADOR") != vbYes) dialogos().TerminarPrograma();
    }
}

void DB_Dll::EjecutaConsultaSQL(std::string& SentenciaSQL, std::int32_t& RecordsAffected,
                                std::unique_ptr<db::Recordset>* LRCS) {
    int contador = 0;
    Trampa t([&](const DatosError&) {
        // Inside a transaction the failure stays in the errors collection for the caller, who
        // rolls back: reconnecting and running the statement again would commit it on its own.
        if (HayRedCaida() && !Contiene(SentenciaSQL, "TRANS", true) && !EnTransaccion()) {
            const std::vector<db::DbError> fallo = DB().gCnn().GetErrors().All();
            AccionTrampa a = TratarRedCaida(Red11::Sentencia, contador, [] { return AccionTrampa::Salir; });
            // Giving up after a reconnection: reopening cleared the collection, and the caller
            // reads it to learn whether its write went through.
            if (a == AccionTrampa::Salir && gCnn().GetErrors().Empty()) gCnn().GetErrors().Replace(fallo);
            return a;
        }
        db::Errors& e = DB().gCnn().GetErrors();
        if (!Contiene(SentenciaSQL, "TRANS", true) && AvisoDeTruncado(e)) e.Clear();
        return AccionTrampa::Salir;
    });
    t.Paso([&] { SentenciaSQL = PrepararSentencia(SentenciaSQL); });
    bool oracle = false;
    t.Paso([&] { oracle = Contiene(gCnn().ConnectionString(), "ORACLE", true); });
    if (oracle) {
        t.Paso([&] {
            RecordsAffected = 0;
            EjecutarLoteOracle(SentenciaSQL, RecordsAffected);
        });
    } else {
        t.Paso([&] {
            auto rs = gCnn().Execute(SentenciaSQL, RecordsAffected);
            if (LRCS) *LRCS = std::move(rs);
        });
    }
    t.Paso([&] {
        db::Errors& e = DB().gCnn().GetErrors();
        if ((e.Count() == 1 || e.Count() == 2) && !Contiene(SentenciaSQL, "TRANS", true) && AvisoDeTruncado(e))
            e.Clear();
    });
}

void DB_Dll::EjecutaConsultaSQL(std::string&& SentenciaSQL, std::int32_t& RecordsAffected,
                                std::unique_ptr<db::Recordset>* LRCS) {
    EjecutaConsultaSQL(SentenciaSQL, RecordsAffected, LRCS);
}

void DB_Dll::EjecutaConsultaSQL(std::string& SentenciaSQL) {
    std::int32_t n = 0;
    EjecutaConsultaSQL(SentenciaSQL, n);
}

void DB_Dll::EjecutaConsultaSQL(std::string&& SentenciaSQL) {
    std::int32_t n = 0;
    EjecutaConsultaSQL(SentenciaSQL, n);
}

void DB_Dll::EjecutaConsultaRSQL(std::string& SentenciaSQL, std::int32_t& RecordsAffected,
                                 std::unique_ptr<db::Recordset>* LRCS) {
    Trampa t([&](const DatosError& e) {
        db::Errors& errores = gCnn().GetErrors();
        const bool trans = Contiene(SentenciaSQL, "TRANS", true);
        if (!trans && AvisoDeTruncado(errores)) {
            errores.Clear();
            return AccionTrampa::Salir;
        }
        // Failures the caller reads from the errors collection are not shown here.
        const bool conocido = e.Numero == db::hr::Unspecified || e.Numero == db::hr::IntegrityViolation ||
                              e.Numero == db::hr::TableNotFound || e.Numero == db::hr::SyntaxError;
        if (!conocido && !trans) dialogos().MsgBox(e.Descripcion, vbCritical, "Aviso al operador!!!");
        return AccionTrampa::Salir;
    });
    t.Paso([&] { SentenciaSQL = PrepararSentencia(SentenciaSQL); });
    bool oracle = false;
    t.Paso([&] { oracle = Contiene(gCnn().ConnectionString(), "ORACLE", true); });
    if (oracle) {
        t.Paso([&] {
            RecordsAffected = 0;
            EjecutarLoteOracle(SentenciaSQL, RecordsAffected);
        });
    } else {
        bool conectado = true;
        t.Paso([&] { conectado = AsegurarConexion(); });
        if (t.Salio()) return;
        if (!conectado) {
            dialogos().MsgBox("No hay conexión con el servidor. Intentá de nuevo en unos segundos.", vbExclamation, "");
            return;
        }
        t.Paso([&] {
            auto rs = gCnn().Execute(SentenciaSQL, RecordsAffected);
            if (LRCS) *LRCS = std::move(rs);
        });
    }
    t.Paso([&] {
        db::Errors& e = DBAuxiliar().gCnn().GetErrors();
        if ((e.Count() == 1 || e.Count() == 2) && !Contiene(SentenciaSQL, "TRANS", true) && AvisoDeTruncado(e))
            e.Clear();
    });
}

void DB_Dll::AbrirRecordsetInterno(std::string& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                                   std::int32_t CursorType, std::int32_t LockType, std::int32_t Options,
                                   bool ConvOracle, bool silencioso) {
    Trampa t([&](const DatosError& e) { return ErrorDeRecordset(e, IntentosAbrir, "AbrirRecordset", true, silencioso); });
    t.Paso([&] { CierraRecordset(LRCS); });
    t.Paso([&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); });
    bool conectado = true;
    t.Paso([&] { conectado = AsegurarConexion(); });
    // Retrying this step raises the error again without a new check.
    t.Paso([&] {
        if (!conectado) throw ErrorEjecucion(db::hr::NoConnection, "No hay conexión con la base de datos.", "DB_Dll");
    });
    std::string fuente = SentenciaSQL;
    t.Paso([&] {
        fuente = ConvOracle && texto::InStr(gCnn().ConnectionString(), "ORACLE", true) > 1 ? ORACLE_Dicc(SentenciaSQL)
                                                                                          : SentenciaSQL;
    });
    t.Paso([&] { LRCS.Open(fuente, Conexionactiva ? *Conexionactiva : gCnn(), CursorType, LockType, Options); });
    t.Paso([&] { dialogos().DoEvents(); });
}

void DB_Dll::AbrirRecordset(std::string& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                            std::int32_t CursorType, std::int32_t LockType, std::int32_t Options, bool ConvOracle) {
    AbrirRecordsetInterno(SentenciaSQL, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

void DB_Dll::AbrirRecordset(std::string&& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                            std::int32_t CursorType, std::int32_t LockType, std::int32_t Options, bool ConvOracle) {
    AbrirRecordsetInterno(SentenciaSQL, LRCS, Conexionactiva, CursorType, LockType, Options, ConvOracle, false);
}

void DB_Dll::CierraRecordset(db::Recordset& LrcsTemp) {
    Trampa t([&](const DatosError& e) {
        if (e.Numero == db::hr::NotAllowedInContext) {
            try {
                LrcsTemp.CancelUpdate();
                if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close();
            } catch (const ErrorEjecucion&) {
            }
            return AccionTrampa::Salir;
        }
        return AccionPorRespuesta(TratamientoErrores(e, -1, "CierraRecordset"));
    });
    t.Paso([&] {
        if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close();
    });
}

}  // namespace ixo
