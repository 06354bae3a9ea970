/*
 * Shared conversions and reads. NumeroEstricto checks the characters itself before handing the
 * text to Moneda::Parse. FormatoCeros pads through Ceros and falls back to the original text on
 * any error. HayFila and AbrirParaGrabar wrap the data-access layer's reads, differing in whether
 * a read that fails to open raises.
 */
#include "app/consulta/formato.h"

#include <optional>

#include "common/generales.h"
#include "common/texto.h"
#include "servicios/clientes.h"
#include "servicios/sentencias.h"

namespace ixo::consulta::interno {

using texto::Recortar;

double NumeroEstricto(const std::string& s) {
    const std::string t = Recortar(s);
    // A sign is allowed only at position 0, and at most one '.' or ',' is allowed; at least one
    // digit must appear. So "-", "1.2.3" and "1e5" raise.
    bool valido = !t.empty(), digito = false, separador = false;
    for (std::size_t i = 0; i < t.size() && valido; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') digito = true;
        else if ((c == '-' || c == '+') && i == 0) continue;
        else if ((c == '.' || c == ',') && !separador) separador = true;
        else valido = false;
    }
    auto m = valido && digito ? Moneda::Parse(t) : std::nullopt;
    if (!m) throw ErrorEjecucion(nro_error::TipoNoCoincide, "No coinciden los tipos");
    return m->ComoDouble();
}

std::string Ceros(std::int64_t v, int ancho) {
    // The magnitude is padded and the sign put back, so Ceros(-5, 3) gives "-005".
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < ancho) s.insert(0, static_cast<std::size_t>(ancho - static_cast<int>(s.size())), '0');
    return v < 0 ? "-" + s : s;
}

std::string FormatoCeros(const std::string& t, int ancho) {
    try {
        // A blank text is returned untouched, spaces included. A type mismatch or overflow also
        // returns the text unchanged.
        if (Recortar(t).empty()) return t;
        return Ceros(Redondear<std::int64_t>(NumeroEstricto(t)), ancho);
    } catch (const ErrorEjecucion&) {
        return t;
    }
}

std::string TextoDoble(Moneda m) { return Variant(m.ComoDouble()).Texto(); }

Moneda Importe(const std::string& t) { return Generales().TextoAImporte(t); }

std::string Literal(const std::string& v) { return "'" + DentroDeComillas(v) + "'"; }

void AbrirParaGrabar(const std::string& sql, db::Recordset& rs, int cursor, int bloqueo) {
    std::string s = sql;
    DB().AbrirRecordset(s, rs, nullptr, cursor, bloqueo);
    if (rs.State() != db::adStateOpen)
        throw ErrorEjecucion(db::hr::ObjectClosed, "No se pudo leer la base de datos: " + sql, "CmdAgregar_Click");
}

bool HayFila(const std::string& sql, int cursor, int bloqueo, bool estricto) {
    db::Recordset rs;
    std::string s = sql;
    // Not strict: a read that does not open reads as no row. The recordset is closed either way.
    if (estricto) AbrirParaGrabar(sql, rs, cursor, bloqueo);
    else DB().AbrirRecordset(s, rs, nullptr, cursor, bloqueo);
    const bool hay = rs.State() == db::adStateOpen && !rs.EOF();
    DB().CierraRecordset(rs);
    return hay;
}

bool ClientePorDocumento(const std::string& documento, std::string& codigo, std::string& nombre) {
    std::string doc = documento;
    // The code is assigned before the existence check, so it is set even when the function returns
    // false. The name is left untouched then.
    codigo = CodigoPorDocumento(doc, true);
    db::Recordset rs;
    if (!ExisteCliPro("VT_CLIENTES", codigo, &rs, true, 0)) return false;
    nombre = rs.State() == db::adStateOpen && !rs.EOF() ? Generales().CampoATexto(rs.Fields("razon_social")) : "";
    return true;
}

}  // namespace ixo::consulta::interno
