/*
 * Builds a company database and a statistics database as SQLite files in carpeta_ and opens one
 * connection to each. For the fixture's lifetime CONSULTAIXO_DATA points at that folder, and the
 * earlier value comes back on destruction. The remaining methods either forward SQL to the company
 * connection or insert configuration rows, users, accounts, clients, cash boxes and sales inputs
 * with bound parameters.
 */
#include "empresa_fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "data/esquema/esquema.h"

namespace ixo::test {

namespace {

// Windows has no empty variables, so putting "" removes the variable, and an unset earlier value
// is restored that way. Elsewhere an absent value calls unsetenv.
void PonerEntorno(const char* nombre, const std::optional<std::string>& valor) {
#ifdef _WIN32
    _putenv_s(nombre, valor ? valor->c_str() : "");
#else
    if (valor) ::setenv(nombre, valor->c_str(), 1);
    else ::unsetenv(nombre);
#endif
}

// Trims leading and trailing blanks and upper-cases the key, so " fechaOperHasta " is stored as
// "FECHAOPERHASTA".
std::string ClaveGuardada(std::string clave) {
    auto noBlanco = [](unsigned char c) { return !std::isspace(c); };
    clave.erase(clave.begin(), std::find_if(clave.begin(), clave.end(), noBlanco));
    clave.erase(std::find_if(clave.rbegin(), clave.rend(), noBlanco).base(), clave.end());
    for (char& c : clave) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return clave;
}

}  // namespace

// The schema files are created before the connections are opened on them, and the old
// CONSULTAIXO_DATA is read before it is overwritten.
BaseEmpresa::BaseEmpresa(std::string nombre) : nombre_(std::move(nombre)) {
    esquema::CrearBaseEmpresa(Ruta());
    esquema::CrearBaseEstadisticas(RutaEstadisticas());
    empresa_.emplace(Ruta());
    estadisticas_.emplace(RutaEstadisticas());
    // datosAnterior_ stays empty when the variable was not set, so the destructor removes it
    // instead of leaving the test folder in place.
    if (const char* v = std::getenv("CONSULTAIXO_DATA")) datosAnterior_ = v;
    PonerEntorno("CONSULTAIXO_DATA", Carpeta().string());
}

BaseEmpresa::~BaseEmpresa() { PonerEntorno("CONSULTAIXO_DATA", datosAnterior_); }

std::filesystem::path BaseEmpresa::Ruta() const { return carpeta_ / (nombre_ + ".sqlite"); }

std::filesystem::path BaseEmpresa::RutaEstadisticas() const { return carpeta_ / "VL_ESTADISTICAS.sqlite"; }

// The statistics connection is closed before its file is removed.
void BaseEmpresa::BorrarEstadisticas() {
    estadisticas_.reset();
    std::filesystem::remove(RutaEstadisticas());
}

void BaseEmpresa::Ejecutar(const std::string& sql) { empresa_->Ejecutar(sql); }

void BaseEmpresa::Ejecutar(const std::string& sql, const std::vector<esquema::Dato>& valores) {
    empresa_->Ejecutar(sql, valores);
}

std::int64_t BaseEmpresa::Contar(const std::string& tabla, const std::string& condicion) {
    return empresa_->Contar(tabla, condicion);
}

std::optional<std::string> BaseEmpresa::Valor(const std::string& sql, const std::vector<esquema::Dato>& valores) {
    return empresa_->Valor(sql, valores);
}

std::vector<esquema::Fila> BaseEmpresa::Filas(const std::string& sql, const std::vector<esquema::Dato>& valores) {
    return empresa_->Filas(sql, valores);
}

void BaseEmpresa::Configurar(const std::string& clave, const std::string& valor, const std::string& grupo,
                             const std::string& valorAux) {
    // INSERT OR REPLACE lets a test configure a key again in place of failing on a duplicate.
    // PoliticaNegocio is always written as 0.
    empresa_->Ejecutar("INSERT OR REPLACE INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, valoraux, PoliticaNegocio) "
                       "VALUES (?, ?, ?, ?, 0)",
                       {grupo, ClaveGuardada(clave), valor, valorAux});
}

void BaseEmpresa::ConfigurarEstadisticas(const std::string& clave, const std::string& valor,
                                         const std::string& grupo) {
    estadisticas_->Ejecutar("INSERT OR REPLACE INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, PoliticaNegocio) "
                            "VALUES (?, ?, ?, 0)",
                            {grupo, ClaveGuardada(clave), valor});
}

void BaseEmpresa::AgregarUsuario(const std::string& nombre, const std::string& passwordCodificada,
                                 bool administrador, const std::string& sistema) {
    // The bool is stored as the integer 1 or 0.
    empresa_->Ejecutar("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password, Administrador) VALUES (?, ?, ?, ?)",
                       {nombre, sistema, passwordCodificada, std::int64_t{administrador ? 1 : 0}});
}

void BaseEmpresa::AgregarCuenta(const std::string& codigo, const std::string& descripcion,
                                const std::string& tipoVista, bool confidencial) {
    empresa_->Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA, CONFIDENCIAL) VALUES (?, ?, ?, ?)",
                       {codigo, descripcion, tipoVista, std::int64_t{confidencial ? 1 : 0}});
}

void BaseEmpresa::AgregarCliente(const std::string& codigo, const std::string& razonSocial,
                                 const std::string& documento, const std::string& iva,
                                 const std::string& codigoOpcional) {
    // OR IGNORE keeps an account row that already has this code, for example one added by
    // AgregarCuenta, and the client row is still inserted.
    empresa_->Ejecutar("INSERT OR IGNORE INTO MA_CUENTAS (CODIGO, DESCRIPCION, TIPOVISTA) VALUES (?, ?, 'CL')",
                       {codigo, razonSocial});
    empresa_->Ejecutar("INSERT INTO VT_CLIENTES (Codigo, razon_social, NUMERO_DOCUMENTO, iva, CODIGOOPCIONAL) "
                       "VALUES (?, ?, ?, ?, ?)",
                       {codigo, razonSocial, documento, iva,
                        codigoOpcional.empty() ? esquema::Dato{} : esquema::Dato{codigoOpcional}});
}

void BaseEmpresa::AgregarCaja(const std::string& id, const std::string& descripcion, bool confidencial) {
    empresa_->Ejecutar("INSERT INTO TA_CAJAS (IdCajas, Descripcion, CONFIDENCIAL) VALUES (?, ?, ?)",
                       {id, descripcion, std::int64_t{confidencial ? 1 : 0}});
}

void BaseEmpresa::AgregarInputVentas(const std::string& motivo, const std::string& repuestos,
                                     const std::string& dfiIvaRi) {
    // All three values are bound as text, in the column order of the statement.
    empresa_->Ejecutar("INSERT INTO TA_INPUT_VENTAS (IdMotivoVta, repuestos, DFI_IVARI) VALUES (?, ?, ?)",
                       {motivo, repuestos, dfiIvaRi});
}

}  // namespace ixo::test
