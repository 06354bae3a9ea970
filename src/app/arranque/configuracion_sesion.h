#pragma once
// Session configuration: the statistics connection with the command time-out it holds, and the
// company configuration values the run consults (see common/sesion.h for the values).
#include <string>

namespace ixo {

// Opens DBEstadisticas() on VL_ESTADISTICAS of the company's server (no window, no message) and
// sets gTimeOut from its "TimeOut" row, 45 when missing, zero or unreadable; a missing or zero
// row is (re)written with 0. Every step is attempted even when an earlier one failed.
void ConectarEstadisticas();

// gTablaConfiguracion, gTituloClientes, gConfidencialidad, gPeriodo and gUtilizarFechaDia from
// the company configuration ("SI" compared ignoring case, not trimmed). A failed step leaves its
// value unchanged.
void CargarConfiguracion();

// The leading number of a text (a text without one is 0) rounded half to even to a 16-bit
// integer, as the suite converts settings. False, and `destino` unchanged, when it does not fit.
bool EnteroCorto(const std::string& texto, int& destino);
bool EnteroCorto(double valor, int& destino);

}  // namespace ixo
