// Reconnection after the database really goes away under an open connection (the SQLite file
// is moved away and back), with the scripted operator and reconnection window.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "plataforma.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosConAccion;
using test::DialogosGuionados;
using test::ReconexionGuionada;

// Data objects are discarded and the session reset both before and after each test, so the shared
// DB() object never carries a connection, an open flag or a pending question from one test into
// another.
class Reconexion : public ::testing::Test {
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

// Two rows. Later tests count 2 after reconnecting and expect 3 after one more insert.
const char* kTabla = "CREATE TABLE T (A INT); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2);";
// The exact text of the first question. It is compared whole, including its CRLFs.
const std::string kPregunta =
    "SE PERDIÓ LA CONEXION CON EL SERVIDOR. (SQLITE) \r\n\r\n¿Querés que intentemos reconectar (Sí) \r\no cerrar la "
    "aplicación (No)?";

// A syntax error is not a lost connection: ControlarPerdidaConexion returns 0, leaves intentos
// untouched and makes no reconnection attempt.
TEST_F(Reconexion, OtroErrorNoEsUnaConexionPerdida) {
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    d.gCnn().Close();
    std::int16_t intentos = 0;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::SyntaxError, intentos, "X"), 0);
    EXPECT_EQ(intentos, 0);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);  // no attempt
}

// Each of these three numbers counts as a lost connection. Because the file is still in place, the
// silent attempt reopens the connection, returns 1 and resets intentos from 1 to 0.
TEST_F(Reconexion, UnIntentoSilenciosoAlcanza) {
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    // Closing the connection before each number makes every pass start from a closed connection.
    for (std::int32_t numero : {db::hr::Unspecified, db::hr::ConnectionUnusable, db::hr::ObjectClosed}) {
        d.gCnn().Close();
        std::int16_t intentos = 1;
        EXPECT_EQ(d.ControlarPerdidaConexion(numero, intentos, "X"), 1) << numero;
        EXPECT_EQ(intentos, 0);
        EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
    }
}

TEST_F(Reconexion, SiElIntentoSilenciosoFallaPreguntaEnseguida) {
    // These tests move the open database file away, and they do not run on Windows
    // (kArchivoAbiertoNoSeMueve).
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    dlg.Responder(vbNo);
    DB_Dll& d = DB();
    base.Abrir(d);
    // With the file gone, the silent attempt fails. intentos goes from 0 to 1 and the question box
    // comes up at once; answering No gives 2.
    base.Perder();
    std::int16_t intentos = 0;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::Unspecified, intentos, "AbrirRecordset"), 2);
    EXPECT_EQ(intentos, 1);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].texto, kPregunta);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Conexión a la base de datos");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbYesNo + vbCritical);
}

TEST_F(Reconexion, AgotadosLosIntentosSilenciososSoloQuedaPreguntar) {
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    dlg.Responder(vbNo);
    DB_Dll& d = DB();
    base.Abrir(d);
    d.gCnn().Close();
    // A count of 2 means no silent attempt is left. Even though the file is still there, the
    // connection stays closed and only the question follows.
    std::int16_t intentos = 2;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::ConnectionUnusable, intentos, "X"), 2);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
}

// An event handler that touches the database while the question is on screen gets 0 and no
// second question.
TEST_F(Reconexion, UnaSolaPreguntaALaVez) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosConAccion dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    int anidada = -1;
    // This handler runs while the question is on screen. The nested call, even with otro at 2,
    // must return 0 without showing a second box.
    dlg.alMostrar = [&](const std::string&) {
        std::int16_t otro = 2;
        anidada = d.ControlarPerdidaConexion(db::hr::Unspecified, otro, "Otro");
    };
    dlg.Responder(vbNo);
    std::int16_t intentos = 0;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::Unspecified, intentos, "X"), 2);
    EXPECT_EQ(anidada, 0);
    EXPECT_EQ(dlg.Cajas().size(), 1u);
    // Once answered, the next loss may ask again.
    dlg.alMostrar = nullptr;
    dlg.Responder(vbNo);
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::Unspecified, intentos, "X"), 2);
}

