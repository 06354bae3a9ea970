#pragma once
// DB_Dll: the data-access class. One object owns one database connection and the login data
// that built it, and gives the rest of the system its statements, recordsets, lookups, literal
// formatting, schema checks, error treatment and reconnection. Database errors never reach the
// caller: they are retried, put to the operator, logged or dropped, and the connection's errors
// collection (gCnn().GetErrors()) tells a writer whether its statement failed.
//
// The shared objects DB(), DBEstadisticas() and DBAuxiliar() are created on first use.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/dialogo_archivo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/variant.h"
#include "data/platform/connection.h"

namespace ixo {

// What an Oracle batch run needs of a connection. The object's own connection serves it; a
// recording one shows which statements, begins and commits a batch sends.
class ConexionLote {
public:
    virtual ~ConexionLote() = default;
    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    virtual std::int32_t Execute(const std::string& sql) = 0;  // records affected, -1 when none
    virtual db::Errors& GetErrors() = 0;
};

class DB_Dll {
public:
    DB_Dll();
    virtual ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- Fields (objects are created on first use) ------------------------------------------
    clsDialogoArchivo& CmdDlg();                       // open-file dialog of OpenLocalADODB
    void EstablecerCmdDlg(std::shared_ptr<clsDialogoArchivo> d) { cmdDlg_ = std::move(d); }
    bool gOpenFlag = false;        // the last open, ensure or reconnect left the connection open
    Variant gIgnoraPassWord;       // Jet: retry a rejected password with gUserPassWord (Empty/Null: false)
    db::Connection& gCnn();        // the connection
    bool ExisteCnn() const { return cnn_ != nullptr; }
    // Whether the connection holds an open transaction. A failed statement is then never
    // repeated on a new connection: it would run outside the transaction its caller opened.
    bool EnTransaccion() const { return cnn_ && cnn_->TransactionLevel() > 0; }
    void EstablecerCnn(std::shared_ptr<db::Connection> c) { cnn_ = std::move(c); }
    std::shared_ptr<db::Recordset> glrcs;  // not used by the class
    Variant gCursorLocation;               // not used by the class
    std::string gProveedor;        // OLE DB provider name ("SQLOLEDB" when left empty)
    std::string gDsn;              // not used by the class
    std::string gServidor;         // server; a "#" in it marks an Oracle server
    std::string gDBName;           // SQL Server database, Oracle data source or Jet file
    std::string gUsuario;          // login of the connection string
    bool gEsAdmin = false;         // the application user is an administrator (synonym filter)
    std::string gUserPassWord;     // password of the connection string
    std::string gConnString;       // the connection string last given or built
    std::string gExtended;         // appended to a built SQL Server or Jet string
    std::string gLogErr;           // error log path (ArchivoErrores); empty: the default file
    bool ParametrosSQL = false;    // not used by the class
    int gVLTimeOut = 0;            // not used by the class

    static std::string pJETOLEDB40() { return "Microsoft.Jet.OLEDB.4.0"; }
    static std::string pJETOLEDB35() { return "Microsoft.Jet.OLEDB.3.51"; }
    static std::string pSQLOLEDB() { return "SQLOLEDB"; }

    // ---- Connections ------------------------------------------------------------------------
    // Opens gCnn on a server database, asking for the parameters when told to; success is
    // read from gOpenFlag. Ends by checking whether the application user is an administrator.
    void OpenServerADODB(bool PideParametrosSQL, std::int32_t lCursor, const std::string& ConnString,
                         bool ValidaAdmin, bool MuestraError);
    // Builds gConnString from the fields: the Oracle form when gServidor has a "#".
    void ArmarConexion();
    // Shows the access window; false (and gOpenFlag false) when the operator cancelled.
    bool PedirParametros();
    // Reopens gCnn with gConnString when it is closed; true when open afterwards.
    bool AsegurarConexion();
    // Opens gCnn on a Jet database file, asking for the file or its password when needed.
    void OpenLocalADODB(const std::string& ConnString = {}, const std::string& CadenaID = "User ID",
                        const std::string& CadenaPWD = "Password");
    // Lets the operator pick the database file into gDBName; false when cancelled.
    bool BuscarBase();

