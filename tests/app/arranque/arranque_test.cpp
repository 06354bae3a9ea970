// The whole start-up on real SQLite company and statistics databases: from a parameter string,
// from the access window, from the settings file, and the login loop's outcomes.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "app/arranque/arranque.h"
#include "common/definiciones.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/esquema/base_sqlite.h"
#include "data/esquema/esquema.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "sesion_prueba.h"

namespace ixo {
namespace {

// The keys are spaced unevenly after their '=' signs, yet the tests read back "ANA", "2" and
// "lote7", so each value reaches the session without the surrounding spaces.
constexpr const char* kLineaAna =
    "@server=SQLITE; @dbname= EMPRESA; @usuario= ANA; @Password= secreta; @ParametroAdicional=lote7; @Caja=2;quor@";

// This builds the same string with a chosen server, database, user and password, always with Caja
// 1 and ParametroAdicional lote7, so a test can vary only the login.
std::string Linea(const std::string& servidor, const std::string& base, const std::string& usuario,
                  const std::string& clave) {
    return "@server=" + servidor + "; @dbname= " + base + "; @usuario= " + usuario + "; @Password= " + clave +
           "; @ParametroAdicional=lote7; @Caja=1;quor@";
}

// Each test gets a SQLite company and statistics pair with one user ANA, a clean session, recorded
// banners, scripted message boxes and a scripted access window, so dialogs and login entries come
// only from the test's own script.
class Arranque : public ::testing::Test {
protected:
    // The stored password is Codificar of the plain text, so every login that expects "secreta" to
    // succeed depends on this encoding matching the one the start-up decodes.
    Arranque() { base.AgregarUsuario("ANA", Generales().Codificar("secreta")); }

    // usarArchivo makes the start-up read the settings file. The connection string that
    // IniciarAplicacion fills in is not checked here, except in the Oracle test, which calls it
    // directly.
    void Iniciar(const std::string& linea, bool usarArchivo = false) {
        std::string cadena;
        IniciarAplicacion(usarArchivo, linea, cadena, 3);
    }
    // The start-up writes one Control_Acceso row for each login that gets through, so this count
    // tells successful start-ups apart from refused ones.
    std::int64_t Accesos() { return base.Contar("Control_Acceso"); }
    // MV_CPTEACCIONES receives one audit row for each wrong try made at the access window.
    std::int64_t IntentosFallidos() { return base.Contar("MV_CPTEACCIONES"); }
    std::filesystem::path Vlm() const { return sesion.CarpetaAplicacion() / "consultas.vlm"; }

    test::BaseEmpresa base;
    test::SesionLimpia sesion;
    test::CartelesRegistrados carteles;
    test::DialogosGuionados dlg;
    test::AccesoOperador acceso;
};

// With a complete parameter string, the start-up neither shows the access window nor asks
// anything, and only the progress banner appears.
TEST_F(Arranque, ConCadenaDeParametrosSinVentana) {
    Iniciar(kLineaAna);

    EXPECT_TRUE(acceso.recibidos.empty());
    EXPECT_TRUE(dlg.Cajas().empty());
    const std::vector<std::string> cartel{"titulo:Conectando Base de Datos", "mostrar",
                                          "linea0:Iniciando Aplicacion",    "linea1:ConsultaIxo",
                                          "linea2:Espere por favor",        "ocultar"};
    EXPECT_EQ(carteles.registro, cartel);
    // The start-up leaves no display window open behind it.
    EXPECT_EQ(Display().Ventana(), nullptr);

    // Company connection: the login and its password are the database name.
    const DB_Dll& db = DB();
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gServidor, "SQLITE");
    EXPECT_EQ(db.gDBName, "EMPRESA");
    EXPECT_EQ(db.gUsuario, "EMPRESA");
    EXPECT_EQ(db.gUserPassWord, "EMPRESA");
    // The session keeps the person's name and plain password from the string, while the connection
    // logs in as the database itself.
    EXPECT_EQ(gUsuarioActual, "ANA");
    EXPECT_EQ(gClaveUsuario, "secreta");
    EXPECT_EQ(gCaja, "2");
    EXPECT_EQ(gParametroAdicional, "lote7");

