/*
 * Finds the menu task this run belongs to and records the access. PermisosMenu clears the stored
 * task and looks up the user's tasks whose menu entry runs the form. It takes the name from the
 * first row, or a fallback, and then writes the Control_Acceso row through GrabarControlAcceso.
 * TareaActual exposes the stored task afterwards, and every step runs under a trap that always
 * continues.
 */
#include "app/arranque/permisos.h"

#include "app/arranque/auditoria.h"
#include "common/equipo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "servicios/sentencias.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

using texto::IgualesSinMayusculas;

namespace {
// A function-local static, so the task outlives the call and PermisosMenu and TareaActual share
// it.
std::string& Tarea() {
    static std::string t;
    return t;
}
}  // namespace

const std::string& TareaActual() { return Tarea(); }

std::string SentenciaPermisos(const std::string& usuario, const std::string& formulario) {
    // The blank before the user's closing quote is part of the statement; the server ignores
    // trailing blanks when it compares.
    return "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre " +
           std::string(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
           " WHERE (TA_TAREAS.USUARIO = '" + DentroDeComillas(usuario) + " ') AND (TA_MENU.Proceso LIKE '%" +
           DentroDeComillas(formulario) + "%')";
}

void PermisosMenu(const std::string& formulario) {
    Trampa t([](const DatosError&) { return AccionTrampa::Continuar; });
    const std::string ejecutable = proceso::NombreEjecutable();
    const bool esMenuPrincipal = IgualesSinMayusculas(ejecutable, "ZI000RO");
    const std::string nombreFormulario = formulario.empty() ? ejecutable : formulario;
    std::string& tarea = Tarea();
    // Cleared first, so a run with no row and no fallback leaves an empty task rather than the
    // previous one.
    tarea.clear();
    t.Paso([] {
        // Runs before the lookup, which is built from gUsuarioActual.
        if (gUsuarioActual.empty()) gUsuarioActual = DB().gUsuario;
    });
    db::Recordset rs;
    bool hayFila = false;
    t.Paso([&] {
        std::string sql = SentenciaPermisos(gUsuarioActual, nombreFormulario);
        DB().AbrirRecordset(sql, rs);
        hayFila = rs.State() == db::adStateOpen && !rs.EOF();
    });
    t.Paso([&] {
        if (hayFila) {
            // Only the first row is read, even when several tasks match.
            tarea = Generales().CampoATexto(rs.Fields("Nombre"));
        } else if (esMenuPrincipal) {
            tarea = "Menu Principal";
        } else if (IgualesSinMayusculas(DB().gUsuario, DB().gDBName) ||
                   IgualesSinMayusculas(DB().gUsuario, "ELQVIITADW GFBVZSP LH")) {
            tarea = ejecutable;
        }
    });
    // Attempted even when the lookup failed.
    t.Paso([&] { DB().CierraRecordset(rs); });
    if (!esMenuPrincipal) {
        t.Paso([&] {
            // Ingreso is the local clock, not the server time.
            GrabarControlAcceso(Equipo().NombreEquipo(), gUsuarioActual, nombreFormulario, tarea, FechaHora::Ahora());
        });
    }
}

}  // namespace ixo
