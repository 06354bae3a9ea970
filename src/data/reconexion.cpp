// Reconnection after a lost connection: a silent attempt, then the operator's question, then
// the reconnection window's series of attempts until the connection is back or the operator
// closes the system.
#include <cmath>

#include "common/dialogos.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/ventanas_datos.h"

namespace ixo {

bool DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    try {
        std::string cadena;
        if (cnn_) {
            cadena = gConnString;
            try {
                if (cnn_->State() != db::adStateClosed) cnn_->Close();
            } catch (const ErrorEjecucion&) {
            }
        }
        if (cadena.empty()) cadena = gCnn().ConnectionString();
        if (cadena.empty()) return false;
        // A private copy: gConnString keeps what the caller gave.
        if (!texto::Contiene(cadena, "Connect Timeout=", true)) cadena += ";Connect Timeout=5";
        gCnn().SetConnectionTimeout(5);
        gCnn().SetCommandTimeout(10);
        gCnn().Open(cadena);
        gOpenFlag = gCnn().State() == db::adStateOpen;
        return gOpenFlag;
    } catch (const ProgramaTerminado&) {
        throw;
    } catch (...) {
        gOpenFlag = false;
        return false;
    }
}

int DB_Dll::ControlarPerdidaConexion(std::int32_t NumeroError, std::int16_t& Intentos, const std::string& Rutina) {
    if (NumeroError != db::hr::Unspecified && NumeroError != db::hr::ConnectionUnusable &&
        NumeroError != db::hr::ObjectClosed)
        return 0;
    // Within a transaction a new connection would run the rest outside it: the caller rolls back.
    if (EnTransaccion()) return 0;
    // An error the engine reported on a live connection (a refused statement) is not a lost one:
    // only the link's loss, native 11, calls for reopening.
    if (NumeroError == db::hr::Unspecified && cnn_ && cnn_->State() == db::adStateOpen) {
        const db::Errors& e = cnn_->GetErrors();
        if (!e.Empty() && e.Item(0).NativeError != db::nativo::RedCaida) return 0;
    }
    if (Intentos < 2) {
        ++Intentos;
        if (ReintentaConectar()) {
            Intentos = 0;
            return 1;
        }
    }
    // One question at a time: an event handler running during the question may touch the
    // database and fail again.
    if (EnDialogoReconexion) return 0;
    int respuesta;
    {
        EnDialogoReconexion = true;
        struct Bajar {
            bool& b;
            ~Bajar() { b = false; }
        } bajar{EnDialogoReconexion};
        respuesta = dialogos().MsgBox("SE PERDIÓ LA CONEXION CON EL SERVIDOR. (" + DB().gServidor + ") \r\n\r\n" +
                                          "¿Querés que intentemos reconectar (Sí) \r\no cerrar la aplicación (No)?",
                                      vbYesNo + vbCritical, "Conexión a la base de datos");
    }
    if (respuesta == vbYes && MostrarReconexion(10, Rutina)) {
        Intentos = 0;
        return 1;
    }
    return 2;
}

bool DB_Dll::MostrarReconexion(std::int16_t Intentos, const std::string& Rutina) {
    VentanaReconexion& w = VentanaReconexionActual();
    bool resultado = false;
    w.Cargar();
    for (;;) {
        w.Cancelar = false;
        w.Reintentar = false;
        w.EstablecerMensaje("Intentando reconectar con el servidor...\r\n" + Rutina);
        w.EstablecerProgreso(0);
        w.Refrescar();
        w.Mostrar();
        w.Refrescar();
        dialogos().DoEvents();
        for (int i = 1; i <= Intentos; ++i) {
            if (w.Cancelar || w.Reintentar) break;
            w.EstablecerProgreso(static_cast<int>(std::lround(i * 100.0 / Intentos)));
            w.HabilitarReintentar(i == Intentos);
            dialogos().DoEvents();
            if (ReintentaConectar()) {
                resultado = true;
                break;
            }
            w.Esperar(500);
            dialogos().DoEvents();
        }
        if (w.Cancelar) {
            w.Descargar();
            return resultado;
        }
        if (!gOpenFlag) {
            // A new series starts at once.
            Intentos = 10;
            w.EstablecerProgreso(0);
            continue;
        }
        w.Descargar();
        return true;
    }
}

}  // namespace ixo
