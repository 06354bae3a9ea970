// The main window's logic on the demo company (embedded database), against the AFIP simulator in
// this process:
//   - the range query at AFIP's latency (100 ms per invoicing request, ticket cached), three
//     ways: the sequential design (FEDummy before every voucher, one voucher at a time; about
//     N x 2 x 100 ms), one run with one voucher in flight (limit N x 100 ms) and one run with
//     four in flight (limit N x 100 ms / 4), each through the window's logic (Command1_Click);
//     and `consultaixo consultar` (a new process, the company's setting: four in flight);
//   - as the peer of each, the same requests replayed by a bare libcurl client with the same
//     concurrency (the first request alone, then up to k at once on kept connections): the
//     round trips alone, as this machine delivers them;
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
#include "app/consulta/servicio_afip.h"

namespace {

using namespace ixo;
constexpr int kDemoraMs = 100;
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

// The invoicing service's requests of one run, as the simulator received them.
std::vector<simulador::PedidoRecibido> PedidosFe() {
    std::vector<simulador::PedidoRecibido> r;
    for (const auto& p : gEstado->entorno.sim->Pedidos())
        if (p.servicio == "wsfe") r.push_back(p);
    return r;
}

void FijarSimultaneas(int k) {
    auto b = gEstado->entorno.Empresa();
    b.Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'WSFE_CONSULTAS_SIMULTANEAS'");
    b.Ejecutar("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR, valoraux, PoliticaNegocio) "
               "VALUES ('DATOS', 'WSFE_CONSULTAS_SIMULTANEAS', ?, '', 0)",
               {std::to_string(k)});
}

// The sequential design: every voucher through ConsultarComprobanteElectronico (FEDummy and
// FECompConsultar, waited for in turn), as the range query ran before one run covered it.
class AfipSecuencial : public consulta::ServicioAfip {
public:
    std::optional<consulta::CpteConsultado> ConsultarComprobanteElectronico(std::int16_t t, std::int32_t p,
                                                                            std::int32_t n, std::string& u, bool& e,
                                                                            std::string& m) override {
        return consulta::ServicioAfipModulo().ConsultarComprobanteElectronico(t, p, n, u, e, m);
    }
    bool ConstatarComprobanteElectronico(std::string& a, std::int32_t b, std::string& c, std::int32_t d,
                                         std::string& e, std::string& f, std::string& g, std::string& h,
                                         std::string& i, std::string& j, std::string& k) override {
        return consulta::ServicioAfipModulo().ConstatarComprobanteElectronico(a, b, c, d, e, f, g, h, i, j, k);
    }
};

std::size_t Descartar(char*, std::size_t t, std::size_t n, void*) { return t * n; }

// The peer: the given requests posted again by a bare libcurl client, the first alone and then
// up to k at once, each handle sending its next request as soon as its answer came, on kept
// connections, with nothing else done between them. Seconds, or -1 when one was not served.
double Desnuda(const std::vector<simulador::PedidoRecibido>& pedidos, int k) {
    auto& sim = *gEstado->entorno.sim;
    const std::string ca = (gEstado->entorno.demo.carpeta / "afip_ca_info_homo.crt").string();
    const std::string url = sim.UrlWsfe();
    struct Manejador {
        CURL* c = nullptr;
        curl_slist* h = nullptr;
    };
    std::vector<Manejador> ms(static_cast<std::size_t>(k));
    CURLM* multi = curl_multi_init();
    for (auto& m : ms) {
        m.c = curl_easy_init();
        curl_easy_setopt(m.c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m.c, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(m.c, CURLOPT_WRITEFUNCTION, &Descartar);
    }
    std::size_t siguiente = 0;
    int enCurso = 0;
    bool ok = true;
    auto enviar = [&](Manejador& m) {
        const auto& p = pedidos[siguiente++];
        curl_slist_free_all(m.h);
        m.h = curl_slist_append(nullptr, ("Content-Type: " + p.contentType).c_str());
        m.h = curl_slist_append(m.h, ("SOAPAction: " + p.soapAction).c_str());
        m.h = curl_slist_append(m.h, "Expect:");
        curl_easy_setopt(m.c, CURLOPT_HTTPHEADER, m.h);
        curl_easy_setopt(m.c, CURLOPT_POSTFIELDSIZE, static_cast<long>(p.cuerpo.size()));
        curl_easy_setopt(m.c, CURLOPT_POSTFIELDS, p.cuerpo.c_str());
        curl_multi_add_handle(multi, m.c);
        ++enCurso;
    };
    sim.FijarDemora(0, {{"wsfe", kDemoraMs}});
    sim.OlvidarPedidos();
    const auto t0 = std::chrono::steady_clock::now();
    bool primero = true;
    if (!pedidos.empty()) enviar(ms[0]);
    while (enCurso > 0) {
        int activos = 0;
        curl_multi_perform(multi, &activos);
        int quedan = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &quedan)) {
            if (msg->msg != CURLMSG_DONE) continue;
            long estado = 0;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &estado);
            ok = ok && msg->data.result == CURLE_OK && estado == 200;
            CURL* c = msg->easy_handle;
            curl_multi_remove_handle(multi, c);
            --enCurso;
            for (auto& m : ms)
                if (m.c == c && siguiente < pedidos.size()) enviar(m);
            if (primero) {  // the first answer came: the others may go, up to k at once
                primero = false;
                for (auto& m : ms)
                    if (m.c != c && siguiente < pedidos.size()) enviar(m);
            }
        }
        if (enCurso > 0) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sim.FijarDemora(0);
    for (auto& m : ms) {
        curl_easy_cleanup(m.c);
        curl_slist_free_all(m.h);
    }
    curl_multi_cleanup(multi);
    return ok ? s : -1;
}