    // Statistics connection and the time-out row it lacked.
    EXPECT_TRUE(DBEstadisticas().gOpenFlag);
    // The statistics database starts with no TIMEOUT row. The row the start-up writes holds 0
    // (checked below), yet the command time-out applied is 45.
    EXPECT_EQ(gTimeOut, 45);
    EXPECT_EQ(DB().gCnn().CommandTimeout(), 45);
    // Lookups read uncommitted: they do not wait on other workstations' locks.
    EXPECT_EQ(DB().gCnn().IsolationLevel(), db::adXactReadUncommitted);
    // Only the company connection switches to read-uncommitted; the statistics connection keeps
    // its unspecified level.
    EXPECT_EQ(DBEstadisticas().gCnn().IsolationLevel(), db::adXactUnspecified);
    EXPECT_EQ(base.Estadisticas().Valor("SELECT VALOR || '/' || GRUPO FROM TA_CONFIGURACION WHERE CLAVE = 'TIMEOUT'"),
              "0/BaseDeDatos");

    // Search definitions and configuration.
    EXPECT_EQ(std::filesystem::file_size(Vlm()), 13222u);
    EXPECT_EQ(Definiciones().ArchivoDefiniciones(), Vlm().string());
    // The search definitions run on the company connection string itself, not on a separate
    // connection.
    EXPECT_EQ(Definiciones().Conexion(), DB().gConnString);
    EXPECT_TRUE(Definiciones().Habilitado());
    EXPECT_EQ(gTablaConfiguracion, "ta_configuracion");
    EXPECT_EQ(ArchivoAyuda(), (sesion.CarpetaAplicacion() / "htmlhelp" / "quorvixdesk.chm").string());

