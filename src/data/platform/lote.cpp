/*
 * Counts nested transactions and runs a batch through an engine that takes one statement at a
 * time. NivelTransaccion keeps a counter, checks it against the engine before each step, and sends
 * only the outermost BEGIN and COMMIT through MotorLote::Verbo. EjecutarLote prepares every
 * runnable statement of a multi-statement batch first, then runs them in order. It hands
 * transaction verbs to the NivelTransaccion and everything else to prepared statements, collecting
 * errors until one arrives that ends the batch.
 */
#include "data/platform/lote.h"

#include "data/platform/sqlite/errors.h"

namespace ixo::db {

namespace {
// Builds the error for a COMMIT or ROLLBACK with no open transaction. EjecutarLote recognizes it
// by its NativeError and lets the batch continue.
DbError SinTransaccion(bool commit, const char* origen) {
    DbError e;
    e.Number = hr::Unspecified;
    e.SQLState = "25000";
    e.NativeError = commit ? 3902 : 3903;
    e.Description = commit ? "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."
                           : "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.";
    e.Source = origen;
    return e;
}
}  // namespace

void NivelTransaccion::Iniciar(MotorLote& m) {
    // Sincronizar runs first so that a count left over from an engine-side rollback does not hold
    // back the BEGIN.
    Sincronizar(m);
    // IMMEDIATE: the write lock now, waiting on the busy time-out, rather than a read lock that
    // fails at once with SQLITE_BUSY when it must become a write lock under another writer.
    if (nivel_ == 0) m.Verbo("BEGIN IMMEDIATE");
    ++nivel_;
}

void NivelTransaccion::Confirmar(MotorLote& m) {
    Sincronizar(m);
    if (nivel_ == 0) throw FalloProveedor(SinTransaccion(true, origen_));
    // Inner commits only lower the count: at level 2 the first call goes to 1 silently and the
    // second sends COMMIT.
    if (nivel_ == 1) m.Verbo("COMMIT");
    --nivel_;
}

void NivelTransaccion::Deshacer(MotorLote& m) {
    Sincronizar(m);
    if (nivel_ == 0) throw FalloProveedor(SinTransaccion(false, origen_));
    // The count is zeroed before ROLLBACK is sent, so it is reset even if Verbo throws.
    nivel_ = 0;
    m.Verbo("ROLLBACK");
}

void NivelTransaccion::Sincronizar(MotorLote& m) {
    if (nivel_ > 0 && !m.TransaccionAbierta()) nivel_ = 0;
}

ResultadoEjecucion EjecutarLote(const std::vector<sqlite::Sentencia>& lote, MotorLote& motor, NivelTransaccion& nivel) {
    using sqlite::Clase;
    ResultadoEjecucion r;
    // There is one slot per statement. A slot stays null for transaction verbs and for statements
    // whose early preparation failed without a syntax error.
    std::vector<std::unique_ptr<SentenciaPreparada>> preparadas(lote.size());
    auto ejecutable = [](Clase c) { return c == Clase::Consulta || c == Clase::Accion || c == Clase::Otra; };
    // A single statement skips the first pass and is prepared only when it runs.
    if (lote.size() > 1) {
        for (std::size_t i = 0; i < lote.size(); ++i) {
            if (!ejecutable(lote[i].clase)) continue;
            try {
                preparadas[i] = motor.Preparar(lote[i]);
            } catch (const FalloProveedor& f) {
                // A syntax error aborts before anything has run; any other preparation error is
                // dropped and retried in the main loop.
                if (!f.Errores().empty() && sqlite::EsSintaxis(f.Errores().front())) throw;
                // Otherwise decided when the statement runs (it may need an earlier one).
            }
        }
    }
    std::vector<DbError> errores;
    for (std::size_t i = 0; i < lote.size(); ++i) {
        const auto& s = lote[i];
        try {
            switch (s.clase) {
                case Clase::Iniciar: nivel.Iniciar(motor); break;
                case Clase::Confirmar: nivel.Confirmar(motor); break;
                case Clase::Deshacer: nivel.Deshacer(motor); break;
                case Clase::Nada: break;
                default: {
                    // A failure to prepare here is caught below, just like a failure while
                    // running.
                    if (!preparadas[i]) preparadas[i] = motor.Preparar(s);
                    ResultadoSentencia x = preparadas[i]->Ejecutar();
                    preparadas[i].reset();
                    // Only action statements set the count, and a later one overwrites an earlier
                    // one; likewise the last cursor returned wins.
                    if (s.clase == Clase::Accion) r.registrosAfectados = static_cast<std::int32_t>(x.cambios);
                    if (x.cursor) r.cursor = std::move(x.cursor);
                }
            }
        } catch (const FalloProveedor& f) {
            errores.insert(errores.end(), f.Errores().begin(), f.Errores().end());
            // Resynchronizes so that a rollback the engine made by itself is reflected before the
            // next statement.
            nivel.Sincronizar(motor);
            // The batch continues only when the first error ends just its statement or is a
            // no-transaction error. For example, a stray COMMIT records 3902 and the next
            // statement still runs.
            bool sigue = !f.Errores().empty() && (sqlite::TerminaSoloLaSentencia(f.Errores().front()) ||
                                                  f.Errores().front().NativeError == 3902 || f.Errores().front().NativeError == 3903);
            if (!sigue) break;
        }
    }
    if (!errores.empty()) throw FalloProveedor(std::move(errores));
    return r;
}

}  // namespace ixo::db
