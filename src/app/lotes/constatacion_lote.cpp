/*
 * Verifies a batch of received vouchers against AFIP and renders the result as list rows and CSV.
 * ConstatarLote opens the Constatador once, then, in file order, builds one request per voucher
 * with the company as receiver, keeps AFIP's answer or the reason there was none, colours it
 * through ColorDe and adds it to the counts and amounts of its verdict. Afip is the production
 * Constatador; each of its calls goes straight to one afip::SesionConstatacion, so Abrir must
 * succeed before CuitEmpresa or Constatar are used. FilasConstatacion turns a result into rows
 * under TitulosConstatacion's twelve columns, and EscribirCsvConstatacion writes them with the
 * totals rows.
 */
#include "app/lotes/constatacion_lote.h"

#include "app/lotes/csv.h"
#include "common/texto.h"

namespace ixo::lotes {

namespace {

// Adapter over one session object; it adds no rules of its own, so the batch's behaviour is the
// same with a test Constatador.
class Afip : public Constatador {
public:
    bool Abrir(std::string& Mensaje) override { return s_.Abrir(Mensaje); }
    std::string CuitEmpresa() const override { return s_.CuitEmpresa(); }
    afip::RespuestaConstatacion Constatar(const afip::PedidoConstatacion& p) override { return s_.Constatar(p); }

private:
    afip::SesionConstatacion s_;
};

// Any value that is not exactly eight characters is returned unchanged, e.g. "20240315" becomes
// "15/03/2024".
std::string FechaDMA(const std::string& f) {  // YYYYMMDD -> DD/MM/YYYY
    return f.size() == 8 ? f.substr(6, 2) + "/" + f.substr(4, 2) + "/" + f.substr(0, 4) : f;
}

// Two-decimal text of the magnitude, e.g. -1210.5 gives "1210.50".
std::string Abs(Moneda m) { return (m < Moneda{} ? -m : m).Texto(2); }

}  // namespace

std::unique_ptr<Constatador> ConstatadorAfip() { return std::make_unique<Afip>(); }

Color ColorDe(bool constatada, const std::string& resultado, const std::string& observaciones) {
    if (!constatada || resultado == "R") return Color::Rojo;
    // Observations are trimmed first, so an "A" whose observations are only blanks is still green.
    if (resultado == "A" && texto::Recortar(observaciones).empty()) return Color::Verde;
    if (resultado == "A" || resultado == "O") return Color::Ambar;
    return Color::Rojo;  // a verdict this program does not know is not taken as approval
}

std::string ModoDe(const FilaMisComprobantes& f) {
    return f.TipoAutorizacion.empty() ? "CAE" : f.TipoAutorizacion;
}

ResultadoConstatacion ConstatarLote(const std::vector<FilaMisComprobantes>& filas, Constatador& c,
                                    const std::function<void(std::size_t, std::size_t)>& progreso,
                                    const std::function<bool()>& detener) {
    ResultadoConstatacion r;
    // On failure the result keeps Abierta false, no rows and Mensaje from Abrir, and no voucher is
    // sent.
    if (!c.Abrir(r.Mensaje)) return r;
    r.Abierta = true;
    const std::string cuit = c.CuitEmpresa();
    for (std::size_t i = 0; i < filas.size(); ++i) {
        // Asked before each voucher, so after a stop Filas holds exactly the vouchers already sent
        // and the totals match them.
        if (detener && detener()) {
            r.Detenido = true;
            break;
        }
        const FilaMisComprobantes& f = filas[i];
        afip::PedidoConstatacion p;
        p.Modo = ModoDe(f);
        p.CuitEmisor = f.NroDocEmisor;
        p.PtoVta = f.PtoVta;
        p.TipoCbte = f.TipoAfip;
        p.Numero = f.NumeroDesde;
        p.Fecha = f.Fecha;
        // AFIP takes the total without sign, credit notes included.
        p.Importe = Abs(f.Total);
        p.CodAutorizacion = f.CodAutorizacion;
        // "80" is the code TipoDoc gives for "cuit"; the receiver is always the company's own CUIT
        // from the open session.
        p.DocTipoReceptor = "80";
        p.DocNroReceptor = cuit;
        const afip::RespuestaConstatacion a = c.Constatar(p);
        FilaConstatada fc;
        fc.Fila = f;
        fc.Modo = p.Modo;
        fc.Constatada = a.Respondio;
        // Without an answer the verdict stays empty and Observaciones carries the error, so
        // ColorDe gives red and the list shows why.
        fc.Resultado = a.Respondio ? a.Resultado : "";
        fc.Observaciones = a.Respondio ? a.Observaciones : a.Error;
        fc.color = ColorDe(fc.Constatada, fc.Resultado, fc.Observaciones);
        TotalesConstatacion& t = r.Totales;
        // Totals add the signed total, so credit notes lower the sums; any verdict other than "A"
        // or "O" is counted under R, as ColorDe colours it red.
        if (!fc.Constatada) ++t.SinConstatar, t.ImporteSinConstatar += f.Total;
        else if (fc.Resultado == "A") ++t.A, t.ImporteA += f.Total;
        else if (fc.Resultado == "O") ++t.O, t.ImporteO += f.Total;
        else ++t.R, t.ImporteR += f.Total;
        r.Filas.push_back(std::move(fc));
        // Called after the row is stored, e.g. (3, 10) once the third of ten vouchers is in Filas.
        if (progreso) progreso(i + 1, filas.size());
    }
    return r;
}

std::vector<std::string> TitulosConstatacion() {
    return {"Línea", "Fecha",       "Tipo",    "Punto de Venta", "Número",    "Cód. Autorización",
            "Modo",  "CUIT Emisor", "Emisor",  "Imp. Total",     "Resultado", "Observaciones"};
}

std::vector<std::vector<std::string>> FilasConstatacion(const ResultadoConstatacion& r, bool conTotales) {
    std::vector<std::vector<std::string>> v;
    for (const FilaConstatada& c : r.Filas) {
        const FilaMisComprobantes& f = c.Fila;
        v.push_back({std::to_string(f.Linea), FechaDMA(f.Fecha), std::to_string(f.TipoAfip), std::to_string(f.PtoVta),
                     std::to_string(f.NumeroDesde), f.CodAutorizacion, c.Modo, f.NroDocEmisor, f.DenominacionEmisor,
                     f.Total.Texto(2), c.Constatada ? c.Resultado : "sin constatar", c.Observaciones});
    }
    if (conTotales) {
        const TotalesConstatacion& t = r.Totales;
        // Each totals row has twelve fields to line up with TitulosConstatacion: the count under
        // "Emisor", the amount under "Imp. Total" and the verdict under "Resultado".
        auto total = [&](const char* que, int n, Moneda m) {
            v.push_back({"TOTAL", "", "", "", "", "", "", "", std::to_string(n) + " comprobantes", m.Texto(2), que, ""});
        };
        total("A", t.A, t.ImporteA);
        total("O", t.O, t.ImporteO);
        total("R", t.R, t.ImporteR);
        // A, O and R rows are always written, even with zero vouchers; the unverified row only
        // when there is one.
        if (t.SinConstatar) total("sin constatar", t.SinConstatar, t.ImporteSinConstatar);
    }
    return v;
}

void EscribirCsvConstatacion(std::ostream& o, const ResultadoConstatacion& r) {
    EscribirCsv(o, TitulosConstatacion(), FilasConstatacion(r, true));
}

}  // namespace ixo::lotes
