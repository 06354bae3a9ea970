/*
 * Connects through ODBC and routes work by the dialect derived from the driver's DBMS name. For a
 * SQLite data source, text is translated with sqlite::Traducir and run statement by statement
 * through Motor, PreparadaOdbc and EjecutarLote, with nesting counted in nivel_. For any other
 * server, text goes to SQLExecDirect as written and each result of the batch is read in turn;
 * transactions there switch autocommit off, end with SQLEndTran and are counted in nivelManual_.
 * The connection also supplies the writes, rowid reads and write plans that updatable cursors use.
 * Every statement handle comes from NuevaSentencia, which applies the command time-out, and Fallar
 * turns driver diagnostics into FalloProveedor.
 */
#include "data/platform/odbc/connection.h"

#ifdef _WIN32
#include <windows.h>  // before sql.h, which needs its types there
#endif
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <filesystem>

#include "common/proceso.h"
#include "common/texto.h"
#include "data/platform/connection.h"
#include "data/platform/lexico.h"
#include "data/platform/odbc/cursor.h"
#include "data/platform/odbc/errors.h"
#include "data/platform/odbc/sesion.h"
#include "data/platform/sqlite/translate.h"

namespace ixo::db::odbc {

namespace {

// Allocates one environment handle for the process on first use and never frees it. ODBC 3
// behaviour is set on it before any connection handle is allocated from it.
SQLHENV Ambiente() {
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

// ODBC takes non-const SQLCHAR pointers; the cast only adapts the type, so the string must outlive
// the call.
SQLCHAR* Texto(const std::string& s) { return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str())); }

// A statement handle freed at the end of its scope.
struct Sentencia {
    SQLHSTMT h;
    // Takes ownership of a handle such as one from NuevaSentencia. Copying is deleted so the
    // handle is freed exactly once.
    explicit Sentencia(void* x) : h(x) {}
    ~Sentencia() {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;
};

DbError Item(std::int32_t numero, std::string estado, std::int32_t nativo, std::string descripcion) {
    DbError e;
    e.Number = numero;
    e.SQLState = std::move(estado);
    e.NativeError = nativo;
    e.Description = std::move(descripcion);
    e.Source = kOrigen;
    return e;
}

DbError SinTransaccion(bool commit) {
    return Item(hr::Unspecified, "25000", commit ? 3902 : 3903,
                commit ? "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."
                       : "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
}

// Returns "" when SQLGetInfo fails. The answer must fit the 256-byte buffer.
std::string InfoTexto(SQLHDBC dbc, SQLUSMALLINT que) {
    SQLCHAR b[256] = {0};
    SQLSMALLINT n = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, que, b, sizeof b, &n))) return {};
    return reinterpret_cast<char*>(b);
}

// SQL type and size of a parameter sent as text for a column of type t.
void TipoParametro(TipoDato t, bool sqlite, std::size_t largo, SQLSMALLINT& tipo, SQLULEN& tamanio, SQLSMALLINT& decimales) {
    decimales = 0;
    // SQLite sends every parameter as VARCHAR of its text length, at least 1 even for an empty
    // string.
    if (sqlite) {  // SQLite converts by column affinity; dates stay ISO text
        tipo = SQL_VARCHAR;
        tamanio = std::max<std::size_t>(largo, 1);
        return;
    }
    switch (t) {
        // Dates go as ODBC timestamps so the server's date format settings cannot reorder them.
        case TipoDato::Fecha: tipo = SQL_TYPE_TIMESTAMP; tamanio = 19; return;
        // Amounts are sent as DECIMAL with 19 digits, 4 of them after the point.
        case TipoDato::Moneda: tipo = SQL_DECIMAL; tamanio = 19; decimales = 4; return;
        // Booleans share the integer binding, so their text must be an integer.
        case TipoDato::Entero: case TipoDato::Booleano: tipo = SQL_BIGINT; tamanio = 19; return;
        case TipoDato::Doble: tipo = SQL_DOUBLE; tamanio = 15; return;
        default: tipo = SQL_VARCHAR; tamanio = std::max<std::size_t>(largo, 1); return;
    }
}

