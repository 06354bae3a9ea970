/*
 * Appends one row to AUX_ERR on DB() describing a failed statement, through an updatable recordset
 * opened with "top 1" so at most one existing row is fetched before AddNew. Every step runs under
 * a Trampa that continues on each failure, so a missing column or table only drops the steps that
 * need it, and the caller never sees an error from here.
 */
#include "servicios/error_aux.h"

#include "common/equipo.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "servicios/fechas.h"
#include "common/sesion.h"
#include "data/db_dll.h"

namespace ixo {

void GrabaErrorAux(const std::string& Sql, std::int32_t NumeroError, const std::string& Descripcion) {
    Trampa t([](const DatosError&) { return AccionTrampa::Continuar; });
    DB_Dll& base = DB();
    db::Recordset rs;
    t.Paso([&] {
        base.AbrirRecordset("select  top 1 * from AUX_ERR  with(nolock) ", rs, nullptr, db::adOpenDynamic,
                            db::adLockOptimistic);
    });
    t.Paso([&] { rs.AddNew(); });
    t.Paso([&] { rs.Fields("Proceso").SetValue(proceso::NombreEjecutable()); });
    t.Paso([&] { rs.Fields("fecha").SetValue(FormatearFecha(FechaHora::Ahora(), FormatoFechaHora())); });
    t.Paso([&] { rs.Fields("Error").SetValue(static_cast<int>(NumeroError)); });
    t.Paso([&] { rs.Fields("Descripcion").SetValue(Generales().LimitarTexto(Descripcion, 250)); });
    t.Paso([&] { rs.Fields("Sql").SetValue(Sql); });
    t.Paso([&] { rs.Fields("PC").SetValue(Equipo().NombreEquipo()); });
    t.Paso([&] { rs.Fields("Usuario").SetValue(gUsuarioActual); });
    t.Paso([&] { rs.Update(); });
    t.Paso([&] { base.CierraRecordset(rs); });
}

}  // namespace ixo
