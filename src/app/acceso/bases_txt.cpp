/*
 * Reads and appends BASES.TXT records. LeerArchivoBases loads and decodes the whole file, and
 * LeerConexiones cuts the text into records with LectorBases, whose Campo consumes one field at a
 * time from a position shared across calls. AgregarRegistro reads the current bytes, asks
 * TextoAAgregar, which uses LineaConexion, for the bytes to add, appends them in one write and
 * undoes the append on failure. File errors become ErrorEjecucion number 75 with the source
 * "BASES.TXT".
 */
#include "app/acceso/bases_txt.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/errores.h"
#include "common/texto.h"

namespace ixo::acceso {

namespace {

bool EsFinDeLinea(char c) { return c == '\r' || c == '\n'; }

// Error of a file that cannot be opened, read or written ("Error de acceso a la ruta o al archivo").
[[noreturn]] void ErrorDeArchivo(const std::filesystem::path& ruta, const std::string& que) {
    throw ErrorEjecucion(75, "Error de acceso a la ruta o al archivo: " + que + " " + ruta.string(), "BASES.TXT");
}

}  // namespace

std::string LectorBases::Campo() {
    const std::size_t n = texto_.size();
    while (pos_ < n && texto_[pos_] == ' ') ++pos_;
    std::string campo;
    if (pos_ < n && texto_[pos_] == '"') {
        // A field ends at the next quote, and there is no doubled-quote escape. In "\"a\"\"b\",x"
        // the field reads as a, and "\"b\"" is dropped up to the comma.
        std::size_t cierre = texto_.find('"', pos_ + 1);
        if (cierre == std::string::npos) {  // an unclosed quote runs to the end of the file
            campo = texto_.substr(pos_ + 1);
            pos_ = n;
            return campo;
        }
        campo = texto_.substr(pos_ + 1, cierre - pos_ - 1);
        pos_ = cierre + 1;
        while (pos_ < n && texto_[pos_] != ',' && !EsFinDeLinea(texto_[pos_])) ++pos_;
    } else {
        // An unquoted field keeps its trailing blanks; LineaConexion and the lookups trim.
        std::size_t inicio = pos_;
        while (pos_ < n && texto_[pos_] != ',' && !EsFinDeLinea(texto_[pos_])) ++pos_;
        campo = texto_.substr(inicio, pos_ - inicio);
    }
    // The delimiter: a comma, or one line end (CR LF counts as one).
    if (pos_ < n) {
        // CR LF is consumed as one delimiter, and a lone CR or LF also counts as one. So "\r\r\n"
        // is two line ends, with an empty field between them.
        if (texto_[pos_] == '\r' && pos_ + 1 < n && texto_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }
    return campo;
}

ConexionRegistrada LectorBases::Siguiente() {
    ConexionRegistrada c;
    // The field order is fixed. The text "A,B\r\nC,D,E,F,G\r\n" gives A,B,C,D,E and then
    // F,G,"","","", because the fields missing at the end read as empty.
    c.Clave = Campo();
    c.Base = Campo();
    c.Usuario = Campo();
    c.Password = Campo();
    c.Servidor = Campo();
    return c;
}

std::string LeerArchivoBases(const std::filesystem::path& ruta) {
    std::error_code ec;
    // An error while checking whether the file exists is treated the same as a missing file.
    if (!std::filesystem::exists(ruta, ec)) return {};
    // The file is read in binary so that the CR LF pairs reach LectorBases unchanged.
    std::ifstream f(ruta, std::ios::binary);
    if (!f) ErrorDeArchivo(ruta, "no se puede abrir");
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) ErrorDeArchivo(ruta, "no se puede leer");
    return texto::DecodificarArchivo(bytes);
}

std::vector<ConexionRegistrada> LeerConexiones(std::string_view texto) {
    std::vector<ConexionRegistrada> v;
    LectorBases l{std::string(texto)};
    while (!l.Fin()) v.push_back(l.Siguiente());
    return v;
}

std::string LineaConexion(const ConexionRegistrada& c) {
    std::string linea;
    bool primero = true;
    for (const std::string* campo : {&c.Clave, &c.Base, &c.Usuario, &c.Password, &c.Servidor}) {
        std::string t = texto::Recortar(*campo);
        // The check runs on each field in turn, before that field is added, so a refused record
        // throws without writing anything.
        if (t.find('"') != std::string::npos || t.find_first_of("\r\n") != std::string::npos)
            throw ErrorEjecucion(nro_error::ErrorDeAplicacion,
                                 "La conexion no se puede registrar: el dato \"" + t +
                                     "\" contiene comillas o saltos de linea",
                                 "AgregarConexionRegistrada");
        if (!primero) linea += ',';
        primero = false;
        // A field with a comma is quoted, which makes Campo read it back whole. For example: SRV /
        // DB,DB,u,enc,"SRV,1433".
        if (t.find(',') != std::string::npos) t = '"' + t + '"';
        linea += t;
    }
    return linea;
}

std::string TextoAAgregar(std::string_view actual, const ConexionRegistrada& c) {
    // The last line is what follows the last line end. Any line end counts: after a bare LF or
    // CR another lone CR would read as an empty field and shift every later record.
    std::size_t fin = actual.find_last_of("\r\n");
    std::string_view ultima = fin == std::string_view::npos ? actual : actual.substr(fin + 1);
    std::string salida;
    // If actual is "A,B,C,D,E" with no line end, the result is "\r" + line + "\r\n", and the lone
    // CR closes the old line for the reader. If actual ends with a line end, or its last line is
    // blank, no CR is added.
    if (!texto::Recortar(ultima).empty()) salida += '\r';
    // The line is converted to Windows-1252 only after LineaConexion has checked it.
    salida += texto::Utf8A1252(LineaConexion(c));
    salida += "\r\n";
    return salida;
}

void AgregarRegistro(const std::filesystem::path& ruta, const ConexionRegistrada& c) {
    std::string actual;
    std::error_code ec;
    // The existing bytes are kept raw. TextoAAgregar only needs the last line, and the rollback
    // needs the original size.
    const bool existe = std::filesystem::exists(ruta, ec);
    if (existe) {
        std::ifstream f(ruta, std::ios::binary);
        if (!f) ErrorDeArchivo(ruta, "no se puede abrir");
        actual.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        if (f.bad()) ErrorDeArchivo(ruta, "no se puede leer");
    }
    const std::string agregar = TextoAAgregar(actual, c);  // may refuse before anything is written

    // Append mode adds the bytes at the end, creating the file when it is missing.
    std::ofstream f(ruta, std::ios::binary | std::ios::app);
    if (!f) ErrorDeArchivo(ruta, "no se puede escribir");
    f.write(agregar.data(), static_cast<std::streamsize>(agregar.size()));
    f.flush();
    const bool ok = static_cast<bool>(f);
    f.close();
    // Checking fail() after close also catches a failure that only shows up on close.
    if (!ok || f.fail()) {
        // A file that already existed is cut back to its former length; a file created by this
        // call is removed.
        if (existe) std::filesystem::resize_file(ruta, actual.size(), ec);
        else std::filesystem::remove(ruta, ec);
        ErrorDeArchivo(ruta, "no se puede escribir");
    }
}

}  // namespace ixo::acceso
