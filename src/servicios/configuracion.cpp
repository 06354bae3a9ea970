/*
 * Reads and writes key/value configuration rows through recordsets, on DB() for Cfg and GrabaDfg
 * and on DBEstadisticas() for CfgVL and GrabaCfgVL. Each public function builds a SELECT filtered
 * by CLAVE, plus GRUPO unless the group is DATOS, and hands it to LeerConfiguracion or
 * EscribirConfiguracion. Reads run under a Trampa whose handler the caller picks, so Cfg and CfgVL
 * differ only in database, table and how the answer to a failure is treated. Writes go on past
 * every failing step.
 */
#include "servicios/configuracion.h"

#include "common/aviso_error.h"
#include "common/dialogos.h"
#include "common/generales.h"
#include "common/sesion.h"
#include "servicios/sentencias.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

using texto::IgualesSinMayusculas;
using texto::Recortar;

namespace {

// Cfg's trap: only "Ignorar" goes on; Reintentar leaves like any other answer.
AccionTrampa IgnorarOSalir(int respuesta) { return respuesta == vbIgnore ? AccionTrampa::Continuar : AccionTrampa::Salir; }

// The dates of the operating range are stored under upper-case keys on servers with a
// case-sensitive collation; the whole statement goes up with them.
std::string AjustarFechasOperativas(const std::string& clave, const std::string& sql) {
    // Example: key "[fecha desde]" turns the whole statement into upper case, literals included;
    // any other key leaves the text as built.
    if (IgualesSinMayusculas(clave, "[FECHA HASTA]") || IgualesSinMayusculas(clave, "[FECHA DESDE]"))
        return texto::Mayusculas(sql);
    return sql;
}

// The read shared by Cfg and CfgVL once the statement is built.
std::string LeerConfiguracion(DB_Dll& base, std::string sql, const std::string& Clave, std::string& ValorAux,
                              Trampa& t) {
    std::string resultado;
    db::Recordset rs;
    t.Paso([&] { base.AbrirRecordset(sql, rs, &base.gCnn(), db::adOpenForwardOnly, db::adLockReadOnly, -1, true); });
    bool sinFila = true;
    t.Paso([&] { sinFila = rs.EOF(); });
    // A missing key reads as one blank, while every step that leaves the trap returns "", so the
    // two outcomes differ.
    if (sinFila) {
        t.Paso([&] {
            resultado = " ";
            ValorAux.clear();
        });
    } else {
        t.Paso([&] { resultado = Generales().CampoATexto(rs.Fields("VALOR")); });
        t.Paso([&] { ValorAux = Generales().CampoATexto(rs.Fields("valoraux")); });
    }
    // Leaving the trap closes the recordset too (CierraRecordset keeps its own errors to itself).
    if (t.Salio()) {
        base.CierraRecordset(rs);
        return "";
    }
    t.Paso([&] { base.CierraRecordset(rs); });
    if (t.Salio()) return "";
    // The THEME default also covers a missing key: its " " trims to empty and becomes "1".
    if (IgualesSinMayusculas(Clave, "THEME") && Recortar(resultado).empty()) resultado = "1";
    return resultado;
}

// The write shared by GrabaDfg and GrabaCfgVL: every failing step is skipped.
void EscribirConfiguracion(DB_Dll& base, std::string sql, const std::string& Clave, const Variant& Valor,
                           const std::string& ValorAux, bool PoliticaNegocio, const std::string& Grupo,
                           bool Recortar, bool RecortarAux, bool Eliminar) {
    // Every failure continues, so after a failed step the following ones are still tried, and no
    // message is shown.
    Trampa t([](const DatosError&) { return AccionTrampa::Continuar; });
    db::Recordset rs;
    t.Paso([&] { base.AbrirRecordset(sql, rs, &base.gCnn(), db::adOpenDynamic, db::adLockOptimistic, -1, true); });
    bool sinFila = true;
    t.Paso([&] { sinFila = rs.EOF(); });
    if (sinFila) {
        // A key with no row is added here; Eliminar with no row also lands here, so the row is
        // added rather than deleted.
        t.Paso([&] { rs.AddNew(); });
    } else if (Eliminar) {
        t.Paso([&] { rs.Delete(); });
        t.Paso([&] { base.CierraRecordset(rs); });
        return;
    }
    const clsGenerales& g = Generales();
    t.Paso([&] { rs.Fields("Grupo").SetValue(g.CampoATexto(Variant(Grupo))); });
    t.Paso([&] { rs.Fields("Clave").SetValue(g.CampoATexto(Variant(texto::Mayusculas(texto::Recortar(Clave))))); });
    t.Paso([&] {
        std::string v = g.CampoATexto(Valor);
        // The bool Recortar hides the function brought in by the using-declaration, which is why
        // texto::Recortar is spelled out in these steps.
        rs.Fields("Valor").SetValue(Recortar ? texto::Recortar(v) : v);
    });
    // Stored as the flag itself: its text ("True") would land as text in the BIT column.
    t.Paso([&] { rs.Fields("PoliticaNegocio").SetValue(Variant(PoliticaNegocio)); });
    // An empty ValorAux writes nothing: an existing valoraux keeps its value and a new row leaves
    // the column unset.
    if (!ValorAux.empty())
        t.Paso([&] { rs.Fields("valoraux").SetValue(RecortarAux ? texto::Recortar(ValorAux) : ValorAux); });
    t.Paso([&] { rs.Update(); });
    t.Paso([&] { base.CierraRecordset(rs); });
}

// Example: key O'K gives " with(nolock)  WHERE CLAVE = 'O''K'"; the caller puts the table name in
// front.
std::string CondicionClave(const std::string& clave) { return " with(nolock)  WHERE CLAVE = '" + DentroDeComillas(clave) + "'"; }

}  // namespace

