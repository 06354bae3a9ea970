#pragma once
// The seam between Connection/Recordset and the database engines behind them.
//
// Decisions this layer stands on:
//
// * Connection strings. The SQL Server form built by the data-access class,
//   "PROVIDER=SQLOLEDB;Server=<s>;Database =<db>;UId=<u>;Pwd=<p>;Connect Timeout=5;<extended>",
//   is parsed with keys case-insensitive and trimmed, empty segments skipped, last key wins.
//   - Server "SQLITE" or "(sqlite)" (any case): the embedded SQLite provider opens
//     <CONSULTAIXO_DATA or application folder/datos>/<db>.sqlite, read-write, never creating it.
//     A missing file, or a name with a path in it, is native 4060 "cannot open database".
//     The statistics database VL_ESTADISTICAS is just another file there.
//   - Any other server with SQLOLEDB (or SQLNCLI*/MSOLEDBSQL*): ODBC with the SQL Server driver
//     named by CONSULTAIXO_ODBC_DRIVER (default "ODBC Driver 18 for SQL Server"; FreeTDS works too).
//     CONSULTAIXO_ODBC_EXTRA is appended verbatim (e.g. "TrustServerCertificate=yes").
//   - "Provider=OraOLEDB.Oracle.1;Data Source=..;User Id=..;Password=..;": ODBC with the driver
//     named by CONSULTAIXO_ODBC_ORACLE_DRIVER (default "Oracle ODBC Driver"), DBQ=<data source>.
//   - "Provider=Microsoft.Jet.OLEDB.4.0|3.51;Data Source=<file.mdb>": ODBC with the "MDBTools"
//     driver (read-only). A missing file is SQLState "3024", a missing folder "3044", a file the
//     driver cannot open "3051". MDBTools reads no password-protected files, so a wrong password
//     ("3031") cannot be told apart and is reported as "3051".
//   - Strings that begin with "DRIVER=" or "DSN=" (or Provider=MSDASQL) go to ODBC as they are.
//   - Anything else: 3706 "Provider cannot be found"; a segment without "=": -2147217805.
//   To use a real SQL Server: install its ODBC driver (Microsoft's msodbcsql18, or Debian's
//   tdsodbc for FreeTDS), set CONSULTAIXO_ODBC_DRIVER to the driver's registered name when it is
//   not "ODBC Driver 18 for SQL Server", and give the server's name instead of SQLITE; for a
//   server without a trusted certificate, CONSULTAIXO_ODBC_EXTRA="TrustServerCertificate=yes".
//   CONSULTAIXO_ODBC_DIALECTO=generico sends statements to any driver untranslated.
//
// * Errors. Provider failures (the engine refused a statement, the open failed, the link dropped)
//   replace the contents of Connection::Errors() and raise ErrorEjecucion with the first item's
//   Number. Object-state errors of the OLE DB layer itself (3704 closed, 3705 open, 3709 connection
//   unusable, 3021 no current row, 3265 unknown field, 3219, 3251 not updatable) are raised
//   without touching Errors(), as the data-access class expects (its "errors collection empty"
//   branch handles 3705). SQLite results are mapped onto SQL Server's numbers: see sqlite/errors.h.
//   Statement-ending errors (2627, 547, 515, 8152, 242) are followed by a second item, native
//   3621 "The statement has been terminated.", exactly as SQL Server reports them.
//
// * Lost connection, SQLite. Before each statement the provider compares the identity (device and
//   inode) of the open file with what is on disk now. When the file was removed, renamed or
//   replaced the statement fails with -2147467259, SQLState "08S01", native 11, and the connection
//   stays broken (every later statement fails the same way) until it is closed and opened again,
//   like a dropped network link. Tests lose the connection by renaming the file; a stat() per
//   statement is the whole cost.
//   Lost connection, ODBC: SQLStates 08S01, 08003, 08007, 08001, 08004 become native 11 (the
//   file check above is the embedded provider's own; SQLite behind ODBC has none).
//   A lock held by another connection past the command time-out is not a lost connection:
//   SQLite's busy/locked is native 1222 "Lock request time out period exceeded.", ODBC's HYT00
//   keeps the driver's native number, both with -2147217871 (query time-out). The connection and
//   its transaction stay as they were.
//
// * Transactions. On SQLite a transaction begins IMMEDIATE: it takes the write lock at once,
//   waiting on the busy time-out, so that a transaction that reads before it writes (numbering
//   an entry, then writing it) can neither fail at its first write nor read a number that
//   another writer is about to take. TransactionLevel tells how many are open; SessionId changes
//   with every Open, so a caller can tell that its transaction was lost to a reconnection.
//
// * SQLite dialect (sqlite/translate.h): statements are rewritten from SQL Server's forms as a
//   pure text step and batches are split into statements and run one by one (lote.h) with SQL
//   Server's batch rules: a syntax error anywhere runs nothing; a duplicate key, constraint,
//   truncation or conversion error ends only its statement; any other error ends the batch; a
//   failure inside an open transaction leaves it open for the caller's ROLLBACK. Nested
//   BEGIN TRANSACTION counts levels like @@TRANCOUNT. "ALTER TABLE x DISABLE/ENABLE TRIGGER ALL"
//   does nothing on SQLite (it cannot switch triggers off).
//   Declared lengths (CHAR/VARCHAR(n)) and date columns are enforced by TEMP triggers that the
//   provider creates on every table at open (and again when the schema version changes): no
//   special schema text is needed and every write path (statements, recordsets) is covered.
//   Text comparisons with a literal get SQL Server's default semantics (letter case and trailing
//   blanks ignored) through the collation IXO_CI on the embedded provider (NOCASE for plain-ASCII
//   literals without trailing blanks, so indexes serve them), NOCASE through ODBC.
//   The same dialect is applied when an ODBC driver reports the DBMS "SQLite". Both set WAL
//   journaling with synchronous=NORMAL: a commit does not wait for the disk, so hundreds of
//   single-statement writes stay fast, and an application crash loses nothing committed.
//
// * Values. Columns declared MONEY/SMALLMONEY/DECIMAL/NUMERIC come back as Moneda, INT/BIT family
//   as integers, FLOAT/REAL as double, DATE/DATETIME/SMALLDATETIME as FechaHora, text as text,
//   NULL as Null. An expression column (no declared type) whose text is exactly
//   "YYYY-MM-DD HH:MM:SS" (getDate(), MAX of a date) is returned as FechaHora.
//
// * Recordsets are materialised in memory when opened (result sets here are small). Updatable
//   recordsets (lock type other than read-only) write back through the row's rowid (SQLite
//   tables), else the table's primary key, else all original column values (like ADO's
//   optimistic update), with bound parameters; a query on a simple view writes to its table.
//   As in ADO: moving off an edited row writes it, Close with an edit pending raises 3219, a
//   field of no current row raises 3021, a query that returns no rows leaves the recordset closed.
//
// * Schema rowsets: Tables (20) and Columns (4) from the SQLite catalogue (TABLE_CATALOG is the
//   database name, TABLE_SCHEMA "dbo") or from SQLTables/SQLColumns, restrictions compared
//   exactly without regard to case; Empty or Null skips a restriction.
//
// * Time-outs: the connect time-out bounds SQLite's wait for a lock while opening and is ODBC's
//   login time-out; the command time-out is SQLite's busy time-out and ODBC's query time-out.
//
// * Session set-up, ODBC: every connection, reconnections included, gets the isolation level
//   the Connection holds (SQL_ATTR_TXN_ISOLATION) and, on SQL Server, "SET DATEFORMAT dmy": the
//   suite writes dates as 'DD/MM/YYYY' texts, which a login whose language reads the month first
//   (us_english, the server's default) would refuse from day 13 on or turn 03/04 into 4 March.
//   The embedded provider needs neither: see sqlite/connection.h.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/errores.h"
#include "common/variant.h"
#include "data/platform/errors.h"