// The session set-up's view of an open connection handle.
class CanalDbc : public CanalSesion {
public:
    CanalDbc(ConexionOdbc& c, SQLHDBC dbc) : c_(c), dbc_(dbc) {}
    // Reports failure as false instead of throwing, leaving the decision to the session set-up.
    bool Atributo(int atributo, std::intptr_t valor) override {
        return SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, atributo, reinterpret_cast<SQLPOINTER>(valor), 0));
    }
    void Ejecutar(const std::string& sql) override {
        Sentencia s(c_.NuevaSentencia());
        SQLRETURN rc = SQLExecDirect(s.h, Texto(sql), SQL_NTS);
        // SQL_NO_DATA counts as success here, as it does for a statement that touches no rows.
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) c_.Fallar(SQL_HANDLE_STMT, s.h);
    }

private:
    ConexionOdbc& c_;
    SQLHDBC dbc_;
};

}  // namespace

// ---- the batch engine for SQLite behind ODBC ------------------------------------------------

class PreparadaOdbc : public SentenciaPreparada {
public:
    PreparadaOdbc(ConexionOdbc& c, void* h, sqlite::Clase clase) : c_(c), s_(h), clase_(clase) {}
    ResultadoSentencia Ejecutar() override {
        ResultadoSentencia r;
        // Returns the same ResultadoSentencia shape for every statement: either a cursor or a
        // change count.
        SQLRETURN rc = SQLExecute(s_.h);
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) c_.Fallar(SQL_HANDLE_STMT, s_.h);
        SQLSMALLINT n = 0;
        // After SQL_NO_DATA there is no result set to ask about, so n stays 0.
        if (rc != SQL_NO_DATA) SQLNumResultCols(s_.h, &n);
        if (n > 0) {
            r.cursor = LeerResultado(s_.h, Dialecto::Sqlite, false);
        } else if (clase_ == sqlite::Clase::Accion) {
            SQLLEN k = 0;
            // An action that reports SQL_NO_DATA records 0 changes.
            if (rc != SQL_NO_DATA) SQLRowCount(s_.h, &k);
            r.cambios = k;
        }
        // Closes only the cursor; the handle itself is freed by s_ when this object goes.
        SQLFreeStmt(s_.h, SQL_CLOSE);
        return r;
    }

private:
    ConexionOdbc& c_;
    Sentencia s_;
    sqlite::Clase clase_;
};

class ConexionOdbc::Motor : public MotorLote {
public:
    explicit Motor(ConexionOdbc& c) : c_(c) {}
    std::unique_ptr<SentenciaPreparada> Preparar(const sqlite::Sentencia& s) override {
        {
            // The driver's SQLPrepare does not compile; EXPLAIN compiles without running, so a
            // syntax error is found before any statement of the batch runs.
            Sentencia x(c_.NuevaSentencia());
            // The EXPLAIN handle is freed at the end of this block. Its error goes through Fallar,
            // and EjecutarLote then decides whether it is a syntax error.
            if (!SQL_SUCCEEDED(SQLExecDirect(x.h, Texto("EXPLAIN " + s.sql), SQL_NTS))) c_.Fallar(SQL_HANDLE_STMT, x.h);
        }
        void* h = c_.NuevaSentencia();
        // h is not yet owned by a Sentencia, so on failure it is freed by hand. A generic error
        // stands in when the driver gives no diagnostics.
        if (!SQL_SUCCEEDED(SQLPrepare(h, Texto(s.sql), SQL_NTS))) {
            auto e = Diagnosticos(SQL_HANDLE_STMT, h, Dialecto::Sqlite);
            SQLFreeHandle(SQL_HANDLE_STMT, h);
            throw FalloProveedor(e.empty() ? std::vector<DbError>{Item(hr::Unspecified, "HY000", 0, "prepare failed")} : e);
        }
        // Ownership of h passes to the PreparadaOdbc.
        return std::make_unique<PreparadaOdbc>(c_, h, s.clase);
    }
    void Verbo(const char* sql) override {
        Sentencia s(c_.NuevaSentencia());
        SQLRETURN rc = SQLExecDirect(s.h, Texto(sql), SQL_NTS);
        if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) c_.Fallar(SQL_HANDLE_STMT, s.h);
    }
    // ODBC cannot ask SQLite whether it rolled back by itself; the nesting count is trusted.
    bool TransaccionAbierta() override { return true; }

private:
    ConexionOdbc& c_;
};

// ---- connection -------------------------------------------------------------------------------

