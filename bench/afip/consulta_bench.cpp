// The component's share of the range query: N vouchers asked with FECompConsultar against
// the simulator answering after 20 ms, as a kept-alive component and as clients that open a
// new connection per call.
//
//   bench_afip                      50 vouchers per case (quick)
//   bench_afip --comprobantes=500   the full case (also IXO_BENCH_COMPROBANTES=500)
//
// Limits: N x 20 ms for one round trip per voucher; N x 2 x 20 ms for the query loop's two
// (Conectar to the same address, Dummy, CompConsultar). A ratio of 1.10 is 10 % over.
#include <benchmark/benchmark.h>

#include "../comprobantes.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include <curl/curl.h>
#include <unistd.h>

#include "afip/ws/fabrica.h"
#include "simulador.h"

namespace {

using namespace ixo;
constexpr int kDemoraMs = 20;
int gComprobantes = 50;
const std::int64_t kNumeros[] = {50, 53, 54};  // vouchers of type 1, point of sale 7, in the fixture

struct Entorno {
    std::filesystem::path pki;
    std::unique_ptr<simulador::Simulador> sim;
    std::string token, sign;
    std::string sobre;      // one FECompConsultar request, for the naive client
    std::string paquete;    // the system's bundle plus the test authority
};

Entorno& E() {
    static Entorno* e = [] {
        auto* x = new Entorno;
        x->pki = std::filesystem::temp_directory_path() / ("ixo-bench-pki-" + std::to_string(getpid()));
        const std::string orden = std::string("bash \"") + IXO_SCRIPT_PKI + "\" \"" + x->pki.string() + "\" >/dev/null";
        if (std::system(orden.c_str()) != 0) throw std::runtime_error("no se pudo generar la PKI");
        simulador::Configuracion cfg;
        cfg.pki = x->pki;
        cfg.fixture = IXO_FIXTURE_EJEMPLO;
        cfg.eventoCada = 0;
        x->sim = std::make_unique<simulador::Simulador>(cfg);
        x->sim->Iniciar();
        auto wsaa = afip::ws::CrearWSAA();
        if (wsaa->Autenticar("wsfe", (x->pki / "contribuyente.crt").string(), (x->pki / "contribuyente.key").string(),
                             x->sim->UrlWsaa(), 36000, (x->pki / "ac.crt").string())
                .empty())
            throw std::runtime_error(wsaa->Excepcion());
        x->token = wsaa->token();
        x->sign = wsaa->sign();
        x->sim->FijarDemora(0, {{"wsfe", kDemoraMs}});
        // What a client that trusts the system's store as well has to load on every new connection.
        x->paquete = (x->pki / "paquete.crt").string();
        std::ofstream out(x->paquete, std::ios::binary);
        std::ifstream sistema("/etc/ssl/certs/ca-certificates.crt", std::ios::binary);
        out << sistema.rdbuf() << "\n" << std::ifstream(x->pki / "ac.crt").rdbuf();
        return x;
    }();
    return *e;
}

std::shared_ptr<afip::ws::WSFEv1> Componente() {
    auto fe = afip::ws::CrearWSFEv1();
    fe->token(E().token);
    fe->sign(E().sign);
    fe->Cuit("20111111112");
    fe->Conectar("", E().sim->UrlWsfe(), "", "", (E().pki / "ac.crt").string());
    return fe;
}

std::map<std::string, double> gSegundos;

void Informar(benchmark::State& st, const char* nombre, double segundos, int idasYVueltas, long conexiones) {
    st.SetIterationTime(segundos);
    const double limite = gComprobantes * idasYVueltas * kDemoraMs / 1000.0;
    gSegundos[nombre] = segundos;
    st.counters["comprobantes"] = gComprobantes;
    st.counters["segundos"] = segundos;
    st.counters["limite_s"] = limite;
    st.counters["ratio_limite"] = segundos / limite;
    st.counters["conexiones"] = static_cast<double>(conexiones);
}

template <class F>
double Medir(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The component as the query uses it: one object, one kept-alive connection.
void BM_ConexionMantenida(benchmark::State& st) {
    for (auto _ : st) {
        auto fe = Componente();
        const double s = Medir([&] {
            for (int i = 0; i < gComprobantes; ++i)
                if (!fe->CompConsultar(1, 7, kNumeros[i % 3])) st.SkipWithError(fe->Excepcion().c_str());
        });
        Informar(st, "mantenida", s, 1, fe->ConexionesAbiertas());
    }
}

// The query loop's share per voucher: Conectar (same address), Dummy, CompConsultar.
void BM_BucleConsulta(benchmark::State& st) {
    for (auto _ : st) {
        auto fe = Componente();
        const double s = Medir([&] {
            for (int i = 0; i < gComprobantes; ++i) {
                fe->Conectar("", E().sim->UrlWsfe(), "", "", (E().pki / "ac.crt").string());
                if (!fe->Dummy() || !fe->CompConsultar(1, 7, kNumeros[i % 3]))
                    st.SkipWithError(fe->Excepcion().c_str());
            }
        });
        Informar(st, "bucle", s, 2, fe->ConexionesAbiertas());
    }
}

// A new component object per call: a new TLS connection each time, trust anchors still cached.
void BM_ObjetoNuevoPorLlamada(benchmark::State& st) {
    for (auto _ : st) {
        long conexiones = 0;
        const double s = Medir([&] {
            for (int i = 0; i < gComprobantes; ++i) {
                auto fe = Componente();
                if (!fe->CompConsultar(1, 7, kNumeros[i % 3])) st.SkipWithError(fe->Excepcion().c_str());
                conexiones += fe->ConexionesAbiertas();
            }
        });
        Informar(st, "objeto_nuevo", s, 1, conexiones);
    }
}

size_t Descartar(char*, size_t t, size_t n, void*) { return t * n; }

// The naive client: a new libcurl handle per call that loads the system's bundle each time.
void BM_ClienteIngenuo(benchmark::State& st) {
    if (E().sobre.empty()) {
        auto fe = Componente();
        fe->CompConsultar(1, 7, 50);
        E().sobre = fe->XMLRequest();
    }
    for (auto _ : st) {
        long conexiones = 0;
        const double s = Medir([&] {
            for (int i = 0; i < gComprobantes; ++i) {
                CURL* c = curl_easy_init();
                curl_slist* h = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
                h = curl_slist_append(h, "SOAPAction: \"http://ar.gov.afip.dif.FEV1/FECompConsultar\"");
                curl_easy_setopt(c, CURLOPT_URL, E().sim->UrlWsfe().c_str());
                curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
                curl_easy_setopt(c, CURLOPT_POSTFIELDS, E().sobre.c_str());
                curl_easy_setopt(c, CURLOPT_CAINFO, E().paquete.c_str());
                curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Descartar);
                long estado = 0;
                if (curl_easy_perform(c) != CURLE_OK ||
                    (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado), estado != 200))
                    st.SkipWithError("el cliente ingenuo falló");
                long n = 0;
                curl_easy_getinfo(c, CURLINFO_NUM_CONNECTS, &n);
                conexiones += n;
                curl_slist_free_all(h);
                curl_easy_cleanup(c);
            }
        });
        Informar(st, "ingenuo", s, 1, conexiones);
    }
}