    // ---- Statements and recordsets ----------------------------------------------------------
    // Runs an action statement; the text as sent comes back in SentenciaSQL. With LRCS given,
    // *LRCS receives the statement's result set (nullptr when it has none).
    void EjecutaConsultaSQL(std::string& SentenciaSQL, std::int32_t& RecordsAffected,
                            std::unique_ptr<db::Recordset>* LRCS = nullptr);
    void EjecutaConsultaSQL(std::string&& SentenciaSQL, std::int32_t& RecordsAffected,
                            std::unique_ptr<db::Recordset>* LRCS = nullptr);
    void EjecutaConsultaSQL(std::string& SentenciaSQL);
    void EjecutaConsultaSQL(std::string&& SentenciaSQL);
    // The same, ensuring the connection first and showing the errors the caller cannot see.
    void EjecutaConsultaRSQL(std::string& SentenciaSQL, std::int32_t& RecordsAffected,
                             std::unique_ptr<db::Recordset>* LRCS = nullptr);
    // Closes LRCS, filters the text (written back) and opens LRCS on Conexionactiva or gCnn.
    void AbrirRecordset(std::string& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva = nullptr,
                        std::int32_t CursorType = db::adOpenForwardOnly, std::int32_t LockType = db::adLockReadOnly,
                        std::int32_t Options = -1, bool ConvOracle = true);
    void AbrirRecordset(std::string&& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva = nullptr,
                        std::int32_t CursorType = db::adOpenForwardOnly, std::int32_t LockType = db::adLockReadOnly,
                        std::int32_t Options = -1, bool ConvOracle = true);
    void CierraRecordset(db::Recordset& LrcsTemp);
    // The synonym filter: a non-administrator's statements go to the restricted "SS_" views.
    std::string SS_TSinonimos(const std::string& Sql) const;

    // ---- Lookups ----------------------------------------------------------------------------
    // Kinds (Tipodato/Tipo): 8 text, 7 date, 3/4/5 numbers, anything else raw.
    // Whether a row exists; with LRCS given it stays open on the row for the caller.
    bool ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                       db::Recordset* LRCS = nullptr, const Variant& Tipodato = {}, const std::string& Condicion = {},
                       bool SoloLectura = true);
    bool ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                         db::Recordset* LRCS = nullptr, const Variant& Tipodato = {},
                         const std::string& Condicion = {}, bool SoloLectura = true);
    // One column of the first matching row as text; "" when no row, Empty when not connected.
    Variant DatosTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& CampoDevuelto,
                       const std::string& Campo, const Variant& Tipodato = {}, const std::string& Condicion = {},
                       bool UsaTrim = false, bool IgnoraError = false);
    Variant BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo, const Variant& Tipo = {},
                        const std::string& Condicion = {});
    Variant BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo, const Variant& Tipo = {},
                        const std::string& Condicion = {});
    Variant BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo, const Variant& Tipo = {},
                              const std::string& Condicion = {});
    // Kept for the class's interface; they do nothing.
    void QConsulta(const std::string& TB, Variant& Rsp, const std::string& Cl1, const std::string& Cl2,
                   const std::string& CmpDisplay, const std::string& SQLWHERE);
    void QGridConsulta(const std::string& Sentencia, const std::string& CampoDevuelto1, const std::string& gCnnString,
                       const std::string& CampoDevuelto2, const std::string& CampoDevuelto3);

    // ---- SQL literals and object names -------------------------------------------------------
    // Tipo "@" numeric literal, "'" quoted text (embedded quotes doubled), anything else raw;
    // Null gives 0 for "@" and NULL otherwise.
    Variant SQLValue(const Variant& Valor, const std::string& Tipo) const;
    Variant SQLValue2(const Variant& Valor, const std::string& Tipo) const;
    static bool adodate(const Variant& Qtype);
    static std::string ADOComilla(const Variant& Qtype);
    static bool ADOText(const Variant& Qtype);
    static bool ADONumeric(const Variant& Qtype);
    static bool ADOCurrency(const Variant& Qtype);
    static bool ADOBoolean(const Variant& Qtype);
    static std::string stSTF(std::string& rsName, bool rnPart);
    static std::string AddBrackets(const std::string& rObjName);
    static std::string StripConnect(const std::string& rsTblName);
    static std::string StripBrackets(const std::string& rsObjName);
    static std::string StripOwner(std::string& rsTblName);
    static std::string StripFileName(const std::string& rsFileName);

    // ---- Schema -----------------------------------------------------------------------------
    bool ExisteTablaDB(const std::string& Tabla);
    bool ExisteCampoDB(const std::string& Tabla, const std::string& Campo);
    // ALTER TABLE dbo.<Tabla> ADD <Campo> <Tipo> Null|Not Null [CONSTRAINT DF_... DEFAULT (...)].
    void AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo, bool PermiteNulos,
                  const std::optional<Variant>& ValorDefault = std::nullopt);
    bool VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar, const std::string& Tipo,
                    bool PermiteNulos, const std::optional<Variant>& ValorDefault = std::nullopt);

    // ---- Error treatment --------------------------------------------------------------------
    // Tells the operator, logs one line in the error log and returns the answer (0 when the
    // error number is 0). Botones < 0: abort/retry/ignore with the critical icon.
    int TratamientoErrores(const DatosError& CodErr, int Botones = -1, const std::string& Rutina = {});
    std::string ArchivoErrores() const { return gLogErr; }
    void ArchivoErrores(const Variant& valor) { gLogErr = valor.Texto(); }
    // The log file TratamientoErrores writes.
    std::string RutaLogErrores() const;

    // ---- Reconnection -----------------------------------------------------------------------
    // Reopens the connection with its last string; never raises.
    bool ReintentaConectar();
    // 0: not a lost connection (or already being asked about), 1: reconnected, retry the
    // step; 2: the operator gave up, end the program. Used by AbrirRecordset and AsegurarConexion.
    int ControlarPerdidaConexion(std::int32_t NumeroError, std::int16_t& Intentos, const std::string& Rutina);
    // The reconnection window's series of attempts; true when the connection is back.
    bool MostrarReconexion(std::int16_t Intentos, const std::string& Rutina);

    // ---- Oracle dialect ---------------------------------------------------------------------
    // The SQL Server to Oracle dictionary; unchanged unless gConnString names Oracle.
    std::string ORACLE_Dicc(const std::string& Valor) const;
    // Runs a batch statement by statement on gCnn (or `cnn`); the text is left empty.
    void EjecutarLoteOracle(std::string& Sql, std::int32_t& RecordsAffected);
    void EjecutarLoteOracle(std::string& Sql, std::int32_t& RecordsAffected, ConexionLote& cnn);
    static std::string FiltrarSentenciaOracle(const std::string& Sql);

