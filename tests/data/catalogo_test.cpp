// Schema helpers through the catalogue rowsets of the real SQLite provider.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosGuionados;

// Each test starts and ends by dropping the shared data objects and resetting the session, so a
// connection or setting left by one test does not reach the next.
class Catalogo : public ::testing::Test {
protected:
    void SetUp() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
    void TearDown() override {
        DescartarObjetosDatos();
        ReiniciarSesion();
    }
};

const char* kTablas = "CREATE TABLE TA_USUARIOS (NOMBRE VARCHAR(20), ADMINISTRADOR INT);"
                      "CREATE TABLE MV_ASIENTOS (NUMERO INT);";

TEST_F(Catalogo, ExisteTablaDB) {
    DialogosGuionados dlg;
    BasePrueba base(kTablas);
    DB_Dll& d = DB();
    base.Abrir(d);
    // Table names are matched after trimming and regardless of case, but only whole: "TA_USUARIO"
    // does not match TA_USUARIOS.
    EXPECT_TRUE(d.ExisteTablaDB(" ta_usuarios "));
    EXPECT_TRUE(d.ExisteTablaDB("MV_ASIENTOS"));
    EXPECT_FALSE(d.ExisteTablaDB("TA_USUARIO"));
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Catalogo, BaseSinTablas) {
    DialogosGuionados dlg;
    // The database is created with no statements: both lookups come back false and no box appears.
    BasePrueba base;
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_FALSE(d.ExisteTablaDB("TA_USUARIOS"));
    EXPECT_FALSE(d.ExisteCampoDB("TA_USUARIOS", "NOMBRE"));
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Catalogo, ExisteCampoDB) {
    DialogosGuionados dlg;
    BasePrueba base(kTablas);
    DB_Dll& d = DB();
    base.Abrir(d);
    EXPECT_TRUE(d.ExisteCampoDB("TA_USUARIOS", " administrador "));
    EXPECT_FALSE(d.ExisteCampoDB("TA_USUARIOS", "NUMERO"));
    EXPECT_FALSE(d.ExisteCampoDB("NO_EXISTE", "NOMBRE"));
}

// The provider of the shared object decides, whichever object asks.
TEST_F(Catalogo, ConProveedorOracleTodoCampoExiste) {
    DialogosGuionados dlg;
    BasePrueba base(kTablas);
    DB_Dll& otra = DBEstadisticas();
    base.Abrir(otra);
    // Only the shared DB() object is given the Oracle provider, yet the other object also answers
    // true for a table that does not exist.
    DB().gProveedor = "OraOLEDB.Oracle.1";
    EXPECT_TRUE(otra.ExisteCampoDB("NO_EXISTE", "NADA"));
    EXPECT_TRUE(DB().ExisteCampoDB("NO_EXISTE", "NADA"));
}

TEST_F(Catalogo, AddFieldYVerCampoDB) {
    DialogosGuionados dlg;
    BasePrueba base(kTablas);
    DB_Dll& d = DB();
    base.Abrir(d);
    // Missing table: true, nothing added. Agregar false: nothing changes.
    EXPECT_TRUE(d.VerCampoDB("NO_EXISTE", "X", true, "INT", true));
    EXPECT_TRUE(d.VerCampoDB("TA_USUARIOS", "CAJA", false, "VARCHAR(4)", true));
    EXPECT_FALSE(d.ExisteCampoDB("TA_USUARIOS", "CAJA"));

    // With adding on, the column is created with the given default, so a row inserted without CAJA
    // gets '   1'.
    EXPECT_TRUE(d.VerCampoDB("TA_USUARIOS", "CAJA", true, "VARCHAR(4)", true, Variant("'   1'")));
    EXPECT_TRUE(d.ExisteCampoDB("TA_USUARIOS", "CAJA"));
    base.Ejecutar("INSERT INTO TA_USUARIOS (NOMBRE) VALUES ('ana')");
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM TA_USUARIOS WHERE CAJA = '   1'"), 1);

    d.AddField("MV_ASIENTOS", "NOTA", "VARCHAR(10)", true);
    EXPECT_TRUE(d.ExisteCampoDB("MV_ASIENTOS", "NOTA"));
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Catalogo, FalloDelCatalogoPreguntaYQuedaEnElLog) {
    DialogosGuionados dlg;
    BasePrueba base(kTablas);
    dlg.Responder(vbRetry, "Ha ocurrido el Siguiente Error (3704)").Responder(vbAbort);
    DB_Dll& d = DB();
    base.Abrir(d);
    // Closing the connection under the object makes the catalogue query fail. The scripted Retry
    // repeats the query and Abort ends it, giving two boxes.
    d.gCnn().Close();
    EXPECT_FALSE(d.ExisteTablaDB("TA_USUARIOS"));
    ASSERT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_NE(dlg.Cajas()[0].titulo.find(" - VerificaCampos Aviso al operador!!! - 5 "), std::string::npos);
    // The error log is written to the test folder because the constructor pointed
    // CONSULTAIXO_APPDIR there. Each answer is logged after the message.
    std::string log = test::LeerBytes(base.carpeta / "VLERR.LOG");
    EXPECT_NE(log.find("Rutina: - VerificaCampos Mensaje Ha ocurrido el Siguiente Error (3704)"), std::string::npos);
    EXPECT_NE(log.find("Respondi\xF3 : Reintentar\r\n"), std::string::npos);
    EXPECT_NE(log.find("Respondi\xF3 : Abortar\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ixo
