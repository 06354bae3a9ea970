#pragma once
// Date helpers: the fixed formats the system writes dates with, and the date and time as the
// database server sees it.
#include <optional>
#include <string>

#include "common/variant.h"

namespace ixo {

// Format texts (codes: dd day, mm month or minutes right after hh, yy/yyyy year, hh 00-23, ss).
std::string FormatoFechaHora();  // "dd/mm/yy hh:mm"
std::string FormatoFecha();      // "dd/mm/yy"
std::string FormatoHora();       // "hh:mm"

// The date written with a format text; characters that are no code stand as they are.
std::string FormatearFecha(const FechaHora& f, const std::string& formato);

// The server's current date and time to the whole second ("select  getDate() as fecha" on DB()).
// Without a row: with gUtilizarFechaDia the date of "FECHAOPERHASTA" when it reads as one,
// otherwise the workstation's clock. Failing steps are skipped; nothing is shown.
FechaHora FechaServidor();

// The value of the server's date column, written "dd/mm/yyyy hh:mm:ss" and read back (fractions
// of a second dropped); std::nullopt when it is no date.
std::optional<FechaHora> FechaDeServidor(const Variant& valor);
// The date FechaServidor gives when the server gives none.
FechaHora FechaSinServidor();

}  // namespace ixo
