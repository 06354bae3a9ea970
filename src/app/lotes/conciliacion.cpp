/*
 * Reconciles AFIP's list of issued vouchers with the company database over the list's date span,
 * and turns the result into table rows or CSV. Conciliar reads the period's electronic-voucher
 * rows and ledger entries into Base, keyed by type, point of sale, number and letter. It fills in
 * the missing half of each voucher, then matches every AFIP row by CAE first and by number second,
 * reading the database again for anything outside the period. Rows missing or half-recorded go to
 * SoloAfip; matched rows with differing amounts, number or CAE go to Diferencias; unmatched
 * database vouchers of the period go to SoloBase. GrabarSoloAfip records one SoloAfip row, and
 * FilasConciliacion/EscribirCsvConciliacion lay out all three lists.
 */
#include "app/lotes/conciliacion.h"

#include <map>
#include <set>

#include "app/consulta/formato.h"
#include "app/lotes/csv.h"
#include "common/errores.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo::lotes {

namespace {

using consulta::interno::Ceros;
using consulta::interno::Literal;
using texto::Recortar;

// Key shared by both tables and AFIP's rows: type and letter trimmed and upper-cased, so "fc", 7,
// 101, "a" and "FC", 7, 101, "A" both key as FC|000700000101A.
std::string Llave(const std::string& tc, std::int32_t pv, std::int64_t nro, const std::string& letra) {
    return texto::Mayusculas(Recortar(tc)) + "|" + Ceros(pv, 4) + Ceros(nro, 8) + texto::Mayusculas(Recortar(letra));
}
std::string Llave(const CpteBase& c) { return Llave(c.Tc, c.PtoVta, c.Numero, c.Letra); }

// YYYYMMDD to DD/MM/YYYY by position; the string must hold at least 8 characters.
std::string DiaMesAnio(const std::string& f) { return f.substr(6, 2) + "/" + f.substr(4, 2) + "/" + f.substr(0, 4); }

// The day after a YYYYMMDD date, DD/MM/YYYY: the period's end taken whole, times of day included.
std::string DiaSiguiente(const std::string& f) {
    FechaHora d;
    // The day is increased first and checked afterwards: when Valida rejects it (past the month's
    // end) it rolls to day 1 of the next month, and month 13 rolls to January of the next year.
    d.anio = std::stoi(f.substr(0, 4)), d.mes = std::stoi(f.substr(4, 2)), d.dia = std::stoi(f.substr(6, 2)) + 1;
    if (!d.Valida()) d.dia = 1, ++d.mes;
    if (d.mes > 12) d.mes = 1, ++d.anio;
    return d.DiaMesAnio();
}

// A database value as YYYYMMDD, whether it holds a date or a date text. Anything that does not
// parse or is not a valid date gives "", which later matches no date range.
std::string FechaDe(const Variant& v) {
    std::optional<FechaHora> f;
    if (const FechaHora* p = v.SiFecha()) f = *p;
    else f = FechaHora::Parse(Recortar(v.Texto()));
    if (!f || !f->Valida()) return {};
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d%02d", f->anio, f->mes, f->dia);
    return b;
}

Moneda Abs(Moneda m) { return m < Moneda{} ? -m : m; }

// Cents, halves away from zero.
std::int64_t Centavos(Moneda m) {
    // Diezmilesimos are ten-thousandths, so 100 of them make a cent: 1.2350 is 12350, and (12350 +
    // 50) / 100 = 124 cents; -12350 gives (-12400) / 100 = -124.
    const std::int64_t v = m.Diezmilesimos();
    return v >= 0 ? (v + 50) / 100 : (v - 50) / 100;
}

// An amount of the voucher's currency in pesos at AFIP's rate ("872.5"), rounded to the cent.
std::optional<Moneda> EnPesos(Moneda m, const std::string& cotizacion) {
    const std::string t = Recortar(cotizacion);
    const std::size_t p = t.find('.');
    std::string entera = t.substr(0, p), fraccion = p == std::string::npos ? "" : t.substr(p + 1);
    // Only plain digits with an optional point are expected; an empty integer part, more than 9
    // integer digits or more than 6 decimals gives nothing, and the IVA then counts as differing.
    if (entera.empty() || entera.size() > 9 || fraccion.size() > 6) return std::nullopt;
    fraccion.resize(6, '0');
    // "872.5" splits into "872" and "5", padded to "500000", so the rate is 872500000 millionths.
    const std::int64_t millonesimas = std::stoll(entera) * 1'000'000 + std::stoll(fraccion);
    __extension__ typedef __int128 Entero128;
    // Ten-thousandths times millionths gives units of 1e-10, and a cent is 1e8 of them. Example:
    // 10.00 is 100000, and 100000 × 872500000 = 8.725e13, so (8.725e13 + 5e7) / 1e8 = 872500
    // cents, i.e. 8725.00. The 128-bit product keeps large amounts at high rates from overflowing
    // 64 bits.
    const Entero128 x = static_cast<Entero128>(m.Diezmilesimos()) * millonesimas;  // 1e-10 units
    const Entero128 kCentavo = 100'000'000;
    const Entero128 c = (x >= 0 ? x + kCentavo / 2 : x - kCentavo / 2) / kCentavo;
    return Moneda::DesdeDiezmilesimos(static_cast<std::int64_t>(c) * 100);
}

// One recordset open for the object's lifetime, closed by the destructor even when a caller throws
// while reading.
class Lectura {
public:
    explicit Lectura(const std::string& sql) {
        std::string s = sql;
        DB().AbrirRecordset(s, rs_);
        // A read that does not open would pass for "nothing recorded": every voucher would be
        // reported missing.
        if (rs_.State() != db::adStateOpen)
            throw ErrorEjecucion(3704, "No se pudo leer la base de datos de la empresa: " + sql);
    }
    ~Lectura() { DB().CierraRecordset(rs_); }
    bool Fin() const { return rs_.EOF(); }
    void Siguiente() { rs_.MoveNext(); }
    const Variant& Valor(const char* c) { return rs_.Fields(c).Value(); }
    std::string Texto(const char* c) {
        const Variant& v = Valor(c);
        // A NULL column reads as an empty, trimmed text and, below, as a zero amount, so missing
        // data compares like blanks or zeros.
        return v.EsNull() ? std::string() : Recortar(v.Texto());
    }
    Moneda Importe(const char* c) {
        const Variant& v = Valor(c);
        return v.EsNull() ? Moneda{} : v.Moneda();
    }

private:
    db::Recordset rs_;
};

// The database's vouchers by key.
class Base {
public:
    // One entry per key merges the electronic-voucher row and the ledger entry of the same
    // voucher.
    std::map<std::string, CpteBase> cptes;
    // Filled from both tables. An electronic row overwrites the key for its CAE, while a ledger
    // entry only adds a CAE not yet known.
    std::map<std::string, std::string> porCae;  // CAE -> key