namespace ixo::db {

// What a provider throws: the diagnostic records of one failed operation, in order.
class FalloProveedor : public std::runtime_error {
public:
    explicit FalloProveedor(std::vector<DbError> e);
    explicit FalloProveedor(DbError e) : FalloProveedor(std::vector<DbError>{std::move(e)}) {}
    const std::vector<DbError>& Errores() const { return errores_; }

private:
    std::vector<DbError> errores_;
};

// Raises an error of the OLE DB layer itself (3704, 3705, 3709, 3021, 3265, 3219, 3251 ...).
[[noreturn]] void ErrorAdo(std::int32_t numero, const char* origen);
std::string DescripcionAdo(std::int32_t numero);

enum class TipoDato { Otro, Entero, Doble, Moneda, Texto, Fecha, Booleano };

// Classifies a declared SQL type ("VARCHAR(10)", "money", "DateTime") and its length.
TipoDato TipoDeDeclaracion(std::string_view declarado, int* largo = nullptr);
// "YYYY-MM-DD HH:MM:SS" exactly (what getDate() and stored dates look like on SQLite).
bool PareceFechaIso(std::string_view s);
// Converts a value read as text into the Variant of its column type; text that does not fit
// the type comes back as text rather than as a wrong number or date.
Variant ValorDeTexto(std::string_view texto, TipoDato tipo);

struct ColumnaResultado {
    std::string nombre;        // as the result set names it
    std::string tablaBase;     // table it comes from ("" for expressions)
    std::string columnaBase;   // column in that table
    TipoDato tipo = TipoDato::Otro;
    int largo = 0;             // declared length of text columns, 0 when unknown
    int tipoSql = 0;           // provider's type code (ODBC SQL type) for binding
};

using Fila = std::vector<Variant>;

// A result set held in memory. Providers fill columnas/filas; updatable cursors override the
// write operations, which keep filas in step with what was stored.
class ProviderCursor {
public:
    virtual ~ProviderCursor() = default;
    std::vector<ColumnaResultado> columnas;
    std::vector<Fila> filas;

