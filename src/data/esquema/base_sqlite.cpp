/*
 * Gives direct SQL access to one existing SQLite file, kept open from construction to destruction.
 * Each query method builds a Sentencia, binds its values to the "?" marks in order, steps it, and
 * lets the destructor finalise it when the call ends, even when it throws. Results come back as
 * text columns, with Null as nullopt. Every failure raises ErrorEjecucion with kErrorSqlite,
 * carrying SQLite's message and at most 200 characters of the SQL.
 */
#include "data/esquema/base_sqlite.h"

#include <sqlite3.h>

#include "common/errores.h"
#include "data/esquema/esquema.h"

namespace ixo::esquema {

namespace {

// In C++20 u8string returns std::u8string, so its bytes are copied into a std::string for the
// SQLite calls that expect UTF-8 char text.
std::string Utf8(const std::filesystem::path& p) {
    auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

// A null handle means SQLite could not even allocate a connection. A 500-character statement shows
// only its first 200 characters in the message.
[[noreturn]] void Fallar(sqlite3* db, const std::string& sql) {
    std::string texto = db ? sqlite3_errmsg(db) : "sin memoria";
    if (!sql.empty()) texto += " (" + sql.substr(0, 200) + ")";
    throw ErrorEjecucion(kErrorSqlite, texto, "ixo_esquema");
}

// A prepared statement that is always finalised, so no lock outlives the call.
class Sentencia {
public:
    // Only the first statement is compiled, because the tail pointer is ignored. Text that is
    // blank or only comments returns SQLITE_OK with no statement, which is why st_ is checked
    // next.
    Sentencia(sqlite3* db, const std::string& sql) : db_(db), sql_(sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr) != SQLITE_OK)
            Fallar(db, sql);
        if (!st_) throw ErrorEjecucion(kErrorSqlite, "sentencia vacía", "ixo_esquema");
    }
    ~Sentencia() { sqlite3_finalize(st_); }
    // Copying is deleted so that each statement is finalised exactly once.
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    void Vincular(const std::vector<Dato>& valores) {
        // SQLite numbers parameters from 1. An extra value makes the bind fail and throw, and any
        // "?" left unbound stays Null.
        int i = 1;
        for (const auto& v : valores) {
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::monostate>(v)) rc = sqlite3_bind_null(st_, i);
            else if (auto* n = std::get_if<std::int64_t>(&v)) rc = sqlite3_bind_int64(st_, i, *n);
            else if (auto* d = std::get_if<double>(&v)) rc = sqlite3_bind_double(st_, i, *d);
            else {
                const auto& s = std::get<std::string>(v);
                // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the
                // bind.
                rc = sqlite3_bind_text(st_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) Fallar(db_, sql_);
            ++i;
        }
    }
    // True while a row is available.
    bool Paso() {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // Fallar never returns, so no value is needed after it.
        Fallar(db_, sql_);
    }
    Fila FilaActual() {
        Fila f;
        int n = sqlite3_column_count(st_);
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(st_, c) == SQLITE_NULL) {
                f.emplace_back(std::nullopt);
            } else {
                // sqlite3_column_text also converts numbers to text. sqlite3_column_bytes is read
                // after it, so the length matches that text.
                auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, c));
                f.emplace_back(std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st_, c))));
            }
        }
        return f;
    }

private:
    sqlite3* db_;
    std::string sql_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

BaseSqlite::BaseSqlite(const std::filesystem::path& ruta) : ruta_(ruta) {
    // Checked first so that a missing file reports error 53 rather than SQLite's generic open
    // failure.
    if (!std::filesystem::exists(ruta))
        throw ErrorEjecucion(kErrorArchivoNoEncontrado, "No existe la base " + Utf8(ruta), "ixo_esquema");
    if (sqlite3_open_v2(Utf8(ruta).c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still allocate a handle, which must be closed.
        std::string texto = db_ ? sqlite3_errmsg(db_) : "sin memoria";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ErrorEjecucion(kErrorSqlite, texto + " (" + Utf8(ruta) + ")", "ixo_esquema");
    }
    // Another connection (the program under test) may hold the file for a moment.
    sqlite3_busy_timeout(db_, 5000);
}

BaseSqlite::~BaseSqlite() { sqlite3_close(db_); }

void BaseSqlite::Ejecutar(const std::string& sql) {
    char* error = nullptr;
    // Statements run in turn and stop at the first failure. Earlier ones stay applied unless the
    // text wraps them in a transaction.
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string texto = error ? error : sqlite3_errmsg(db_);
        // The message is allocated by SQLite and freed with sqlite3_free.
        sqlite3_free(error);
        throw ErrorEjecucion(kErrorSqlite, texto + " (" + sql.substr(0, 200) + ")", "ixo_esquema");
    }
}

void BaseSqlite::Ejecutar(const std::string& sql, const std::vector<Dato>& valores) {
    Sentencia s(db_, sql);
    s.Vincular(valores);
    // Rows are stepped through and discarded until SQLITE_DONE.
    while (s.Paso()) {
    }
}

std::vector<Fila> BaseSqlite::Filas(const std::string& sql, const std::vector<Dato>& valores) {
    Sentencia s(db_, sql);
    s.Vincular(valores);
    std::vector<Fila> filas;
    while (s.Paso()) filas.push_back(s.FilaActual());
    return filas;
}

std::optional<std::string> BaseSqlite::Valor(const std::string& sql, const std::vector<Dato>& valores) {
    Sentencia s(db_, sql);
    s.Vincular(valores);
    if (!s.Paso()) return std::nullopt;
    Fila f = s.FilaActual();
    // f is empty only for a statement with no columns.
    return f.empty() ? std::nullopt : f.front();
}

std::int64_t BaseSqlite::Contar(const std::string& tabla, const std::string& condicion) {
    // For example, ("Facturas", "TC = 'FC'") gives SELECT COUNT(*) FROM Facturas WHERE TC = 'FC'.
    std::string sql = "SELECT COUNT(*) FROM " + tabla;
    if (!condicion.empty()) sql += " WHERE " + condicion;
    // COUNT(*) always yields one row; the "0" covers the case of no row.
    return std::stoll(Valor(sql).value_or("0"));
}

}  // namespace ixo::esquema