    void LeerElectronicas(const std::string& donde) {
        Lectura l("SELECT * FROM V_MV_CPTE_ELECTRONICOS WHERE " + donde);
        for (; !l.Fin(); l.Siguiente()) {
            const std::string id = l.Texto("IdComprobante");
            if (texto::Largo(id) < 13) continue;  // not a voucher key this program writes
            CpteBase c;
            c.Tc = l.Texto("TC");
            // IdComprobante is read by position: 4 digits of point of sale, 8 of number, then the
            // letter.
            c.PtoVta = static_cast<std::int32_t>(std::stol("0" + id.substr(0, 4)));
            c.Numero = std::stoll("0" + id.substr(4, 8));
            c.Letra = id.substr(12, 1);
            // Agregar never replaces an existing entry: the second table's read fills in the same
            // CpteBase.
            CpteBase& b = Agregar(c);
            b.FilaElectronica = true;
            b.Cae = l.Texto("CAE");
            // With no CAE column value, IdRequerimiento stands in, and the range query looks that
            // column up by CAE too.
            if (b.Cae.empty()) b.Cae = l.Texto("IdRequerimiento");
            // The electronic row's date always wins; a ledger entry sets the date only when none
            // is known yet.
            b.Fecha = FechaDe(l.Valor("Fecha_Cpte"));
            b.Total = l.Importe("Imp_Total");
            b.Neto = l.Importe("Imp_NetoGrav");
            if (!b.Cae.empty()) porCae[b.Cae] = Llave(b);
        }
    }

