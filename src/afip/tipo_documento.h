#pragma once
// AFIP's document type for one of the suite's document codes.
#include <cstdint>
#include <string>

namespace ixo::afip {

// "1" CUIT 80, "2" CUIL 86, "3" DNI 96, "4" L.E. 89, "80" 80. Any other code is looked up in
// TA_TIPODOCUMENTO of DB() and its DESCRIPCION matched, without points, blanks, underscores or
// letter case, against CUIT 80, CUIL 86, CDI 87, LE 89, LC 90, CI EXTRANJERA 91, DNI 96,
// PASAPORTE 94; anything else, or no row, gives 99 (other).
std::int16_t CodigoTipoDocumento(const std::string& Codigo);

}  // namespace ixo::afip
