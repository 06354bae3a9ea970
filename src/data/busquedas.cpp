// Lookups: single-row checks and reads built from table, column and a raw value, and the
// largest or smallest value of a column. The SELECT texts keep their exact spacing.
#include "common/dialogos.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

using texto::Recortar;

using datos::ClaseDeDato;

// Shared error handler of the lookups. The question is wrapped in a lambda so TratarRedCaida can
// fall back to it. When HayRedCaida finds no network failure, the operator is asked at once, and
// AccionPorRespuesta turns the abort, retry or ignore answer into the trap's action. contador
// belongs to the calling lookup, so its count starts at zero on each lookup.
AccionTrampa DB_Dll::ErrorDeBusqueda(const DatosError& e, int& contador) {
    auto mensaje = [&e] {
        return AccionPorRespuesta(dialogos().MsgBox(e.Descripcion, vbAbortRetryIgnore + vbCritical, "Aviso al Operador"));
    };
    if (HayRedCaida()) return TratarRedCaida(Red11::Busqueda, contador, mensaje);
    return mensaje();
}

// Common body of ExisteEnTabla (st false) and ExisteEnTablaST (st true). st is handed to the SQL
// builder and, when false, also sends the text through the synonym filter. The answer is whether
// the opened recordset has a first row; it stays false when the steps do not reach that read.
bool DB_Dll::ExisteEnTablaComun(bool st, const std::string& Tabla, const std::string& ValorBuscado,
                                const std::string& Campo, db::Recordset* LRCS, const Variant& Tipodato,
                                const std::string& Condicion, bool SoloLectura) {
    std::string sql = datos::SqlExisteEnTabla(st, Tabla, ValorBuscado, Campo, ClaseDeDato(Tipodato, false), Condicion);

    bool resultado = false;
    int contador = 0;
    Trampa t([&](const DatosError& e) { return ErrorDeBusqueda(e, contador); });
    if (!st) t.Paso([&] { sql = SS_TSinonimos(sql); });
    // With a caller's recordset, the lookup leaves it open on the found row. A recordset still
    // open from an earlier use is closed first, so it can be opened on the new text.
    if (LRCS) {
        t.Paso([&] {
            if (LRCS->State() != db::adStateClosed) LRCS->Close();
        });
        t.Paso([&] {
            if (SoloLectura) LRCS->Open(sql, gCnn(), db::adOpenForwardOnly, db::adLockReadOnly);
            // The platform does not keep a closed recordset's own cursor settings: an updatable
            // lookup opens the way the system's updates do.
            else LRCS->Open(sql, gCnn(), db::adOpenDynamic, db::adLockOptimistic);
        });
        // The method returns right here, so this method never closes the caller's recordset.
        t.Paso([&] { resultado = !LRCS->BOF(); });
        return resultado;
    }
    // Only this path, and only when st is false, also passes the text through the Oracle
    // dictionary. The private recordset is then read once and closed.
    if (!st) t.Paso([&] { sql = ORACLE_Dicc(sql); });
    db::Recordset rs;
    t.Paso([&] { rs.Open(sql, gCnn(), db::adOpenForwardOnly, db::adLockReadOnly, -1); });
    t.Paso([&] { resultado = !rs.BOF(); });
    t.Paso([&] { rs.Close(); });
    return resultado;
}

