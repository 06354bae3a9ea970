/*
 * Builds the ODBC connection string for a parsed Destino and identifies the dialect from the DBMS
 * name the driver reports. Each value written by Agregar passes through ValorOdbc, so characters
 * that carry meaning in the key=value; syntax stay inside braces. Driver names and extra keys come
 * from environment variables, with built-in defaults when a variable is unset or blank.
 */
#include "data/platform/odbc/dialect.h"

#include "common/proceso.h"
#include "common/texto.h"

namespace ixo::db::odbc {

namespace {

// Returns the trimmed environment value; an unset or all-blank variable gives the default.
std::string Entorno(const char* nombre, const char* porDefecto) {
    auto v = proceso::Entorno(nombre);
    return v && !texto::Recortar(*v).empty() ? texto::Recortar(*v) : std::string(porDefecto);
}

void Agregar(std::string& s, std::string_view clave, std::string_view valor) {
    s += std::string(clave) + "=" + ValorOdbc(valor) + ";";
}

// The trimmed extra string gets a trailing ';' so it can follow the generated pairs. It is
// appended as written, without braces, and is empty when the variable is unset or blank.
std::string Extra() {
    auto v = proceso::Entorno("CONSULTAIXO_ODBC_EXTRA");
    if (!v || texto::Recortar(*v).empty()) return {};
    std::string e = texto::Recortar(*v);
    if (e.back() != ';') e += ';';
    return e;
}

}  // namespace

std::string ValorOdbc(std::string_view v) {
    // Braces are needed for ';', '{' or '}', or for a leading or trailing space. For example,
    // pa;ss}x becomes {pa;ss}}x}.
    bool llaves = v.find_first_of(";{}") != std::string_view::npos || (!v.empty() && (v.front() == ' ' || v.back() == ' '));
    if (!llaves) return std::string(v);
    std::string r = "{";
    for (char c : v) {
        r += c;
        if (c == '}') r += '}';
    }
    return r + "}";
}

std::string CadenaOdbc(const Destino& d) {
    const auto& c = d.cadena;
    // Returns the value of the first matching key present, trimmed, or empty when none is present.
    auto valor = [&](std::initializer_list<std::string_view> k) { return texto::Recortar(c.Valor(k).value_or("")); };
    std::string s;
    switch (d.tipo) {
        case TipoDestino::SqlServer: {
            std::string driver = Entorno("CONSULTAIXO_ODBC_DRIVER", "ODBC Driver 18 for SQL Server");
            bool freetds = texto::Contiene(driver, "FreeTDS", true);
            Agregar(s, "DRIVER", driver);
            std::string servidor = valor({"Server", "Data Source", "Address", "Addr", "Network Address"});
            // FreeTDS takes the port as a separate key, so "db1,1433" gives SERVER=db1;PORT=1433;.
            // Other drivers receive the host,port text unchanged.
            auto coma = servidor.find(',');
            if (freetds && coma != std::string::npos) {
                Agregar(s, "SERVER", texto::Recortar(servidor.substr(0, coma)));
                Agregar(s, "PORT", texto::Recortar(servidor.substr(coma + 1)));
            } else {
                Agregar(s, "SERVER", servidor);
            }
            if (!d.baseDatos.empty()) Agregar(s, "DATABASE", d.baseDatos);
            // Integrated security applies when the value is SSPI, true or yes, ignoring case.
            // Otherwise UID and PWD are always written, even when empty, and the password is not
            // trimmed.
            std::string integrada = valor({"Integrated Security", "Trusted_Connection"});
            if (texto::IgualesSinMayusculas(integrada, "SSPI") || texto::IgualesSinMayusculas(integrada, "true") ||
                texto::IgualesSinMayusculas(integrada, "yes")) {
                Agregar(s, "Trusted_Connection", "yes");
            } else {
                Agregar(s, "UID", valor({"UId", "User ID", "User"}));
                Agregar(s, "PWD", c.Valor({"Pwd", "Password"}).value_or(""));
            }
            if (auto v = c.Valor({"Application Name"})) Agregar(s, "APP", *v);
            if (auto v = c.Valor({"Workstation ID"})) Agregar(s, "WSID", *v);
            if (auto v = c.Valor({"Encrypt"})) Agregar(s, "Encrypt", *v);
            if (auto v = c.Valor({"TrustServerCertificate"})) Agregar(s, "TrustServerCertificate", *v);
            // ClientCharset is added only when the extra string does not already set it, so the
            // key never appears twice.
            if (freetds && !texto::Contiene(Extra(), "ClientCharset", true)) Agregar(s, "ClientCharset", "UTF-8");
            return s + Extra();
        }
        case TipoDestino::Oracle:
            Agregar(s, "DRIVER", Entorno("CONSULTAIXO_ODBC_ORACLE_DRIVER", "Oracle ODBC Driver"));
            Agregar(s, "DBQ", d.baseDatos);
            Agregar(s, "UID", valor({"User Id", "UId", "User"}));
            Agregar(s, "PWD", c.Valor({"Password", "Pwd"}).value_or(""));
            return s + Extra();
        case TipoDestino::Jet:
            Agregar(s, "DRIVER", "MDBTools");
            Agregar(s, "DBQ", d.archivo.string());
            // The Jet form receives no extra keys.
            return s;
        case TipoDestino::OdbcDirecto:
        case TipoDestino::Sqlite: {
            std::string o = texto::Recortar(d.original);
            // Without a Provider pair, the trimmed original string is passed through as is. With
            // one, every other pair is rebuilt through Agregar.
            if (!c.Valor({"Provider"})) return o;
            for (const auto& p : c.Pares())
                if (!texto::IgualesSinMayusculas(p.clave, "Provider")) Agregar(s, p.clave, p.valor);
            return s;
        }
    }
    return s;
}

Dialecto DialectoDeDbms(std::string_view dbms) {
    // The checks are case-insensitive substring tests, and SQLite is tested first.
    if (texto::Contiene(dbms, "SQLite", true)) return Dialecto::Sqlite;
    if (texto::Contiene(dbms, "SQL Server", true)) return Dialecto::SqlServer;
    if (texto::Contiene(dbms, "Oracle", true)) return Dialecto::Oracle;
    return Dialecto::Otro;
}

}  // namespace ixo::db::odbc
