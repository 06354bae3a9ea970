// Start-up on the demo company (embedded database), each as a new process:
//   - the headless tool (consultaixo consultar) from its launch to the first request the AFIP
//     simulator receives;
//   - the main window (the desktop program's own steps, offscreen platform) from its launch to
//     its first paint.
// Goal: under 300 ms each. The simulator answers at once and the ticket is cached by a first,
// untimed run, so what is measured is the program's own start.
//
//   bench_app_arranque [--veces=N]     runs of each (default 10)
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "entorno_demo.h"

#if IXO_BENCH_VENTANA
#include <QApplication>
#include <QEvent>

#include "common/dialogos.h"
#include "common/errores.h"
#include "common/proceso.h"
#include "ui/access/ventanas_acceso.h"
#include "ui/app/apariencia_qt.h"
#include "ui/common/dialogos_qt.h"
#include "ui/common/estilo.h"
#include "ui/common/lbf_ctrl_display.h"
#include "ui/query/frm_consulta_ixo_qt.h"
#endif

namespace {

using namespace ixo;
using Reloj = std::chrono::steady_clock;
int gVeces = 10;
bench::EntornoDemo* gEntorno = nullptr;
// argv[0], relaunched with --ventana-hija so the window starts in a new process of this same
// program.
std::string gPrograma;  // this benchmark's own path, for the window's child process
// Average milliseconds per case, filled only by cases that ran; main prints just the keys present.
std::map<std::string, double> gMs;

using bench::Esperar;
using bench::Lanzar;

// A one-voucher range (FC A, point of sale 7, 1 to 1) on the demo company's parameters, so the
// launch reaches its first request quickly.
std::vector<std::string> OrdenConsulta() {
    return {IXO_CONSULTAIXO, "--parametros", gEntorno->demo.parametros, "consultar", "--tc", "FC", "--sucursal", "7",
            "--letra", "A", "--desde", "1", "--hasta", "1"};
}

void BM_ArranqueHerramienta(benchmark::State& st) {
    auto& sim = *gEntorno->sim;
    // This untimed run caches the ticket, so each timed launch's first request is the query
    // itself; if it fails, the case is skipped whole.
    if (Esperar(Lanzar(OrdenConsulta())) != 0) {  // caches the ticket
        st.SkipWithError("consultaixo consultar fallo");
        return;
    }
    double total = 0;
    std::string primera;
    for (auto _ : st) {
        for (int i = 0; i < gVeces; ++i) {
            // The request list is cleared first so the poll below waits for this launch's request,
            // not the previous one's.
            sim.OlvidarPedidos();
            const auto t0 = Reloj::now();
            const pid_t pid = Lanzar(OrdenConsulta());
            while (sim.Pedidos().empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Time stops at the first request the simulator sees, not at exit; polling every 200
            // µs adds at most that much.
            const double s = std::chrono::duration<double>(Reloj::now() - t0).count();
            // Only the last launch's first operation is kept, and it is shown as the label.
            primera = sim.Pedidos().front().operacion;
            total += s;
            // The exit status is checked after the clock stops, so the query's end is not timed.
            if (Esperar(pid) != 0) st.SkipWithError("consultaixo consultar fallo");
        }
        // Average per launch: 10 launches totalling 2.4 s give 0.24 s.
        st.SetIterationTime(total / gVeces);
    }
    gMs["herramienta"] = 1000 * total / gVeces;
    st.SetLabel("primer pedido: " + primera);
}

#if IXO_BENCH_VENTANA
void BM_ArranqueVentana(benchmark::State& st) {
    double total = 0;
    for (auto _ : st) {
        for (int i = 0; i < gVeces; ++i) {
            int tubo[2];
            // The child gets the write end's number; the parent closes its own copy so that read
            // returns 0 instead of blocking if the child exits without painting.
            if (pipe(tubo) != 0) throw std::runtime_error("pipe");
            const auto t0 = Reloj::now();
            const pid_t pid = Lanzar({gPrograma, "--ventana-hija", std::to_string(tubo[1]), gEntorno->demo.parametros},
                                     {"QT_QPA_PLATFORM=offscreen"});
            close(tubo[1]);
            char c = 0;
            // read blocks until the child's single byte arrives or every write end is closed; the
            // time is taken right after.
            const bool pinto = read(tubo[0], &c, 1) == 1;
            const double s = std::chrono::duration<double>(Reloj::now() - t0).count();
            close(tubo[0]);
            total += s;
            if (!pinto || Esperar(pid) != 0) st.SkipWithError("la ventana no se pinto");
        }
        st.SetIterationTime(total / gVeces);
    }
    gMs["ventana"] = 1000 * total / gVeces;
}

// The desktop program's main, telling the parent through `fd` when the window first paints.
class PrimerPintado : public QObject {
public:
    explicit PrimerPintado(int fd) : fd_(fd) {}
    // Only the first Paint writes, because fd_ becomes -1; exit is queued so this paint finishes
    // first, and the event is still passed on.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && fd_ >= 0) {
            const char c = 'p';
            [[maybe_unused]] auto n = write(fd_, &c, 1);
            close(fd_);
            fd_ = -1;
            QMetaObject::invokeMethod(qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(o, e);
    }

private:
    int fd_;
};

// Sets up the window in the desktop program's own order before measuring; the caller passes an
// argc of 1, so Qt and the process setup see only the program name.
int VentanaHija(int fd, const std::string& parametros, int argc, char** argv) {
    QApplication app(argc, argv);
    ixo::proceso::Iniciar(argc, argv);
    ixo::proceso::EstablecerLineaComandos(parametros);
    ixo::ui::AplicarEstiloBase(app);
    ixo::ui::DialogosQt dialogos;
    ixo::EstablecerDialogos(&dialogos);
    ixo::ui::Lbf_CtrlDisplay::Instalar();
    ixo::ui::access::Instalar();
    ixo::ui::InstalarApariencia();
    try {
        ixo::ui::FrmConsultaIxo ventana;
        PrimerPintado filtro(fd);
        ventana.installEventFilter(&filtro);
        ventana.Cargar();
        ventana.show();
        return app.exec();
    } catch (const ixo::ProgramaTerminado& fin) {
        return fin.codigo ? fin.codigo : 1;
    }
}
BENCHMARK(BM_ArranqueVentana)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
#endif

BENCHMARK(BM_ArranqueHerramienta)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
#if IXO_BENCH_VENTANA
    // The child branch comes before anything else, so a child never builds the demo environment or
    // reads benchmark flags.
    if (argc == 4 && std::string(argv[1]) == "--ventana-hija") {
        int uno = 1;
        return VentanaHija(std::atoi(argv[2]), argv[3], uno, argv);
    }
#endif
    gPrograma = argv[0];
    std::vector<char*> resto;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        // --veces= is removed before Initialize sees the arguments; 0 or a non-number gives 1.
        if (a.rfind("--veces=", 0) == 0) gVeces = std::max(1, std::atoi(a.c_str() + 8));
        else resto.push_back(argv[i]);
    }
    int n = static_cast<int>(resto.size());
    benchmark::Initialize(&n, resto.data());
    try {
        // The simulator and demo company are built before any timing; if that fails, the program
        // exits with 1.
        gEntorno = new bench::EntornoDemo(1, "arranque");
    } catch (const std::exception& e) {
        std::cerr << "bench_app_arranque: " << e.what() << "\n";
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::cout << "\nArranque sobre la base embebida (promedio de " << gVeces << ", meta: menos de 300 ms)\n";
    if (gMs.count("herramienta"))
        std::cout << "  consultaixo hasta el primer pedido a AFIP: " << gMs["herramienta"] << " ms\n";
    if (gMs.count("ventana")) std::cout << "  ventana principal hasta su primer pintado: " << gMs["ventana"] << " ms\n";
    delete gEntorno;
    return 0;
}
