#pragma once
// The declared columns of an SQLite database, read once and again only when the schema version
// changes, and the TEMP triggers that make SQLite check what SQL Server checks by itself:
// declared text lengths (CHAR/VARCHAR(n), error 8152) and dates in date columns (error 242).
// Used by the embedded provider and by the ODBC provider when the driver is SQLite; each hands
// in the way to run a query.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/platform/sqlite/translate.h"

namespace ixo::db::sqlite {

using FilaTexto = std::vector<std::optional<std::string>>;
using Consultar = std::function<std::vector<FilaTexto>(const std::string& sql)>;

struct ObjetoEsquema {
    std::string nombre;
    bool vista = false;
    std::vector<ColumnaDeclarada> columnas;
};

class CatalogoSqlite : public Catalogo {
public:
    explicit CatalogoSqlite(Consultar consultar) : consultar_(std::move(consultar)) {}

    // Re-reads the tables when "PRAGMA schema_version" moved; true when it did.
    bool Refrescar(long long version);
    const std::vector<ColumnaDeclarada>* Columnas(std::string_view tabla) override;
    const std::vector<ObjetoEsquema>& Objetos() const { return objetos_; }

    // Statements that drop the previous validation triggers and create them for every table.
    std::vector<std::string> SqlValidaciones() const;

private:
    Consultar consultar_;
    long long version_ = -1;
    std::vector<ObjetoEsquema> objetos_;
    std::map<std::string, std::size_t> indice_;  // upper-case name -> objetos_
};

// Rows of the Tables (20) or Columns (4) rowset for `base` (the catalogue name), restrictions
// compared without regard to case; the schema of every object is "dbo".
std::vector<Fila> FilasEsquema(const CatalogoSqlite& c, int esquema, const std::vector<Variant>& restricciones, const std::string& base);

// Quotes a name for SQLite ("x", with " doubled).
std::string CitarNombre(std::string_view nombre);

}  // namespace ixo::db::sqlite
