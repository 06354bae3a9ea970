#pragma once
// Direct access to a SQLite file, below the platform layer: for set-up code that builds or seeds
// a database (the schema creation, test fixtures, the demo company). The program itself reaches
// its databases only through ixo::db::Connection.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace ixo::esquema {

// A value bound to a "?" of a statement: Null, whole number, double or text (UTF-8).
using Dato = std::variant<std::monostate, std::int64_t, double, std::string>;
// One row of a result, each column as text; Null stays empty (std::nullopt).
using Fila = std::vector<std::optional<std::string>>;

class BaseSqlite {
public:
    // Opens an existing file for reading and writing; a missing file is an error, never created.
    explicit BaseSqlite(const std::filesystem::path& ruta);
    ~BaseSqlite();
    BaseSqlite(const BaseSqlite&) = delete;
    BaseSqlite& operator=(const BaseSqlite&) = delete;

    const std::filesystem::path& Ruta() const { return ruta_; }

    // Runs one statement or several separated by ";".
    void Ejecutar(const std::string& sql);
    // Runs one statement with its "?" bound to the values, in order.
    void Ejecutar(const std::string& sql, const std::vector<Dato>& valores);
    // Every row of a query.
    std::vector<Fila> Filas(const std::string& sql, const std::vector<Dato>& valores = {});
    // First column of the first row; nullopt when there is no row or the value is Null.
    std::optional<std::string> Valor(const std::string& sql, const std::vector<Dato>& valores = {});
    // Rows of a table or view, optionally under a condition ("TC = 'FC'"; no WHERE keyword).
    std::int64_t Contar(const std::string& tabla, const std::string& condicion = "");

    sqlite3* Handle() { return db_; }

private:
    std::filesystem::path ruta_;
    sqlite3* db_ = nullptr;
};

}  // namespace ixo::esquema
