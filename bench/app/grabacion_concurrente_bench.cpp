// Several workstations recording into one company database at once: 200 vouchers recorded by 4
// `consultaixo grabar` processes at the same time (50 each) against 1 process recording all 200,
// on the demo company (embedded database) with the AFIP simulator answering each invoicing
// request after 20 ms. The goal: 4 recorders finish sooner than 1 — waiting for each other's
// write lock must not cost more than their AFIP round trips save.
//
//   bench_app_concurrente                       200 vouchers (IXO_BENCH_GRABACION=N for another count)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "entorno_demo.h"

namespace {

using namespace ixo;
constexpr int kDemoraMs = 20;
constexpr int kPto = 9;  // the bench's invoices A 0009-1..N, none recorded
int gComprobantes = 200;
bench::EntornoDemo* gEntorno = nullptr;
std::map<int, double> gSegundos;  // recorders -> seconds

void Limpiar() {
    auto b = gEntorno->Empresa();
    b.Ejecutar("DELETE FROM MV_ASIENTOS WHERE Sucursal = '0009'");
    b.Ejecutar("DELETE FROM MV_CPTE_ELECTRONICOS WHERE Punto_Vta = 9");
}

void Grabar(benchmark::State& st, int puestos) {
    auto& sim = *gEntorno->sim;
    for (auto _ : st) {
        Limpiar();
        sim.FijarDemora(0, {{"wsfe", kDemoraMs}});
        const int porPuesto = gComprobantes / puestos;
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<pid_t> pids;
        for (int p = 0; p < puestos; ++p) {
            const int desde = 1 + p * porPuesto, hasta = p + 1 == puestos ? gComprobantes : (p + 1) * porPuesto;
            pids.push_back(bench::Lanzar({IXO_CONSULTAIXO, "--parametros", gEntorno->demo.parametros, "grabar", "--tc",
                                          "FC", "--sucursal", std::to_string(kPto), "--letra", "A", "--desde",
                                          std::to_string(desde), "--hasta", std::to_string(hasta)}));
        }
        bool ok = true;
        for (pid_t pid : pids) ok = bench::Esperar(pid) == 0 && ok;
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        sim.FijarDemora(0);
        const auto grabados = gEntorno->Empresa().Contar("MV_CPTE_ELECTRONICOS", "Punto_Vta = 9");
        if (!ok || grabados != gComprobantes) st.SkipWithError("no se grabaron todos los comprobantes");
        st.SetIterationTime(s);
        gSegundos[puestos] = s;
        st.counters["comprobantes_por_s"] = gComprobantes / s;
    }
}

void BM_GrabarUnPuesto(benchmark::State& st) { Grabar(st, 1); }
void BM_GrabarCuatroPuestos(benchmark::State& st) { Grabar(st, 4); }
BENCHMARK(BM_GrabarUnPuesto)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GrabarCuatroPuestos)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* n = std::getenv("IXO_BENCH_GRABACION")) gComprobantes = std::max(4, std::atoi(n));
    benchmark::Initialize(&argc, argv);
    gEntorno = new bench::EntornoDemo(gComprobantes, "concurrente");
    benchmark::RunSpecifiedBenchmarks();
    std::cout << "\n" << gComprobantes << " comprobantes grabados por consultaixo grabar (demo, base embebida), "
              << kDemoraMs << " ms por pedido de facturacion:\n";
    if (gSegundos.count(1)) std::cout << "  1 puesto: " << gSegundos[1] << " s\n";
    if (gSegundos.count(4)) std::cout << "  4 puestos a la vez: " << gSegundos[4] << " s\n";
    if (gSegundos.count(1) && gSegundos.count(4))
        std::cout << "  4 puestos / 1 puesto: " << gSegundos[4] / gSegundos[1] << " (objetivo: menos de 1)\n";
    delete gEntorno;
    return 0;
}
