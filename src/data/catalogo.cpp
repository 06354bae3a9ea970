// Schema helpers: tables and columns read from the connection's catalogue rowsets, and the
// statement that adds a missing column.
#include "common/texto.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {

using texto::Recortar;

namespace {

db::Recordset& Fila(const std::unique_ptr<db::Recordset>& rs) {
    if (!rs) throw ErrorEjecucion(91, "Variable de objeto o de bloque With no establecida", "DB_Dll");
    return *rs;
}

// Scans a catalogue rowset for a row whose column equals `buscado`, trimmed and ignoring
// letter case. Each step runs under the trap `t`; ignoring a failed comparison counts as a
// match, as going on with the next statement does in the original.
bool BuscarEnCatalogo(Trampa& t, const std::unique_ptr<db::Recordset>& rs, const std::string& columna,
                      const std::string& buscado) {
    if (t.Salio()) return false;
    bool vacio = false;
    if (t.Paso([&] { vacio = Fila(rs).BOF(); }) && vacio) return false;
    if (t.Salio()) return false;
    const std::string objetivo = Recortar(buscado);
    for (;;) {
        bool fin = false;
        t.Paso([&] { fin = Fila(rs).EOF(); });
        if (t.Salio()) return false;
        if (fin) return false;
        bool igual = false;
        if (!t.Paso([&] { igual = texto::IgualesSinMayusculas(Recortar(Fila(rs)[columna].Texto()), objetivo); }))
            return !t.Salio();
        if (igual) return true;
        t.Paso([&] { Fila(rs).MoveNext(); });
        if (t.Salio()) return false;
    }
}

}  // namespace

bool DB_Dll::ExisteTablaDB(const std::string& Tabla) {
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(DB().TratamientoErrores(e, -1, "VerificaCampos")); });
    std::unique_ptr<db::Recordset> rs;
    t.Paso([&] { rs = gCnn().OpenSchema(db::adSchemaTables); });
    return BuscarEnCatalogo(t, rs, "TABLE_NAME", Tabla);
}

bool DB_Dll::ExisteCampoDB(const std::string& Tabla, const std::string& Campo) {
    if (texto::Contiene(DB().gProveedor, "ORACLE", true)) return true;
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(DB().TratamientoErrores(e, -1, "VerificaCampos")); });
    std::unique_ptr<db::Recordset> rs;
    t.Paso([&] { rs = gCnn().OpenSchema(db::adSchemaColumns, {Variant(gDBName), Variant(), Variant(Tabla), Variant()}); });
    return BuscarEnCatalogo(t, rs, "COLUMN_NAME", Campo);
}

void DB_Dll::AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo, bool PermiteNulos,
                      const std::optional<Variant>& ValorDefault) {
    Trampa t([](const DatosError& e) { return AccionPorRespuesta(DB().TratamientoErrores(e, -1, "errAddField")); });
    std::string sql;
    t.Paso([&] { sql = datos::SqlAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault); });
    t.Paso([&] { EjecutaConsultaSQL(sql); });
}

bool DB_Dll::VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar, const std::string& Tipo,
                        bool PermiteNulos, const std::optional<Variant>& ValorDefault) {
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

}  // namespace ixo
