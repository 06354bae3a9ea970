/*
 * Builds the per-test SQLite database. The constructor points both environment variables at the
 * temporary folder, creates the file and runs the setup statements; the destructor removes the
 * variables. Ejecutar, Contar, Perder and Recuperar each work on the file directly through a
 * short-lived sqlite3 handle, apart from the connection under test.
 */
#include "base_prueba.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

namespace ixo::test {

namespace {
sqlite3* AbrirArchivo(const std::filesystem::path& p, int flags) {
    sqlite3* db = nullptr;
    // sqlite3_open_v2 can hand back a handle even when it fails, so its message is read before the
    // handle is closed. A null handle means no memory could be allocated.
    if (sqlite3_open_v2(p.string().c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string m = db ? sqlite3_errmsg(db) : "sin memoria";
        sqlite3_close(db);
        throw std::runtime_error("no se pudo abrir " + p.string() + ": " + m);
    }
    return db;
}
}  // namespace

BasePrueba::BasePrueba(const std::string& ddl, std::string nombre) : nombre_(std::move(nombre)) {
    ::setenv("CONSULTAIXO_DATA", carpeta.Ruta().c_str(), 1);
    ::setenv("CONSULTAIXO_APPDIR", carpeta.Ruta().c_str(), 1);
    // Opened with CREATE and closed at once so the file exists even when no statements are given.
    // Later opens leave out CREATE and fail if the file is gone.
    sqlite3* db = AbrirArchivo(Archivo(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_close(db);
    if (!ddl.empty()) Ejecutar(ddl);
}

BasePrueba::~BasePrueba() {
    ::unsetenv("CONSULTAIXO_DATA");
    ::unsetenv("CONSULTAIXO_APPDIR");
}

std::string BasePrueba::Cadena() const {
    return "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + nombre_ + ";UId=" + nombre_ + ";Pwd=" + nombre_ +
           ";Connect Timeout=5;";
}

void BasePrueba::Preparar(DB_Dll& d) const {
    d.gServidor = "SQLITE";
    d.gDBName = d.gUsuario = d.gUserPassWord = nombre_;
}

void BasePrueba::Abrir(DB_Dll& d) const {
    Preparar(d);
    d.OpenServerADODB(false, 3, "", false, false);
    ASSERT_TRUE(d.gOpenFlag) << "no se abrio " << Archivo();
}

void BasePrueba::Ejecutar(const std::string& sql) const {
    sqlite3* db = AbrirArchivo(Archivo(), SQLITE_OPEN_READWRITE);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string m = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture: " + m + " en " + sql);
}

long long BasePrueba::Contar(const std::string& consulta) const {
    sqlite3* db = AbrirArchivo(Archivo(), SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    // Returns -1 when the query does not prepare or yields no row. Only the first column of the
    // first row is read.
    if (sqlite3_prepare_v2(db, consulta.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

void BasePrueba::Perder() const {
    // Recuperar works only after Perder, since it renames the ".perdido" file back.
    std::filesystem::rename(Archivo(), carpeta.Ruta() / (nombre_ + ".perdido"));
}

void BasePrueba::Recuperar() const {
    std::filesystem::rename(carpeta.Ruta() / (nombre_ + ".perdido"), Archivo());
}

}  // namespace ixo::test
