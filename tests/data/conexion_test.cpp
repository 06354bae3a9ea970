// Connections through the real SQLite provider: opening, the administrator check, the access
// window, the connection-failure dialogue and the open check.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::AccesoGuionado;
using test::BasePrueba;
using test::DialogosGuionados;

// Drops the shared data objects and resets the session before and after each test, since DB() and
// DBEstadisticas() outlive a single test.
class Conexion : public ::testing::Test {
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

const char* kUsuarios =
    "CREATE TABLE TA_USUARIOS (NOMBRE VARCHAR(20), ADMINISTRADOR VARCHAR(10), NIVEL FLOAT);"
    "INSERT INTO TA_USUARIOS VALUES ('ana', '1', 1.0);"
    "INSERT INTO TA_USUARIOS VALUES ('  beto  ', '  1', 2);"
    "INSERT INTO TA_USUARIOS VALUES ('carla', '2', 0);"
    "INSERT INTO TA_USUARIOS VALUES ('dario', '1.0', 0);"
    "INSERT INTO TA_USUARIOS VALUES ('o''brien', '1', 0);";

// With no connection string given, one is built from the fields Preparar filled, and it matches
// Cadena(). The provider is read from that string and the cursor location comes from the second
// argument. With the fourth argument false no administrator check runs, so gEsAdmin is true.
TEST_F(Conexion, AbreConLaCadenaArmadaYSinValidarTodosSonAdministradores) {
    DialogosGuionados dlg;
    BasePrueba base;
    DB_Dll& d = DB();
    base.Preparar(d);
    d.OpenServerADODB(false, db::adUseClient, "", false, true);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_TRUE(d.gEsAdmin);
    EXPECT_EQ(d.gProveedor, "SQLOLEDB");
    EXPECT_EQ(d.gConnString, base.Cadena());
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
    EXPECT_EQ(d.gCnn().ConnectionTimeout(), 3);
    EXPECT_EQ(d.gCnn().CursorLocation(), db::adUseClient);
}

// A complete connection string passed in is used as given, and the provider is still taken from
// its PROVIDER part.
TEST_F(Conexion, CadenaExplicitaTambienFijaElProveedor) {
    DialogosGuionados dlg;
    BasePrueba base;
    DB_Dll& d = DB();
    d.OpenServerADODB(false, 3, base.Cadena(), false, false);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gProveedor, "SQLOLEDB");
    EXPECT_EQ(d.gConnString, base.Cadena());
}

// Each case drops the data objects, so the connection opens fresh for the user in gUsuarioActual.
// A user is an administrator when a TA_USUARIOS row with that trimmed name has ADMINISTRADOR equal
// to 1 as a number; with MuestraError off, any user counts once the table exists. The quoted names
// show the name is compared as data: "o'brien" finds its row, and the injected text finds none.
TEST_F(Conexion, ChequeoDeAdministrador) {
    struct Caso {
        const char* usuario;
        bool muestraError;
        bool admin;
    };
    const Caso casos[] = {
        {"ana", true, true},       // "1"
        {"beto", true, true},      // both sides trimmed, "  1" is 1
        {"dario", true, true},     // "1.0" is 1
        {"carla", true, false},    // 2
        {"nadie", true, false},    // no row
        {"carla", false, true},    // without MuestraError every user is one once the table exists
        {"o'brien", true, true},          // a quote in the name is part of the name
        {"x' OR '1'='1", true, false},  // and cannot rewrite the check into "any first user"
    };
    BasePrueba base(kUsuarios);
    for (const auto& c : casos) {
        DialogosGuionados dlg;
        DescartarObjetosDatos();
        gUsuarioActual = c.usuario;
        DB_Dll& d = DB();
        base.Preparar(d);
        d.OpenServerADODB(false, 3, "", true, c.muestraError);
        EXPECT_TRUE(d.gOpenFlag) << c.usuario;
        EXPECT_EQ(d.gEsAdmin, c.admin) << c.usuario << " " << c.muestraError;
    }
}

// Without a TA_USUARIOS table the check leaves gEsAdmin at its starting value of false.
TEST_F(Conexion, SinTablaDeUsuariosNoCambiaElIndicador) {
    DialogosGuionados dlg;
    BasePrueba base("CREATE TABLE T (A INT);");
    DB_Dll& d = DB();
    base.Preparar(d);
    d.OpenServerADODB(false, 3, "", true, true);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_FALSE(d.gEsAdmin);
}

