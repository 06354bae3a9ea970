#pragma once
// Shared ground of the AFIP tests: a throwaway PKI generated once for every test process
// (tools/simulador/generar-pki.sh), and a fixture that runs the loopback simulator on a free
// port with the example vouchers.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "afip/ws/fabrica.h"
#include "simulador.h"

namespace ixo::test {

// Folder with ac.crt, servidor.*, contribuyente.*, ajeno.* (see generar-pki.sh).
const std::filesystem::path& PkiDePrueba();
std::string RutaPki(const std::string& archivo);
std::filesystem::path FixtureEjemplo();

inline constexpr const char* kCuit = "20111111112";

class ConSimulador : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the simulator with another configuration (fixture and PKI kept unless changed).
    void Reiniciar(simulador::Configuracion cfg);
    simulador::Configuracion ConfiguracionBase() const;

    // A component connected to the simulator, trusting its authority.
    std::shared_ptr<afip::ws::WSAA> WsaaConectado();
    std::shared_ptr<afip::ws::WSFEv1> WsfeConTicket();
    std::shared_ptr<afip::ws::WSCDC> WscdcConTicket();
    // A ticket document for the service, failing the test when none comes.
    std::string Ticket(const std::string& servicio, std::string* token = nullptr, std::string* sign = nullptr);

    std::unique_ptr<simulador::Simulador> sim;
};

}  // namespace ixo::test