TEST_F(Reconexion, LaVentanaIntentaHastaQueVuelveLaBase) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    ReconexionGuionada ventana;
    BasePrueba base(kTabla);
    dlg.Responder(vbYes, "¿Querés que intentemos reconectar");
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    // The database comes back at the second wait, so the third attempt succeeds. That produces
    // four progress values (0 and three steps of 10), two waits of 500 and Retry kept disabled
    // throughout.
    ventana.alEsperar = [&](ReconexionGuionada& w) {
        if (w.esperas.size() == 2) base.Recuperar();
    };
    std::int16_t intentos = 0;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::Unspecified, intentos, "AbrirRecordset"), 1);
    EXPECT_EQ(intentos, 0);
    EXPECT_EQ(ventana.mensaje, "Intentando reconectar con el servidor...\r\nAbrirRecordset");
    EXPECT_EQ(ventana.progresos, (std::vector<int>{0, 10, 20, 30}));
    EXPECT_EQ(ventana.reintentarHabilitado, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(ventana.esperas, (std::vector<int>{500, 500}));
    EXPECT_EQ(ventana.cargas, 1);
    EXPECT_EQ(ventana.mostrada, 1);
    EXPECT_EQ(ventana.descargas, 1);
    EXPECT_TRUE(d.gOpenFlag);
}

// Each failed attempt adds 10 to the progress, up to 100 after ten waits. At the tenth wait Retry
// is enabled; pressing it resets the progress to 0 and starts a new series, which succeeds at the
// twelfth wait. The window is shown twice but unloaded only once.
TEST_F(Reconexion, ReintentarEnElUltimoIntentoEmpiezaOtraSerie) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    ReconexionGuionada ventana;
    BasePrueba base(kTabla);
    dlg.Responder(vbYes);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    ventana.alEsperar = [&](ReconexionGuionada& w) {
        if (w.esperas.size() == 10) {
            EXPECT_TRUE(w.reintentarHabilitado.back());
            w.Reintentar = true;
        }
        if (w.esperas.size() == 12) base.Recuperar();
    };
    std::int16_t intentos = 0;
    EXPECT_EQ(d.ControlarPerdidaConexion(db::hr::Unspecified, intentos, "R"), 1);
    const std::vector<int> progresos = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 0, 0, 10, 20, 30};
    EXPECT_EQ(ventana.progresos, progresos);
    const std::vector<bool> primeraSerie(ventana.reintentarHabilitado.begin(), ventana.reintentarHabilitado.begin() + 10);
    EXPECT_EQ(primeraSerie, (std::vector<bool>{false, false, false, false, false, false, false, false, false, true}));
    EXPECT_EQ(ventana.mostrada, 2);
    EXPECT_EQ(ventana.descargas, 1);
}

TEST_F(Reconexion, CerrarSistemaTerminaElPrograma) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    ReconexionGuionada ventana;
    BasePrueba base(kTabla);
    dlg.Responder(vbYes);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    // Cancel at the first wait ends the program: AbrirRecordset throws ProgramaTerminado and the
    // scripted dialogs record the termination.
    ventana.alEsperar = [](ReconexionGuionada& w) { w.Cancelar = true; };
    db::Recordset rs;
    EXPECT_THROW(d.AbrirRecordset("SELECT * FROM T", rs), ProgramaTerminado);
    EXPECT_EQ(ventana.esperas.size(), 1u);
    EXPECT_EQ(ventana.descargas, 1);
    EXPECT_TRUE(dlg.terminado);
}

// The whole path: a recordset opened after the database went away comes back with its rows
// once the operator reconnects.
TEST_F(Reconexion, AbrirRecordsetSigueDespuesDeReconectar) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    ReconexionGuionada ventana;
    BasePrueba base(kTabla);
    dlg.Responder(vbYes, "SE PERDIÓ LA CONEXION");
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    // The recordset call itself drives the loss handling, and after reconnecting it still returns
    // both rows.
    ventana.alEsperar = [&](ReconexionGuionada&) { base.Recuperar(); };
    db::Recordset rs;
    d.AbrirRecordset("SELECT * FROM T", rs);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    int filas = 0;
    for (; !rs.EOF(); rs.MoveNext()) ++filas;
    EXPECT_EQ(filas, 2);
    EXPECT_EQ(dlg.Cajas().size(), 1u);
}

