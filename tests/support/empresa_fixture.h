#pragma once
// A fresh company database and statistics database for one test: <folder>/<NAME>.sqlite and
// <folder>/VL_ESTADISTICAS.sqlite, built from the program's schema in a folder of their own, with
// CONSULTAIXO_DATA pointing at that folder while the fixture lives (so a connection string with
// server SQLITE and database NAME opens this file). Set-up and checks go straight to SQLite;
// the code under test goes through the platform layer.
//
//   ixo::test::BaseEmpresa base;                 // EMPRESA.sqlite
//   base.Configurar("PERIODO", "2024");
//   base.AgregarCliente("11201001", "ACME SA", "30-71234567-1");
//   ... code under test ...
//   EXPECT_EQ(base.Contar("MV_ASIENTOS", "TC = 'FC'"), 3);
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "carpeta_temporal.h"
#include "data/esquema/base_sqlite.h"

namespace ixo::test {

class BaseEmpresa {
public:
    explicit BaseEmpresa(std::string nombre = "EMPRESA");
    ~BaseEmpresa();
    BaseEmpresa(const BaseEmpresa&) = delete;
    BaseEmpresa& operator=(const BaseEmpresa&) = delete;

    const std::string& Nombre() const { return nombre_; }
    const std::filesystem::path& Carpeta() const { return carpeta_.Ruta(); }
    std::filesystem::path Ruta() const;               // <folder>/<NAME>.sqlite
    std::filesystem::path RutaEstadisticas() const;   // <folder>/VL_ESTADISTICAS.sqlite

    esquema::BaseSqlite& Empresa() { return *empresa_; }
    esquema::BaseSqlite& Estadisticas() { return *estadisticas_; }

    // On the company database.
    void Ejecutar(const std::string& sql);
    void Ejecutar(const std::string& sql, const std::vector<esquema::Dato>& valores);
    std::int64_t Contar(const std::string& tabla, const std::string& condicion = "");
    std::optional<std::string> Valor(const std::string& sql, const std::vector<esquema::Dato>& valores = {});
    std::vector<esquema::Fila> Filas(const std::string& sql, const std::vector<esquema::Dato>& valores = {});

    // Seeds (values are bound, so any text is safe). Keys are stored as the writers store
    // them: trimmed and in upper case.
    void Configurar(const std::string& clave, const std::string& valor, const std::string& grupo = "DATOS",
                    const std::string& valorAux = "");
    void ConfigurarEstadisticas(const std::string& clave, const std::string& valor,
                                const std::string& grupo = "BaseDeDatos");
    // The statistics database gone: this object's own handle closed first (Windows removes no
    // open file); Estadisticas() and ConfigurarEstadisticas() are not to be used afterwards.
    void BorrarEstadisticas();
    // Password as stored: the helper library's encoded form (clsGenerales::Codificar).
    void AgregarUsuario(const std::string& nombre, const std::string& passwordCodificada,
                        bool administrador = false, const std::string& sistema = "zi000ro");
    void AgregarCuenta(const std::string& codigo, const std::string& descripcion,
                       const std::string& tipoVista = "", bool confidencial = false);
    // The customer and, when missing, its account marked 'CL'.
    void AgregarCliente(const std::string& codigo, const std::string& razonSocial, const std::string& documento,
                        const std::string& iva = "   1", const std::string& codigoOpcional = "");
    void AgregarCaja(const std::string& id, const std::string& descripcion, bool confidencial = false);
    // Sales posting settings of a sales reason ("   1" is the one the recording reads).
    void AgregarInputVentas(const std::string& motivo, const std::string& repuestos, const std::string& dfiIvaRi);

private:
    std::string nombre_;
    CarpetaTemporal carpeta_;
    std::optional<std::string> datosAnterior_;
    std::optional<esquema::BaseSqlite> empresa_;
    std::optional<esquema::BaseSqlite> estadisticas_;
};

}  // namespace ixo::test