    // The access row: no task of ANA runs this program and the login is the database, so the
    // task is the executable's name.
    const auto filas = base.Filas("SELECT Maquina, Usuario, Formulario, Tarea, NombreUsuario, Ingreso FROM Control_Acceso");
    ASSERT_EQ(filas.size(), 1u);
    // PC07 is the machine name that the test session reports.
    EXPECT_EQ(filas[0][0], "PC07");
    EXPECT_EQ(filas[0][1], "ANA");
    EXPECT_EQ(filas[0][2], "CONSULTAIXO");
    EXPECT_EQ(filas[0][3], "CONSULTAIXO");
    EXPECT_EQ(filas[0][4], "ANA");
    // Only the presence of the login timestamp is checked, because its value depends on the clock.
    EXPECT_TRUE(filas[0][5].has_value());
    EXPECT_EQ(IntentosFallidos(), 0);
}

// With no parameters, the window is shown once with every field empty, and Caja falls back to "1"
// because nothing sets it.
TEST_F(Arranque, SinParametrosLaVentanaEligeLaConexion) {
    acceso.Conectar("EMPRESA", "SQLITE", "ANA", "secreta");
    Iniciar("");

    ASSERT_EQ(acceso.recibidos.size(), 1u);
    const DatosAcceso& d = acceso.recibidos[0];
    EXPECT_EQ(d.BaseDatos + d.Servidor + d.Usuario + d.Clave, "");
    EXPECT_EQ(d.Plataforma, 0);
    EXPECT_EQ(gCaja, "1");
    EXPECT_EQ(DB().gDBName, "EMPRESA");
    EXPECT_EQ(gUsuarioActual, "ANA");
    EXPECT_EQ(Accesos(), 1);
}

TEST_F(Arranque, LineaDelProcesoSoloSinLineaDada) {
    // The process command line is read when no line is given...
    proceso::EstablecerLineaComandos(kLineaAna);
    Iniciar("");
    EXPECT_EQ(gCaja, "2");
    EXPECT_TRUE(acceso.recibidos.empty());

    // ...and ignored when one is.
    DescartarObjetosDatos();
    ReiniciarSesion();
    proceso::EstablecerLineaComandos("@server=NOEXISTE; @dbname=NOEXISTE; @usuario=X; @Caja=9;");
    Iniciar(kLineaAna);
    EXPECT_EQ(gCaja, "2");
    // The second run connected with kLineaAna's values (Caja 2) and added a second access row, so
    // the process line naming NOEXISTE was never used.
    EXPECT_EQ(Accesos(), 2);
}

TEST_F(Arranque, ArchivoDeConfiguracionCuandoNoHayParametros) {
    const clsGenerales& g = Generales();
    // The user and password are stored encoded with the same Codificar as the database. The
    // section name starts with the machine name PC07.
    test::EscribirBytes(sesion.CarpetaAplicacion() / "zi000ro.ini",
                        "[PC07|JUANBaseDeDatos]\r\nServidor=SQLITE\r\nDbName=EMPRESA\r\nUsuario=" + g.Codificar("ANA") +
                            "\r\nUserPassWord=" + g.Codificar("secreta") + "\r\n");
    Iniciar("", true);
    EXPECT_TRUE(acceso.recibidos.empty());
    EXPECT_EQ(gUsuarioActual, "ANA");
    EXPECT_EQ(gCaja, "1");
    EXPECT_EQ(Accesos(), 1);
}

// The password "empresa" matches the database name "EMPRESA" despite the different case, so the
// start-up replaces it with ANA's stored password, decoded.
TEST_F(Arranque, ClaveIgualALaBaseUsaLaClaveGuardada) {
    Iniciar(Linea("SQLITE", "EMPRESA", "ANA", "empresa"));
    EXPECT_EQ(gClaveUsuario, "secreta");
    EXPECT_TRUE(acceso.recibidos.empty());
    EXPECT_EQ(Accesos(), 1);
}

// Answers the data-access class's own error question about a recordset with "Ignorar".
class IgnorarErroresDeRecordset : public test::DialogosGuionados {
public:
    // Only boxes titled "Error en AbrirRecordset" are answered with Ignorar and counted. Every
    // other box goes to the scripted base class, which records it in Cajas.
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override {
        if (titulo == "Error en AbrirRecordset") {
            ++ignorados;
            return vbIgnore;
        }
        return DialogosGuionados::MsgBox(texto, botones, titulo);
    }
    int ignorados = 0;
};

TEST_F(Arranque, ClaveGuardadaDeUnUsuarioConApostrofe) {
    // The stored-password lookup and the user check keep the quote inside their literals. (The
    // connection's own administrator lookup does not, and may put its error question first.)
    IgnorarErroresDeRecordset operador;
    base.AgregarUsuario("O'Brien", Generales().Codificar("trébol"));
    Iniciar(Linea("SQLITE", "EMPRESA", "O'Brien", "EMPRESA"));
    EXPECT_EQ(gClaveUsuario, "trébol");
    EXPECT_EQ(gUsuarioActual, "O'Brien");
    EXPECT_TRUE(operador.Cajas().empty());
    EXPECT_LE(operador.ignorados, 1);
    EXPECT_TRUE(acceso.recibidos.empty());
    // The access row stores the name without its apostrophe ("OBrien"), while gUsuarioActual keeps
    // "O'Brien".
    EXPECT_EQ(base.Contar("Control_Acceso", "NombreUsuario = 'OBrien'"), 1);
}

TEST_F(Arranque, ConLaConexionAbiertaNoSeLeenParametros) {
    Iniciar(kLineaAna);
    // The connection is already open, so this string is not parsed: the database and Caja stay as
    // before, yet a second access row is still written.
    Iniciar("@server=OTRO; @dbname=OTRA; @usuario=X; @Caja=9;");
    EXPECT_EQ(DB().gDBName, "EMPRESA");
    EXPECT_EQ(gCaja, "2");
    EXPECT_EQ(Accesos(), 2);
}

TEST_F(Arranque, SinPoderCrearLasDefinicionesAvisaYSigue) {
    // The application folder does not exist: the search definitions cannot be written.
    test::VariableEntorno app("CONSULTAIXO_APPDIR", (sesion.CarpetaAplicacion() / "no" / "existe").string());
    // The warning is answered OK and the start-up goes on.
    dlg.Responder(vbOK, "No se pudo crear el archivo de definiciones de búsqueda");
    Iniciar(kLineaAna);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].botones, vbOKOnly + vbExclamation);
    EXPECT_NE(dlg.Cajas()[0].texto.find("consultas.vlm"), std::string::npos);
    // Ninguno means the start-up did not end: the missing definitions file alone does not stop it,
    // and the login is still recorded.
    EXPECT_EQ(MotivoFinArranque().Fin, FinArranque::Ninguno);
    EXPECT_EQ(Display().Ventana(), nullptr);
    EXPECT_EQ(Accesos(), 1);
}

