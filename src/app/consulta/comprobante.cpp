/*
 * Turns one AFIP query answer into a typed Comprobante and answers two questions about it for the
 * recording. Integer fields go through the strict numeric reading, with a blank read as 0. Amounts
 * go through the helper library's amount conversion, with a blank read as zero. The rate and tax
 * rows are copied one by one. When the answer has no rows but does have a non-zero first amount, a
 * single row is built from that amount instead.
 */
#include "app/consulta/comprobante.h"

#include "afip/tablas.h"
#include "app/consulta/formato.h"
#include "common/errores.h"
#include "common/texto.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;

namespace {

// An amount as AFIP writes it (dot decimals); absent reads as 0, anything else is a mismatch.
Moneda ImporteAfip(const std::string& t) {
    if (Recortar(t).empty()) return {};
    return Importe(t);
}

// Blank reads as 0. Otherwise NumeroEstricto raises a type mismatch on any non-numeric text, and
// Redondear rounds half to even and raises an overflow past int: "5" gives 5, "2.5" gives 2.
int EnteroAfip(const std::string& t) {
    if (Recortar(t).empty()) return 0;
    return Redondear<int>(NumeroEstricto(t));
}

}  // namespace

std::optional<Moneda> PorcentajeAlicuota(int id) {
    switch (id) {
        case 3: return Moneda::DesdeEntero(0);
        // The value is in ten-thousandths, so 105000 is 10.5 %.
        case 4: return Moneda::DesdeDiezmilesimos(105000);
        case 5: return Moneda::DesdeEntero(21);
        case 6: return Moneda::DesdeEntero(27);
        case 8: return Moneda::DesdeEntero(5);
        case 9: return Moneda::DesdeDiezmilesimos(25000);
        // Any other code, such as 1, 2 or 7, has no percentage, and callers decide the fallback.
        default: return std::nullopt;
    }
}

bool Comprobante::EnPesos() const {
    // Trimmed and upper-cased first, so " pes " counts as pesos, and so does a blank currency.
    const std::string m = texto::Mayusculas(Recortar(MonedaId));
    return m.empty() || m == "PES";
}

Moneda Comprobante::AlicuotaPrincipal() const {
    // The strict > keeps the first row among rows with equal bases.
    const AlicuotaIva* mayor = nullptr;
    for (const AlicuotaIva& a : Alicuotas)
        if (!mayor || a.BaseImp > mayor->BaseImp) mayor = &a;
    // No rate rows, or a total VAT of zero, gives 0 whatever the rows say.
    if (!mayor || Iva == Moneda{}) return {};
    return PorcentajeAlicuota(mayor->Id).value_or(Moneda{});
}

Comprobante ComprobanteDeConsulta(const CpteConsultado& c, const std::string& tc, const std::string& letra) {
    Comprobante r;
    r.TipoAfip = EnteroAfip(c.CpteTipo);
    // An empty result means AfipCpte has no suite code for this number.
    r.Tc = afip::AfipCpte(r.TipoAfip);
    if (r.Tc.empty()) r.Tc = tc;  // a type AFIP's code does not name: the range's
    r.Letra = letra;
    // Unlike EnteroAfip, a blank point of sale or number is not read as 0: NumeroEstricto raises a
    // type mismatch.
    r.PtoVta = Redondear<std::int32_t>(NumeroEstricto(c.PtoVta));
    r.Numero = Redondear<std::int64_t>(NumeroEstricto(c.CpteDesde));
    // Built from AFIP's raw text: "7", "53" and "A" give "000700000053A". Non-numeric text is kept
    // as it is, unpadded.
    r.Clave = FormatoCeros(c.PtoVta, 4) + FormatoCeros(c.CpteDesde, 8) + letra;
    r.Cae = c.Cae;
    r.Fecha = Recortar(c.fecha);
    r.Vencimiento = Recortar(c.vencimiento);
    r.Concepto = EnteroAfip(c.concepto);
    r.DocTipo = EnteroAfip(c.DocTipo);
    r.DocNro = c.DocNro;
    r.MonedaId = c.Moneda;
    r.Cotizacion = c.Cotizacion;
    r.Resultado = c.Resultado;
    r.EmisionTipo = c.EmisionTipo;
    r.Total = ImporteAfip(c.total);
    r.Neto = ImporteAfip(c.neto);
    r.NoGravado = ImporteAfip(c.ImpTotConc);
    r.Exento = ImporteAfip(c.exento);
    r.Iva = ImporteAfip(c.iva);
    r.Tributos = ImporteAfip(c.tributos);
    for (const IvaConsultado& i : c.Ivas) r.Alicuotas.push_back({EnteroAfip(i.Id), ImporteAfip(i.BaseImp), ImporteAfip(i.Importe)});
    // An answer that named only its first rate (a stand-in of the service): that rate carries
    // the whole net, at the general rate when its code is missing.
    if (c.Ivas.empty() && !Recortar(c.iva1_importe).empty() && ImporteAfip(c.iva1_importe) != Moneda{})
        r.Alicuotas.push_back({Recortar(c.iva1_alic).empty() ? 5 : EnteroAfip(c.iva1_alic), r.Neto, ImporteAfip(c.iva1_importe)});
    for (const TributoConsultado& t : c.Tributos)
        r.OtrosTributos.push_back({EnteroAfip(t.Id), t.Desc, ImporteAfip(t.BaseImp), ImporteAfip(t.Importe)});
    // The built tax row has code 0, no description and a zero base; only its amount is known.
    if (c.Tributos.empty() && !Recortar(c.tributo1_importe).empty() && ImporteAfip(c.tributo1_importe) != Moneda{})
        r.OtrosTributos.push_back({0, "", {}, ImporteAfip(c.tributo1_importe)});
    return r;
}

}  // namespace ixo::consulta