    virtual bool Actualizable() const { return false; }
    // Inserts a row with the values of the columns flagged in `asignados`; appends the stored
    // row to filas and returns its index.
    virtual std::size_t Insertar(const Fila& valores, const std::vector<bool>& asignados);
    // Writes the flagged columns of row i; filas[i] takes the stored values.
    virtual void Modificar(std::size_t i, const Fila& valores, const std::vector<bool>& cambiados);
    virtual void Borrar(std::size_t i);
};

struct ResultadoEjecucion {
    std::int32_t registrosAfectados = -1;       // last action statement's count, -1 when none
    std::shared_ptr<ProviderCursor> cursor;     // last statement that returned rows, or null
};

class ProviderConnection {
public:
    virtual ~ProviderConnection() = default;
    virtual std::string Dbms() const = 0;
    virtual std::string Origen() const = 0;     // Source of its error items
    virtual bool Abierta() const = 0;
    virtual void Cerrar() = 0;
    virtual void EstablecerTiempoComando(int segundos) = 0;
    // The session's isolation level (IsolationLevelEnum); a level the database cannot give
    // leaves its own in force.
    virtual void EstablecerAislamiento(int nivel) = 0;
    virtual void EstablecerBaseDefecto(const std::string& nombre) = 0;
    virtual ResultadoEjecucion Ejecutar(const std::string& sql) = 0;
    // Opens a query; `actualizable` asks for a cursor that can write back (single-table SELECT).
    // Returns null when the text ran but returned no rows (an action statement).
    virtual std::shared_ptr<ProviderCursor> AbrirCursor(const std::string& sql, bool actualizable) = 0;
    virtual void IniciarTransaccion() = 0;
    virtual void ConfirmarTransaccion() = 0;
    virtual void DeshacerTransaccion() = 0;
    // Transactions open on the session (nested BEGINs counted), 0 outside any.
    virtual int TransaccionesAbiertas() const = 0;
    virtual std::shared_ptr<ProviderCursor> Esquema(int esquema, const std::vector<Variant>& restricciones) = 0;
    // The statements the last Ejecutar or AbrirCursor sent to the engine, as they ran.
    virtual std::vector<std::string> UltimasSentencias() const { return ultimas_; }

protected:
    std::vector<std::string> ultimas_;
};

struct OpcionesConexion {
    int tiempoConexion = 15;   // seconds
    int tiempoComando = 30;    // seconds, 0 = no limit
    int aislamiento = -1;      // IsolationLevelEnum; adXactUnspecified leaves the driver's level
};

// Parses the connection string and opens the provider it names; throws FalloProveedor.
std::shared_ptr<ProviderConnection> AbrirProveedor(const std::string& cadena, const OpcionesConexion& opciones);

// Builds a schema rowset cursor from rows already filtered (shared by the providers).
std::shared_ptr<ProviderCursor> CursorEsquema(int esquema, std::vector<Fila> filas);

// Restriction i of a schema request, as text; empty optional when absent, Empty or Null.
bool RestriccionPresente(const std::vector<Variant>& r, std::size_t i);

// OLE DB type code (DBTYPE) reported in DATA_TYPE of the Columns rowset.
int TipoOleDb(TipoDato t);

// Puts the records of a provider failure into `errores` (replacing what was there) and raises
// the first one as a run-time error. Any other standard exception becomes one record.
[[noreturn]] void LanzarFallo(Errors* errores, const FalloProveedor& f);
[[noreturn]] void LanzarFallo(Errors* errores, const std::exception& e);

// Runs a provider operation under that rule; run-time errors of the OLE DB layer pass unchanged.
template <class F>
auto Proteger(Errors* errores, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const FalloProveedor& x) {
        LanzarFallo(errores, x);
    } catch (const ErrorEjecucion&) {
        throw;
    } catch (const std::exception& x) {
        LanzarFallo(errores, x);
    }
}

}  // namespace ixo::db