BENCHMARK(BM_ConexionMantenida)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BucleConsulta)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ObjetoNuevoPorLlamada)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ClienteIngenuo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    gComprobantes = ixo::bench::LeerComprobantes(argc, argv, gComprobantes);
    benchmark::Initialize(&argc, argv);
    E();  // PKI, simulator and ticket before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double una = gComprobantes * kDemoraMs / 1000.0;
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::cout << "\n" << gComprobantes << " comprobantes, " << kDemoraMs << " ms por pedido\n";
    if (gSegundos.count("mantenida"))
        std::cout << "  conexion mantenida:        " << gSegundos["mantenida"] << " s, "
                  << ratio(gSegundos["mantenida"], una) << " x el limite de " << una << " s\n";
    if (gSegundos.count("bucle"))
        std::cout << "  bucle de consulta (2 idas): " << gSegundos["bucle"] << " s, "
                  << ratio(gSegundos["bucle"], 2 * una) << " x el limite de " << 2 * una << " s\n";
    if (gSegundos.count("objeto_nuevo") && gSegundos.count("mantenida"))
        std::cout << "  objeto nuevo por llamada:  " << ratio(gSegundos["objeto_nuevo"], gSegundos["mantenida"])
                  << " x la conexion mantenida\n";
    if (gSegundos.count("ingenuo") && gSegundos.count("mantenida"))
        std::cout << "  cliente ingenuo (conexion nueva, paquete del sistema): "
                  << ratio(gSegundos["ingenuo"], gSegundos["mantenida"]) << " x la conexion mantenida, "
                  << ratio(gSegundos["ingenuo"], una) << " x el limite\n";
    E().sim->Detener();
    std::filesystem::remove_all(E().pki);
    return 0;
}