std::shared_ptr<ConexionOdbc> ConexionOdbc::Abrir(const Destino& d, const OpcionesConexion& op) {
    // The command time-out is kept for every statement handle made later.
    std::shared_ptr<ConexionOdbc> c(new ConexionOdbc());
    c->tiempoComando_ = op.tiempoComando;
    if (d.tipo == TipoDestino::Jet) {
        // Jet's own states, which the data-access class answers by asking for the file.
        std::error_code ec;
        // For Jet the path is checked before the driver is tried. An empty name or a missing
        // folder gives 3044, and a missing file gives 3024; filesystem errors land in ec and count
        // as missing.
        auto carpeta = d.archivo.parent_path();
        if (d.archivo.empty() || (!carpeta.empty() && !std::filesystem::is_directory(carpeta, ec)))
            throw FalloProveedor(Item(hr::Unspecified, "3044", 0,
                                      "'" + d.archivo.string() + "' is not a valid path. Make sure that the path name is spelled correctly."));
        if (!std::filesystem::is_regular_file(d.archivo, ec))
            throw FalloProveedor(Item(hr::Unspecified, "3024", 0, "Could not find file '" + d.archivo.string() + "'."));
    }
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Ambiente(), &dbc)))
        throw FalloProveedor(Item(hr::Unspecified, "HY001", 0, "The ODBC driver manager could not allocate a connection."));
    // Negative time-outs become 0. The login time-out comes from tiempoConexion and the connection
    // time-out from tiempoComando.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(std::max(0, op.tiempoConexion))), 0);
    SQLSetConnectAttr(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(std::max(0, op.tiempoComando))), 0);
    std::string cadena = CadenaOdbc(d);
    SQLCHAR salida[1024];
    SQLSMALLINT largo = 0;
    // NOPROMPT with no window means the driver never shows a dialog and fails instead.
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, Texto(cadena), SQL_NTS, salida, sizeof salida, &largo, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        auto e = Diagnosticos(SQL_HANDLE_DBC, dbc, Dialecto::Otro);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        // For Jet, the 3051 item is placed before the driver's diagnostics so it comes first.
        if (d.tipo == TipoDestino::Jet)
            e.insert(e.begin(), Item(hr::Unspecified, "3051", 0,
                                     "The database engine cannot open the file '" + d.archivo.string() +
                                         "'. It is already opened exclusively by another user, or you need permission to view its data."));
        if (e.empty()) e.push_back(Item(hr::Unspecified, "08001", 0, "The ODBC driver could not connect."));
        throw FalloProveedor(std::move(e));
    }
    // dbc_ is set only after a successful connect, so Cerrar does nothing on the earlier failure
    // paths.
    c->dbc_ = dbc;
    c->dbms_ = InfoTexto(dbc, SQL_DBMS_NAME);
    c->dialecto_ = DialectoDeDbms(c->dbms_);
    // CONSULTAIXO_ODBC_DIALECTO=generico sends the statements to the driver as they are, whatever it is.
    if (auto forzado = proceso::Entorno("CONSULTAIXO_ODBC_DIALECTO"); forzado && texto::IgualesSinMayusculas(*forzado, "generico"))
        c->dialecto_ = Dialecto::Otro;
    // For SQLite this name is replaced below by the main database file's stem.
    c->catalogo_ = InfoTexto(dbc, SQL_DATABASE_NAME);
    try {
        // Decided by what the server is, not by the dialect a test may force.
        CanalDbc canal(*c, dbc);
        // If the session set-up fails, the handle is closed before the error is rethrown.
        PrepararSesion(DialectoDeDbms(c->dbms_), op.aislamiento, canal);
    } catch (const FalloProveedor&) {
        c->Cerrar();
        throw;
    }
    if (c->dialecto_ == Dialecto::Sqlite) {
        ConexionOdbc* p = c.get();
        // The catalog callback holds a raw pointer to the connection; the catalog is owned by that
        // same connection, so it cannot outlive it.
        c->esquemaSqlite_ = std::make_unique<sqlite::CatalogoSqlite>([p](const std::string& q) { return p->ConsultarTexto(q); });
        try {
            // As on the embedded provider: commits that do not wait for the disk on every statement.
            c->ConsultarTexto("PRAGMA journal_mode=WAL");
            Sentencia sync(c->NuevaSentencia());
            // The result of synchronous=NORMAL is not checked, while the journal_mode query above
            // throws on failure.
            SQLExecDirect(sync.h, Texto("PRAGMA synchronous=NORMAL"), SQL_NTS);
            // database_list rows are seq, name, file, so the main database at /data/ventas.db
            // gives the catalog ventas.
            for (const auto& f : c->ConsultarTexto("PRAGMA database_list"))
                if (f.size() > 2 && f[1] == "main" && f[2]) c->catalogo_ = std::filesystem::path(*f[2]).stem().string();
            // Loads the schema catalog and runs its validation statements before the connection is
            // handed out.
            c->VigilarSqlite();
        } catch (const FalloProveedor&) {
            c->Cerrar();
            throw;
        }
    }
    return c;
}

