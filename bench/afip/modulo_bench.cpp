// The range query's loop as the program runs it: ConsultarComprobanteElectronico once per
// voucher (settings from the company database, the cached ticket, Conectar to the same address,
// FEDummy, FECompConsultar), against the simulator answering invoicing requests after 20 ms.
//
//   bench_afip_modulo                      500 vouchers (the full case)
//   bench_afip_modulo --comprobantes=50    quicker (also IXO_BENCH_COMPROBANTES=50)
//
// Limit: N x 2 x 20 ms (two round trips per voucher); a ratio of 1.10 is 10 % over. Compared
// with the same loop when every query gets new component objects (one new TLS connection per
// voucher), and with a client that opens a new connection per request and loads the system's
// certificate bundle each time (two per voucher).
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

#include "afip/componentes.h"
#include "afip/consulta.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/esquema/base_sqlite.h"
#include "data/esquema/esquema.h"
#include "simulador.h"

namespace {

using namespace ixo;
namespace fs = std::filesystem;
constexpr int kDemoraMs = 20;
int gComprobantes = 500;
const std::int32_t kNumeros[] = {50, 53, 54};  // type 1, point of sale 7, in the fixture

struct Entorno {
    fs::path carpeta;
    std::unique_ptr<simulador::Simulador> sim;
    std::string paquete;  // the system's bundle plus the test authority, for the naive client
    std::string dummy, consulta;  // one request of each, for the naive client
};

std::string Ruta(const fs::path& p) { return p.string(); }

Entorno& E() {
    static Entorno* e = [] {
        auto* x = new Entorno;
        x->carpeta = fs::temp_directory_path() / ("ixo-bench-modulo-" + std::to_string(getpid()));
        const fs::path pki = x->carpeta / "pki", programa = x->carpeta / "programa", datos = x->carpeta / "datos";
        fs::create_directories(programa);
        fs::create_directories(datos);
        const std::string orden = std::string("bash \"") + IXO_SCRIPT_PKI + "\" \"" + Ruta(pki) + "\" >/dev/null";
        if (std::system(orden.c_str()) != 0) throw std::runtime_error("no se pudo generar la PKI");
        fs::copy_file(pki / "ac.crt", programa / "afip_ca_info.crt");
        ::setenv("CONSULTAIXO_APPDIR", Ruta(programa).c_str(), 1);
        ::setenv("CONSULTAIXO_DATA", Ruta(datos).c_str(), 1);

        simulador::Configuracion cfg;
        cfg.pki = pki;
        cfg.fixture = IXO_FIXTURE_EJEMPLO;
        cfg.eventoCada = 0;
        x->sim = std::make_unique<simulador::Simulador>(cfg);
        x->sim->Iniciar();

        esquema::CrearBaseEmpresa(datos / "EMPRESA.sqlite");
        {
            esquema::BaseSqlite b(datos / "EMPRESA.sqlite");
            const std::pair<const char*, std::string> filas[] = {
                {"WSAA_URL", x->sim->UrlWsaa()},          {"WSFE_URL", x->sim->UrlWsfe()},
                {"WSFE_CUIT", "20-11111111-2"},           {"RUTA_CRT", Ruta(pki / "contribuyente.crt")},
                {"RUTA_ARCHIVOPRIVADA", Ruta(pki / "contribuyente.key")}};
            for (const auto& [clave, valor] : filas)
                b.Ejecutar("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', ?, ?)",
                           {std::string(clave), valor});
        }
        gTablaConfiguracion = "ta_configuracion";
        DB().gServidor = "SQLITE";
        DB().gDBName = DB().gUsuario = DB().gUserPassWord = "EMPRESA";
        DB().OpenServerADODB(false, 3, "", false, false);
        if (!DB().gOpenFlag) throw std::runtime_error("no se abrio la base de la empresa");

        // The ticket is obtained and cached before any timing.
        bool hay = false;
        std::string mensaje;
        auto fe = afip::ObtenerWSFEv1();
        if (!afip::ConsultarComprobanteElectronico(1, 7, 50, "", hay, mensaje)) throw std::runtime_error(mensaje);
        fe->Dummy();
        x->dummy = fe->XMLRequest();
        fe->CompConsultar(1, 7, 50);
        x->consulta = fe->XMLRequest();
        x->sim->FijarDemora(0, {{"wsfe", kDemoraMs}});
        x->paquete = Ruta(x->carpeta / "paquete.crt");
        std::ofstream out(x->paquete, std::ios::binary);
        std::ifstream sistema("/etc/ssl/certs/ca-certificates.crt", std::ios::binary);
        out << sistema.rdbuf() << "\n" << std::ifstream(pki / "ac.crt").rdbuf();
        return x;
    }();
    return *e;
}

std::map<std::string, double> gSegundos;
std::map<std::string, double> gServida;

int PedidosWsfe() {
    int n = 0;
    for (const auto& p : E().sim->Pedidos()) n += p.servicio == "wsfe";
    return n;
}

template <class F>
void Medir(benchmark::State& st, const char* nombre, F&& unaConsulta) {
    for (auto _ : st) {
        E().sim->OlvidarPedidos();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < gComprobantes; ++i)
            if (!unaConsulta(kNumeros[i % 3])) st.SkipWithError("una consulta fallo");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double limite = gComprobantes * 2 * kDemoraMs / 1000.0;
        st.SetIterationTime(s);
        gSegundos[nombre] = s;
        st.counters["comprobantes"] = gComprobantes;
        st.counters["segundos"] = s;
        st.counters["ratio_limite"] = s / limite;
        // The same limit with the delays the simulator really served (its sleeps wake late on
        // an idle machine): what is left above 1 is the program's own cost.
        const double servida = std::chrono::duration<double>(E().sim->DemoraServida()).count();
        if (servida > 0) st.counters["ratio_demora_servida"] = s / servida;
        gServida[nombre] = servida;
        st.counters["idas_por_comprobante"] = static_cast<double>(PedidosWsfe()) / gComprobantes;
        st.counters["conexiones"] = E().sim->Conexiones();
    }
}

