// The main window's logic on the demo company (embedded database), against the AFIP simulator in
// this process:
//   - the range query with 20 ms per invoicing request and the ticket cached, against its limit
//     of N x 2 x 20 ms (two round trips per voucher): through the window's logic in this process
//     (Command1_Click) and through the headless tool (`consultaixo consultar`, a new process);
//   - as the peer of both, the same 2 x N requests replayed by a bare libcurl loop on one kept
//     connection: the round trips alone, as this machine delivers them;
//   - "Agregar todas a base" (cmdTodas_Click) with no delay: vouchers per second, and the cost
//     per voucher with 10 000 more entries (30 000 lines) in the books against without them.
//
//   bench_app                        100 vouchers per run (quick)
//   bench_app --comprobantes=500     the full case (also IXO_BENCH_COMPROBANTES=500)
#include <benchmark/benchmark.h>

#include "../comprobantes.h"

#include <curl/curl.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>

#include "app/arranque/arranque.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/texto.h"
#include "data/ventanas_datos.h"
#include "entorno_demo.h"
#include "app/consulta/frm_consulta_ixo.h"

namespace {

using namespace ixo;
constexpr int kDemoraMs = 20;
constexpr int kAsientosExistentes = 10000;
int gComprobantes = 100;

// Nobody at the console: every box is answered as a console would, and counted; the end-of-run
// notice of "Agregar todas a base" is expected and not shown.
class DialogosBench : public DialogosConsola {
public:
    int MsgBox(const std::string& t, int botones, const std::string& titulo) override {
        if (t == "FINALIZADO") return vbOK;
        ++inesperadas;
        return DialogosConsola::MsgBox(t, botones, titulo);
    }
    int inesperadas = 0;
};

class AccesoBench : public VentanaAcceso {
public:
    void Mostrar(DatosAcceso& d) override { d.Aceptar = false; }
};

struct Estado {
    bench::EntornoDemo entorno{std::max(gComprobantes, 1), "app"};
    DialogosBench dialogos;
    AccesoBench acceso;
    Estado() {
        EstablecerDialogos(&dialogos);
        EstablecerVentanaAcceso(&acceso);
        std::string cadena;
        IniciarAplicacion(false, entorno.demo.parametros, cadena, 3);
    }
};
Estado* gEstado = nullptr;

// A form with the range FC A <pto>-1..n typed in, as the operator would.
void Rango(consulta::FrmConsultaIxo& f, int pto, int n) {
    f.PrepararControles();
    const auto& tipos = consulta::ListaTiposComprobante();
    for (std::size_t i = 0; i < tipos.size(); ++i)
        if (texto::Recortar(texto::Izquierda(tipos[i], 4)) == "FC") f.cbotc.ListIndex = static_cast<int>(i);
    for (auto [i, v] : {std::pair{0, std::to_string(pto)}, std::pair{1, std::string("1")}, std::pair{2, std::string("A")},
                        std::pair{3, std::to_string(n)}}) {
        f.txtFields_Change(i, v);
        f.txtFields_Validate(i);
    }
}

bool Completa(const consulta::FrmConsultaIxo& f, int n) {
    return static_cast<int>(f.lvDatos.size()) == n + 1 && f.lvDatos.back().Negrita;
}

std::map<std::string, double> gSegundos;
// The invoicing requests of the logic's query, replayed by the peer.
std::vector<simulador::PedidoRecibido> gPedidosFe;

void BM_ConsultaRango(benchmark::State& st) {
    auto& sim = *gEstado->entorno.sim;
    // The same query with no delay tells the program's own share from the waiting.
    auto consultar = [&](int demora) {
        consulta::FrmConsultaIxo f;
        Rango(f, 9, gComprobantes);
        sim.FijarDemora(0, {{"wsfe", demora}});
        sim.OlvidarPedidos();
        const auto t0 = std::chrono::steady_clock::now();
        f.Command1_Click();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gSegundos[demora ? "consulta_demora_servida" : "consulta_demora_servida_0"] = std::chrono::duration<double>(sim.DemoraServida()).count();
        sim.FijarDemora(0);
        if (!Completa(f, gComprobantes)) st.SkipWithError("la consulta no trajo todos los comprobantes");
        return s;
    };
    for (auto _ : st) {
        const double propio = consultar(0);
        gPedidosFe.clear();
        for (const auto& p : sim.Pedidos())
            if (p.servicio == "wsfe") gPedidosFe.push_back(p);
        const double s = consultar(kDemoraMs);
        int idas = 0;
        for (const auto& p : sim.Pedidos()) idas += p.servicio == "wsfe";
        st.SetIterationTime(s);
        gSegundos["consulta"] = s;
        gSegundos["consulta_sin_demora"] = propio;
        st.counters["comprobantes"] = gComprobantes;
        st.counters["ratio_limite"] = s / (gComprobantes * 2 * kDemoraMs / 1000.0);
        // Against the delays the simulator really served (the machine may hold it up too).
        if (gSegundos["consulta_demora_servida"] > 0)
            st.counters["ratio_demora_servida"] = s / gSegundos["consulta_demora_servida"];
        st.counters["idas_por_comprobante"] = static_cast<double>(idas) / gComprobantes;
        st.counters["ms_sin_demora_por_comprobante"] = 1000 * propio / gComprobantes;
    }
}

std::size_t Descartar(char*, std::size_t t, std::size_t n, void*) { return t * n; }

// The peer: the query's own requests posted again, one after the other on one kept TLS
// connection, with nothing else done between them.
void BM_IdaYVueltaDesnuda(benchmark::State& st) {
    auto& sim = *gEstado->entorno.sim;
    if (gPedidosFe.empty()) {
        st.SkipWithError("falta la consulta de la que se toman los pedidos");
        return;
    }
    const std::string ca = (gEstado->entorno.demo.carpeta / "afip_ca_info_homo.crt").string();
    for (auto _ : st) {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, sim.UrlWsfe().c_str());
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Descartar);
        sim.FijarDemora(0, {{"wsfe", kDemoraMs}});
        sim.OlvidarPedidos();
        bool ok = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& p : gPedidosFe) {
            curl_slist* h = curl_slist_append(nullptr, ("Content-Type: " + p.contentType).c_str());
            h = curl_slist_append(h, ("SOAPAction: " + p.soapAction).c_str());
            h = curl_slist_append(h, "Expect:");
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, h);
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.cuerpo.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.c_str());
            long estado = 0;
            ok = ok && curl_easy_perform(c) == CURLE_OK &&
                 (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado), estado == 200);
            curl_slist_free_all(h);
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        gSegundos["desnuda_demora_servida"] = std::chrono::duration<double>(sim.DemoraServida()).count();
        sim.FijarDemora(0);
        curl_easy_cleanup(c);
        if (!ok) st.SkipWithError("un pedido repetido no fue atendido");
        st.SetIterationTime(s);
        gSegundos["desnuda"] = s;
        st.counters["pedidos"] = static_cast<double>(gPedidosFe.size());
        st.counters["ratio_limite"] = s / (gPedidosFe.size() * kDemoraMs / 1000.0);
    }
}

