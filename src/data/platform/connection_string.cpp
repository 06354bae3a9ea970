/*
 * Turns an OLE DB or ODBC style connection string into ordered key/value pairs and picks the
 * engine that must serve it. ResolverDestino trims the string, parses it, reads the optional
 * connect timeout, then tests its rules in a fixed order: ODBC prefixes of the raw text, an SQLite
 * server name, the SQL Server provider family, Oracle, Jet/ACE, and last the ODBC bridge. A
 * malformed string or unknown provider is rejected with a thrown FalloProveedor.
 */
#include "data/platform/connection_string.h"

#include "common/proceso.h"
#include "common/texto.h"
#include "data/platform/provider.h"

namespace ixo::db {

namespace {

// Trims only space, tab, CR and LF; other whitespace stays.
std::string Recorte(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

bool Empieza(std::string_view s, std::string_view prefijo) {
    return s.size() >= prefijo.size() && texto::IgualesSinMayusculas(s.substr(0, prefijo.size()), prefijo);
}

DbError ErrorCadena(std::int32_t numero, std::string descripcion, std::int32_t nativo = 0, std::string estado = {}) {
    DbError e;
    e.Number = numero;
    e.Description = std::move(descripcion);
    e.NativeError = nativo;
    e.SQLState = std::move(estado);
    e.Source = "ADODB.Connection";
    return e;
}

}  // namespace

std::optional<CadenaConexion> CadenaConexion::Parse(std::string_view t) {
    CadenaConexion c;
    std::size_t i = 0;
    while (i < t.size()) {
        // Key up to "=" (or ";" which leaves a segment without a value).
        std::size_t ini = i;
        while (i < t.size() && t[i] != '=' && t[i] != ';') ++i;
        std::string clave = Recorte(t.substr(ini, i - ini));
        // A segment that ends before any '=' is accepted only when blank, so ';;' and a trailing
        // ';' are skipped while 'Server;' rejects the whole string.
        if (i >= t.size() || t[i] == ';') {
            if (!clave.empty()) return std::nullopt;  // "garbage" or "key;" without "="
            ++i;
            continue;
        }
        ++i;  // '='
        if (clave.empty()) return std::nullopt;
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
        std::string valor;
        // A value opened by a double quote, single quote or '{' runs to its closer, keeping ';'
        // and '=' inside; a doubled closer is one literal character, so {a}}b} gives a}b.
        if (i < t.size() && (t[i] == '"' || t[i] == '\'' || t[i] == '{')) {
            char abre = t[i], cierra = abre == '{' ? '}' : abre;
            ++i;
            bool cerrado = false;
            while (i < t.size()) {
                if (t[i] == cierra) {
                    if (i + 1 < t.size() && t[i + 1] == cierra) {  // doubled: literal character
                        valor += cierra;
                        i += 2;
                        continue;
                    }
                    ++i;
                    cerrado = true;
                    break;
                }
                valor += t[i++];
            }
            // After the closer, only spaces or tabs may come before the next ';'.
            if (!cerrado) return std::nullopt;
            while (i < t.size() && t[i] != ';') {
                if (t[i] != ' ' && t[i] != '\t') return std::nullopt;  // text after the closing quote
                ++i;
            }
        } else {
            // An unquoted value runs to the next ';', so 'a=b=c' gives key a with value b=c.
            std::size_t v = i;
            while (i < t.size() && t[i] != ';') ++i;
            valor = Recorte(t.substr(v, i - v));
        }
        if (i < t.size()) ++i;  // ';'
        c.pares_.push_back({std::move(clave), std::move(valor)});
    }
    return c;
}

// Searches from the last pair back, so with 'Server=a;Data Source=b' and keys {Server, Data
// Source} the result is b.
std::optional<std::string> CadenaConexion::Valor(std::initializer_list<std::string_view> claves) const {
    for (auto it = pares_.rbegin(); it != pares_.rend(); ++it)
        for (auto k : claves)
            if (texto::IgualesSinMayusculas(it->clave, k)) return it->valor;
    return std::nullopt;
}

bool NombreBaseValido(std::string_view n) {
    // Length is counted in bytes, and bytes from 0x80 up pass.
    if (n.empty() || n.front() == '.' || n.size() > 200) return false;
    for (unsigned char c : n)
        if (c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            return false;
    return true;
}

Destino ResolverDestino(const std::string& cadena) {
    Destino d;
    d.original = cadena;
    std::string recortada = Recorte(cadena);
    auto parsed = CadenaConexion::Parse(recortada);
    // A string that yields no pairs, such as ' ; ', is treated like one that fails to parse.
    if (!parsed || parsed->Pares().empty())
        throw FalloProveedor(ErrorCadena(-2147217805, "Format of the initialization string does not conform to the OLE DB specification."));
    d.cadena = std::move(*parsed);
    const auto& c = d.cadena;
    if (auto t = c.Valor({"Connect Timeout", "Connection Timeout"})) {
        try {
            // std::stoi takes leading digits, so '15s' gives 15; text with no leading number or
            // out of int range throws and becomes the malformed-string error.
            d.tiempoConexion = std::stoi(*t);
        } catch (...) {
            throw FalloProveedor(ErrorCadena(-2147217805, "Format of the initialization string does not conform to the OLE DB specification."));
        }
    }

    // Tested on the trimmed raw text, so only a DRIVER, DSN or FILEDSN key written first, with no
    // space before '=', matches here, and it wins over any later Provider key.
    if (Empieza(recortada, "DRIVER=") || Empieza(recortada, "DSN=") || Empieza(recortada, "FILEDSN=")) {
        d.tipo = TipoDestino::OdbcDirecto;
        return d;
    }
    std::string proveedor = Recorte(c.Valor({"Provider"}).value_or(""));
    std::string servidor = Recorte(c.Valor({"Server", "Data Source", "Address", "Addr", "Network Address"}).value_or(""));
    bool esSqlite = texto::IgualesSinMayusculas(servidor, "SQLITE") || texto::IgualesSinMayusculas(servidor, "(sqlite)");
    bool esSqlServer = Empieza(proveedor, "SQLOLEDB") || Empieza(proveedor, "SQLNCLI") || Empieza(proveedor, "MSOLEDBSQL");

    // Checked before SQL Server, so an SQL Server provider whose server is SQLITE or (sqlite) is
    // served by SQLite.
    if (esSqlite && (esSqlServer || proveedor.empty())) {
        d.tipo = TipoDestino::Sqlite;
        d.baseDatos = Recorte(c.Valor({"Database", "Initial Catalog"}).value_or(""));
        if (!NombreBaseValido(d.baseDatos))
            throw FalloProveedor(ErrorCadena(hr::Unspecified, "Cannot open database \"" + d.baseDatos + "\" requested by the login. The login failed.",
                                             nativo::NoSePudoAbrir, "42000"));
        // Database=Ventas gives Ventas.sqlite in the data folder; the name check keeps the file
        // inside it.
        d.archivo = proceso::CarpetaDatos() / (d.baseDatos + ".sqlite");
        return d;
    }
    if (esSqlServer) {
        d.tipo = TipoDestino::SqlServer;
        d.baseDatos = Recorte(c.Valor({"Database", "Initial Catalog"}).value_or(""));
        return d;
    }
    if (Empieza(proveedor, "OraOLEDB") || Empieza(proveedor, "MSDAORA")) {
        d.tipo = TipoDestino::Oracle;
        d.baseDatos = servidor;  // the Oracle form names the TNS alias in Data Source
        return d;
    }
    if (Empieza(proveedor, "Microsoft.Jet.OLEDB") || Empieza(proveedor, "Microsoft.ACE.OLEDB")) {
        d.tipo = TipoDestino::Jet;
        d.baseDatos = servidor;
        // The Data Source is used as the path as written, without the name check SQLite gets.
        d.archivo = std::filesystem::path(servidor);
        return d;
    }
    if (proveedor.empty() || Empieza(proveedor, "MSDASQL")) {
        // ADO's default provider is the ODBC bridge: the rest of the string is for ODBC.
        d.tipo = TipoDestino::OdbcDirecto;
        return d;
    }
    throw FalloProveedor(ErrorCadena(hr::ProviderNotFound, DescripcionAdo(hr::ProviderNotFound)));
}

}  // namespace ixo::db
