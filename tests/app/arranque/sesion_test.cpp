// The pieces of the session on an open company database: the user check, the session
// configuration, the menu task with the access row, and the status bar's contents.
#include <gtest/gtest.h>

#include "app/arranque/apariencia.h"
#include "app/arranque/auditoria.h"
#include "app/arranque/configuracion_sesion.h"
#include "app/arranque/login.h"
#include "app/arranque/permisos.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "sesion_prueba.h"

namespace ixo {
namespace {

// Members are built before this body runs, so the company database exists and SesionLimpia has
// reset the session before the connection is opened. Database, login and password are all
// "EMPRESA".
class SesionAbierta : public ::testing::Test {
protected:
    SesionAbierta() {
        DB_Dll& db = DB();
        db.gServidor = "SQLITE";
        db.gDBName = db.gUsuario = db.gUserPassWord = "EMPRESA";
        db.OpenServerADODB(false, 3, "", false, false);
        EXPECT_TRUE(db.gOpenFlag);
    }
    test::BaseEmpresa base;
    test::SesionLimpia sesion;
    test::DialogosGuionados dlg;  // no box is expected anywhere here
};

// ---- ValidaUsuario ------------------------------------------------------------------------

struct CasoUsuario {
    const char* ejecutable;
    const char* usuario;
    const char* clave;
    bool valido;
    // Reset to "previo" before each case, so a case expecting "previo" shows that ValidaUsuario
    // did not write it.
    const char* usuarioActual;  // gUsuarioActual afterwards (it was "previo")
};

// Table rules. The database name matches case-insensitively with any password, but only untrimmed.
// Stored users are looked up trimmed, and the password check ignores case. A user who is found
// sets gUsuarioActual to the name as given, even when the password is wrong. An unknown user, or
// one from another system, leaves it untouched. The executable name decides which system is
// accepted, and "tolvan" in lower case does not.
TEST_F(SesionAbierta, ValidaUsuario) {
    const clsGenerales& g = Generales();
    base.AgregarUsuario("ANA", g.Codificar("secreta"));
    // Per the table, the last argument is the user's system. Only users whose system is allowed
    // for the current executable can validate.
    base.AgregarUsuario("LUIS", g.Codificar("clave"), false, "QUOR");
    base.AgregarUsuario("O'Brien", g.Codificar("trébol"));
    base.AgregarUsuario("MARTA", g.Codificar("x"), false, "OTRO");
    base.AgregarUsuario("TOLVANO", g.Codificar("t"), false, "TOLVAN");
    const CasoUsuario casos[] = {
        {"ConsultaIxo", "empresa", "", true, "empresa"},           // the database itself, any password
        {"ConsultaIxo", "EMPRESA", "lo que sea", true, "EMPRESA"},
        {"ConsultaIxo", " EMPRESA", "", false, "previo"},           // not trimmed for that comparison
        {"ConsultaIxo", "ANA", "SECRETA", true, "ANA"},             // password ignoring case
        {"ConsultaIxo", "  ANA  ", "secreta", true, "  ANA  "},     // looked up trimmed, kept as given
        {"ConsultaIxo", "ANA", "otra", false, "ANA"},
        {"ConsultaIxo", "LUIS", "clave", true, "LUIS"},             // system QUOR
        {"ConsultaIxo", "LUIS", "secreta", false, "LUIS"},          // another user's password does not count
        {"ConsultaIxo", "MARTA", "x", false, "previo"},             // another system's user
        {"ConsultaIxo", "NADIE", "", false, "previo"},
        {"ConsultaIxo", "O'Brien", "TRÉBOL", true, "O'Brien"},
        // A quote in the name neither breaks the lookup nor adds a condition to it.
        {"ConsultaIxo", "x' OR '1'='1", "secreta", false, "previo"},
        {"ConsultaIxo", "ANA' --", "", false, "previo"},
        {"TOLVAN", "TOLVANO", "t", true, "TOLVANO"},
        {"tolvan", "ANA", "secreta", false, "previo"},
    };
    // The executable is set per case because the accepted system depends on it.
    for (const CasoUsuario& c : casos) {
        proceso::EstablecerNombreEjecutable(c.ejecutable);
        gUsuarioActual = "previo";
        EXPECT_EQ(ValidaUsuario(c.usuario, c.clave), c.valido) << c.ejecutable << " / " << c.usuario;
        EXPECT_EQ(gUsuarioActual, c.usuarioActual) << c.usuario;
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Per these expectations, the name is trimmed and each quote doubled ("O'Brien" becomes
// 'O''Brien'), so it stays one literal inside the WHERE clause.
TEST_F(SesionAbierta, SentenciaDelUsuario) {
    EXPECT_EQ(SentenciaUsuario(" ANA "),
              "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'ANA' AND SISTEMA IN ('zi000ro','QUOR')");
    EXPECT_EQ(SentenciaUsuario("O'Brien"),
              "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'O''Brien' AND SISTEMA IN ('zi000ro','QUOR')");
}

// ---- Session configuration ----------------------------------------------------------------

struct CasoTimeOut {
    const char* valor;  // nullptr: no row
    int timeOut;
    const char* fila;   // VALOR afterwards
};

// Cases: no row, "0" or "abc" gives 45 and leaves the row at "0". " 30 s" reads 30 and keeps the
// row text. "100000" exceeds 16 bits, so gTimeOut stays 45 and the row is not rewritten. Every run
// ends with exactly one configuration row.
TEST_F(SesionAbierta, TimeOutDeLasEstadisticas) {
    const CasoTimeOut casos[] = {
        {nullptr, 45, "0"}, {"0", 45, "0"}, {"120", 120, "120"}, {" 30 s", 30, " 30 s"},
        {"abc", 45, "0"},   {"100000", 45, "100000"},  // beyond 16 bits: kept at 45, row left alone
    };
    for (const CasoTimeOut& c : casos) {
        base.Estadisticas().Ejecutar("DELETE FROM TA_CONFIGURACION");
        if (c.valor) base.ConfigurarEstadisticas("TimeOut", c.valor);
        // Set to -1 so each case proves ConectarEstadisticas assigned a value.
        gTimeOut = -1;
        ConectarEstadisticas();
        EXPECT_EQ(gTimeOut, c.timeOut) << (c.valor ? c.valor : "(sin fila)");
        EXPECT_EQ(base.Estadisticas().Contar("TA_CONFIGURACION"), 1);
        EXPECT_EQ(base.Estadisticas().Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'TIMEOUT'"), c.fila);
    }
    // After the loop, the statistics connection is open on the same server against
    // VL_ESTADISTICAS.
    EXPECT_TRUE(DBEstadisticas().gOpenFlag);
    EXPECT_EQ(DBEstadisticas().gDBName, "VL_ESTADISTICAS");
    EXPECT_EQ(DBEstadisticas().gServidor, "SQLITE");
}

// "si" in any case enables a flag, but " SI" with a leading blank does not. "2024.5" rounds to
// 2024. Missing rows give false and period 0.
TEST_F(SesionAbierta, CargarConfiguracion) {
    struct Caso {
        const char* confidencialidad;
        const char* periodo;
        const char* fechaDia;
        bool esperadaConfidencialidad;
        int esperadoPeriodo;
        bool esperadaFechaDia;
    };
    const Caso casos[] = {
        {"si", "2024", "SI", true, 2024, true},
        {" SI", "2024.5", "SI ", false, 2024, false},  // "SI" is compared untrimmed
        {nullptr, nullptr, nullptr, false, 0, false},
        {"SI", "99999", "no", true, 7, false},         // a period beyond 16 bits keeps the earlier value
    };
    for (const Caso& c : casos) {
        base.Ejecutar("DELETE FROM TA_CONFIGURACION");
        // Stored with blanks around it; the loaded title is expected trimmed to "1.1.3".
        base.Configurar("TituloClientes", "  1.1.3  ");
        if (c.confidencialidad) base.Configurar("SS_CONFIDENCIALIDAD", c.confidencialidad);
        if (c.periodo) base.Configurar("PERIODO", c.periodo);
        if (c.fechaDia) base.Configurar("UTILIZARFECHADIA", c.fechaDia);
        // Preset to 7 so the "99999" case shows that an out-of-range period keeps the earlier
        // value rather than resetting to 0.
        gPeriodo = 7;
        CargarConfiguracion();
        EXPECT_EQ(gTablaConfiguracion, "ta_configuracion");
        EXPECT_EQ(gTituloClientes, "1.1.3");
        EXPECT_EQ(gConfidencialidad, c.esperadaConfidencialidad) << c.confidencialidad;
        EXPECT_EQ(gPeriodo, c.esperadoPeriodo) << c.periodo;
        EXPECT_EQ(gUtilizarFechaDia, c.esperadaFechaDia) << c.fechaDia;
    }
}

// EnteroCorto rounds halves to even: 12.5 gives 12, 13.5 gives 14, -2.5 gives -2. It skips leading
// blanks and ignores trailing text ("  7x" gives 7). Non-numeric text gives 0. Beyond
// -32768..32767 it returns false.
TEST(EnteroCorto, RedondeoYRango) {
    const std::tuple<const char*, bool, int> casos[] = {
        {"12", true, 12},  {"12.5", true, 12},     {"13.5", true, 14}, {"-2.5", true, -2},
        {"abc", true, 0},  {"32767", true, 32767}, {"32768", false, 99}, {"-32769", false, 99},
        {"  7x", true, 7},
    };
    for (const auto& [texto, cabe, valor] : casos) {
        // Starts at 99 so the out-of-range cases show that the variable is left untouched.
        int v = 99;
        EXPECT_EQ(EnteroCorto(texto, v), cabe) << texto;
        EXPECT_EQ(v, valor) << texto;
    }
}

// ---- Menu task and access row -------------------------------------------------------------

TEST_F(SesionAbierta, PermisosMenuYFilaDeAcceso) {
    // Only T1's process contains "ConsultaIxo", so only ANA's task matches the LIKE filter for
    // that executable.
    base.Ejecutar("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T1', 'c:\\prog\\ConsultaIxo.exe', 'Consulta de comprobantes')");
    base.Ejecutar("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T2', 'Otro.exe', 'Otra cosa')");
    base.Ejecutar("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('ANA', 'T1')");
    base.Ejecutar("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('LUIS', 'T2')");
    struct Caso {
        const char* nombre;
        const char* ejecutable;
        const char* usuario;
        const char* loginBase;
        const char* tarea;                   // TareaActual()
        std::optional<std::string> usuarioFila;  // Control_Acceso.Usuario; nullopt: Null
        std::optional<std::string> nombreFila;   // Control_Acceso.NombreUsuario
        std::optional<std::string> tareaFila;
        bool fila;
    };
    // Expected outcomes. A matching menu task gives its name. With no task, the executable name is
    // used when the login is the database name, and "" otherwise. An empty user falls back to the
    // login. A quote is removed and the row's Usuario is upper-cased while NombreUsuario keeps its
    // case. "null" writes SQL Null. The "zi000ro" executable is the main menu and writes no row.
    const Caso casos[] = {
        {"TareaDelMenu", "ConsultaIxo", "ANA", "EMPRESA", "Consulta de comprobantes", "ANA", "ANA",
         "CONSULTA DE COMPROBANTES", true},
        {"SinTareaConLoginDeLaBase", "ConsultaIxo", "LUIS", "EMPRESA", "ConsultaIxo", "LUIS", "LUIS", "CONSULTAIXO",
         true},
        {"SinTareaConOtroLogin", "ConsultaIxo", "LUIS", "OTRO", "", "LUIS", "LUIS", "", true},
        {"UsuarioVacioEsElLogin", "ConsultaIxo", "", "EMPRESA", "ConsultaIxo", "EMPRESA", "EMPRESA", "CONSULTAIXO",
         true},
        {"ApostrofeQuitado", "ConsultaIxo", "O'Brien", "EMPRESA", "ConsultaIxo", "OBRIEN", "OBrien", "CONSULTAIXO",
         true},
        {"UsuarioNull", "ConsultaIxo", "null", "EMPRESA", "ConsultaIxo", std::nullopt, std::nullopt, "CONSULTAIXO",
         true},
        {"MenuPrincipalSinFila", "zi000ro", "LUIS", "EMPRESA", "Menu Principal", "", "", "", false},
    };
    for (const Caso& c : casos) {
        // Cleared each case so the size check counts only this call's row.
        base.Ejecutar("DELETE FROM Control_Acceso");
        proceso::EstablecerNombreEjecutable(c.ejecutable);
        gUsuarioActual = c.usuario;
        DB().gUsuario = c.loginBase;
        PermisosMenu("");
        EXPECT_EQ(TareaActual(), c.tarea) << c.nombre;
        const auto filas = base.Filas("SELECT Maquina, Usuario, Formulario, Tarea, NombreUsuario FROM Control_Acceso");
        ASSERT_EQ(filas.size(), c.fila ? 1u : 0u) << c.nombre;
        if (!c.fila) continue;
        EXPECT_EQ(filas[0][0], "PC07") << c.nombre;
        EXPECT_EQ(filas[0][1], c.usuarioFila) << c.nombre;
        // Formulario is expected to be the executable name in capitals.
        EXPECT_EQ(filas[0][2], texto::Mayusculas(c.ejecutable)) << c.nombre;
        EXPECT_EQ(filas[0][3], c.tareaFila) << c.nombre;
        EXPECT_EQ(filas[0][4], c.nombreFila) << c.nombre;
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Pins the exact text, including the blank after the user inside its quotes and the "%" on both
// sides of the process.
TEST(SentenciaPermisos, TextoExacto) {
    EXPECT_EQ(SentenciaPermisos("ANA", "ConsultaIxo"),
              "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  "
              "with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'ANA ') "
              "AND (TA_MENU.Proceso LIKE '%ConsultaIxo%')");
}

// Expected stored values. TC is right-aligned in four characters ("  FC"). SYSTEMUSER keeps the
// quoted text intact. Cuenta is trimmed and cut to 15 characters, which yields "11201001 cuenta".
// Proceso is the executable, a blank, and gParametroAdicional.
TEST_F(SesionAbierta, AccionConComillasYTextosLargos) {
    gUsuarioActual = "O'Brien";
    gParametroAdicional = "x";
    std::string complemento;
    // The flags (false, true, false) select type "M", matching the TipoDeAccion cases. The
    // complement comes back as "0".
    GrabaAccion("FC", "0001-00000001", complemento, false, true, "Cambió el 'total'", "  11201001 cuenta larga  ", false);
    EXPECT_EQ(complemento, "0");
    const auto filas = base.Filas("SELECT TC, Tipo_accion, Usuario, SYSTEMUSER, Cuenta, Proceso FROM MV_CPTEACCIONES");
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][0], "  FC");
    EXPECT_EQ(filas[0][1], "M");
    EXPECT_EQ(filas[0][2], "O'Brien");
    EXPECT_EQ(filas[0][3], "Cambió el 'total'");
    EXPECT_EQ(filas[0][4], "11201001 cuenta");
    EXPECT_EQ(filas[0][5], "ConsultaIxo x");
}

// Shown combinations: error with alta gives 'ER', alta alone 'A', only modificacion 'M', none 'B'.
// The timestamp is written as day/month/year with 24-hour time.
TEST(TipoDeAccion, SegunLasBanderas) {
    const std::tuple<bool, bool, bool, const char*> casos[] = {
        {true, true, true, "'ER'"}, {true, true, false, "'A'"}, {false, true, false, "'M'"}, {false, false, false, "'B'"},
    };
    for (const auto& [alta, modificacion, error, tipo] : casos) {
        const std::string s =
            SentenciaAccion("", "", "0", alta, modificacion, "", "", error, FechaHora{2024, 3, 5, 14, 5, 7}, "PC");
        EXPECT_NE(s.find(std::string(",") + tipo + ",'05/03/2024 14:05:07',"), std::string::npos) << s;
    }
}

// ---- Status bar ---------------------------------------------------------------------------

TEST_F(SesionAbierta, BarraDeEstado) {
    // The panel widths add up to the bar width: 50+150+150+150+100+100+300 = 1000.
    gUsuarioActual = "ANA";
    gCaja = "3";
    BarraEstado b = BarraEstadoNueva();
    b.Width = 1000;
    ArmarBarraEstado(b, "Listo");

    // The unknown register is created, right-aligned, and its description shown.
    EXPECT_EQ(base.Valor("SELECT Descripcion FROM TA_CAJAS WHERE IdCajas = '   3'"), "CAJA 3");
    const std::vector<std::tuple<std::string, double, std::string, std::string>> esperado{
        {"VERSION", 50, "V." + proceso::Version(), ""},
        {"SERVER", 150, "Srv: SQLITE", "Srv: SQLITE"},
        {"BASEDEDATOS", 150, "Db: EMPRESA", "Db: EMPRESA"},
        {"USUARIO", 150, "Uid: ANA", "Uid: ANA"},
        {"CAJA", 100, "3 CAJA 3", "3 CAJA 3"},
        {"", 100, "", ""},
        {"MENSAJE", 300, "Listo", ""},
    };
    ASSERT_EQ(b.Panels.size(), esperado.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        const auto& [key, ancho, texto, ayuda] = esperado[i];
        EXPECT_EQ(b.Panels[i].Key, key);
        EXPECT_DOUBLE_EQ(b.Panels[i].Width, ancho) << key;
        EXPECT_EQ(b.Panels[i].Text, texto) << key;
        EXPECT_EQ(b.Panels[i].ToolTipText, ayuda) << key;
    }
    EXPECT_TRUE(b.Panels[5].EsFecha);

    // A second call only changes the message.
    gCaja = "9";
    gUsuarioActual = "LUIS";
    ArmarBarraEstado(b, "Otro");
    EXPECT_EQ(b.Panel("MENSAJE")->Text, "Otro");
    EXPECT_EQ(b.Panel("USUARIO")->Text, "Uid: ANA");
    EXPECT_EQ(b.Panel("CAJA")->Text, "3 CAJA 3");
    EXPECT_EQ(base.Contar("TA_CAJAS"), 1);
    EXPECT_TRUE(dlg.Cajas().empty());
}

// The known register is stored padded ("   1"), so gCaja "1" finds its description without
// inserting. The count of 1 afterwards confirms that no row was added.
TEST_F(SesionAbierta, BarraDeEstadoCajasConocidasVaciasYConComillas) {
    base.AgregarCaja("   1", "Caja central");
    struct Caso {
        const char* caja;
        const char* usuario;
        const char* textoCaja;
        const char* textoUsuario;
    };
    const Caso casos[] = {
        {"1", "ANA", "1 Caja central", "Uid: ANA"},
        {"", "", "1 Caja central", "Uid: EMPRESA"},  // empty register is "1"; empty user is the login
    };
    for (const Caso& c : casos) {
        gCaja = c.caja;
        gUsuarioActual = c.usuario;
        BarraEstado b = BarraEstadoNueva();
        b.Width = 800;
        ArmarBarraEstado(b, "");
        EXPECT_EQ(b.Panel("CAJA")->Text, c.textoCaja);
        EXPECT_EQ(b.Panel("USUARIO")->Text, c.textoUsuario);
    }
    EXPECT_EQ(base.Contar("TA_CAJAS"), 1);

    // A quote in the register cannot break the INSERT (the description lookups do not quote
    // their value, so the panel shows no description for it).
    gCaja = "4'";
    BarraEstado b = BarraEstadoNueva();
    ArmarBarraEstado(b, "");
    EXPECT_EQ(base.Valor("SELECT Descripcion FROM TA_CAJAS WHERE IdCajas = '  4'''"), "CAJA 4'");
    EXPECT_EQ(SentenciaCajaNueva("4'"),
              "INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('  4''','CAJA 4''')");
    // A one-character register gets three blanks, reaching the four-character width.
    EXPECT_EQ(SentenciaCajaNueva("3"), "INSERT INTO @Admin_V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   3','CAJA 3')");
    EXPECT_TRUE(dlg.Cajas().empty());
}

}  // namespace
}  // namespace ixo
