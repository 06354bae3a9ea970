#pragma once
// The schemas of the embedded store: the company database (every table and view the program
// reads or writes, with the suite's keys) and the installation-wide statistics database
// VL_ESTADISTICAS. Their text is sql/sqlite/*.sql, built into the library; sql/README.md
// describes the tables. Failures raise ixo::ErrorEjecucion.
#include <filesystem>
#include <string_view>

namespace ixo::esquema {

// The schema texts as built into the program.
std::string_view SqlEmpresa();
std::string_view SqlEstadisticas();

// Creates a fresh company / statistics database file. An existing file is never touched
// (error 58); a creation that fails leaves no file behind.
void CrearBaseEmpresa(const std::filesystem::path& ruta);
void CrearBaseEstadisticas(const std::filesystem::path& ruta);

// Creates a fresh SQLite file at ruta from any schema text, with the same guarantees.
void CrearBaseSqlite(const std::filesystem::path& ruta, std::string_view sql);

// Error numbers raised here.
inline constexpr int kErrorArchivoExiste = 58;           // "File already exists"
inline constexpr int kErrorSqlite = -2147467259;          // unspecified failure, SQLite's text
inline constexpr int kErrorArchivoNoEncontrado = 53;      // "File not found"

}  // namespace ixo::esquema
