// Any parameter string: reading it must not crash; every value comes without "=" and trimmed,
// and without ";" (a value ends at the first one); the session values and the server name are
// derived without crashing.
#include <cstdint>
#include <string>

#include "app/arranque/parametros.h"
#include "comun.h"

using namespace ixo::arranque;
using ixo::fuzz::Exigir;

namespace {

void Revisar(const std::optional<std::string>& v, const std::string& linea) {
    if (!v) return;
    Exigir(v->find('=') == std::string::npos, "un valor conserva un =", linea);
    Exigir(v->find(';') == std::string::npos, "un valor pasa del ;", linea);
    Exigir(v->empty() || (v->front() != ' ' && v->back() != ' '), "un valor sin recortar", *v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string linea(ixo::fuzz::Texto(data, size));
    const ParametrosInicio p = LeerParametros(linea);
    for (const auto* v : {&p.ParametroAdicional, &p.Menu, &p.Server, &p.DbName, &p.Usuario, &p.UsuarioLogeado,
                          &p.Password, &p.Caja})
        Revisar(*v, linea);
    const ValoresSesion s = DerivarSesion(p, "clave");
    (void)NombreServidor(p.ServidorTexto());
    (void)NombreServidor(linea);
    (void)CadenaOracle(p.BaseDatos(), p.UsuarioTexto(), s.ClaveUsuario);
    // Any other name the string holds (up to its "=" or ";"), as a caller could ask for it.
    if (const auto a = linea.find('@'); a != std::string::npos) {
        const std::string nombre = linea.substr(a, linea.find_first_of("=;", a) - a);
        Revisar(ValorParametro(linea, nombre), linea);
    }
    return 0;
}