bool Consultar(std::int32_t numero) {
    bool hay = false;
    std::string mensaje;
    const auto r = afip::ConsultarComprobanteElectronico(1, 7, numero, "", hay, mensaje);
    if (hay) std::cerr << mensaje << "\n";
    return r.has_value();
}

// The program as it is: component objects kept for the run, one kept-alive connection.
void BM_ConsultaModulo(benchmark::State& st) {
    Medir(st, "modulo", [](std::int32_t n) { return Consultar(n); });
}

// The same loop with new component objects for every query: a new TLS connection per voucher.
void BM_ConsultaObjetosNuevos(benchmark::State& st) {
    Medir(st, "objetos_nuevos", [](std::int32_t n) {
        afip::DescartarComponentes();
        return Consultar(n);
    });
}

size_t Guardar(char* d, size_t t, size_t n, void* destino) {
    static_cast<std::string*>(destino)->append(d, t * n);
    return t * n;
}

bool Ingenuo(const std::string& sobre, const char* accion) {
    CURL* c = curl_easy_init();
    curl_slist* h = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    h = curl_slist_append(h, (std::string("SOAPAction: \"http://ar.gov.afip.dif.FEV1/") + accion + "\"").c_str());
    std::string respuesta;
    curl_easy_setopt(c, CURLOPT_URL, E().sim->UrlWsfe().c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, sobre.c_str());
    curl_easy_setopt(c, CURLOPT_CAINFO, E().paquete.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Guardar);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &respuesta);
    long estado = 0;
    const bool ok = curl_easy_perform(c) == CURLE_OK &&
                    (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado), estado == 200);
    curl_slist_free_all(h);
    curl_easy_cleanup(c);
    return ok;
}

// A client that opens a new connection for every request, loading the system's bundle each time.
void BM_ClienteIngenuo(benchmark::State& st) {
    Medir(st, "ingenuo", [](std::int32_t) {
        return Ingenuo(E().dummy, "FEDummy") && Ingenuo(E().consulta, "FECompConsultar");
    });
}

BENCHMARK(BM_ConsultaModulo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConsultaObjetosNuevos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ClienteIngenuo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    gComprobantes = ixo::bench::LeerComprobantes(argc, argv, gComprobantes);
    benchmark::Initialize(&argc, argv);
    E();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double limite = gComprobantes * 2 * kDemoraMs / 1000.0;
    std::cout << "\n" << gComprobantes << " comprobantes, " << kDemoraMs << " ms por pedido, limite "
              << limite << " s (2 idas y vueltas por comprobante)\n";
    if (gSegundos.count("modulo")) {
        const double m = gSegundos["modulo"];
        std::cout << "  ConsultarComprobanteElectronico: " << m << " s, " << m / limite << " x el limite\n";
        if (gServida["modulo"] > 0)
            std::cout << "  demora realmente servida por el simulador: " << gServida["modulo"] << " s; el modulo tarda "
                      << m / gServida["modulo"] << " x esa demora\n";
        for (const auto& [clave, texto] : {std::pair{"objetos_nuevos", "objetos nuevos por consulta"},
                                           std::pair{"ingenuo", "conexion nueva por pedido"}})
            if (gSegundos.count(clave))
                std::cout << "  " << texto << ": " << gSegundos[clave] << " s, " << gSegundos[clave] / m
                          << " x el modulo\n";
    }
    afip::DescartarComponentes();
    DescartarObjetosDatos();
    E().sim->Detener();
    fs::remove_all(E().carpeta);
    return 0;
}