ConexionOdbc::~ConexionOdbc() { Cerrar(); }

// Cerrar may be called again safely, and the destructor calls it. A manual transaction still open
// is rolled back first; the SQLite count is only zeroed.
void ConexionOdbc::Cerrar() {
    if (!dbc_) return;
    if (nivelManual_ > 0) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = nullptr;
    nivelManual_ = 0;
    nivel_.Reiniciar();
}

void* ConexionOdbc::NuevaSentencia() {
    if (!dbc_) ErrorAdo(hr::ConnectionUnusable, "ADODB.Connection");
    SQLHSTMT h = SQL_NULL_HSTMT;
    // Each new handle gets the command time-out, with negatives turned into 0.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h))) Fallar(SQL_HANDLE_DBC, dbc_);
    SQLSetStmtAttr(h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(std::max(0, tiempoComando_))), 0);
    return h;
}

// Always throws, falling back to a generic item when the driver left no diagnostics.
void ConexionOdbc::Fallar(short tipo, void* h) {
    auto e = Diagnosticos(tipo, h, dialecto_);
    if (e.empty()) e.push_back(Item(hr::Unspecified, "HY000", 0, "The ODBC driver reported a failure without a message."));
    throw FalloProveedor(std::move(e));
}

std::vector<sqlite::FilaTexto> ConexionOdbc::ConsultarTexto(const std::string& sql) {
    Sentencia s(NuevaSentencia());
    if (!SQL_SUCCEEDED(SQLExecDirect(s.h, Texto(sql), SQL_NTS))) Fallar(SQL_HANDLE_STMT, s.h);
    auto c = LeerResultado(s.h, Dialecto::Otro, false);
    std::vector<sqlite::FilaTexto> r;
    for (const auto& f : c->filas) {
        sqlite::FilaTexto t;
        for (const auto& v : f) t.push_back(v.EsNull() ? std::nullopt : std::optional<std::string>(v.Texto()));
        r.push_back(std::move(t));
    }
    return r;
}

void ConexionOdbc::VigilarSqlite() {
    auto version = [&](const char* q) {
        auto f = ConsultarTexto(q);
        // Gives -1 when there is no row or the value is NULL.
        return f.empty() || f[0].empty() || !f[0][0] ? -1LL : std::stoll(*f[0][0]);
    };
    // Refrescar reloads the catalog when the main schema version moved. The validation statements
    // run again when that happened or when the temp schema version differs from the last one
    // validated.
    bool cambio = esquemaSqlite_->Refrescar(version("PRAGMA schema_version"));
    if (cambio || version("PRAGMA temp.schema_version") != versionTempValidada_) {
        for (const auto& q : esquemaSqlite_->SqlValidaciones()) {
            Sentencia s(NuevaSentencia());
            SQLExecDirect(s.h, Texto(q), SQL_NTS);  // a check that cannot be made is only lost
        }
        // Read again after the statements run, so a change they make to the temp schema is not
        // taken for a new one next time.
        versionTempValidada_ = version("PRAGMA temp.schema_version");
    }
}

sqlite::OpcionesTraduccion ConexionOdbc::Opciones() {
    sqlite::OpcionesTraduccion o;
    o.colacion = "NOCASE";  // the driver's connection cannot take our collation
    // The catalog is lent without ownership and stays owned by esquemaSqlite_.
    o.catalogo = esquemaSqlite_.get();
    return o;
}

void ConexionOdbc::EstablecerAislamiento(int nivel) {
    if (!dbc_) ErrorAdo(hr::ConnectionUnusable, "ADODB.Connection");
    CanalDbc canal(*this, dbc_);
    AplicarAislamiento(nivel, canal);
}

