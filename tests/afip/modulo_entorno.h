#pragma once
// Ground of the module tests: a real SQLite company database open on DB() with the e-invoicing
// configuration rows, a program folder holding the AFIP authority files (the simulator's test
// authority), the throwaway PKI's taxpayer certificate and key, the loopback simulator over
// TLS, and a scripted operator. The whole path runs for real: settings from the database,
// ticket from the simulator (cached in the program folder), the service calls.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "afip/consulta.h"
#include "carpeta_temporal.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "entorno.h"
#include "simulador.h"

namespace ixo::test {

class ModuloAfip : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program folder (CONSULTAIXO_APPDIR) and the temporary one (temp/tmp).
    std::filesystem::path Programa() const { return carpeta / "programa"; }
    std::filesystem::path Temporal() const { return carpeta / "tmp"; }
    // The production cache file of the test CUIT.
    std::filesystem::path CacheProduccion() const { return Programa() / (std::string(kCuit) + ".xml"); }
    std::filesystem::path CacheHomologacion() const { return Programa() / (std::string(kCuit) + "_HOMO.xml"); }

    void Configurar(const std::string& clave, const std::string& valor) { base->Configurar(clave, valor); }
    // Points the configuration at a simulator; with homologacion the authentication address
    // carries "homo" (the simulator ignores the query part).
    void ApuntarA(const simulador::Simulador& s, bool homologacion = false);
    // Restarts the simulator (it forgets every ticket it issued) and points the configuration at
    // it. The module's kept components are dropped first (their connections would hold the
    // server up); tickets the process remembers are kept.
    void Reiniciar(simulador::Configuracion cfg);
    simulador::Configuracion ConfiguracionBase() const;

    // Requests the simulator received for one service ("wsaa", "wsfe", "wscdc").
    int Pedidos(const simulador::Simulador& s, const std::string& servicio) const;
    int Logins() const { return Pedidos(*sim, "wsaa"); }

    // The query of one voucher with a clear flag and message.
    struct Consulta {
        std::optional<afip::ResCpteElectronicoConsulta> r;
        bool hayError = false;
        std::string mensaje;
    };
    Consulta Consultar(std::int16_t tipo, std::int32_t ptoVta, std::int32_t numero, const std::string& unidad = "");

    DialogosGuionados dlg;  // an unexpected box fails the test
    CarpetaTemporal carpeta;
    std::optional<BaseEmpresa> base;
    std::unique_ptr<simulador::Simulador> sim;

private:
    struct Variable {
        const char* nombre;
        std::optional<std::string> valor;
    };
    std::string tablaAnterior_;
    Variable guardadas_[4] = {{"temp", {}}, {"tmp", {}}, {"CONSULTAIXO_APPDIR", {}}, {"CONSULTAIXO_TICKETS", {}}};
};

// The file's permission bits (e.g. 0600).
unsigned Permisos(const std::filesystem::path& p);

}  // namespace ixo::test
