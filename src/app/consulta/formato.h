#pragma once
// Small conversions and reads shared by the pieces of the main window's logic: the suite's strict
// numeric reading, zero padding, literals and the lookups that the list and the detail share.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "common/errores.h"
#include "common/variant.h"
#include "data/db_dll.h"

namespace ixo::consulta::interno {

// The whole trimmed text as a number (sign, digits, one decimal separator), like the suite's
// numeric conversions: anything else is a type mismatch (error 13).
double NumeroEstricto(const std::string& s);

// Rounded half to even, as the suite rounds; out of range is an overflow (error 6).
template <class Entero>
Entero Redondear(double v) {
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<Entero>::min()) ||
        r > static_cast<double>(std::numeric_limits<Entero>::max()))
        throw ErrorEjecucion(6, "Desbordamiento");
    return static_cast<Entero>(r);
}

// v with at least `ancho` digits ("0000" / "00000000" formats).
std::string Ceros(std::int64_t v, int ancho);
// A text formatted "0000" / "00000000": numbers are padded, an empty text stays empty and any
// other text is left as it is.
std::string FormatoCeros(const std::string& t, int ancho);
// The default decimal text of a double, as the totals row shows its sums.
std::string TextoDoble(Moneda m);
// TextoAImporte of the helper library.
Moneda Importe(const std::string& t);
// Text inside a quoted literal: an apostrophe can no longer end it early.
std::string Literal(const std::string& v);

// Whether the statement returns a row. With `estricto`, a read that cannot be opened raises
// instead of reading as "no row" (the recording must not go on from a failed read).
bool HayFila(const std::string& sql, int cursor = db::adOpenForwardOnly, int bloqueo = db::adLockReadOnly,
             bool estricto = false);
// Opens a read the recording depends on; raises when the data-access layer could not open it.
void AbrirParaGrabar(const std::string& sql, db::Recordset& rs, int cursor = db::adOpenForwardOnly,
                     int bloqueo = db::adLockReadOnly);
// Customer code and name of a document number, as the list and the detail show them.
bool ClientePorDocumento(const std::string& documento, std::string& codigo, std::string& nombre);

}  // namespace ixo::consulta::interno