#ifdef IXO_CONSULTAIXO
// `consultaixo consultar` over the invoices A 0010-1..N (none recorded), launch to exit.
void BM_ConsultaRangoHerramienta(benchmark::State& st) {
    auto& sim = *gEstado->entorno.sim;
    const std::vector<std::string> orden = {IXO_CONSULTAIXO, "--parametros", gEstado->entorno.demo.parametros,
                                            "consultar", "--tc", "FC", "--sucursal", "10", "--letra", "A",
                                            "--desde", "1", "--hasta", std::to_string(gComprobantes), "--csv"};
    auto correr = [&](int demora) {
        sim.FijarDemora(0, {{"wsfe", demora}});
        sim.OlvidarPedidos();
        const auto t0 = std::chrono::steady_clock::now();
        const int r = bench::Esperar(bench::Lanzar(orden));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (demora) gSegundos["herramienta_demora_servida"] = std::chrono::duration<double>(sim.DemoraServida()).count();
        sim.FijarDemora(0);
        int idas = 0;
        for (const auto& p : sim.Pedidos()) idas += p.servicio == "wsfe";
        if (r != 0 || idas != 2 * gComprobantes) st.SkipWithError("consultaixo consultar no completo la consulta");
        return s;
    };
    for (auto _ : st) {
        const double propio = correr(0);
        const double s = correr(kDemoraMs);
        st.SetIterationTime(s);
        gSegundos["herramienta"] = s;
        gSegundos["herramienta_sin_demora"] = propio;
        st.counters["ratio_limite"] = s / (gComprobantes * 2 * kDemoraMs / 1000.0);
        if (gSegundos.count("desnuda")) st.counters["ratio_desnuda"] = s / gSegundos["desnuda"];
        st.counters["ms_sin_demora_por_comprobante"] = 1000 * propio / gComprobantes;
    }
}
#endif