TEST_F(Reconexion, ReintentaConectar) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);

    // The connection string without a time-out gets one only in the private copy.
    const std::string sinTiempo = "PROVIDER=SQLOLEDB;Server=SQLITE;Database =GESTION;UId=GESTION;Pwd=GESTION;";
    // gConnString lacks Connect Timeout. The opened connection gets ";Connect Timeout=5" appended
    // while gConnString keeps its original text.
    d.gConnString = sinTiempo;
    EXPECT_TRUE(d.ReintentaConectar());
    EXPECT_EQ(d.gConnString, sinTiempo);
    EXPECT_EQ(d.gCnn().ConnectionString(), sinTiempo + ";Connect Timeout=5");
    EXPECT_EQ(d.gCnn().ConnectionTimeout(), 5);
    EXPECT_EQ(d.gCnn().CommandTimeout(), 10);

    // Without gConnString the connection's own string is used.
    d.gConnString.clear();
    EXPECT_TRUE(d.ReintentaConectar());
    EXPECT_TRUE(d.gOpenFlag);

    // Nothing to reconnect with: false without trying.
    DB_Dll nueva;
    // A fresh DB_Dll has neither gConnString nor a connection string, so it returns false and
    // leaves the connection closed.
    EXPECT_FALSE(nueva.ReintentaConectar());
    EXPECT_FALSE(nueva.gOpenFlag);
    EXPECT_EQ(nueva.gCnn().State(), db::adStateClosed);

    // A failed attempt never raises.
    base.Perder();
    // Once the file is gone the attempt fails quietly: it returns false, clears gOpenFlag and
    // shows no box.
    EXPECT_FALSE(d.ReintentaConectar());
    EXPECT_FALSE(d.gOpenFlag);
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Native error 11 on a statement: silent reconnection attempts, then the question; Yes
// retries the statement once the database is back.
TEST_F(Reconexion, SentenciaConRedCaida) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosConAccion dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    // The database is restored while the box is on screen, so by the time Yes is answered the
    // retried INSERT succeeds and the count becomes 3.
    dlg.alMostrar = [&](const std::string&) { base.Recuperar(); };
    dlg.Responder(vbYes, "Elija SI para reintentar conectarse");
    std::int32_t n = 0;
    d.EjecutaConsultaSQL("INSERT INTO T VALUES (3)", n);
    EXPECT_EQ(base.Contar("SELECT COUNT(*) FROM T"), 3);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].texto,
              "\r\n\r\n\r\nSe perdio la conexion con la base de datos GESTION\r\n Servidor SQLITE\r\n\r\n"
              "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n");
    EXPECT_EQ(dlg.Cajas()[0].titulo, "AVISO AL OPERADOR");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbYesNo + vbCritical);
}

TEST_F(Reconexion, SentenciaConRedCaidaYRespuestaNoTerminaElPrograma) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosGuionados dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    // Inside a transaction nothing is retried: the caller rolls back.
    std::int32_t n = 0;
    // This call is not wrapped in EXPECT_THROW, so it must neither throw nor ask anything.
    d.EjecutaConsultaSQL("COMMIT TRANSACTION", n);
    EXPECT_TRUE(dlg.Cajas().empty());

    dlg.Responder(vbNo, "Elija NO para cerrar la aplicacion");
    // Answering No to this second form of the question ends the program through ProgramaTerminado.
    EXPECT_THROW(d.EjecutaConsultaSQL("INSERT INTO T VALUES (3)", n), ProgramaTerminado);
}

TEST_F(Reconexion, BusquedaConRedCaida) {
    IXO_NO_EN_WINDOWS(test::kArchivoAbiertoNoSeMueve);
    DialogosConAccion dlg;
    BasePrueba base(kTabla);
    DB_Dll& d = DB();
    base.Abrir(d);
    base.Perder();
    dlg.alMostrar = [&](const std::string&) { base.Recuperar(); };
    dlg.Responder(vbYes, "Se perdio la conexion con la base de datos GESTION");
    // The lookup for "2" in column A of T succeeds once the operator's Yes has reconnected, after
    // exactly one question.
    EXPECT_TRUE(d.ExisteEnTabla("T", "2", "A", nullptr, 3));
    EXPECT_EQ(dlg.Cajas().size(), 1u);
}

}  // namespace
}  // namespace ixo