void ConexionOdbc::EstablecerBaseDefecto(const std::string& nombre) {
    // An empty name is ignored. SQLite has one database, so only its own name, compared without
    // case, is accepted, and any other name gives error 911.
    std::string n = texto::Recortar(nombre);
    if (n.empty()) return;
    if (dialecto_ == Dialecto::Sqlite) {
        if (texto::IgualesSinMayusculas(n, catalogo_)) return;
        throw FalloProveedor(Item(hr::Unspecified, "42000", 911, "Database '" + n + "' does not exist. Make sure that the name is entered correctly."));
    }
    // Other servers switch catalog through the connection attribute, and the name is remembered
    // only after it succeeds.
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, Texto(n), SQL_NTS))) Fallar(SQL_HANDLE_DBC, dbc_);
    catalogo_ = n;
}

ResultadoEjecucion ConexionOdbc::Ejecutar(const std::string& sql) {
    // ultimas_ keeps the statements actually sent: the text as given for native servers, or the
    // non-empty translated statements for SQLite.
    ultimas_.clear();
    if (dialecto_ != Dialecto::Sqlite) return EjecutarNativo(sql);
    // The catalog is refreshed before translating because Traducir reads it through Opciones.
    VigilarSqlite();
    auto lote = sqlite::Traducir(sql, Opciones());
    for (const auto& x : lote)
        if (!x.sql.empty()) ultimas_.push_back(x.sql);
    Motor m(*this);
    // nivel_ is shared with explicit transactions, so a BEGIN in a batch and a later CommitTrans
    // pair up.
    return EjecutarLote(lote, m, nivel_);
}

ResultadoEjecucion ConexionOdbc::EjecutarNativo(const std::string& sql) {
    ultimas_ = {sql};
    Sentencia s(NuevaSentencia());
    ResultadoEjecucion r;
    std::vector<DbError> errores;
    SQLRETURN rc = SQLExecDirect(s.h, Texto(sql), SQL_NTS);
    // The server runs the whole batch; each of its results comes back in turn.
    for (int vuelta = 0, fallosSeguidos = 0; vuelta < 100000; ++vuelta) {
        if (rc == SQL_ERROR) {
            auto e = Diagnosticos(SQL_HANDLE_STMT, s.h, dialecto_);
            errores.insert(errores.end(), e.begin(), e.end());
            if (++fallosSeguidos > 1) break;
        } else if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) {
            fallosSeguidos = 0;
            SQLSMALLINT n = 0;
            if (rc != SQL_NO_DATA) SQLNumResultCols(s.h, &n);
            if (n > 0) {
                try {
                    // A later result set replaces an earlier cursor. A read failure is recorded
                    // and reading goes on.
                    r.cursor = LeerResultado(s.h, dialecto_, false);
                } catch (const FalloProveedor& f) {
                    errores.insert(errores.end(), f.Errores().begin(), f.Errores().end());
                }
            } else {
                SQLLEN k = 0;
                if (rc != SQL_NO_DATA) SQLRowCount(s.h, &k);
                // A negative count means the driver does not know, so the previous count is kept;
                // the last known count wins.
                if (k >= 0) r.registrosAfectados = static_cast<std::int32_t>(k);
            }
        } else {
            // Any other return code ends reading.
            break;
        }
        rc = SQLMoreResults(s.h);
        if (rc == SQL_NO_DATA) break;
    }
    // Errors are thrown together after all results are read, so a cursor read before them is not
    // returned.
    if (!errores.empty()) throw FalloProveedor(std::move(errores));
    return r;
}

std::shared_ptr<ProviderCursor> ConexionOdbc::AbrirCursor(const std::string& fuente, bool actualizable) {
    // A bare name becomes SELECT * FROM followed by the trimmed name as written.
    std::string sql = sql::EsNombreSolo(fuente) ? "SELECT * FROM " + texto::Recortar(fuente) : fuente;
    if (dialecto_ != Dialecto::Sqlite) {
        ultimas_ = {sql};
        if (actualizable) return CursorActualizable(sql, false);
        return EjecutarNativo(sql).cursor;
    }
    VigilarSqlite();
    ultimas_.clear();
    auto lote = sqlite::Traducir(sql, Opciones());
    for (const auto& x : lote)
        if (!x.sql.empty()) ultimas_.push_back(x.sql);
    // An updatable SQLite cursor is built only when translation yields exactly one query;
    // otherwise the batch runs and its cursor cannot be written to.
    if (actualizable && lote.size() == 1 && lote.front().clase == sqlite::Clase::Consulta) return CursorActualizable(lote.front().sql, true);
    Motor m(*this);
    return EjecutarLote(lote, m, nivel_).cursor;
}