// An access window that cannot be shown.
class AccesoRoto : public VentanaAcceso {
public:
    // The constructor installs this window and keeps the previous one, and the destructor puts
    // that one back, so later tests get the fixture's scripted window again.
    AccesoRoto() : previa_(EstablecerVentanaAcceso(this)) {}
    ~AccesoRoto() override { EstablecerVentanaAcceso(previa_); }
    void Mostrar(DatosAcceso&) override { throw std::runtime_error("no hay ventana"); }

private:
    VentanaAcceso* previa_;
};

TEST_F(Arranque, FallaInesperadaDiceElMotivoYTermina) {
    AccesoRoto roto;
    // The string's wrong password brings the first box. Then the window throws while being shown,
    // and the start-up reports the exception's message in the second box before ending the
    // program.
    dlg.Responder(vbOK, "El usuario o clave").Responder(vbOK, "No se pudo iniciar el sistema:\r\nno hay ventana");
    EXPECT_THROW(Iniciar(Linea("SQLITE", "EMPRESA", "ANA", "mala")), ProgramaTerminado);
    ASSERT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_EQ(dlg.Cajas()[1].botones, vbOKOnly + vbCritical);
    // Not a refused login: the failure is told as what it was.
    EXPECT_EQ(MotivoFinArranque().Fin, FinArranque::Falla);
    EXPECT_EQ(MotivoFinArranque().Detalle, "no hay ventana");
    EXPECT_EQ(Display().Ventana(), nullptr);
    // No access row is written, because the failure happened before any login got through.
    EXPECT_EQ(Accesos(), 0);
}

TEST_F(Arranque, UsuarioIgualALaBaseEntraConCualquierClave) {
    // "empresa" equals the database name apart from case, so this user is let in without its
    // password being checked.
    Iniciar(Linea("SQLITE", "EMPRESA", "empresa", "cualquiera"));
    EXPECT_EQ(gUsuarioActual, "empresa");
    EXPECT_EQ(Accesos(), 1);
}