// Books 10 000 more sales entries (three lines each, same period and months as the demo's) and
// their electronic-voucher rows at point of sale 8, the way years of use leave them.
void AgregarAsientos() {
    auto b = gEstado->entorno.Empresa();
    b.Ejecutar("BEGIN");
    for (int k = 1; k <= kAsientosExistentes; ++k) {
        const std::string num = std::string(8 - std::to_string(k).size(), '0') + std::to_string(k);
        const std::string cae = std::to_string(76000000000000LL + k);
        const int mes = 3 + k % 5;
        const std::string fecha = "2024-0" + std::to_string(mes) + "-15 00:00:00";
        b.Ejecutar("INSERT INTO MV_CPTE_ELECTRONICOS (IdRequerimiento, CantReg, Presta_Serv, TC, IdComprobante, "
                   "Tipo_Doc, Nro_Doc, Tipo_Cpte, Punto_Vta, Cpte_Desde, Cpte_Hasta, Imp_Total, Fecha_Cpte, "
                   "Resultado, CAE, VtoCAE) VALUES (?, 1, 0, 'FC', ?, 80, '30500010912', 1, 8, ?, ?, 1210, ?, 'A', ?, ?)",
                   {cae, "0008" + num + "A", std::to_string(k), std::to_string(k), fecha, cae, fecha});
        for (int s = 1; s <= 3; ++s)
            b.Ejecutar("INSERT INTO MV_ASIENTOS (Fecha, FechaSubDiario, MES_OPERATIVO, Periodo, tc, Sucursal, Numero, "
                       "letra, CABIMPORTE, Tipo_Reg, Cuenta, Secuencia, [numero asiento], DETALLE, [DEBE-HABER], "
                       "Importe, Moneda, Cotizacion, idcajas, UNegocio, IDMOTIVO) VALUES (?, ?, ?, 2024, 'FC', '0008', "
                       "?, 'A', 1210, '', ?, ?, ?, '', ?, ?, '   1', 1, '   1', '   1', '   1')",
                       {fecha, fecha, std::int64_t{mes}, num, std::string(s == 1 ? "11301" : s == 2 ? "21201" : "43101"),
                        std::int64_t{s}, std::int64_t{100000 + k}, std::string(s == 1 ? "D" : "H"),
                        s == 1 ? 1210.0 : s == 2 ? 210.0 : 1000.0});
    }
    b.Ejecutar("COMMIT");
}

