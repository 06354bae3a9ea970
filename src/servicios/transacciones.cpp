/*
 * Runs a list of statements as one transaction batch on DB() and reports the outcome through
 * output parameters. The batch is sent outside the trap, so its success is judged only from the
 * connection's errors collection afterwards, which decides between COMMIT and a ROLLBACK plus an
 * AUX_ERR row. The remaining steps run under a Trampa reporting to AvisoError.
 */
#include "servicios/transacciones.h"

#include "common/aviso_error.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "servicios/error_aux.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

namespace {
// Runs a statement whose failure the procedure does not care about.
void EjecutarSinTrampa(const std::string& sql) {
    // The call below may change its argument, so it gets a copy; a thrown ErrorEjecucion is
    // dropped because the errors collection is read afterwards.
    std::string s = sql;
    try {
        DB().EjecutaConsultaSQL(s);
    } catch (const ErrorEjecucion&) {
    }
}
}  // namespace

std::int32_t GActualizarDatoScript(const std::vector<std::string>& Sentencias, bool& HayError,
                                   std::int32_t& NumeroError, bool IgnorarDuplicado, bool IgnorarRestriccion,
                                   std::string& Script, std::string& Descripcion, bool Mostrar) {
    const std::string CR(1, texto::CR);
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "GActualizarDatoScript")); });
    HayError = false;
    std::string unidas;
    t.Paso([&] {
        for (const std::string& s : Sentencias)
            if (!texto::Recortar(s).empty()) unidas += CR + s;
    });
    // No non-blank statement: returns 0 without touching NumeroError, Script or Descripcion.
    if (t.Salio() || unidas.empty()) return 0;
    t.Paso([&] { Script = "BEGIN TRANSACTION " + CR + CR + unidas + CR; });
    if (t.Salio()) return 0;

    // A closed connection fails a statement without a word in the errors collection: the batch
    // would read as committed when nothing ran.
    bool conectado = false;
    t.Paso([&] { conectado = DB().ExisteCnn() && DB().gCnn().State() == db::adStateOpen; });
    if (!conectado) {
        HayError = true;
        NumeroError = db::hr::ConnectionUnusable;
        Descripcion = std::to_string(NumeroError) + " : No hay conexión con la base de datos." + texto::CRLF;
        if (Mostrar) dialogos().MsgBox(Descripcion, vbCritical + vbOKOnly, "Aviso al Operador!");
        return NumeroError;
    }

    // The batch goes as built; Script keeps that text (an Oracle run would empty its argument).
    EjecutarSinTrampa(Script);

    std::string mensaje;
    t.Paso([&] {
        db::Errors& errores = DB().gCnn().GetErrors();
        if (errores.Empty()) {
            NumeroError = 0;
            return;
        }
        const db::DbError primero = errores.Item(0);
        NumeroError = primero.NativeError;
        HayError = true;
        // With several errors the last is left out: 3 errors give lines for items 0 and 1, while a
        // single error gives its one line.
        const std::size_t lineas = errores.Count() == 1 ? 1 : errores.Count() - 1;
        for (std::size_t i = 0; i < lineas; ++i)
            mensaje += std::to_string(errores.Item(i).NativeError) + " : " + errores.Item(i).Description + texto::CRLF;
        Descripcion = mensaje;
        // A tolerated duplicate or constraint error clears mensaje, so GrabaErrorAux below gets an
        // empty description and no box is shown; HayError stays true.
        if ((IgnorarDuplicado && NumeroError == db::nativo::ClaveDuplicada) ||
            (IgnorarRestriccion && NumeroError == db::nativo::Restriccion)) {
            Descripcion = primero.Description;
            mensaje.clear();
        }
        // Cleared so the next batch starts from an empty collection and only its own errors count.
        errores.Clear();
    });
    if (t.Salio()) return NumeroError;

    if (HayError) {
        // Run outside the trap: a failing rollback is dropped and does not reach AvisoError.
        EjecutarSinTrampa("ROLLBACK TRANSACTION");
        t.Paso([&] { GrabaErrorAux(Script, NumeroError, mensaje); });
        t.Paso([&] {
            if (!texto::Recortar(mensaje).empty() && Mostrar)
                dialogos().MsgBox(mensaje, vbCritical + vbOKOnly, "Aviso al Operador!");
        });
    } else {
        t.Paso([&] {
            std::string confirmar = "COMMIT TRANSACTION";
            DB().EjecutaConsultaSQL(confirmar);
        });
    }
    return NumeroError;
}

}  // namespace ixo