// The window is filled from the object's current name and server and from the session's user and
// password, with platform 0. Accepting it copies the answers back and opens the connection.
// Platform 0 gives the SQLOLEDB provider and platform 1 the Oracle one.
TEST_F(Conexion, PedirParametrosLlenaYLeeLaVentana) {
    DialogosGuionados dlg;
    AccesoGuionado acceso;
    acceso.Aceptar("GESTION", "SQLITE").Aceptar("VENTAS", "ORCL", 1).Aceptar("VENTAS", "ORCL#", 2);
    gUsuarioActual = "ana";
    gClaveUsuario = "secreta";
    DB_Dll& d = DB();
    d.gDBName = "previa";
    d.gServidor = "srv";

    EXPECT_TRUE(d.PedirParametros());
    ASSERT_EQ(acceso.recibidos.size(), 1u);
    EXPECT_EQ(acceso.recibidos[0].BaseDatos, "previa");
    EXPECT_EQ(acceso.recibidos[0].Servidor, "srv");
    EXPECT_EQ(acceso.recibidos[0].Usuario, "ana");
    EXPECT_EQ(acceso.recibidos[0].Clave, "secreta");
    EXPECT_EQ(acceso.recibidos[0].Plataforma, 0);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gDBName, "GESTION");
    EXPECT_EQ(d.gServidor, "SQLITE");
    EXPECT_EQ(d.gUsuario, "GESTION");
    EXPECT_EQ(d.gUserPassWord, "GESTION");
    EXPECT_EQ(d.gProveedor, "SQLOLEDB");

    // Oracle: the server is marked once.
    EXPECT_TRUE(d.PedirParametros());
    // On the Oracle platform "ORCL" gains a single "#"; the next acceptance already carries it,
    // and it is not doubled.
    EXPECT_EQ(d.gProveedor, "OraOLEDB.Oracle.1");
    EXPECT_EQ(d.gServidor, "ORCL#");
    EXPECT_TRUE(d.PedirParametros());
    EXPECT_EQ(d.gServidor, "ORCL#");
}

// With the first argument true the access window is shown before opening, and what the operator
// accepted is what opens.
TEST_F(Conexion, PedirParametrosAbreConLoQueEscribioElOperador) {
    DialogosGuionados dlg;
    AccesoGuionado acceso;
    BasePrueba base;
    acceso.Aceptar(base.Nombre(), "SQLITE");
    DB_Dll& d = DB();
    d.OpenServerADODB(true, 3, "", false, true);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gConnString, base.Cadena());
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
}

// Cancelling the window ends the call before any attempt: the connection stays closed and no
// connection string is set.
TEST_F(Conexion, CancelarLaVentanaNoIntentaAbrir) {
    DialogosGuionados dlg;
    AccesoGuionado acceso;
    BasePrueba base;
    acceso.Cancelar();
    DB_Dll& d = DB();
    base.Preparar(d);
    d.OpenServerADODB(true, 3, "", true, true);
    EXPECT_FALSE(d.gOpenFlag);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
    EXPECT_EQ(d.gCnn().ConnectionString(), "");
}