    void LeerAsientos(const std::string& donde) {
        Lectura l("SELECT * FROM MV_ASIENTOS WHERE Secuencia = 1 AND " + donde);
        for (; !l.Fin(); l.Siguiente()) {
            CpteBase c;
            c.Tc = l.Texto("tc");
            const std::string s = l.Texto("Sucursal"), n = l.Texto("Numero");
            // Entries whose point of sale or number is not 1–12 plain digits cannot be keyed and
            // are skipped.
            if (!EsNumero(s) || !EsNumero(n)) continue;
            c.PtoVta = static_cast<std::int32_t>(std::stol(s));
            c.Numero = std::stoll(n);
            c.Letra = l.Texto("letra");
            CpteBase& b = Agregar(c);
            b.Asiento = true;
            if (b.Fecha.empty()) b.Fecha = FechaDe(l.Valor("Fecha"));
            const std::string cai = l.Texto("NROCAI");
            if (b.Cae.empty()) b.Cae = cai;
            if (!cai.empty() && !porCae.count(cai)) porCae[cai] = Llave(b);
            // Stored as absolute values, so credit notes booked negative compare with AFIP's
            // positive amounts. A zero LIVA_TOTAL falls back to CABIMPORTE.
            b.TotalAsiento = Abs(l.Importe("LIVA_TOTAL"));
            if (b.TotalAsiento == Moneda{}) b.TotalAsiento = Abs(l.Importe("CABIMPORTE"));
            b.NetoAsiento = Abs(l.Importe("LIVA_IMPNETOGRAV"));
            b.IvaAsiento = Abs(l.Importe("LIVA_ImpIVA") + l.Importe("LIVA_ImpIVA2") + l.Importe("LIVA_ImpIVA3") +
                               l.Importe("LIVA_ImpIVA4"));
        }
    }

    // Both parts of one voucher, wherever its date fell.
    void Completar(const std::string& llave) {
        auto it = cptes.find(llave);
        if (it == cptes.end()) return;
        // A copy, taken before the reads below add to or change the map.
        const CpteBase c = it->second;
        if (!c.FilaElectronica)
            LeerElectronicas("TC = " + Lit(c.Tc) + " AND IdComprobante = " + Lit(c.Clave()));
        if (!c.Asiento)
            LeerAsientos("TC = " + Lit(c.Tc) + " AND SUCURSAL = " + Lit(Ceros(c.PtoVta, 4)) + " AND NUMERO = " +
                         Lit(Ceros(c.Numero, 8)) + " AND LETRA = " + Lit(c.Letra));
    }

    static std::string Lit(const std::string& v) { return Literal(v); }

private:
    static bool EsNumero(const std::string& s) {
        // The 12-digit cap keeps the stol/stoll conversions in range.
        return !s.empty() && s.size() <= 12 && s.find_first_not_of("0123456789") == std::string::npos;
    }
    CpteBase& Agregar(const CpteBase& c) {
        // emplace leaves an existing entry untouched and returns it, whether or not it inserted.
        auto [it, nuevo] = cptes.emplace(Llave(c), c);
        return it->second;
    }
};

// Only these types count as electronic when deciding whether a ledger entry without an electronic
// row belongs in SoloBase.
bool TipoElectronico(const std::string& tc) {
    const std::string t = texto::Mayusculas(Recortar(tc));
    return t == "FC" || t == "ND" || t == "NC";
}

}  // namespace