std::shared_ptr<ProviderCursor> ConexionOdbc::CursorActualizable(const std::string& sql, bool esSqlite) {
    if (esSqlite) {
        // When sqlite::ConRowid gives another form of the query, that form is run and read with
        // the last argument true, which only this rowid path uses.
        if (auto conRowid = sqlite::ConRowid(sql)) {
            Sentencia s(NuevaSentencia());
            if (SQL_SUCCEEDED(SQLExecDirect(s.h, Texto(*conRowid), SQL_NTS))) {
                auto c = LeerResultado(s.h, dialecto_, true);
                // The table is kept only if every column reports the same base table: columns from
                // A, A and B give "".
                std::string tabla = c->columnas.empty() ? "" : c->columnas.front().tablaBase;
                for (const auto& col : c->columnas)
                    if (col.tablaBase != tabla) tabla.clear();
                // The rowid plan needs one base table. If the rewritten query fails or mixes
                // tables, control falls through and the original query runs again below.
                if (!tabla.empty()) {
                    PlanEscritura p;
                    p.tabla = tabla;
                    p.modo = PlanEscritura::Modo::Rowid;
                    for (const auto& col : c->columnas) p.columnas.push_back(col.columnaBase);
                    c->HacerActualizable(weak_from_this(), std::move(p));
                    return c;
                }
            }
        }
    }
    Sentencia s(NuevaSentencia());
    SQLRETURN rc = SQLExecDirect(s.h, Texto(sql), SQL_NTS);
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(rc)) Fallar(SQL_HANDLE_STMT, s.h);
    SQLSMALLINT n = 0;
    if (rc != SQL_NO_DATA) SQLNumResultCols(s.h, &n);
    // A statement with no result columns gives a null cursor.
    if (n == 0) return nullptr;
    auto c = LeerResultado(s.h, dialecto_, false);
    std::string tabla = c->columnas.empty() ? "" : c->columnas.front().tablaBase;
    for (const auto& col : c->columnas)
        if (col.tablaBase != tabla) tabla.clear();
    // When the driver gives no common base table, the table is taken from the text. Columns are
    // then matched by their result names, so aliases become the base names.
    bool porTexto = tabla.empty();
    if (porTexto) tabla = sql::TablaUnica(sql);
    if (tabla.empty()) return c;  // reads fine; writing raises "does not support updating"
    PlanEscritura p;
    p.tabla = tabla;
    for (const auto& col : c->columnas) p.columnas.push_back(porTexto ? col.nombre : col.columnaBase);
    // The table's primary key, when the query brings all of it.
    std::vector<std::string> clave;
    {
        Sentencia k(NuevaSentencia());
        // Column index 3 of the SQLPrimaryKeys result is COLUMN_NAME. If the call fails, clave
        // stays empty and the plan falls back to Todas.
        if (SQL_SUCCEEDED(SQLPrimaryKeys(k.h, nullptr, 0, nullptr, 0, Texto(tabla), SQL_NTS))) {
            auto filas = LeerResultado(k.h, Dialecto::Otro, false);
            for (const auto& f : filas->filas)
                if (f.size() > 3) clave.push_back(f[3].Texto());
        }
    }
    // Every key column must appear among the results, compared without case, or the whole key is
    // dropped. For example, key (Id, Linea) with results Id, Nombre loses Linea and uses Todas. A
    // key name that matches several result columns adds each of them.
    for (const auto& nombreClave : clave) {
        bool esta = false;
        for (std::size_t i = 0; i < p.columnas.size(); ++i)
            if (texto::IgualesSinMayusculas(p.columnas[i], nombreClave)) p.clave.push_back(i), esta = true;
        if (!esta) {
            p.clave.clear();
            break;
        }
    }
    p.modo = p.clave.empty() ? PlanEscritura::Modo::Todas : PlanEscritura::Modo::Clave;
    c->HacerActualizable(weak_from_this(), std::move(p));
    return c;
}

