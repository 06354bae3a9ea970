/*
 * Holds the per-thread current error and turns thrown exceptions into error data. ErrorEjecucion
 * keeps its own data, while bad_alloc, out_of_range and other std::exception map to fixed numbers.
 * Trampa::Paso records each failure in Err before asking its handler what to do.
 */
#include "common/errores.h"

#include <exception>
#include <new>

namespace ixo {

DatosError& Err() {
    // thread_local gives each thread its own Err, so traps on different threads do not overwrite
    // each other.
    thread_local DatosError actual;
    return actual;
}

void LimpiarErr() { Err() = DatosError{}; }

DatosError ErrorDeExcepcion(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const ErrorEjecucion& x) {
        return x.Datos();
    } catch (const std::bad_alloc&) {
        return {7, "Memoria insuficiente", ""};
    } catch (const std::out_of_range& x) {
        return {nro_error::SubindiceFueraDeRango, std::string("El subíndice está fuera del intervalo (") + x.what() + ")", ""};
    } catch (const std::exception& x) {
        return {nro_error::ErrorDeAplicacion, x.what(), ""};
    }
}

AccionTrampa AccionPorRespuesta(int respuesta) {
    if (respuesta == 4) return AccionTrampa::Reintentar;
    if (respuesta == 5) return AccionTrampa::Continuar;
    return AccionTrampa::Salir;
}

bool Trampa::Paso(const std::function<void()>& paso) {
    if (salio_) return false;
    for (;;) {
        try {
            paso();
            return true;
        } catch (const ProgramaTerminado&) {
            throw;
        } catch (...) {
            Err() = ErrorDeExcepcion(std::current_exception());
        }
        ++fallos_;
        // Reintentar loops to run the same step again. fallos_ counts every failure, retries
        // included.
        switch (alFallar_(Err())) {
            case AccionTrampa::Reintentar: continue;
            case AccionTrampa::Continuar: return false;
            case AccionTrampa::Salir: salio_ = true; return false;
        }
    }
}

}  // namespace ixo