void Grabar(benchmark::State& st, int pto, const char* nombre) {
    for (auto _ : st) {
        consulta::FrmConsultaIxo f;
        Rango(f, pto, gComprobantes);
        f.Command1_Click();
        if (!Completa(f, gComprobantes)) st.SkipWithError("la consulta no trajo todos los comprobantes");
        const auto t0 = std::chrono::steady_clock::now();
        f.cmdTodas_Click();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int grabados = 0;
        for (const auto& r : f.ResultadosTodas()) grabados += r.Resultado == consulta::ResultadoGrabacion::Grabado;
        if (grabados != gComprobantes || gEstado->dialogos.inesperadas)
            st.SkipWithError("no se grabaron todos los comprobantes");
        st.SetIterationTime(s);
        gSegundos[nombre] = s;
        st.counters["comprobantes_por_segundo"] = grabados / s;
        st.counters["ms_por_comprobante"] = 1000.0 * s / gComprobantes;
    }
}

void BM_GrabarSinAsientos(benchmark::State& st) { Grabar(st, 9, "grabar_vacia"); }
void BM_GrabarCon10000Asientos(benchmark::State& st) {
    AgregarAsientos();
    Grabar(st, 10, "grabar_10000");
}

BENCHMARK(BM_ConsultaRango)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_IdaYVueltaDesnuda)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
#ifdef IXO_CONSULTAIXO
BENCHMARK(BM_ConsultaRangoHerramienta)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif
BENCHMARK(BM_GrabarSinAsientos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_GrabarCon10000Asientos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    gComprobantes = ixo::bench::LeerComprobantes(argc, argv, gComprobantes);
    benchmark::Initialize(&argc, argv);
    try {
        gEstado = new Estado;
    } catch (const std::exception& e) {
        std::cerr << "bench_app: " << e.what() << "\n";
        return 1;
    } catch (const ProgramaTerminado&) {
        std::cerr << "bench_app: el arranque no abrio la base de la demo\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::cout << "\n" << gComprobantes << " comprobantes por corrida (demo, base embebida)\n";
    const double limite = gComprobantes * 2 * kDemoraMs / 1000.0;
    auto servida = [](const char* clave) {
        if (gSegundos[clave] > 0) std::cout << " (el simulador sirvio " << gSegundos[clave] << " s de demora)";
        std::cout << "\n";
    };
    if (gSegundos.count("desnuda") || gSegundos.count("herramienta") || gSegundos.count("consulta"))
        std::cout << "  Consulta del rango, " << kDemoraMs << " ms por pedido, ticket en cache; limite " << limite << " s:\n";
    if (gSegundos.count("desnuda")) {
        std::cout << "    idas y vueltas desnudas (libcurl, los mismos pedidos): " << gSegundos["desnuda"] << " s, "
                  << gSegundos["desnuda"] / limite << " x el limite";
        servida("desnuda_demora_servida");
    }
    auto linea = [&](const char* nombre, const std::string& clave) {
        if (!gSegundos.count(clave)) return;
        std::cout << "    " << nombre << ": " << gSegundos[clave] << " s, " << gSegundos[clave] / limite << " x el limite";
        if (gSegundos.count("desnuda")) std::cout << ", " << gSegundos[clave] / gSegundos["desnuda"] << " x las idas y vueltas desnudas";
        std::cout << "; sin demora " << gSegundos[clave + "_sin_demora"] << " s";
        servida((clave + "_demora_servida").c_str());
    };
    linea("consultaixo consultar (proceso nuevo)", "herramienta");
    linea("logica de la ventana (Command1_Click)", "consulta");
    if (gSegundos.count("grabar_vacia") && gSegundos.count("grabar_10000")) {
        const double a = gSegundos["grabar_vacia"] / gComprobantes, b = gSegundos["grabar_10000"] / gComprobantes;
        std::cout << "  Agregar todas a base: " << 1 / a << " comprobantes/s sin asientos previos, " << 1 / b
                  << " con " << kAsientosExistentes << " asientos mas\n"
                  << "  costo por comprobante con " << kAsientosExistentes << " asientos / sin ellos: " << b / a << "\n";
    }
    delete gEstado;
    return 0;
}
