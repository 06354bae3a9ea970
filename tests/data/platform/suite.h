#pragma once
// Helpers shared by the provider tests: a database file per test and short ways to run
// statements, read rows and catch the run-time error a failing operation raises.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "carpeta_temporal.h"
#include "common/errores.h"
#include "data/platform/connection.h"

namespace ixo::db::prueba {

// Creates an empty SQLite database file (the providers never create one).
inline void CrearArchivoSqlite(const std::filesystem::path& p, const std::string& sql = {}) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.empty() ? "PRAGMA user_version = 1" : sql.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

inline std::string CadenaSqlite(const std::string& base) {
    return "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + base + ";UId=" + base + ";Pwd=" + base + ";Connect Timeout=5;";
}

inline std::int32_t Ejecutar(Connection& c, const std::string& sql) {
    std::int32_t n = -2;
    c.Execute(sql, n);
    return n;
}

using Filas = std::vector<std::vector<Variant>>;

inline Filas Consultar(Connection& c, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, c, adOpenForwardOnly, adLockReadOnly);
    Filas r;
    while (!rs.EOF()) {
        std::vector<Variant> f;
        for (std::size_t i = 0; i < rs.FieldCount(); ++i) f.push_back(rs.Fields(i).Value());
        r.push_back(std::move(f));
        rs.MoveNext();
    }
    return r;
}

inline std::int64_t Contar(Connection& c, const std::string& tabla) {
    return Consultar(c, "SELECT COUNT(*) FROM " + tabla).at(0).at(0).Entero();
}

// Number of the run-time error `f` raises (0 when it raises none).
inline std::int32_t NumeroDeError(const std::function<void()>& f) {
    try {
        f();
    } catch (const ErrorEjecucion& e) {
        return e.Numero();
    }
    return 0;
}

}  // namespace ixo::db::prueba
