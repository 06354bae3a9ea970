#pragma once
// Shared by the transports' own files only.
#include "afip/ws/transporte.h"

namespace ixo::afip::ws {

// The answers set by SimularRespuestas (empty: a real server answers).
const RespuestaSimulada& RespuestasSimuladas();

}  // namespace ixo::afip::ws
