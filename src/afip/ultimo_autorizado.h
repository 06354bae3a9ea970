#pragma once
// The last voucher number AFIP authorised for one voucher type and point of sale, so that a range
// query can run up to it ("Hasta el último autorizado").
#include <cstdint>
#include <optional>
#include <string>

namespace ixo::afip {

// FECompUltimoAutorizado with the settings and the cached "wsfe" ticket of the voucher query
// (renewed once when AFIP rejects it). The number (0 when the point of sale has none yet);
// nothing with HayError true and the operator's text in MensajeError on a failure; nothing with
// the flag untouched when the operator left after a run-time error report.
std::optional<std::int64_t> UltimoComprobanteAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                        const std::string& UnidadNegocio, bool& HayError,
                                                        std::string& MensajeError);

}  // namespace ixo::afip
