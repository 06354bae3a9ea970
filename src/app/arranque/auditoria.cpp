/*
 * Writes the two audit rows of the start-up on DB(). SentenciaAccion fills the shared field list
 * gCampos() and turns it into an INSERT into V_MV_CPTEACCIONES; GrabaAccion adds the server time
 * and the computer name and runs that statement. GrabarControlAcceso builds its field list with
 * AgregarCampo, has ArmarSentencia make one statement for Control_Acceso and hands that batch to
 * the transaction runner. Each writer overwrites gCampos(), and both run every step under a trap
 * that always continues, so a failed step is skipped and the later steps run with what the earlier
 * ones left.
 */
#include "app/arranque/auditoria.h"

#include <cstdint>
#include <vector>

#include "common/equipo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "servicios/fechas.h"
#include "servicios/sentencias.h"
#include "servicios/transacciones.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

using texto::Mayusculas;
using texto::Recortar;

namespace {
// Trap handler for this file: whatever fails, the next step still runs.
AccionTrampa SeguirSiempre(const DatosError&) { return AccionTrampa::Continuar; }

// Wraps a text as an SQL literal delimited by apostrophes, through the data-access layer's
// SQLValue.
std::string Texto(const std::string& valor) { return DB().SQLValue(valor, "'").Texto(); }

}  // namespace

std::string SentenciaAccion(const std::string& TC, const std::string& IdComprobante, const std::string& IdComplemento,
                            bool Alta, bool Modificacion, const std::string& TextoAccion, const std::string& Cuenta,
                            bool EsError, const FechaHora& fechaServidor, const std::string& equipo) {
    const clsGenerales& g = Generales();
    // EsError wins over Alta, and Alta over Modificacion: EsError=false, Alta=true,
    // Modificacion=true gives "A"; all three false give "B".
    const char* tipo = EsError ? "ER" : Alta ? "A" : Modificacion ? "M" : "B";
    // IdComplemento goes in unquoted, as a number, and ProcesoLote as an empty literal. TC is
    // trimmed and right-aligned to 4. The action text is cut to 255 and then trimmed, and the
    // account is trimmed, cut to 15 and trimmed again.
    gCampos() = {
        {"TC", Texto(g.AlinearDerecha(Recortar(TC), 4))},
        {"IdComprobante", Texto(IdComprobante)},
        {"IdComplemento", IdComplemento.empty() ? "0" : IdComplemento},
        {"Tipo_accion", Texto(tipo)},
        {"FECHAHORA", Texto(Variant(fechaServidor).Texto())},
        {"Usuario", Texto(gUsuarioActual)},
        {"PC", Texto(equipo)},
        {"SYSTEMUSER", Texto(Recortar(g.LimitarTexto(TextoAccion, 255)))},
        {"Proceso", Texto(g.LimitarTexto(Recortar(proceso::NombreEjecutable()) + " " + gParametroAdicional, 255))},
        {"ProcesoLote", "''"},
        {"Cuenta", Texto(Recortar(g.LimitarTexto(Recortar(Cuenta), 15)))},
    };
    // The blanks on both sides keep the table name apart from the columns and values that
    // ArmarInsert appends.
    std::string sql = " INSERT INTO V_MV_CPTEACCIONES ";
    ArmarInsert(sql, gCampos(), true);
    return sql;
}

void GrabaAccion(const std::string& TC, const std::string& IdComprobante, std::string& IdComplemento, bool Alta,
                 bool Modificacion, const std::string& TextoAccion, const std::string& Cuenta, bool EsError) {
    Trampa t(SeguirSiempre);
    // IdComplemento is taken by reference, so the "0" also stays in the caller's variable.
    if (IdComplemento.empty()) IdComplemento.push_back('0');
    // The local clock is the fallback when the server time cannot be read in the next step.
    FechaHora ahora = FechaHora::Ahora();
    t.Paso([&] { ahora = FechaServidor(); });
    std::string sql;
    t.Paso([&] {
        sql = SentenciaAccion(TC, IdComprobante, IdComplemento, Alta, Modificacion, TextoAccion, Cuenta, EsError, ahora,
                              Equipo().NombreEquipo());
    });
    // An empty statement means the step that builds it failed, so nothing is sent to the server.
    if (!sql.empty()) t.Paso([&] { DB().EjecutaConsultaSQL(sql); });
}

void GrabarControlAcceso(const std::string& Maquina, const std::string& Usuario, const std::string& Formulario,
                         const std::string& Tarea, const FechaHora& Ingreso) {
    Trampa t(SeguirSiempre);
    // One slot, which ArmarSentencia fills with the statement of the batch.
    std::vector<std::string> sentencias(1);
    t.Paso([&] {
        std::string maquina = Mayusculas(Recortar(Maquina));
        std::string usuario = Mayusculas(Recortar(Usuario));
        std::string formulario = Mayusculas(Recortar(Formulario));
        std::string tarea = Mayusculas(Recortar(Tarea));
        std::string ingreso = FormatearFecha(Ingreso, FormatoFechaHora());
        // NombreUsuario keeps the user exactly as given: not trimmed and not put in upper case,
        // unlike the Usuario column.
        std::string nombre = Usuario;
        // Only this first field passes true as the fourth argument; the other fields are added
        // without it.
        AgregarCampo("Maquina", maquina, "'", true);
        AgregarCampo("Usuario", usuario, "'");
        AgregarCampo("Formulario", formulario, "'");
        AgregarCampo("Tarea", tarea, "'");
        AgregarCampo("Ingreso", ingreso, "'");
        AgregarCampo("NombreUsuario", nombre, "'");
    });
    std::string where;
    // The statement for Control_Acceso is built from gCampos() with an empty WHERE text.
    t.Paso([&] { ArmarSentencia(gCampos(), sentencias, "Control_Acceso", false, where, false); });
    bool hayError = false;
    std::int32_t numero = 0;
    std::string script, descripcion;
    // The batch is judged by the connection's errors; one left over from an earlier quiet
    // lookup would roll the row back and be shown as if the row had failed.
    t.Paso([] { DB().gCnn().GetErrors().Clear(); });
    t.Paso([&] {
        // The runner's outcome (error flag, number, script, description) lands in locals that this
        // procedure never reads.
        GActualizarDatoScript(sentencias, hayError, numero, false, false, script, descripcion, true);
    });
}

}  // namespace ixo