std::int64_t ConexionOdbc::EjecutarEscritura(const SqlConParametros& q, const std::vector<ColumnaResultado>& columnas) {
    // The validations are refreshed before each write, as they are before reads.
    if (dialecto_ == Dialecto::Sqlite) VigilarSqlite();
    Sentencia s(NuevaSentencia());
    if (!SQL_SUCCEEDED(SQLPrepare(s.h, Texto(q.sql), SQL_NTS))) Fallar(SQL_HANDLE_STMT, s.h);
    // Both vectors are sized before binding and never resized, because SQLBindParameter keeps
    // pointers into them until SQLExecute.
    std::vector<std::string> textos(q.parametros.size());
    std::vector<SQLLEN> indicadores(q.parametros.size());
    for (std::size_t i = 0; i < q.parametros.size(); ++i) {
        std::size_t col = q.columnaDe[i];
        // A parameter whose column index is out of range, such as SIZE_MAX for the rowid, is typed
        // as Entero.
        TipoDato t = col < columnas.size() ? columnas[col].tipo : TipoDato::Entero;
        auto v = TextoParametro(q.parametros[i], t);
        textos[i] = v.value_or("");
        // A missing value is bound as empty text with SQL_NULL_DATA.
        indicadores[i] = v ? static_cast<SQLLEN>(textos[i].size()) : SQL_NULL_DATA;
        SQLSMALLINT tipo, decimales;
        SQLULEN tamanio;
        TipoParametro(t, dialecto_ == Dialecto::Sqlite, textos[i].size(), tipo, tamanio, decimales);
        SQLBindParameter(s.h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, tipo, tamanio, decimales,
                         textos[i].data(), static_cast<SQLLEN>(textos[i].size()), &indicadores[i]);
    }
    SQLRETURN rc = SQLExecute(s.h);
    // SQL_NO_DATA means no row matched, so 0 is returned.
    if (rc == SQL_NO_DATA) return 0;
    if (!SQL_SUCCEEDED(rc)) Fallar(SQL_HANDLE_STMT, s.h);
    SQLLEN n = 0;
    SQLRowCount(s.h, &n);
    return n;
}

std::int64_t ConexionOdbc::UltimoRowid() {
    auto f = ConsultarTexto("SELECT last_insert_rowid()");
    // Gives 0 when the query returns no row or NULL.
    return f.empty() || f[0].empty() || !f[0][0] ? 0 : std::stoll(*f[0][0]);
}

std::optional<Fila> ConexionOdbc::LeerPorRowid(const std::string& tabla, const std::vector<std::string>& base,
                                              const std::vector<ColumnaResultado>& columnas, std::int64_t rowid) {
    std::string lista;
    // Unnamed base columns are selected as NULL, so result positions line up with base: {"id", "",
    // "nombre"} selects id, NULL, nombre.
    for (const auto& b : base) lista += (lista.empty() ? "" : ",") + (b.empty() ? std::string("NULL") : sqlite::CitarNombre(b));
    Sentencia s(NuevaSentencia());
    std::string q = "SELECT " + lista + " FROM " + sqlite::CitarNombre(tabla) + " WHERE rowid = " + std::to_string(rowid);
    // A failed query gives nullopt instead of throwing.
    if (!SQL_SUCCEEDED(SQLExecDirect(s.h, Texto(q), SQL_NTS))) return std::nullopt;
    auto c = LeerResultado(s.h, dialecto_, false);
    if (c->filas.empty()) return std::nullopt;
    Fila f = c->filas.front();
    for (std::size_t i = 0; i < f.size() && i < columnas.size(); ++i)
        if (f[i].SiTexto()) f[i] = ValorDeTexto(*f[i].SiTexto(), columnas[i].tipo);
    return f;
}

// The count comes from nivel_ for SQLite and from nivelManual_ for other servers.
int ConexionOdbc::TransaccionesAbiertas() const { return dialecto_ == Dialecto::Sqlite ? nivel_.Nivel() : nivelManual_; }

void ConexionOdbc::IniciarTransaccion() {
    if (dialecto_ == Dialecto::Sqlite) {
        Motor m(*this);
        nivel_.Iniciar(m);
        return;
    }
    // Autocommit is switched off only when the outermost transaction starts; inner levels just add
    // to the count.
    if (nivelManual_ == 0 &&
        !SQL_SUCCEEDED(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        Fallar(SQL_HANDLE_DBC, dbc_);
    ++nivelManual_;
}

void ConexionOdbc::ConfirmarTransaccion() {
    if (dialecto_ == Dialecto::Sqlite) {
        Motor m(*this);
        nivel_.Confirmar(m);
        return;
    }
    if (nivelManual_ == 0) throw FalloProveedor(SinTransaccion(true));
    // An inner commit only lowers the count.
    if (--nivelManual_ > 0) return;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT);
    // Autocommit is turned back on before the commit result is checked, so it is restored even
    // when the commit fails.
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(rc)) Fallar(SQL_HANDLE_DBC, dbc_);
}

