#pragma once
// The run-time error model: an error has a number, a description and a source, like the
// suite's run-time errors. Code that "raises" throws ErrorEjecucion; procedures with an error
// trap run their steps through Trampa, which asks what to do and retries, skips or leaves.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace ixo {

struct DatosError {
    std::int32_t Numero = 0;
    std::string Descripcion;
    std::string Origen;
};

class ErrorEjecucion : public std::runtime_error {
public:
    ErrorEjecucion(std::int32_t numero, std::string descripcion, std::string origen = {})
        : std::runtime_error(descripcion), datos_{numero, std::move(descripcion), std::move(origen)} {}
    explicit ErrorEjecucion(DatosError d) : std::runtime_error(d.Descripcion), datos_(std::move(d)) {}
    const DatosError& Datos() const { return datos_; }
    std::int32_t Numero() const { return datos_.Numero; }

private:
    DatosError datos_;
};

// Thrown by the dialog layer when the program is ended at once; nothing should catch it
// except the outermost frame (the GUI's main, the headless tool, or a test).
struct ProgramaTerminado {
    int codigo = 0;
};

// Well-known numbers.
namespace nro_error {
inline constexpr std::int32_t SubindiceFueraDeRango = 9;
inline constexpr std::int32_t TipoNoCoincide = 13;
inline constexpr std::int32_t ArchivoNoEncontrado = 53;
inline constexpr std::int32_t UsoInvalidoDeNull = 94;
inline constexpr std::int32_t ErrorDeAplicacion = 5;  // invalid procedure call or argument
inline constexpr std::int32_t ErrorInterno = 51;
}  // namespace nro_error

// The current run-time error of this thread (what the suite calls Err): set by a trap when it
// catches, read by reporters, cleared by Limpiar.
DatosError& Err();
void LimpiarErr();

// Converts whatever an operation threw into the run-time error it stands for.
DatosError ErrorDeExcepcion(std::exception_ptr e);

enum class AccionTrampa { Reintentar, Continuar, Salir };

// The operator's answer of an error question (4 Reintentar, 5 Ignorar, anything else leaves).
AccionTrampa AccionPorRespuesta(int respuesta);

// Runs a procedure's steps under one error trap. Each Paso runs its step; when it throws a
// run-time error, the handler decides: repeat the step, go on with the next one, or leave
// (every later Paso is then skipped and Salio() is true). ProgramaTerminado passes through.
//
//   Trampa t([&](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, 2, "Rutina")); });
//   t.Paso([&] { ... });
//   if (t.Salio()) return valorPorDefecto;
class Trampa {
public:
    using Manejador = std::function<AccionTrampa(const DatosError&)>;
    explicit Trampa(Manejador alFallar) : alFallar_(std::move(alFallar)) {}

    // Returns true when the step completed, false when it was skipped or the trap was left.
    bool Paso(const std::function<void()>& paso);
    bool Salio() const { return salio_; }
    // Number of times the handler has been called so far.
    int Fallos() const { return fallos_; }

private:
    Manejador alFallar_;
    bool salio_ = false;
    int fallos_ = 0;
};

}  // namespace ixo
