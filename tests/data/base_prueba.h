#pragma once
// A small SQLite company database for one test, reached through the real platform: the file
// <folder>/<name>.sqlite is created with the given statements and CONSULTAIXO_DATA points at
// the folder (CONSULTAIXO_APPDIR too, so the error log lands there). Rows are checked through
// sqlite3 directly, beside the connection under test.
#include <filesystem>
#include <string>

#include "carpeta_temporal.h"
#include "data/db_dll.h"

namespace ixo::test {

class BasePrueba {
public:
    explicit BasePrueba(const std::string& ddl = {}, std::string nombre = "GESTION");
    ~BasePrueba();

    const std::string& Nombre() const { return nombre_; }
    std::filesystem::path Archivo() const { return carpeta.Ruta() / (nombre_ + ".sqlite"); }
    // The connection string the data-access class builds for this database.
    std::string Cadena() const;
    // Fills the object's login fields for this database.
    void Preparar(DB_Dll& d) const;
    // Preparar, then open without questions; the test fails when it does not open.
    void Abrir(DB_Dll& d) const;

    void Ejecutar(const std::string& sql) const;
    long long Contar(const std::string& consulta) const;  // first column of the first row

    // The file disappears under an open connection (as a server does when the link drops)
    // and comes back.
    void Perder() const;
    void Recuperar() const;

    CarpetaTemporal carpeta;

private:
    std::string nombre_;
};

}  // namespace ixo::test
