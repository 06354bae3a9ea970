/*
 * Prepares and clears each service test. SetUp saves temp, tmp and CONSULTAIXO_APPDIR and points
 * them into the test's own folder. It resets the shared data objects and session globals, creates
 * a fresh company database and opens both connections. TearDown discards the objects, drops the
 * database and restores the three variables, unsetting any that were absent.
 */
#include "base_servicios.h"

#include <cstdlib>
#include <filesystem>

#include "common/sesion.h"
#include "servicios/sentencias.h"
#include "data/platform/connection.h"
#include "data/db_dll.h"

namespace ixo::test {

namespace {
// An empty value unsets the variable, so restoring brings back absence as well as a value.
void Poner(const char* nombre, const std::optional<std::string>& valor) {
    if (valor) ::setenv(nombre, valor->c_str(), 1);
    else ::unsetenv(nombre);
}
void Abrir(DB_Dll& d, const std::string& nombre) {
    d.gServidor = "SQLITE";
    d.gDBName = d.gUsuario = d.gUserPassWord = nombre;
    d.OpenServerADODB(false, 3, "", false, false);
    ASSERT_TRUE(d.gOpenFlag) << "no se abrio " << nombre;
}
}  // namespace

// The values are saved before being overwritten below; an unset variable keeps an empty optional.
void BaseServicios::SetUp() {
    for (auto& v : guardadas_)
        if (const char* x = std::getenv(v.nombre)) v.valor = x;
    const std::string tmp = (carpetas / "tmp").string();
    std::filesystem::create_directories(tmp);
    Poner("temp", tmp);
    Poner("tmp", tmp);
    Poner("CONSULTAIXO_APPDIR", carpetas.Ruta().string());
    DescartarObjetosDatos();
    ReiniciarSesion();
    gTablaConfiguracion = "ta_configuracion";
    gUsuarioActual = "OPERADOR";
    gCampos().clear();
    gSentencias().clear();
    base.emplace();
    AbrirBases();
}

void BaseServicios::AbrirBases() {
    Abrir(DB(), base->Nombre());
    Abrir(DBEstadisticas(), "VL_ESTADISTICAS");
}

void BaseServicios::TearDown() {
    DescartarObjetosDatos();
    ReiniciarSesion();
    base.reset();
    for (auto& v : guardadas_) Poner(v.nombre, v.valor);
}

// -1 means the query did not open or gave no row, keeping it apart from a real count of 0.
long long BaseServicios::ContarPorPrograma(const std::string& tabla, const std::string& condicion) {
    db::Recordset rs;
    std::string sql = "SELECT COUNT(*) AS N FROM " + tabla + (condicion.empty() ? "" : " WHERE " + condicion);
    DB().AbrirRecordset(sql, rs);
    const long long n = rs.State() == db::adStateOpen && !rs.EOF() ? rs["N"].Entero() : -1;
    DB().CierraRecordset(rs);
    return n;
}

std::string BaseServicios::LogAviso() const {
    const auto p = carpetas / "tmp" / "VLERR.LOG";
    return std::filesystem::exists(p) ? LeerBytes(p) : std::string();
}

}  // namespace ixo::test
