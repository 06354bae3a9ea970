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
#include <unistd.h>

#include "data/esquema/base_sqlite.h"
#include "demo.h"
#include "simulador.h"

namespace ixo::bench {

namespace fs = std::filesystem;

struct EntornoDemo {
    fs::path carpeta;
    demo::ResultadoDemo demo;
    std::unique_ptr<simulador::Simulador> sim;

    explicit EntornoDemo(int extra, const std::string& nombre) {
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
                nlohmann::json v = modelos[static_cast<std::size_t>(n - 1) % modelos.size()];
                v["PtoVta"] = pto;
                v["CbteNro"] = n;
                v.erase("CbteDesde");
                v.erase("CbteHasta");
                v["CodAutorizacion"] = std::to_string(++cae);
                lista.push_back(v);
            }
        f["comprobantes"] = lista;
        const fs::path fixture = carpeta / "fixture-bench.json";
        std::ofstream(fixture) << f.dump();

        simulador::Configuracion cfg;
        cfg.pki = demo.carpeta / "pki";
        cfg.fixture = fixture;
        cfg.eventoCada = 0;
        sim = std::make_unique<simulador::Simulador>(cfg);
        sim->Iniciar();
        Empresa().Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = replace(VALOR, '127.0.0.1:18443', ?)",
                           {"127.0.0.1:" + std::to_string(sim->Puerto())});
        ::setenv("CONSULTAIXO_APPDIR", demo.carpeta.string().c_str(), 1);
        ::setenv("CONSULTAIXO_DATA", demo.carpetaDatos.string().c_str(), 1);
    }
    ~EntornoDemo() {
        if (sim) sim->Detener();
        std::error_code ec;
        fs::remove_all(carpeta, ec);
    }
    esquema::BaseSqlite Empresa() const {
        return esquema::BaseSqlite(demo.carpetaDatos / (std::string(demo::kBaseDemo) + ".sqlite"));
    }
};

}  // namespace ixo::bench
