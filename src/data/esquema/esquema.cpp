/*
 * Creates new SQLite database files from schema text. The company and statistics schemas are
 * extern byte arrays with separate lengths, exposed as string_views. CrearBaseSqlite builds the
 * file under "<ruta>.creando", runs the whole schema in one transaction, closes the connection and
 * renames the file into place. Any failure removes the temporary file and SQLite's side files,
 * then raises ErrorEjecucion.
 */
#include "data/esquema/esquema.h"

#include <sqlite3.h>

#include <string>

#include "common/errores.h"

namespace ixo::esquema {

namespace embebido {
extern const unsigned char kSqlEmpresa[];
extern const std::size_t kSqlEmpresaLargo;
extern const unsigned char kSqlEstadisticas[];
extern const std::size_t kSqlEstadisticasLargo;
}  // namespace embebido

namespace {

std::string Utf8(const std::filesystem::path& p) {
    auto u = p.u8string();
    return std::string(u.begin(), u.end());
}

void BorrarConRestos(const std::filesystem::path& p) {
    std::error_code ec;
    // This removes the file and its journal, WAL and shared-memory files. The error_code overload
    // ignores files that are not there instead of throwing.
    for (const char* sufijo : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(std::filesystem::path(p.native() + std::filesystem::path(sufijo).native()), ec);
}

}  // namespace

std::string_view SqlEmpresa() {
    // The string_view takes its length from the separate constant, so no terminating zero is
    // needed.
    return {reinterpret_cast<const char*>(embebido::kSqlEmpresa), embebido::kSqlEmpresaLargo};
}

std::string_view SqlEstadisticas() {
    return {reinterpret_cast<const char*>(embebido::kSqlEstadisticas), embebido::kSqlEstadisticasLargo};
}

void CrearBaseSqlite(const std::filesystem::path& ruta, std::string_view sql) {
    if (std::filesystem::exists(ruta))
        throw ErrorEjecucion(kErrorArchivoExiste, "El archivo ya existe: " + Utf8(ruta), "ixo_esquema");

    // Built beside the target under a temporary name and renamed at the end: a schema that fails
    // half-way, or a crash, never leaves a file that looks like a database.
    auto temporal = ruta;
    // For example, "empresa.db" becomes "empresa.db.creando".
    temporal += ".creando";
    // This clears leftovers from an earlier interrupted creation, so SQLite starts from an empty
    // file.
    BorrarConRestos(temporal);

    sqlite3* db = nullptr;
    std::string error;
    if (sqlite3_open_v2(Utf8(temporal).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "sin memoria";
    } else {
        // The "\n;" ends a last statement that has no semicolon or ends in a line comment. Without
        // it, a schema ending in "-- fin" would swallow the COMMIT.
        std::string texto = "BEGIN;\n" + std::string(sql) + "\n;COMMIT;";
        char* msg = nullptr;
        if (sqlite3_exec(db, texto.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : sqlite3_errmsg(db);
            sqlite3_free(msg);
        }
    }
    // Close is always called, even after a failed open. A close failure is reported only when
    // nothing failed earlier.
    if (sqlite3_close(db) != SQLITE_OK && error.empty()) error = "no se pudo cerrar la base";
    if (!error.empty()) {
        BorrarConRestos(temporal);
        throw ErrorEjecucion(kErrorSqlite, error + " (" + Utf8(ruta) + ")", "ixo_esquema");
    }

    std::error_code ec;
    // Checked again because the target may have appeared during creation, and
    // std::filesystem::rename replaces an existing file.
    if (std::filesystem::exists(ruta)) {
        BorrarConRestos(temporal);
        throw ErrorEjecucion(kErrorArchivoExiste, "El archivo ya existe: " + Utf8(ruta), "ixo_esquema");
    }
    // The error_code overload keeps a rename failure inside the clean-up path below.
    std::filesystem::rename(temporal, ruta, ec);
    if (ec) {
        BorrarConRestos(temporal);
        throw ErrorEjecucion(kErrorSqlite, ec.message() + " (" + Utf8(ruta) + ")", "ixo_esquema");
    }
}

void CrearBaseEmpresa(const std::filesystem::path& ruta) { CrearBaseSqlite(ruta, SqlEmpresa()); }

void CrearBaseEstadisticas(const std::filesystem::path& ruta) { CrearBaseSqlite(ruta, SqlEstadisticas()); }

}  // namespace ixo::esquema