const char* NombreLista(ListaConciliacion l) {
    switch (l) {
        case ListaConciliacion::SoloAfip: return "Solo en AFIP";
        case ListaConciliacion::SoloBase: return "Solo en la base";
        case ListaConciliacion::Diferencias: return "Importes distintos";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

ResultadoConciliacion Conciliar(const std::vector<FilaMisComprobantes>& filas) {
    ResultadoConciliacion r;
    // An empty list reads nothing from the database and returns an empty result with no dates.
    if (filas.empty()) return r;
    r.Desde = r.Hasta = filas.front().Fecha;
    std::set<std::int32_t> puntosDeVenta;
    for (const auto& f : filas) {
        // Fecha is YYYYMMDD, so string order is date order.
        r.Desde = std::min(r.Desde, f.Fecha);
        r.Hasta = std::max(r.Hasta, f.Fecha);
        puntosDeVenta.insert(f.PtoVta);
    }
    Base base;
    // Half-open span: from the first day up to, but not including, the day after the last, so rows
    // stamped with a time on the last day still count.
    const std::string desde = Base::Lit(DiaMesAnio(r.Desde)), hasta = Base::Lit(DiaSiguiente(r.Hasta));
    base.LeerElectronicas("Fecha_Cpte >= " + desde + " AND Fecha_Cpte < " + hasta);
    base.LeerAsientos("LIVA_TIPO = 'VENTAS' AND Fecha >= " + desde + " AND Fecha < " + hasta);
    // The vouchers of the period, before AFIP's rows bring in others dated elsewhere.
    std::vector<std::string> delPeriodo;
    // Keys taken before any matching: SoloBase reports only on these, never on vouchers pulled in
    // later from other dates.
    for (const auto& [llave, c] : base.cptes) delPeriodo.push_back(llave);
    // Every voucher of the period gets its missing half before matching, so one read outside the
    // period does not leave it reported as half-recorded.
    for (const auto& llave : delPeriodo) base.Completar(llave);

    std::set<std::string> vistas;
    for (const FilaMisComprobantes& f : filas) {
        const TipoSuite ts = TipoDeAfip(f.TipoAfip);
        std::string llave;
        // 1. By CAE, in the period or anywhere in the tables.
        if (!f.CodAutorizacion.empty()) {
            auto it = base.porCae.find(f.CodAutorizacion);
            if (it == base.porCae.end()) {
                const std::string cae = Base::Lit(f.CodAutorizacion);
                // A CAE not seen in the period is looked up across both tables, so a voucher
                // recorded under a date outside the span still matches.
                base.LeerElectronicas("CAE = " + cae + " OR IdRequerimiento = " + cae);
                base.LeerAsientos("NROCAI = " + cae);
                it = base.porCae.find(f.CodAutorizacion);
            }
            if (it != base.porCae.end()) llave = it->second;
        }
        // 2. By type, point of sale and number.
        if (llave.empty() && !ts.Tc.empty()) {
            // Used when there is no CAE or no match by CAE. A TipoAfip with no system type (empty
            // Tc) skips this and stays unmatched.
            const std::string l = Llave(ts.Tc, f.PtoVta, f.NumeroDesde, ts.Letra);
            if (!base.cptes.count(l)) {
                CpteBase c;
                c.Tc = ts.Tc, c.Letra = ts.Letra, c.PtoVta = f.PtoVta, c.Numero = f.NumeroDesde;
                base.LeerElectronicas("TC = " + Base::Lit(c.Tc) + " AND IdComprobante = " + Base::Lit(c.Clave()));
                base.LeerAsientos("TC = " + Base::Lit(c.Tc) + " AND SUCURSAL = " + Base::Lit(Ceros(c.PtoVta, 4)) +
                                  " AND NUMERO = " + Base::Lit(Ceros(c.Numero, 8)) + " AND LETRA = " + Base::Lit(c.Letra));
            }
            // Checked again after the reads: the key exists only if one of the two tables held the
            // voucher.
            if (base.cptes.count(l)) llave = l;
        }
        if (!llave.empty()) {
            base.Completar(llave);
            // Marks the voucher as matched, so the SoloBase pass below skips it.
            vistas.insert(llave);
        }

        FilaConciliacion fc;
        fc.Afip = f;
        const CpteBase* b = llave.empty() ? nullptr : &base.cptes.at(llave);
        if (b) {
            fc.Base = *b;
            // For the lists the database side shows the electronic row's amounts when there is
            // one, else the ledger entry's.
            fc.TotalBase = b->FilaElectronica ? b->Total : b->TotalAsiento;
            fc.NetoBase = b->FilaElectronica ? b->Neto : b->NetoAsiento;
            fc.IvaBase = b->IvaAsiento;
        }
        // A voucher counts as recorded only with both halves; anything less is listed as "only in
        // AFIP", with the reason in Detalle.
        if (!b || !b->FilaElectronica || !b->Asiento) {
            fc.Lista = ListaConciliacion::SoloAfip;
            if (ts.Tc.empty()) {
                fc.Detalle = "tipo de comprobante " + std::to_string(f.TipoAfip) + " que el sistema no graba";
            } else if (!b) {
                fc.Detalle = "no está grabado";
                // Grabable marks the rows that GrabarSoloAfip may record; a voucher with its
                // electronic row but no entry is not one of them.
                fc.Grabable = true;
            } else if (!b->FilaElectronica) {
                fc.Detalle = "tiene asiento pero falta el comprobante electrónico";
                fc.Grabable = true;  // the recording stamps the existing entry
            } else {
                fc.Detalle = "tiene el comprobante electrónico pero falta el asiento";
            }
            r.SoloAfip.push_back(std::move(fc));
            continue;
        }

        // Amounts: the electronic-voucher row in the voucher's currency, the entry's VAT in pesos.
        std::vector<std::string> difieren;
        // AFIP's IVA is taken in pesos as it stands, or converted at the voucher's own rate,
        // because the entry books IVA in pesos.
        const auto ivaPesos = f.EnPesos() ? std::optional<Moneda>(Abs(f.Iva)) : EnPesos(Abs(f.Iva), f.Cotizacion);
        fc.TotalBase = b->Total;
        fc.NetoBase = b->Neto;
        fc.IvaBase = b->IvaAsiento;
        // Total and net are compared in the voucher's currency, as whole cents of absolute values,
        // so sign and sub-cent digits never count.
        if (Centavos(Abs(b->Total)) != Centavos(Abs(f.Total))) difieren.push_back("total");
        if (Centavos(Abs(b->Neto)) != Centavos(Abs(f.NetoGravado))) difieren.push_back("neto");
        // A converted amount may land a cent away from the one booked at the same rate.
        const std::int64_t tolerancia = f.EnPesos() ? 0 : 1;
        if (!ivaPesos || std::llabs(Centavos(b->IvaAsiento) - Centavos(*ivaPesos)) > tolerancia)
            difieren.push_back("IVA");
        // A voucher matched by CAE may sit under another key or type in the database; that shows
        // here.
        if (b->Clave() != ClaveComprobante(f.PtoVta, f.NumeroDesde, ts.Letra) ||
            texto::Mayusculas(b->Tc) != ts.Tc)
            difieren.push_back("número (en la base " + b->Clave() + ")");
        if (!b->Cae.empty() && !f.CodAutorizacion.empty() && b->Cae != f.CodAutorizacion)
            difieren.push_back("CAE (en la base " + b->Cae + ")");
        if (difieren.empty()) {
            // Vouchers that agree in everything are only counted, not listed.
            ++r.Coinciden;
            continue;
        }
        fc.Lista = ListaConciliacion::Diferencias;
        // Joins the reasons, e.g. "difiere: total, IVA".
        for (const auto& d : difieren) fc.Detalle += (fc.Detalle.empty() ? "" : ", ") + d;
        fc.Detalle = "difiere: " + fc.Detalle;
        r.Diferencias.push_back(std::move(fc));
    }

    // Recorded vouchers of the period that AFIP's list lacks. Entries without an electronic-voucher
    // row count only for electronic types on a point of sale of the list, or with a CAE stamped:
    // others are the pre-printed vouchers of points of sale AFIP does not list.
    for (const std::string& llave : delPeriodo) {
        if (vistas.count(llave)) continue;
        const CpteBase& b = base.cptes.at(llave);
        // Electronic rows always count; bare ledger entries only pass the rule stated above.
        if (!b.FilaElectronica &&
            !(TipoElectronico(b.Tc) && (puntosDeVenta.count(b.PtoVta) || !b.Cae.empty())))
            continue;
        FilaConciliacion fc;
        fc.Lista = ListaConciliacion::SoloBase;
        fc.Base = b;
        fc.TotalBase = b.FilaElectronica ? b.Total : b.TotalAsiento;
        fc.NetoBase = b.FilaElectronica ? b.Neto : b.NetoAsiento;
        fc.IvaBase = b.IvaAsiento;
        // The text says which halves the database holds.
        fc.Detalle = b.FilaElectronica ? (b.Asiento ? "grabado, no figura en AFIP" : "comprobante electrónico sin asiento, no figura en AFIP")
                                       : "asiento sin comprobante electrónico, no figura en AFIP";
        r.SoloBase.push_back(std::move(fc));
    }
    return r;
}

consulta::ResultadoGrabacion GrabarSoloAfip(const FilaConciliacion& f) {
    // Only a SoloAfip row flagged as recordable and carrying AFIP's data is recorded; anything
    // else reports nothing selected.
    if (f.Lista != ListaConciliacion::SoloAfip || !f.Grabable || !f.Afip) return consulta::ResultadoGrabacion::NadaSeleccionado;
    const consulta::Comprobante c = ComprobanteDeFila(*f.Afip);
    // A voucher with a CAE whose electronic row already exists under IdRequerimiento is not
    // recorded twice.
    if (!c.Cae.empty() &&
        consulta::interno::HayFila("select * from v_mv_cpte_electronicos where idrequerimiento = " + Base::Lit(c.Cae)))
        return consulta::ResultadoGrabacion::YaExiste;
    return consulta::GrabarComprobante(c);
}

std::vector<std::string> TitulosConciliacion() {
    // Fifteen headings, in the order of the columns FilasConciliacion fills.
    return {"Lista", "Comprobante", "TC",       "Tipo AFIP",  "Fecha",     "CAE",      "Documento", "Denominación",
            "Total AFIP", "Total base", "Neto AFIP", "Neto base", "IVA AFIP", "IVA base", "Detalle"};
}

std::vector<std::vector<std::string>> FilasConciliacion(const ResultadoConciliacion& r) {
    std::vector<std::vector<std::string>> v;
    // Adds one list's rows, then its totals row. The AFIP columns total only rows with AFIP data,
    // the base columns only rows with a database voucher.
    auto lista = [&](ListaConciliacion l, const std::vector<FilaConciliacion>& filas) {
        Moneda tAfip, tBase;
        for (const FilaConciliacion& f : filas) {
            std::vector<std::string> x(15);
            x[0] = NombreLista(l);
            // Identity columns come from AFIP when there is an AFIP row; SoloBase rows take them
            // from the database, with the date left blank unless it has 8 characters.
            if (f.Afip) {
                const TipoSuite ts = TipoDeAfip(f.Afip->TipoAfip);
                x[1] = ClaveComprobante(f.Afip->PtoVta, f.Afip->NumeroDesde, ts.Letra);
                x[2] = ts.Tc;
                x[3] = std::to_string(f.Afip->TipoAfip);
                x[4] = DiaMesAnio(f.Afip->Fecha);
                x[5] = f.Afip->CodAutorizacion;
                x[6] = f.Afip->NroDocReceptor;
                x[7] = f.Afip->DenominacionReceptor;
                x[8] = f.Afip->Total.Texto(2);
                x[10] = f.Afip->NetoGravado.Texto(2);
                x[12] = f.Afip->Iva.Texto(2);
                tAfip += f.Afip->Total;
            } else if (f.Base) {
                x[1] = f.Base->Clave();
                x[2] = f.Base->Tc;
                x[4] = f.Base->Fecha.size() == 8 ? DiaMesAnio(f.Base->Fecha) : "";
                x[5] = f.Base->Cae;
            }
            if (f.Base) {
                x[9] = f.TotalBase.Texto(2);
                x[11] = f.NetoBase.Texto(2);
                x[13] = f.IvaBase.Texto(2);
                tBase += f.TotalBase;
            }
            x[14] = f.Detalle;
            v.push_back(std::move(x));
        }
        std::vector<std::string> t(15);
        t[0] = NombreLista(l);
        t[1] = "TOTAL";
        t[8] = tAfip.Texto(2);
        t[9] = tBase.Texto(2);
        // Every list, even an empty one, ends with a totals row, e.g. "0 comprobantes".
        t[14] = std::to_string(filas.size()) + " comprobantes";
        v.push_back(std::move(t));
    };
    // Lists always come in this order: only in AFIP, only in the base, then differences.
    lista(ListaConciliacion::SoloAfip, r.SoloAfip);
    lista(ListaConciliacion::SoloBase, r.SoloBase);
    lista(ListaConciliacion::Diferencias, r.Diferencias);
    return v;
}

void EscribirCsvConciliacion(std::ostream& o, const ResultadoConciliacion& r) {
    // Same headings and rows as the on-screen table, totals rows included.
    EscribirCsv(o, TitulosConciliacion(), FilasConciliacion(r));
}

}  // namespace ixo::lotes