// Trace of the run: the string's "mala" is refused (box 0). Three window tries fail, each with an
// informational box (boxes 1 to 3). Box 4 says there were too many tries, and the program ends.
// Only the three window tries leave audit rows.
TEST_F(Arranque, TresIntentosFallidosTerminanElPrograma) {
    dlg.Responder(vbOK, "El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente");
    for (int i = 0; i < 3; ++i) dlg.Responder(vbOK, "Usuario o Clave incorrecta");
    dlg.Responder(vbOK, "Demasiados intentos para iniciar sesión!\r\nComuniquese con el administrador de sistemas");
    acceso.Conectar("EMPRESA", "SQLITE", "ANA", "otra")
        .Conectar("EMPRESA", "SQLITE", "ana ", "x")
        .Conectar("EMPRESA", "SQLITE", "PEDRO", "secreta");

    EXPECT_THROW(Iniciar(Linea("SQLITE", "EMPRESA", "ANA", "mala")), ProgramaTerminado);

    // The window came filled with the connection and the user's entries.
    ASSERT_EQ(acceso.recibidos.size(), 3u);
    EXPECT_EQ(acceso.recibidos[0].BaseDatos, "EMPRESA");
    EXPECT_EQ(acceso.recibidos[0].Servidor, "SQLITE");
    EXPECT_EQ(acceso.recibidos[0].Usuario, "ANA");
    EXPECT_EQ(acceso.recibidos[0].Clave, "mala");
    // Each time it opens, the window comes pre-filled with the previous try, so the second showing
    // carries the first typed user, "ANA".
    EXPECT_EQ(acceso.recibidos[1].Usuario, "ANA");
    EXPECT_EQ(acceso.recibidos[2].Usuario, "ana ");

    const auto& cajas = dlg.Cajas();
    ASSERT_EQ(cajas.size(), 5u);
    EXPECT_EQ(cajas[0].titulo, "Atencion!");
    EXPECT_EQ(cajas[0].botones, vbCritical);
    EXPECT_EQ(cajas[1].titulo, "Atencion");
    EXPECT_EQ(cajas[1].botones, vbInformation);
    EXPECT_EQ(cajas[4].titulo, "Atencion!");
    EXPECT_EQ(cajas[4].botones, vbCritical);

    // One audit row per wrong try, with the user as typed; no access row.
    const auto filas = base.Filas(
        "SELECT TC, IdComprobante, IdComplemento, Tipo_accion, Usuario, PC, SYSTEMUSER, Proceso, ProcesoLote, Cuenta, "
        "FECHAHORA FROM MV_CPTEACCIONES ORDER BY ID");
    ASSERT_EQ(filas.size(), 3u);
    const char* usuarios[] = {"ANA", "ana ", "PEDRO"};
    for (std::size_t i = 0; i < 3; ++i) {
        // Every audit row is the same apart from Usuario and FECHAHORA. PC is the lower-case
        // machine name, and Proceso is the program name followed by the additional parameter.
        EXPECT_EQ(filas[i][0], "    ");
        EXPECT_EQ(filas[i][1], "");
        EXPECT_EQ(filas[i][2], "0");
        EXPECT_EQ(filas[i][3], "A");
        // Users are stored exactly as typed: the lower-case "ana " with its trailing space, and
        // the unknown "PEDRO".
        EXPECT_EQ(filas[i][4], usuarios[i]);
        EXPECT_EQ(filas[i][5], "pc07");
        EXPECT_EQ(filas[i][6], "Intento de inicio de sesion fallido");
        EXPECT_EQ(filas[i][7], "ConsultaIxo lote7");
        EXPECT_EQ(filas[i][8], "");
        EXPECT_EQ(filas[i][9], "");
        EXPECT_TRUE(filas[i][10].has_value());
    }
    EXPECT_EQ(Accesos(), 0);
    EXPECT_EQ(Display().Ventana(), nullptr);
    EXPECT_EQ(MotivoFinArranque().Fin, FinArranque::LoginRechazado);
}

TEST_F(Arranque, CancelarEnElLoginTerminaSinMasMensajes) {
    dlg.Responder(vbOK, "El usuario o clave");
    acceso.Cancelar();
    EXPECT_THROW(Iniciar(Linea("SQLITE", "EMPRESA", "ANA", "mala")), ProgramaTerminado);
    // After Cancelar the only box is the string's refusal: no closing message, no audit row, no
    // access row.
    EXPECT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(IntentosFallidos(), 0);
    EXPECT_EQ(Accesos(), 0);
}

TEST_F(Arranque, CancelarLaVentanaDeConexionTermina) {
    acceso.Cancelar();
    EXPECT_THROW(Iniciar(""), ProgramaTerminado);
    // Cancelling the connection window with no parameters ends the start-up as SinConexion, with
    // the company connection still closed.
    EXPECT_EQ(MotivoFinArranque().Fin, FinArranque::SinConexion);
    EXPECT_FALSE(DB().gOpenFlag);
    EXPECT_EQ(Display().Ventana(), nullptr);
}

TEST_F(Arranque, BaseInexistenteTerminaTrasLaPreguntaDeConexion) {
    // The question about trying the connection again is answered No, and that alone ends the
    // program before either database opens.
    dlg.Responder(vbNo, "Desea Intentarlo Nuevamente");
    EXPECT_THROW(Iniciar(Linea("SQLITE", "NOEXISTE", "ANA", "secreta")), ProgramaTerminado);
    EXPECT_FALSE(DB().gOpenFlag);
    EXPECT_FALSE(DBEstadisticas().gOpenFlag);
    EXPECT_EQ(Display().Ventana(), nullptr);
}