// One range query of N vouchers through the window's logic at kDemoraMs per invoicing request,
// then its peer. `clave` names the case in the summary; k is the concurrency of the peer.
void Consulta(benchmark::State& st, const std::string& clave, int k, double limite) {
    auto& sim = *gEstado->entorno.sim;
    for (auto _ : st) {
        consulta::FrmConsultaIxo f;
        Rango(f, 9, gComprobantes);
        sim.FijarDemora(0, {{"wsfe", kDemoraMs}});
        sim.OlvidarPedidos();
        const auto t0 = std::chrono::steady_clock::now();
        f.Command1_Click();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const int maximo = sim.MaximoSimultaneos();
        sim.FijarDemora(0);
        if (!Completa(f, gComprobantes)) st.SkipWithError("la consulta no trajo todos los comprobantes");
        const auto pedidos = PedidosFe();
        const double desnuda = Desnuda(pedidos, k);
        if (desnuda < 0) st.SkipWithError("un pedido repetido no fue atendido");
        st.SetIterationTime(s);
        gSegundos[clave] = s;
        gSegundos[clave + "_desnuda"] = desnuda;
        gSegundos[clave + "_limite"] = limite;
        gSegundos[clave + "_simultaneos"] = maximo;
        gSegundos[clave + "_idas"] = static_cast<double>(pedidos.size());
        st.counters["comprobantes"] = gComprobantes;
        st.counters["ratio_limite"] = s / limite;
        st.counters["ratio_desnuda"] = s / desnuda;
        st.counters["idas_por_comprobante"] = static_cast<double>(pedidos.size()) / gComprobantes;
        st.counters["simultaneos_en_el_simulador"] = maximo;
    }
}

double Limite(double idasPorComprobante, int k) { return gComprobantes * idasPorComprobante * kDemoraMs / 1000.0 / k; }

void BM_ConsultaSecuencial(benchmark::State& st) {
    AfipSecuencial secuencial;
    consulta::ServicioAfip* previo = consulta::EstablecerServicioAfip(&secuencial);
    Consulta(st, "secuencial", 1, Limite(2, 1));
    consulta::EstablecerServicioAfip(previo);
}

void BM_ConsultaUnaEnVuelo(benchmark::State& st) {
    FijarSimultaneas(1);
    Consulta(st, "k1", 1, Limite(1, 1));
}