protected:
    // Opens gCnn for OpenLocalADODB: where the Jet path meets the desktop-database driver.
    virtual void AbrirArchivoLocal(const std::string& cadena);

private:
    enum class Red11 { Sentencia, Busqueda };
    // Whether the shared object's connection reports a network failure (native error 11).
    static bool HayRedCaida();
    // The native-error-11 handling of statements and lookups; `contador` lives per call.
    AccionTrampa TratarRedCaida(Red11 variante, int& contador, const std::function<AccionTrampa()>& mensajeGeneral);
    AccionTrampa ErrorDeBusqueda(const DatosError& e, int& contador);
    // AbrirRecordset and AsegurarConexion: lost connection, else the helper library's question.
    AccionTrampa ErrorDeRecordset(const DatosError& e, std::int16_t& intentos, const std::string& rutina,
                                  bool permiteIgnorar, bool silencioso);
    std::string PrepararSentencia(const std::string& sql) const;
    void AbrirRecordsetInterno(std::string& SentenciaSQL, db::Recordset& LRCS, db::Connection* Conexionactiva,
                               std::int32_t CursorType, std::int32_t LockType, std::int32_t Options, bool ConvOracle,
                               bool silencioso);
    bool ExisteEnTablaComun(bool st, const std::string& Tabla, const std::string& ValorBuscado,
                            const std::string& Campo, db::Recordset* LRCS, const Variant& Tipodato,
                            const std::string& Condicion, bool SoloLectura);
    Variant BuscarExtremo(const std::string& sql, const std::string& columna, const Variant& Tipo);

    std::shared_ptr<db::Connection> cnn_;
    std::shared_ptr<clsDialogoArchivo> cmdDlg_;
    clsGenerales mGenerales;
    std::int16_t IntentosAbrir = 0;
    std::int16_t IntentosAsegurar = 0;
    bool EnDialogoReconexion = false;
};

// The shared objects of the run, each created on first use.
DB_Dll& DB();
DB_Dll& DBEstadisticas();
DB_Dll& DBAuxiliar();
// Drops the three shared objects (their connections close); the next use creates them anew.
// For tests that need a fresh session.
void DescartarObjetosDatos();

}  // namespace ixo
