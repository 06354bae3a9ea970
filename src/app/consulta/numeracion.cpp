// Entry numbering of the sales recording.
#include <optional>

#include "common/errores.h"
#include "common/generales.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "app/consulta/grabacion.h"

namespace ixo::consulta {

namespace {
// The number of the single column NRO_ASIENTO of the statement's first row; nothing when there is
// no row or the value is Null.
std::optional<std::int64_t> LeerNumero(const std::string& sql) {
    DB_Dll& db = DB();
    db::Recordset rs;
    std::string s = sql;
    db.AbrirRecordset(s, rs, &db.gCnn(), db::adOpenForwardOnly, db::adLockReadOnly);
    // The data-access layer keeps a failed read to itself: without this check a failure would
    // read as "no entries yet" and give number 1.
    if (rs.State() != db::adStateOpen)
        throw ErrorEjecucion(db::hr::ObjectClosed, "No se pudo leer la numeración de asientos.", "ProximoNumeroAsiento");
    std::optional<std::int64_t> n;
    if (rs.State() == db::adStateOpen && !rs.EOF()) {
        const Variant& v = rs.Fields("NRO_ASIENTO").Value();
        if (!v.EsNull() && !v.EsEmpty()) n = v.Entero();
    }
    db.CierraRecordset(rs);
    return n;
}
}  // namespace

std::int32_t ProximoNumeroAsiento(const std::string& MesOperativo, const std::string& Periodo,
                                  const std::string& TipoReg) {
    Trampa t([](const DatosError& e) {
        // The link was lost inside the recording's transaction: no retry can bring it back, and
        // the recording tells the operator once.
        const db::Errors& x = DB().gCnn().GetErrors();
        if (DB().EnTransaccion() && !x.Empty() && x.Item(0).NativeError == db::nativo::RedCaida) return AccionTrampa::Salir;
        return AccionPorRespuesta(DB().TratamientoErrores(e, -1, "ValidaTCRegistraciones"));
    });
    const std::string M = MesOperativo;
    std::string P;
    std::string T;
    t.Paso([&] {
        const Moneda p = Generales().TextoAImporte(Periodo);
        P = p.Diezmilesimos() % 10000 == 0 ? std::to_string(p.Diezmilesimos() / 10000) : p.Texto(4);
    });
    t.Paso([&] { T = texto::Recortar(TipoReg); });
    // Entries the sales recording writes carry an empty record type or the suite's "ÿRS".
    const std::string R = "\xC3\xBFRS";
    const std::string condicion = T.empty() ? " AND (TIPO_REG = '" + R + "' OR TIPO_REG = '')" : " AND TIPO_REG = '" + T + "'";
    auto maximo = [&](const std::string& X) {
        return "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM " + X + " WITH(NOLOCK) WHERE MES_OPERATIVO = " + M +
               condicion + " AND PERIODO = " + P;
    };

    std::int64_t N = 1;
    t.Paso([&] {
        if (auto m = LeerNumero(maximo("@ADMIN_MV_ASIENTOS"))) N = *m + 1;
    });
    bool tomado = false;
    t.Paso([&] {
        tomado = LeerNumero("SELECT [NUMERO ASIENTO] AS [NRO_ASIENTO] FROM @ADMIN_MV_ASIENTOSCCOSTO WITH(NOLOCK) "
                            "WHERE MES_OPERATIVO = " +
                            M + condicion + " AND PERIODO = " + P + " AND [NUMERO ASIENTO] = " + std::to_string(N))
                     .has_value();
    });
    if (tomado)
        t.Paso([&] {
            if (auto m = LeerNumero(maximo("@ADMIN_MV_ASIENTOSCCOSTO"))) N = *m + 1;
        });
    if (t.Salio()) return 0;
    return static_cast<std::int32_t>(N);
}

}  // namespace ixo::consulta
