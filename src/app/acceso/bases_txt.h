#pragma once
// BASES.TXT, the connections registered on this workstation: one record of five
// comma-separated fields per line (key, database, login, encoded password, server), in the
// Windows code page, lines ended by CR LF.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ixo::acceso {

inline constexpr const char* kArchivoBases = "BASES.TXT";

struct ConexionRegistrada {
    std::string Clave;     // "SERVIDOR / BASE", the text the list shows
    std::string Base;
    std::string Usuario;   // read past
    std::string Password;  // encoded; read past
    std::string Servidor;  // may carry a port after ":"
};

// Reads the file five fields at a time, the way the suite's sequential input does: a field
// ends at a comma or a line end (CR LF, CR or LF), may be enclosed in double quotes (commas
// inside then belong to it; what follows the closing quote up to the delimiter is dropped),
// and blanks before it are dropped. A short line therefore borrows fields from the next one,
// and a blank line is one empty field. Fields missing at the end of the file read as empty.
class LectorBases {
public:
    explicit LectorBases(std::string texto) : texto_(std::move(texto)) {}
    bool Fin() const { return pos_ >= texto_.size(); }
    ConexionRegistrada Siguiente();

private:
    std::string Campo();
    std::string texto_;
    std::size_t pos_ = 0;
};

// The whole file's text (UTF-8 inside; the file may be Windows-1252 or UTF-8). A missing file
// reads as empty; a file that cannot be read raises ErrorEjecucion.
std::string LeerArchivoBases(const std::filesystem::path& ruta);

// Every record of the text, blank keys included.
std::vector<ConexionRegistrada> LeerConexiones(std::string_view texto);

// The record as one line without its end. Fields are written trimmed and unquoted, except that a field
// holding a comma is quoted so that it cannot shift the following fields (SQL Server's own
// "server,port" form would otherwise split the record). Raises ErrorEjecucion for a field that
// no reader could give back (a double quote or a line break inside it).
std::string LineaConexion(const ConexionRegistrada& c);

// The bytes to append to a file whose content is `actual`: the line in Windows-1252 followed by
// CR LF, preceded by a lone CR when the file's last line has no end and is not blank.
std::string TextoAAgregar(std::string_view actual, const ConexionRegistrada& c);

// Appends one record (created when missing). The line goes out in one write; when the write
// fails the file is cut back to its former size, so it never keeps half a line.
void AgregarRegistro(const std::filesystem::path& ruta, const ConexionRegistrada& c);

}  // namespace ixo::acceso