bool DB_Dll::ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                           db::Recordset* LRCS, const Variant& Tipodato, const std::string& Condicion,
                           bool SoloLectura) {
    return ExisteEnTablaComun(false, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

bool DB_Dll::ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado, const std::string& Campo,
                             db::Recordset* LRCS, const Variant& Tipodato, const std::string& Condicion,
                             bool SoloLectura) {
    return ExisteEnTablaComun(true, Tabla, ValorBuscado, Campo, LRCS, Tipodato, Condicion, SoloLectura);
}

Variant DB_Dll::DatosTabla(const std::string& Tabla, const std::string& ValorBuscado, const std::string& CampoDevuelto,
                           const std::string& Campo, const Variant& Tipodato, const std::string& Condicion,
                           bool UsaTrim, bool IgnoraError) {
    // ClaseDeDato is asked with true here, unlike in the existence checks and BuscarExtremo, and
    // UsaTrim goes to the builder.
    std::string sql = datos::SqlDatosTabla(Tabla, ValorBuscado, Campo, ClaseDeDato(Tipodato, true), Condicion, UsaTrim);
    Variant resultado;
    int contador = 0;
    // With IgnoraError, any failure ends the lookup quietly with "" as its result; otherwise the
    // operator is asked, as in the existence checks.
    Trampa t([&](const DatosError& e) {
        if (IgnoraError) {
            resultado = std::string();
            return AccionTrampa::Salir;
        }
        return ErrorDeBusqueda(e, contador);
    });
    db::Recordset rs;
    // With IgnoraError the recordset's own error question stays silent as well.
    t.Paso([&] { AbrirRecordsetInterno(sql, rs, &gCnn(), db::adOpenForwardOnly, db::adLockReadOnly, -1, true, IgnoraError); });
    // Returns "" after an ignored error; when the operator's answer ends the trap instead,
    // resultado is still the default Empty.
    if (t.Salio()) return resultado;
    if (!gOpenFlag) return Variant();
    // AbrirRecordset has already put its failure to the operator; asking again about the
    // closed recordset would only repeat it.
    if (rs.State() == db::adStateClosed) return std::string();
    // The field is read by name from the first row and turned into text by CampoATexto; an empty
    // result set gives "".
    t.Paso([&] { resultado = rs.BOF() ? std::string() : mGenerales.CampoATexto(rs.Fields(CampoDevuelto).Value()); });
    t.Paso([&] { CierraRecordset(rs); });
    return resultado;
}

// Shared by the three extreme lookups: sql must return its value in the column named by columna. A
// date kind (7) keeps the text as read, and every other kind goes through ValorNumerico, so
// numbers come back numeric. Open and Close here run outside any trap.
Variant DB_Dll::BuscarExtremo(const std::string& sql, const std::string& columna, const Variant& Tipo) {
    db::Recordset rs;
    rs.Open(sql, gCnn(), db::adOpenForwardOnly, db::adLockReadOnly);
    // MAX and MIN of no rows give one Null row: that is "no value" too.
    if (rs.BOF() || rs.EOF() || rs[columna].EsNull()) {
        rs.Close();
        return Variant();
    }
    std::string t = mGenerales.CampoATexto(rs[columna]);
    rs.Close();
    if (ClaseDeDato(Tipo, false) == 7) return t;
    return datos::ValorNumerico(t);
}

Variant DB_Dll::BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo, const Variant& Tipo,
                            const std::string& Condicion) {
    // The filter added for article codes; finding it in cond is also how the loop knows it has
    // already been added.
    static const std::string kSinCeros = "substring(ltrim(idarticulo),1,1)<>'0'";
    std::string cond = Condicion;
    // Runs at most twice: once the filter is in cond, Contiene finds it and the test fails.
    for (;;) {
        // Asks with kind 7 so the value comes back as text, which the leading-zero test needs; the
        // caller's Tipo is applied only at the end.
        Variant v = BuscarExtremo(datos::SqlBuscaMaximo(QueTabla, QueCampo, cond), "MAYOR", 7);
        // Article codes that start with "0" are not numbered; look again without them, once.
        if (texto::IgualesSinMayusculas(QueTabla, "V_MA_ARTICULOS") && Recortar(v.Texto()).starts_with("0") &&
            !texto::Contiene(cond, kSinCeros, true)) {
            // A blank condition becomes the filter alone, with a leading space; "activo=1" becomes
            // "activo=1 and substring(ltrim(idarticulo),1,1)<>'0'".
            cond = Recortar(cond).empty() ? " " + kSinCeros : cond + " and " + kSinCeros;
            continue;
        }
        // Empty means no value at all; a date kind keeps the text.
        if (v.EsEmpty() || ClaseDeDato(Tipo, false) == 7) return v;
        return datos::ValorNumerico(v.Texto());
    }
}

Variant DB_Dll::BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo, const Variant& Tipo,
                            const std::string& Condicion) {
    // Unlike BuscaMaximo, the caller's Tipo goes straight to BuscarExtremo and no rows are
    // filtered out.
    return BuscarExtremo(datos::SqlBuscaMinimo(QueTabla, QueCampo, Condicion), "MENOR", Tipo);
}

Variant DB_Dll::BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo, const Variant&,
                                  const std::string& Condicion) {
    // The Tipo argument is not used; an Empty kind goes to BuscarExtremo in its place.
    return BuscarExtremo(datos::SqlBuscaUltimoCodigo(QueTabla, QueCampo, Condicion), "MAYOR", Variant());
}

void DB_Dll::QConsulta(const std::string&, Variant&, const std::string&, const std::string&, const std::string&,
                       const std::string&) {}

void DB_Dll::QGridConsulta(const std::string&, const std::string&, const std::string&, const std::string&,
                           const std::string&) {}

}  // namespace ixo