std::string Cfg(const std::string& Clave, std::string& ValorAux, const std::string& Grupo) {
    DB_Dll& base = DB();
    if (!base.gOpenFlag) return "";
    // The table name is a shared global: a blank one is set to TA_CONFIGURACION here and stays set
    // for GrabaDfg afterwards.
    if (Recortar(gTablaConfiguracion).empty()) gTablaConfiguracion = "TA_CONFIGURACION";
    const std::string K = Recortar(Clave);
    std::string sql = "SELECT VALOR, valoraux FROM " + gTablaConfiguracion + CondicionClave(K);
    // Group DATOS adds no GRUPO condition, so a row for the key from any group is read.
    if (!IgualesSinMayusculas(Grupo, "DATOS")) sql += " AND GRUPO ='" + DentroDeComillas(Grupo) + "'";
    sql = AjustarFechasOperativas(K, sql);
    // Only Ignorar goes on; every other answer, Reintentar included, leaves with "".
    Trampa t([](const DatosError& e) { return IgnorarOSalir(AvisoError(e, -1, "Cfg")); });
    return LeerConfiguracion(base, std::move(sql), Clave, ValorAux, t);
}

std::string Cfg(const std::string& Clave) {
    std::string aux;
    return Cfg(Clave, aux, "DATOS");
}

std::string CfgVL(const std::string& Clave, std::string& ValorAux) {
    const std::string K = Recortar(Clave);
    std::string sql = AjustarFechasOperativas(K, "SELECT VALOR, valoraux FROM TA_CONFIGURACION" + CondicionClave(K));
    // Same read on the statistics database, but AccionPorRespuesta lets Reintentar repeat the
    // failed step.
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(AvisoError(e, -1, "CfgVL")); });
    return LeerConfiguracion(DBEstadisticas(), std::move(sql), Clave, ValorAux, t);
}

std::string CfgVL(const std::string& Clave) {
    std::string aux;
    return CfgVL(Clave, aux);
}

void GrabaDfg(const std::string& Clave, const Variant& Valor, const std::string& ValorAux, bool PoliticaNegocio,
              const std::string& Grupo, bool Recortar, bool Eliminar) {
    std::string sql = "SELECT * FROM " + gTablaConfiguracion + CondicionClave(Clave);
    if (!IgualesSinMayusculas(Grupo, "DATOS")) sql += " AND GRUPO = '" + DentroDeComillas(Grupo) + "'";
    // The one Recortar flag is passed for both the value and the auxiliary value; only this path
    // can delete.
    EscribirConfiguracion(DB(), std::move(sql), Clave, Valor, ValorAux, PoliticaNegocio, Grupo, Recortar, Recortar,
                          Eliminar);
}

void GrabaCfgVL(const std::string& Clave, const Variant& Valor, const std::string& ValorAux, bool PoliticaNegocio,
                const std::string& Grupo, bool Recortar) {
    // No GRUPO condition, so the key is found whatever its group; the auxiliary value is always
    // trimmed and the row is never deleted.
    EscribirConfiguracion(DBEstadisticas(), "SELECT * FROM TA_CONFIGURACION" + CondicionClave(Clave), Clave, Valor,
                          ValorAux, PoliticaNegocio, Grupo, Recortar, true, false);
}

}  // namespace ixo
