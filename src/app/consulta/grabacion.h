#pragma once
// Recording one voucher locally: its electronic-voucher row and its sales accounting entry under
// the next free entry number, or, when the entry already exists, the CAE stamped on it. The
// voucher's row and its entry are one unit: both are written or neither.
#include <cstdint>
#include <functional>
#include <string>

#include "app/consulta/comprobante.h"

namespace ixo::consulta {

enum class ResultadoGrabacion {
    NadaSeleccionado,  // no voucher on screen
    Grabado,           // electronic-voucher row and its new entry written
    Sellado,           // electronic-voucher row written, the existing entry stamped with the CAE
    Error,             // nothing written (the operator saw why)
    YaExiste,          // the CAE was already recorded (listed so, or by another workstation since): nothing done
};

// Entry numbering (month, period) -> number; 0 after a failure. Tests stand in for another
// workstation with it.
using NumeradorAsientos = std::function<std::int32_t(const std::string& mes, const std::string& periodo)>;

// Records `c` on DB(). Failures are shown to the operator (message box or the routine's error
// report) and leave nothing of the voucher written. `numerador` empty: ProximoNumeroAsiento.
ResultadoGrabacion GrabarComprobante(const Comprobante& c, const NumeradorAsientos& numerador = {});

// The next free entry number of the month, period and record type; 0 after a failure the
// operator did not retry or skip.
std::int32_t ProximoNumeroAsiento(const std::string& MesOperativo, const std::string& Periodo,
                                  const std::string& TipoReg = {});

}  // namespace ixo::consulta