void ConexionOdbc::DeshacerTransaccion() {
    if (dialecto_ == Dialecto::Sqlite) {
        Motor m(*this);
        nivel_.Deshacer(m);
        return;
    }
    if (nivelManual_ == 0) throw FalloProveedor(SinTransaccion(false));
    // A rollback drops every level at once, as in NivelTransaccion::Deshacer.
    nivelManual_ = 0;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (!SQL_SUCCEEDED(rc)) Fallar(SQL_HANDLE_DBC, dbc_);
}

std::shared_ptr<ProviderCursor> ConexionOdbc::Esquema(int esquema, const std::vector<Variant>& r) {
    if (dialecto_ == Dialecto::Sqlite) {
        VigilarSqlite();
        // SQLite answers schema requests from its catalog, refreshed first.
        return CursorEsquema(esquema, sqlite::FilasEsquema(*esquemaSqlite_, esquema, r, catalogo_));
    }
    // Gives the trimmed restriction at index i, or "" when it is absent.
    auto restriccion = [&](std::size_t i) { return RestriccionPresente(r, i) ? texto::Recortar(r[i].Texto()) : std::string(); };
    // A row matches when the restriction is absent or equal to the value, ignoring case and
    // surrounding blanks.
    auto coincide = [&](std::size_t i, const Variant& v) {
        return !RestriccionPresente(r, i) || texto::IgualesSinMayusculas(restriccion(i), texto::Recortar(v.Texto()));
    };
    Sentencia s(NuevaSentencia());
    std::vector<Fila> filas;
    if (esquema == adSchemaTables) {
        std::string tipos = "TABLE,VIEW";
        if (!SQL_SUCCEEDED(SQLTables(s.h, nullptr, 0, nullptr, 0, nullptr, 0, Texto(tipos), SQL_NTS))) Fallar(SQL_HANDLE_STMT, s.h);
        auto leidas = LeerResultado(s.h, Dialecto::Otro, false);  // kept alive while its rows are read
        for (auto& f : leidas->filas) {
            // SQLTables columns 0 to 3 are catalog, schema, table name and type, matching
            // restrictions 0 to 3.
            if (f.size() < 4 || !coincide(0, f[0]) || !coincide(1, f[1]) || !coincide(2, f[2]) || !coincide(3, f[3])) continue;
            filas.push_back({f[0], f[1], f[2], f[3]});
        }
    } else {
        // Names are patterns to SQLColumns ("_" matches any character): ask broadly, keep exact matches.
        std::string cat = restriccion(0), tabla = restriccion(2);
        // Only the catalog and table restrictions go to the driver; the schema and column
        // restrictions are checked on the rows.
        SQLRETURN rc = SQLColumns(s.h, cat.empty() ? nullptr : Texto(cat), cat.empty() ? 0 : SQL_NTS, nullptr, 0,
                                  tabla.empty() ? nullptr : Texto(tabla), tabla.empty() ? 0 : SQL_NTS, nullptr, 0);
        if (!SQL_SUCCEEDED(rc)) Fallar(SQL_HANDLE_STMT, s.h);
        auto leidas = LeerResultado(s.h, Dialecto::Otro, false);
        for (auto& f : leidas->filas) {
            if (f.size() < 17 || !coincide(0, f[0]) || !coincide(1, f[1]) || !coincide(2, f[2]) || !coincide(3, f[3])) continue;
            // From the SQLColumns result, 4 is DATA_TYPE, 5 TYPE_NAME, 6 COLUMN_SIZE, 10 NULLABLE
            // and 16 ORDINAL_POSITION.
            TipoDato t = TipoDeSql(static_cast<int>(f[4].Entero()), f[5].Texto());
            Fila fila{f[0], f[1], f[2], f[3], Variant(f[16].Entero()), Variant(TipoOleDb(t)), Variant(f[10].Entero() != 0), Variant(Null{})};
            // The maximum length is filled in only for text columns; every other type keeps Null.
            if (t == TipoDato::Texto && !f[6].EsNull()) fila[7] = Variant(f[6].Entero());
            filas.push_back(std::move(fila));
        }
    }
    return CursorEsquema(esquema, std::move(filas));
}

}  // namespace ixo::db::odbc
