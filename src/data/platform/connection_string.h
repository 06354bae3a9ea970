#pragma once
// Connection strings: "key=value;key=value;..." as OLE DB and ODBC write them, and the choice of
// provider they imply (the rules are listed at the top of provider.h).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ixo::db {

struct ParCadena {
    std::string clave;  // trimmed, as written
    std::string valor;  // trimmed, quotes or braces removed
};

class CadenaConexion {
public:
    // Splits on ";" outside quotes ('..', "..") and ODBC braces ({..}, "}}" escapes "}").
    // Empty segments are skipped. std::nullopt when a segment has no "=" or a quote is not closed.
    static std::optional<CadenaConexion> Parse(std::string_view texto);

    // Value of the last pair whose key equals one of `claves` (case-insensitive).
    std::optional<std::string> Valor(std::initializer_list<std::string_view> claves) const;
    const std::vector<ParCadena>& Pares() const { return pares_; }

private:
    std::vector<ParCadena> pares_;
};

enum class TipoDestino { Sqlite, SqlServer, Oracle, Jet, OdbcDirecto };

struct Destino {
    TipoDestino tipo = TipoDestino::OdbcDirecto;
    CadenaConexion cadena;
    std::string original;            // the string as given
    std::string baseDatos;           // SQLite and SQL Server: database name; Jet: file; Oracle: data source
    std::filesystem::path archivo;   // SQLite and Jet: the file to open
    std::optional<int> tiempoConexion;  // "Connect Timeout" of the string, when present
};

// Decides which provider serves the string; throws FalloProveedor (3706 unknown provider,
// -2147217805 malformed string, 4060 bad SQLite database name).
Destino ResolverDestino(const std::string& cadena);

// True when the name can be a file name in the data folder: not empty, no folder separators,
// no drive, no leading dot, no control characters.
bool NombreBaseValido(std::string_view nombre);

}  // namespace ixo::db