TEST_F(Arranque, IntentoCorrectoTrasCambiarElServidor) {
    dlg.Responder(vbOK, "El usuario o clave");
    acceso.Conectar("EMPRESA", "SQLITE", "ANA", "secreta");
    // The string names server "(sqlite)", but the operator picks SQLITE at the window. Both
    // connections are then rebuilt on the chosen server, and the refused string login leaves no
    // audit row.
    Iniciar(Linea("(sqlite)", "EMPRESA", "ANA", "mala"));

    // Connected again to the server the operator chose, statistics included.
    EXPECT_EQ(DB().gServidor, "SQLITE");
    EXPECT_NE(DB().gConnString.find("Server=SQLITE;"), std::string::npos);
    EXPECT_EQ(DBEstadisticas().gServidor, "SQLITE");
    EXPECT_TRUE(DB().gOpenFlag);
    EXPECT_EQ(Accesos(), 1);
    EXPECT_EQ(IntentosFallidos(), 0);
}

TEST_F(Arranque, OtraBaseConOtraClaveEmpiezaOtraVueltaDeIntentos) {
    const auto otra = base.Carpeta() / "OTRA.sqlite";
    esquema::CrearBaseEmpresa(otra);
    esquema::BaseSqlite(otra).Ejecutar("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password) VALUES ('ANA', 'QUOR', ?)",
                                       {Generales().Codificar("otra")});
    // ANA's EMPRESA password takes the window to OTRA but fails there, bringing the second box.
    // The next try with OTRA's own password succeeds.
    dlg.Responder(vbOK, "El usuario o clave").Responder(vbOK, "El usuario o clave");
    // ANA's password of EMPRESA lets the change through; OTRA wants its own.
    acceso.Conectar("OTRA", "SQLITE", "ANA", "secreta").Conectar("OTRA", "SQLITE", "ANA", "otra");
    Iniciar(Linea("SQLITE", "EMPRESA", "ANA", "mala"));

    ASSERT_EQ(acceso.recibidos.size(), 2u);
    EXPECT_EQ(acceso.recibidos[1].BaseDatos, "OTRA");
    EXPECT_EQ(DB().gDBName, "OTRA");
    EXPECT_EQ(Accesos(), 0);
    // The access row lands in OTRA, the database finally connected, and not in EMPRESA.
    EXPECT_EQ(esquema::BaseSqlite(otra).Contar("Control_Acceso", "Usuario = 'ANA'"), 1);
}

TEST_F(Arranque, ServidorOracleArmaSuCadena) {
    // No Oracle here: the connection fails and the operator gives up.
    dlg.Responder(vbNo);
    std::string cadena;
    EXPECT_THROW(IniciarAplicacion(false, "@server= #ORA1; @dbname=XE; @usuario=ana; @Password=pw;", cadena, 3),
                 ProgramaTerminado);
    // The '#' before the server name selects the Oracle provider. @dbname becomes the Data Source,
    // and the user and password go into the string unchanged; gServidor drops the '#' and the
    // space.
    EXPECT_EQ(cadena, "Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=ana;Password=pw;");
    EXPECT_EQ(DB().gServidor, "ORA1");
    EXPECT_EQ(DB().gConnString, cadena);
}

TEST_F(Arranque, SinBaseDeEstadisticasSigueConCuarentaYCinco) {
    base.ConfigurarEstadisticas("TimeOut", "120");
    // The 120 stored in statistics goes away with the database, so the time-out stays 45 and the
    // missing database brings no box.
    base.BorrarEstadisticas();
    Iniciar(kLineaAna);
    EXPECT_FALSE(DBEstadisticas().gOpenFlag);
    EXPECT_EQ(DB().gCnn().CommandTimeout(), 45);
    EXPECT_TRUE(dlg.Cajas().empty());
    EXPECT_EQ(Accesos(), 1);
}

TEST_F(Arranque, TimeOutDeLasEstadisticas) {
    base.ConfigurarEstadisticas("TimeOut", "120");
    Iniciar(kLineaAna);
    EXPECT_EQ(DB().gCnn().CommandTimeout(), 120);
}

TEST_F(Arranque, DefinicionesExistentesNoSeTocan) {
    // GrabaDefinicionesBusqueda by itself would rewrite a 9-byte file from offset 0, which holds
    // no whole record. Because this file survives untouched, the start-up must write the
    // definitions only when the file is absent.
    test::EscribirBytes(Vlm(), "otra cosa");
    Iniciar(kLineaAna);
    EXPECT_EQ(test::LeerBytes(Vlm()), "otra cosa");
}

}  // namespace
}  // namespace ixo
