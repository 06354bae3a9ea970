/*
 * Runs the simulator from the command line. It parses the arguments into a Configuracion and makes
 * sure the PKI folder holds certificates, generating them with a bash script when servidor.crt is
 * missing. It then starts the server, prints its address and blocks until SIGINT or SIGTERM
 * arrives, when it stops the server. It returns 2 for a bad argument or --falla value, 1 when the
 * PKI cannot be made or the simulator fails, and 0 after a clean stop.
 */
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "simulador.h"

namespace ixo::simulador {
namespace {

const char* kUso =
    "uso: ixo-simulador [--puerto N] [--fixture F] [--pki DIR] [--demora-ms N] "
    "[--falla servicio[/operacion]:tipo]... [--duracion-ticket SEG] [--tls-debil]\n"
    "  servicio: wsaa, wsfe, wscdc; tipo: http500, soapfault, malformed, drop (wsaa: también un código de AFIP)\n";

bool Numero(const std::string& s, long& v) {
    // Accepts digits only and at most 9 of them, so stol cannot overflow even with a 32-bit long.
    // Empty text and signs are rejected.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9) return false;
    v = std::stol(s);
    return true;
}

}  // namespace

int EjecutarLineaComandos(const std::vector<std::string>& args, std::ostream& salida, std::ostream& errores) {
    Configuracion cfg;
    cfg.fixture = IXO_SIMULADOR_FIXTURE;
    std::filesystem::path pki;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto valor = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--tls-debil") {
            cfg.tlsDebil = true;
        } else if ((a == "--puerto" || a == "--demora-ms" || a == "--duracion-ticket") && valor(v) && Numero(v, n)) {
            if (a == "--puerto") cfg.puerto = static_cast<int>(n);
            else if (a == "--demora-ms") cfg.demoraMs = static_cast<int>(n);
            else cfg.duracionTicket = std::chrono::seconds(n);
        } else if (a == "--fixture" && valor(v)) {
            cfg.fixture = v;
        } else if (a == "--pki" && valor(v)) {
            pki = v;
        } else if (a == "--falla" && valor(v)) {
            try {
                cfg.fallas.push_back(LeerFalla(v));
            } catch (const std::exception& e) {
                errores << e.what() << "\n" << kUso;
                return 2;
            }
        } else {
            errores << "argumento no válido: " << a << "\n" << kUso;
            return 2;
        }
    }
    // Without --pki, a fixed folder under the system temp directory is used, and it is reused
    // across runs once it holds servidor.crt.
    if (pki.empty()) pki = std::filesystem::temp_directory_path() / "ixo-simulador-pki";
    if (!std::filesystem::exists(pki / "servidor.crt")) {
        // A folder without certificates gets a fresh throwaway PKI.
        const std::string orden = std::string("bash \"") + IXO_SIMULADOR_SCRIPT_PKI + "\" \"" + pki.string() +
                                  "\" >/dev/null";
        if (std::system(orden.c_str()) != 0) {
            errores << "No se pudo generar la PKI de prueba en " << pki.string() << "\n";
            return 1;
        }
    }
    cfg.pki = pki;

    // SIGINT/SIGTERM are waited for here, not delivered to the server's threads.
    sigset_t senales;
    sigemptyset(&senales);
    sigaddset(&senales, SIGINT);
    sigaddset(&senales, SIGTERM);
    // The mask is set before Simulador starts its threads, which inherit it, so sigwait below is
    // where the signal is received.
    pthread_sigmask(SIG_BLOCK, &senales, nullptr);
    try {
        Simulador sim(cfg);
        sim.Iniciar();
        // std::endl flushes, so a process reading stdout gets the address as soon as the server
        // listens.
        salida << sim.Direccion() << std::endl;
        int s = 0;
        sigwait(&senales, &s);
        sim.Detener();
    } catch (const std::exception& e) {
        errores << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace ixo::simulador
