/*
 * Reads the start-up parameter string and builds one from the settings file. ValorParametro finds
 * one name and cuts out its value, LeerParametros applies it to every recognised name, and
 * DerivarSesion turns the result into session values, including the stored-password hand-off.
 * NombreServidor and CadenaOracle derive connection texts. SeccionBaseDeDatos and
 * LineaDesdeArchivoIni read ZI000ro.INI and write its values in the parameter-string format.
 */
#include "app/arranque/parametros.h"

#include "common/archivo_ini.h"
#include "common/equipo.h"
#include "common/generales.h"
#include "common/texto.h"

namespace ixo::arranque {

using texto::Largo;
using texto::Recortar;

namespace {
constexpr const char* kParametroAdicional = "@ParametroAdicional";

// Drops every "=" and then trims: " = JUAN" gives "JUAN", and "a=b" gives "ab".
std::string Limpiar(const std::string& valor) { return Recortar(Generales().QuitarCaracter(valor, "=")); }
}  // namespace

std::optional<std::string> ValorParametro(const std::string& linea, const std::string& nombre) {
    // Positions are 1-based and 0 means not found; the true flag makes the search ignore letter
    // case.
    const std::size_t p = texto::InStr(linea, nombre, true);
    if (p == 0) return std::nullopt;
    const std::size_t inicio = p + Largo(nombre);
    // The search starts at the name itself, and no recognised name contains ";", so this is the
    // first ";" after the name.
    const std::size_t fin = texto::InStr(linea, ";", false, p);
    if (fin == 0) {
        // No closing ";": the length of the cut would be negative, so the value stays empty;
        // the free-text parameter instead takes as many characters as its name has.
        if (texto::IgualesSinMayusculas(nombre, kParametroAdicional))
            return Limpiar(texto::Medio(linea, inicio, Largo(kParametroAdicional)));
        return std::string();
    }
    // "@server=SRV01;" for "@Server": p=1, inicio=8, fin=14, so six characters "=SRV01" are cut,
    // giving "SRV01".
    return Limpiar(texto::Medio(linea, inicio, fin - inicio));
}

ParametrosInicio LeerParametros(const std::string& linea) {
    ParametrosInicio p;
    p.ParametroAdicional = ValorParametro(linea, kParametroAdicional);
    p.Menu = ValorParametro(linea, "@Menu");
    p.Server = ValorParametro(linea, "@Server");
    p.DbName = ValorParametro(linea, "@DbName");
    p.Usuario = ValorParametro(linea, "@Usuario");
    p.UsuarioLogeado = ValorParametro(linea, "@UsuarioLogeado");
    p.Password = ValorParametro(linea, "@Password");
    p.Caja = ValorParametro(linea, "@Caja");
    return p;
}

ValoresSesion DerivarSesion(const ParametrosInicio& p, const std::string& claveActual) {
    ValoresSesion v;
    v.ParametroAdicional = p.ParametroAdicional.value_or("");
    // The logged user wins; a value that is empty after trimming falls back to "@Usuario".
    v.UsuarioActual = Recortar(p.UsuarioLogeado.value_or(""));
    if (v.UsuarioActual.empty()) v.UsuarioActual = Recortar(p.UsuarioTexto());
    v.ClaveUsuario = claveActual;
    // Only a present "@Password" decides: "@dbname= EMPRESA; @Password= empresa;" sets
    // ClaveGuardada and leaves ClaveUsuario empty.
    if (p.Password) {
        v.ClaveGuardada = texto::IgualesSinMayusculas(*p.Password, p.BaseDatos());
        v.ClaveUsuario = v.ClaveGuardada ? std::string() : *p.Password;
    }
    // "1" only when "@Caja" is absent; "@Caja=;" gives an empty text.
    v.Caja = p.Caja.value_or("1");
    return v;
}

// "SRV01:1433" gives "SRV01"; with two slashes, "a/b/c" keeps "b/c".
std::string NombreServidor(const std::string& servidor) {
    std::string s = servidor;
    const std::size_t barra = s.find('/');
    if (barra != std::string::npos) s = s.substr(barra + 1);
    const std::size_t puerto = s.find(':');
    if (puerto != std::string::npos) s = s.substr(0, puerto);
    return s;
}

std::string CadenaOracle(const std::string& baseDatos, const std::string& usuario, const std::string& clave) {
    // The three values go in as given, without quoting.
    return "Provider=OraOLEDB.Oracle.1;Data Source=" + baseDatos + ";User Id=" + usuario + ";Password=" + clave + ";";
}

std::string SeccionBaseDeDatos() {
    return texto::Mayusculas(Equipo().NombreEquipo()) + "|" + texto::Mayusculas(Equipo().NombreUsuario()) +
           "BaseDeDatos";
}

std::string LineaDesdeArchivoIni() {
    const std::string archivo = "ZI000ro.INI";
    const std::string s = SeccionBaseDeDatos();
    const clsGenerales& g = Generales();
    auto sinBarras = [&](const std::string& t) { return g.QuitarCaracter(t, "|"); };
    const std::string srv = sinBarras(ArchivoIni().LeerClave(archivo, s, "Servidor", ""));
    const std::string db = sinBarras(ArchivoIni().LeerClave(archivo, s, "DbName", ""));
    // The defaults are passed encoded so that the decode below yields the plain text when the key
    // is missing.
    const std::string usr =
        sinBarras(g.Decodificar(ArchivoIni().LeerClave(archivo, s, "Usuario", g.Codificar("Velmora"))));
    const std::string pwd =
        sinBarras(g.Decodificar(ArchivoIni().LeerClave(archivo, s, "UserPassWord", g.Codificar("tarucho"))));
    // Blanks after each "=" are trimmed when the string is read back, and the name search ignores
    // case, so these lower-case names match. The "@ParametroAdicional=;" pair reads as an empty
    // value.
    return "@server=" + srv + "; @dbname= " + db + "; @usuario= " + usr + "; @Password= " + pwd +
           "; @ParametroAdicional=; @Caja=1;quor@";
}

}  // namespace ixo::arranque