void BM_ConsultaCuatroEnVuelo(benchmark::State& st) {
    FijarSimultaneas(4);
    Consulta(st, "k4", 4, Limite(1, 4));
}

#ifdef IXO_CONSULTAIXO
// `consultaixo consultar` over the invoices A 0010-1..N (none recorded), launch to exit, with
// the company's setting of four vouchers in flight.
void BM_ConsultaRangoHerramienta(benchmark::State& st) {
    auto& sim = *gEstado->entorno.sim;
    FijarSimultaneas(4);
    const std::vector<std::string> orden = {IXO_CONSULTAIXO, "--parametros", gEstado->entorno.demo.parametros,
                                            "consultar", "--tc", "FC", "--sucursal", "10", "--letra", "A",
                                            "--desde", "1", "--hasta", std::to_string(gComprobantes), "--csv"};
    auto correr = [&](int demora) {
        sim.FijarDemora(0, {{"wsfe", demora}});
        sim.OlvidarPedidos();
        const auto t0 = std::chrono::steady_clock::now();
        const int r = bench::Esperar(bench::Lanzar(orden));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        sim.FijarDemora(0);
        int idas = 0;
        for (const auto& p : sim.Pedidos()) idas += p.servicio == "wsfe";
        if (r != 0 || idas != gComprobantes + 1) st.SkipWithError("consultaixo consultar no completo la consulta");
        return s;
    };
    for (auto _ : st) {
        const double propio = correr(0);
        const double s = correr(kDemoraMs);
        const auto pedidos = PedidosFe();
        const double desnuda = Desnuda(pedidos, 4);
        st.SetIterationTime(s);
        gSegundos["herramienta"] = s;
        gSegundos["herramienta_desnuda"] = desnuda;
        gSegundos["herramienta_limite"] = Limite(1, 4);
        gSegundos["herramienta_sin_demora"] = propio;
        st.counters["ratio_limite"] = s / Limite(1, 4);
        st.counters["ratio_desnuda"] = s / desnuda;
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

BENCHMARK(BM_ConsultaSecuencial)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConsultaUnaEnVuelo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ConsultaCuatroEnVuelo)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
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
    auto linea = [&](const char* nombre, const std::string& clave, const char* meta) {
        if (!gSegundos.count(clave)) return;
        const double s = gSegundos[clave], lim = gSegundos[clave + "_limite"], d = gSegundos[clave + "_desnuda"];
        std::cout << "    " << nombre << ": " << s << " s = " << s / lim << " x " << lim << " s (meta " << meta
                  << "); par libcurl desnudo " << d << " s, " << s / d << " x el par";
        if (gSegundos.count(clave + "_simultaneos"))
            std::cout << "; a lo sumo " << gSegundos[clave + "_simultaneos"] << " pedidos a la vez en el simulador";
        std::cout << "\n";
    };
    if (gSegundos.count("secuencial") || gSegundos.count("k1") || gSegundos.count("k4") || gSegundos.count("herramienta"))
        std::cout << "  Consulta del rango, " << kDemoraMs << " ms por pedido, ticket en cache:\n";
    linea("diseno secuencial (FEDummy por comprobante, k = 1)", "secuencial", "~1 x N x 2 x demora");
    linea("una corrida, k = 1", "k1", "<= 1.1 x N x demora");
    linea("una corrida, k = 4", "k4", "<= 1.1 x N x demora / 4");
    linea("consultaixo consultar, k = 4 (proceso nuevo)", "herramienta", "<= 1.1 x N x demora / 4");
    if (gSegundos.count("grabar_vacia") && gSegundos.count("grabar_10000")) {
        const double a = gSegundos["grabar_vacia"] / gComprobantes, b = gSegundos["grabar_10000"] / gComprobantes;
        std::cout << "  Agregar todas a base: " << 1 / a << " comprobantes/s sin asientos previos, " << 1 / b
                  << " con " << kAsientosExistentes << " asientos mas\n"
                  << "  costo por comprobante con " << kAsientosExistentes << " asientos / sin ellos: " << b / a << "\n";
    }
    delete gEstado;
    return 0;
}
