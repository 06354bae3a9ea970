/*
 * Opens the statistics database and reads the session settings. ConectarEstadisticas closes any
 * open DBEstadisticas() connection, copies the provider and server from DB() and reopens it; only
 * an open connection reads the "TimeOut" setting into gTimeOut. CargarConfiguracion reads company
 * values into session globals through Cfg. Both run each step under a trap that always continues,
 * and EnteroCorto turns setting texts into 16-bit integers.
 */
#include "app/arranque/configuracion_sesion.h"

#include <cfenv>
#include <cmath>

#include "common/errores.h"
#include "servicios/configuracion.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

namespace {
constexpr const char* kEstadisticas = "VL_ESTADISTICAS";

AccionTrampa SeguirSiempre(const DatosError&) { return AccionTrampa::Continuar; }
}  // namespace

bool EnteroCorto(const std::string& texto, int& destino) { return EnteroCorto(datos::ValorNumerico(texto), destino); }

// Rounds in the to-nearest mode, which sends halves to the even neighbour, and then restores the
// caller's mode: 2.5 gives 2, 3.5 gives 4, 32767.6 rounds to 32768 and is refused. NaN and
// infinity are refused.
bool EnteroCorto(double v, int& destino) {
    if (!std::isfinite(v)) return false;
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(modo);
    if (r < -32768.0 || r > 32767.0) return false;
    destino = static_cast<int>(r);
    return true;
}

void ConectarEstadisticas() {
    Trampa t(SeguirSiempre);
    // Preset, so a connection that never opens leaves 45.
    gTimeOut = 45;
    DB_Dll& e = DBEstadisticas();
    t.Paso([&] {
        // ExisteCnn is asked first so that gCnn() is used only when a connection object exists.
        if (e.ExisteCnn() && e.gCnn().State() == db::adStateOpen) e.gCnn().Close();
    });
    t.Paso([&] {
        e.gProveedor = DB().pSQLOLEDB();
        e.gServidor = DB().gServidor;
        e.gDBName = kEstadisticas;
        e.gUsuario = kEstadisticas;
        e.gUserPassWord = kEstadisticas;
    });
    t.Paso([&] { e.OpenServerADODB(false, 3, "", true, false); });
    bool abierta = false;
    // Reading the state inside a step: a state that cannot be read counts as closed.
    t.Paso([&] { abierta = e.gCnn().State() == db::adStateOpen; });
    if (abierta) {
        t.Paso([&] { e.gCnn().SetDefaultDatabase(kEstadisticas); });
        // A missing row reads as 0; an out-of-range value leaves gTimeOut unchanged.
        t.Paso([&] { EnteroCorto(CfgVL("TimeOut"), gTimeOut); });
        t.Paso([&] {
            if (gTimeOut == 0) GrabaCfgVL("TimeOut", 0, "", false, "BaseDeDatos", true);
        });
    }
    // Outside the trap, so it always runs: a 0 read from the row becomes 45 again.
    if (gTimeOut == 0) gTimeOut = 45;
}

void CargarConfiguracion() {
    Trampa t(SeguirSiempre);
    t.Paso([] { gTablaConfiguracion = "ta_configuracion"; });
    // Each value is read in its own step, so one failed read leaves only that global unchanged.
    t.Paso([] { gTituloClientes = texto::Recortar(Cfg("TituloClientes")); });
    t.Paso([] { gConfidencialidad = texto::IgualesSinMayusculas(Cfg("SS_CONFIDENCIALIDAD"), "SI"); });
    // gPeriodo keeps its previous value when PERIODO falls outside -32768..32767.
    t.Paso([] { EnteroCorto(Cfg("PERIODO"), gPeriodo); });
    t.Paso([] { gUtilizarFechaDia = texto::IgualesSinMayusculas(Cfg("UTILIZARFECHADIA"), "SI"); });
}

}  // namespace ixo
