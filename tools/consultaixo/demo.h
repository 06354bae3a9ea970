#pragma once
// The demo company: everything a first run needs, in one folder.
//
//   DIR/datos/DEMO.sqlite, DIR/datos/VL_ESTADISTICAS.sqlite   company and statistics databases
//   DIR/pki/                        throwaway test PKI (the simulator's TLS certificate, the
//                                   company's certificate and key, the test authority)
//   DIR/afip_ca_info.crt, DIR/afip_ca_info_homo.crt   the test authority, where the program
//                                   looks for AFIP's (DIR is the application folder of the demo)
//   DIR/fixture.json                the simulator's vouchers: a few hundred, some of them already
//                                   recorded in DEMO.sqlite and some not
//   DIR/entorno.sh                  the environment variables and parameter string of the demo
//   DIR/BASES.TXT                   the demo's connection, registered ("SQLITE / DEMO") for the
//                                   access window
//
// The company's configuration points at the loopback simulator in homologation mode on the
// port given. A folder that is not empty is refused; a failure removes whatever was created.
#include <filesystem>
#include <string>
#include <vector>

namespace ixo::demo {

struct OpcionesDemo {
    std::filesystem::path carpeta;
    int puerto = 18443;             // where the simulator will listen
    std::filesystem::path scriptPki;  // generar-pki.sh; empty: the copy built into the program
    // A test PKI made beforehand by generar-pki.sh (with the demo's CUIT), copied instead of
    // generating one: where bash and openssl are missing, as on a bare Windows.
    std::filesystem::path pki;
};

struct ResultadoDemo {
    std::filesystem::path carpeta;       // absolute
    std::filesystem::path carpetaDatos;  // CONSULTAIXO_DATA
    std::string parametros;              // the parameter string of the administrator
    std::string parametrosOperador;      // the operator's
    std::string cuit;                    // the company's CUIT
    int puerto = 0;
    int comprobantes = 0;                // vouchers in the fixture
    int grabados = 0;                    // of them, already recorded in the company database
    std::vector<std::filesystem::path> creados;
};

// Throws std::runtime_error with a one-line message; nothing stays behind on failure.
ResultadoDemo CrearDemo(const OpcionesDemo& op);

inline constexpr const char* kBaseDemo = "DEMO";
inline constexpr const char* kCuitDemo = "30712345671";
inline constexpr const char* kUsuarioAdministrador = "ADMINISTRADOR";
inline constexpr const char* kClaveAdministrador = "demo";
inline constexpr const char* kUsuarioOperador = "OPERADOR";
inline constexpr const char* kClaveOperador = "operador1";

}  // namespace ixo::demo