// With the last argument false a failed open shows no box, whether the server is named or left
// empty.
TEST_F(Conexion, FallaSinMostrarErrorQuedaCerradaYCallada) {
    DialogosGuionados dlg;
    BasePrueba base;
    for (const char* servidor : {"SQLITE", ""}) {
        DescartarObjetosDatos();
        DB_Dll& d = DBEstadisticas();
        base.Preparar(d);
        d.gServidor = servidor;
        d.gDBName = "NO_EXISTE";
        d.OpenServerADODB(false, 3, "", true, false);
        EXPECT_FALSE(d.gOpenFlag) << servidor;
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

// The question is built from the first item of the errors collection, exactly.
TEST_F(Conexion, PreguntaDeFalloDeConexionYRespuestaNo) {
    DialogosGuionados dlg;
    BasePrueba base;
    // The process name appears in the failure text, so it is set here and cleared at the end to
    // keep it out of later tests.
    proceso::EstablecerNombreEjecutable("ConsultaIxo");
    dlg.Responder(vbNo);
    DB_Dll& d = DB();
    base.Preparar(d);
    d.gDBName = d.gUsuario = "NO_EXISTE";
    d.OpenServerADODB(false, 3, "", true, true);
    EXPECT_FALSE(d.gOpenFlag);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    ASSERT_FALSE(d.gCnn().GetErrors().Empty());
    const db::DbError& e = d.gCnn().GetErrors().Item(0);
    EXPECT_EQ(e.NativeError, db::nativo::NoSePudoAbrir);
    // The expected text joins the SQL state, error number and description of the first error, the
    // native code, the process name, three hints and the retry question. The user named in the
    // third hint is the NO_EXISTE set just above.
    const std::string esperado =
        " Estado de Sql: " + e.SQLState + "\rNumero de Error: " + std::to_string(e.Number) + "\rDescripcion: " +
        e.Description + "\rCodigo Nativo: 4060\r\r\nNombre de Proceso: ConsultaIxo\r\r\n\r\n"
        "1. Verifique el Usuario, contraseña y base de datos\r\n"
        "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, por ejemplo : "
        "SQLITE\\QUORVIX\r\n"
        "3. Verifique si el inicio de sesion para el usuario NO_EXISTE existe\r\n\r\n\r\n"
        " - Desea Intentarlo Nuevamente??? ";
    EXPECT_EQ(dlg.Cajas()[0].texto, esperado);
    EXPECT_EQ(dlg.Cajas()[0].titulo, " Error de Conexion a Base de Datos");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbYesNo + vbCritical);
    proceso::EstablecerNombreEjecutable("");
}

// Each Yes to the retry question shows the access window again. "TAMPOCO" fails and brings the
// second question, then the test's own database opens; the window's hide count ends at 2, one for
// each acceptance.
TEST_F(Conexion, ReintentarPideParametrosNuevosHastaQueAbre) {
    DialogosGuionados dlg;
    AccesoGuionado acceso;
    BasePrueba base;
    dlg.Responder(vbYes, "Desea Intentarlo").Responder(vbYes, "Desea Intentarlo");
    acceso.Aceptar("TAMPOCO", "SQLITE").Aceptar(base.Nombre(), "SQLITE");
    DB_Dll& d = DB();
    base.Preparar(d);
    d.gDBName = "NO_EXISTE";
    d.OpenServerADODB(false, 3, "", false, true);
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
    EXPECT_EQ(acceso.ocultada, 2);
    EXPECT_EQ(d.gConnString, base.Cadena());
}

// Cancelling the window after a Yes stops the retries and leaves the object without a connection.
TEST_F(Conexion, ReintentarYCancelarTerminaSinConexion) {
    DialogosGuionados dlg;
    AccesoGuionado acceso;
    BasePrueba base;
    dlg.Responder(vbYes, "Desea Intentarlo");
    acceso.Cancelar();
    DB_Dll& d = DB();
    base.Preparar(d);
    d.gDBName = "NO_EXISTE";
    d.OpenServerADODB(false, 3, "", false, true);
    EXPECT_FALSE(d.gOpenFlag);
}

// Reopening an object whose connection is already open closes it and opens it again without any
// box, whatever the last argument.
TEST_F(Conexion, YaAbiertaSeCierraYSeAbreDeNuevoSinPreguntar) {
    for (bool muestraError : {false, true}) {
        DialogosGuionados dlg;
        BasePrueba base;
        DescartarObjetosDatos();
        DB_Dll& d = DB();
        base.Abrir(d);
        d.OpenServerADODB(false, 3, "", false, muestraError);
        EXPECT_TRUE(d.gOpenFlag);
        EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
        EXPECT_TRUE(dlg.Cajas().empty());
    }
}

// An unknown provider is a provider failure: it fills the errors collection, so the operator
// gets the connection-failure question.
TEST_F(Conexion, ProveedorDesconocidoPreguntaComoCualquierFallo) {
    // The scripted No answers the connection-failure question whose text it matches, and the
    // attempt ends without a connection.
    DialogosGuionados dlg;
    dlg.Responder(vbNo, "Numero de Error: 3706");
    DB_Dll& d = DB();
    d.OpenServerADODB(false, 3, "PROVIDER=Nadie;Data Source=x;", false, true);
    EXPECT_FALSE(d.gOpenFlag);
}

// While the connection is open gConnString is not consulted, so the bad string has no effect. Once
// the connection is closed, it is reopened from gConnString.
TEST_F(Conexion, AsegurarConexionAbreSoloCuandoEstaCerrada) {
    DialogosGuionados dlg;
    BasePrueba base;
    DB_Dll& d = DB();
    base.Abrir(d);
    d.gConnString = "PROVIDER=Nadie;";  // would fail if it were used
    EXPECT_TRUE(d.AsegurarConexion());
    EXPECT_EQ(d.gCnn().ConnectionString(), base.Cadena());

    d.gCnn().Close();
    d.gConnString = base.Cadena();
    EXPECT_TRUE(d.AsegurarConexion());
    EXPECT_TRUE(d.gOpenFlag);
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
}

// With the file renamed away the reopen fails and the lost-connection question appears. Answering
// No ends the program, which shows as ProgramaTerminado being thrown and the script's terminado
// flag being set.
TEST_F(Conexion, AsegurarConexionSinBaseTerminaElProgramaSiElOperadorNoReconecta) {
    DialogosGuionados dlg;
    BasePrueba base;
    dlg.Responder(vbNo, "SE PERDIÓ LA CONEXION CON EL SERVIDOR. (SQLITE)");
    DB_Dll& d = DB();
    base.Preparar(d);
    d.gConnString = base.Cadena();
    base.Perder();
    EXPECT_THROW(d.AsegurarConexion(), ProgramaTerminado);
    EXPECT_TRUE(dlg.terminado);
}

// Uses a local DB_Dll instead of the shared one. The unknown provider brings up the routine's
// error box; Retry tries once more, and Ignore makes the call return false.
TEST_F(Conexion, AsegurarConexionConOtroErrorPreguntaYDevuelveFalso) {
    DialogosGuionados dlg;
    dlg.Responder(vbRetry, "AsegurarConexion").Responder(vbIgnore, "AsegurarConexion");
    DB_Dll d;
    d.gConnString = "PROVIDER=Nadie;";
    EXPECT_FALSE(d.AsegurarConexion());
    EXPECT_EQ(dlg.Cajas().size(), 2u);
}

}  // namespace
}  // namespace ixo
