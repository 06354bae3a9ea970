/*
 * Sets up, for the benchmarks, a disposable copy of the demo company served by an in-process
 * simulator, plus two helpers that run child programs. EntornoDemo's constructor creates the demo,
 * writes an enlarged fixture beside it, starts the simulator on that fixture, rewrites the company
 * configuration to the simulator's port and exports the demo folders through environment
 * variables, so children later started with Lanzar inherit them. Esperar reaps a child started by
 * Lanzar. The destructor stops the simulator and deletes the whole folder.
 */
#pragma once
// The demo company in a temporary folder and the AFIP simulator in this process, serving the
// demo's vouchers plus `extra` copies of its letter-A invoices at points of sale 9 and 10 (numbers
// 1..extra), none of them recorded. The company's configuration points at the simulator.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

#include "data/esquema/base_sqlite.h"
#include "demo.h"
#include "simulador.h"

namespace ixo::bench {

namespace fs = std::filesystem;

// Starts a program with its output thrown away, in this environment plus `entornoExtra`
// ("NAME=value" items).
inline pid_t Lanzar(const std::vector<std::string>& args, const std::vector<std::string>& entornoExtra = {}) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    // The child gets a full copy of the current environment with entornoExtra appended after it,
    // so the variables EntornoDemo exports reach it this way.
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& e : entornoExtra) env.push_back(e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // In the child, descriptors 1 and 2 are reopened on /dev/null, so a child's output never
    // interleaves with the benchmark's table.
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a path to the program; r is an error
    // number, not errno.
    const int r = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&acciones);
    if (r != 0) throw std::runtime_error("no se pudo lanzar " + args[0]);
    return pid;
}

// The program's exit status (-1 when it did not exit normally).
inline int Esperar(pid_t pid) {
    int estado = 0;
    waitpid(pid, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

struct EntornoDemo {
    fs::path carpeta;
    demo::ResultadoDemo demo;
    std::unique_ptr<simulador::Simulador> sim;

    explicit EntornoDemo(int extra, const std::string& nombre) {
        // The process id keeps two benchmark programs running at once from sharing a folder;
        // remove_all clears whatever a run with the same id left behind.
        carpeta = fs::temp_directory_path() / ("ixo-bench-" + nombre + "-" + std::to_string(getpid()));
        fs::remove_all(carpeta);
        demo::OpcionesDemo op;
        op.carpeta = carpeta / "demo";
        demo = demo::CrearDemo(op);

        nlohmann::json f;
        std::ifstream(demo.carpeta / "fixture.json") >> f;
        nlohmann::json modelos = nlohmann::json::array(), lista = f["comprobantes"];
        for (const auto& v : lista)
            if (!v.contains("cuitEmisor") && v["CbteTipo"] == 1) modelos.push_back(v);
        long long cae = 75000000000000LL;
        for (int pto : {9, 10})
            for (int n = 1; n <= extra; ++n) {
                // Models are reused in turn: with 3 models, n = 4 takes the first one again.
                nlohmann::json v = modelos[static_cast<std::size_t>(n - 1) % modelos.size()];
                v["PtoVta"] = pto;
                v["CbteNro"] = n;
                // The model's CbteDesde and CbteHasta are dropped, so only PtoVta and CbteNro
                // carry the copy's number.
                v.erase("CbteDesde");
                v.erase("CbteHasta");
                // CAE values count up across both points of sale: the first copy gets
                // 75000000000001 and, with extra = 200, the last one at point 10 gets
                // 75000000000400.
                v["CodAutorizacion"] = std::to_string(++cae);
                lista.push_back(v);
            }
        f["comprobantes"] = lista;
        const fs::path fixture = carpeta / "fixture-bench.json";
        // Written to the bench folder, so the demo's own fixture.json stays as it was.
        std::ofstream(fixture) << f.dump();

        simulador::Configuracion cfg;
        cfg.pki = demo.carpeta / "pki";
        cfg.fixture = fixture;
        cfg.eventoCada = 0;
        sim = std::make_unique<simulador::Simulador>(cfg);
        sim->Iniciar();
        // Puerto is read after Iniciar; every configuration value holding the default address is
        // rewritten to point at that port.
        Empresa().Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = replace(VALOR, '127.0.0.1:18443', ?)",
                           {"127.0.0.1:" + std::to_string(sim->Puerto())});
        ::setenv("CONSULTAIXO_APPDIR", demo.carpeta.string().c_str(), 1);
        ::setenv("CONSULTAIXO_DATA", demo.carpetaDatos.string().c_str(), 1);
    }
    ~EntornoDemo() {
        if (sim) sim->Detener();
        std::error_code ec;
        // The error_code overload makes a failed removal be ignored instead of throwing out of the
        // destructor.
        fs::remove_all(carpeta, ec);
    }
    // Each call opens a new handle on the demo database file.
    esquema::BaseSqlite Empresa() const {
        return esquema::BaseSqlite(demo.carpetaDatos / (std::string(demo::kBaseDemo) + ".sqlite"));
    }
};

}  // namespace ixo::bench
