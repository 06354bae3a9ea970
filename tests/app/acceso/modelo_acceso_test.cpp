// The access window's behaviour without Qt: the registered-connections list, the boxes and
// their hints, "Conectar", the registration on a real SQLite database, the shortcut and the
// vendor link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/acceso/acceso_directo.h"
#include "app/acceso/modelo_acceso.h"
#include "carpeta_temporal.h"
#include "common/dialogos.h"
#include "common/generales.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/esquema/esquema.h"
#include "dialogos_guionados.h"

using namespace ixo;
using namespace ixo::acceso;

namespace {

// A program folder with its data folder and one reachable company database "EMPRESA".
class Acceso : public ::testing::Test {
protected:
    // ReiniciarSesion and DescartarObjetosDatos give each test a fresh session and no open
    // connection. The environment variables point the program, data and desktop folders into the
    // temporary folder. The desktop folder itself is not created here, and the test of an
    // unwritable shortcut relies on that.
    void SetUp() override {
        ReiniciarSesion();
        DescartarObjetosDatos();
        std::filesystem::create_directories(dir / "datos");
        esquema::CrearBaseSqlite(dir / "datos" / "EMPRESA.sqlite", "CREATE TABLE T (A INT);");
        setenv("CONSULTAIXO_APPDIR", dir.Ruta().c_str(), 1);
        setenv("CONSULTAIXO_DATA", (dir / "datos").c_str(), 1);
        setenv("CONSULTAIXO_ESCRITORIO", (dir / "escritorio").c_str(), 1);
    }
    // CONSULTAIXO_ABRIR is set only by some tests, but it is cleared after every test, so it
    // cannot leak into the next one.
    void TearDown() override {
        DescartarObjetosDatos();
        unsetenv("CONSULTAIXO_APPDIR");
        unsetenv("CONSULTAIXO_DATA");
        unsetenv("CONSULTAIXO_ESCRITORIO");
        unsetenv("CONSULTAIXO_ABRIR");
    }
    // BASES.TXT lives in the folder that CONSULTAIXO_APPDIR points to.
    std::filesystem::path Bases() const { return dir / "BASES.TXT"; }
    // A program that writes its arguments, one a line, to <programa>.out.
    std::filesystem::path Grabador(const std::string& nombre) {
        // The script writes to a .tmp file and then renames it. Esperar therefore sees the .out
        // file only once it is complete, even though the program runs without being waited for.
        auto p = dir / nombre;
        test::EscribirBytes(p, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.out.tmp\" && mv \"$0.out.tmp\" \"$0.out\"\n");
        ::chmod(p.c_str(), 0755);
        return p;
    }
    // This polls up to 300 times at 10 ms, about three seconds, for the output of a program
    // started in the background, then reads whatever is there.
    static std::string Esperar(const std::filesystem::path& salida) {
        for (int i = 0; i < 300 && !std::filesystem::exists(salida); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return test::LeerBytes(salida);
    }
    test::CarpetaTemporal dir;
};

// The second record's key is blank, and the fourth reuses the first record's key with a different
// base and server. Together they cover blank keys and lookups by a duplicate key.
const char* kTresRegistros =
    "SRV01 / EMPRESA,EMPRESA,EMPRESA,x,srv01\r\n"
    " ,BLANCA,BLANCA,x,srv09\r\n"
    "SRV02 / OTRA,OTRA,OTRA,x,srv02:1450\r\n"
    "SRV01 / EMPRESA,SEGUNDA,SEGUNDA,x,srv03\r\n";

}  // namespace

TEST_F(Acceso, WithoutFileTheListIsEmptyAndTheBoxesShowTheirHints) {
    ModeloAcceso m;
    m.Form_Load();
    EXPECT_TRUE(m.lstBases.Items.empty());
    EXPECT_EQ(m.lstBases.ListIndex, -1);
    EXPECT_EQ(m.TxtUserId.Text, "Ingrese el usuario");
    EXPECT_EQ(m.TxtUserPassword.Text, "");
    EXPECT_EQ(m.TxtDbName.Text, "ingrese el nombre de la base de datos");
    EXPECT_EQ(m.TxtServidor.Text, "ingrese el nombre del servidor e instancia");
    EXPECT_EQ(m.TxtPuerto.Text, "1433");
    EXPECT_EQ(m.TxtServidor.ForeColor, kColorMensaje);
    // 42 is the length of the server hint "ingrese el nombre del servidor e instancia", so the
    // whole hint starts out selected.
    EXPECT_EQ(m.TxtServidor.SelLength, 42);
}

TEST_F(Acceso, LoadListsNonBlankKeysAndFillsTheBoxesFromTheFirstEntry) {
    test::EscribirBytes(Bases(), kTresRegistros);
    ModeloAcceso m;
    m.Form_Load();
    // The blank-key record is left out of the list, and the repeated key is listed twice.
    EXPECT_EQ(m.lstBases.Items, (std::vector<std::string>{"SRV01 / EMPRESA", "SRV02 / OTRA", "SRV01 / EMPRESA"}));
    EXPECT_EQ(m.lstBases.ListIndex, 0);
    EXPECT_EQ(m.TxtServidor.Text, "srv01");
    EXPECT_EQ(m.TxtDbName.Text, "EMPRESA");
    // The first entry has no port: the initial 1433 is gone.
    EXPECT_EQ(m.TxtPuerto.Text, "");
}

// Each step sets a user and password first, so the test can show that choosing an entry empties
// them.
TEST_F(Acceso, ChoosingEntriesSplitsThePortKeepsItAndEmptiesUserAndPassword) {
    test::EscribirBytes(Bases(), kTresRegistros);
    ModeloAcceso m;
    m.Form_Load();
    struct Paso {
        int indice;
        const char* servidor;
        const char* base;
        const char* puerto;
    };
    // Entry 1's server "srv02:1450" shows as "SRV02" in the box, with 1450 in the port box. The
    // duplicate key at entry 2 finds the first record with that key, so it shows srv01/EMPRESA
    // rather than SEGUNDA/srv03.
    const Paso pasos[] = {
        {1, "SRV02", "OTRA", "1450"},
        {0, "srv01", "EMPRESA", "1450"},  // no port in this entry: the last one stays
        {2, "srv01", "EMPRESA", "1450"},  // same key as entry 0: the first record's data
    };
    for (const Paso& p : pasos) {
        m.TxtUserId.Text = "ANA";
        m.TxtUserPassword.Text = "secreta";
        m.lstBases.ListIndex = p.indice;
        m.lstBases_Click();
        EXPECT_EQ(m.TxtServidor.Text, p.servidor) << p.indice;
        EXPECT_EQ(m.TxtDbName.Text, p.base) << p.indice;
        EXPECT_EQ(m.TxtPuerto.Text, p.puerto) << p.indice;
        EXPECT_EQ(m.TxtUserId.Text, "") << p.indice;
        EXPECT_EQ(m.TxtUserPassword.Text, "") << p.indice;
    }
}

// Blank-only text counts as empty, and the hint must match exactly, case included. The lengths are
// those of the hints: 18 for "Ingrese el usuario" and 37 for the database hint. The password box
// gets the hint colour and a zero-length selection, but no text.
TEST_F(Acceso, MensajeInicialShowsTheHintOnlyInEmptyOrUntouchedBoxes) {
    const struct {
        const char* caja;
        const char* antes;
        const char* despues;
        int seleccion;  // -1: box untouched
    } casos[] = {
        {"TxtUserId", "", "Ingrese el usuario", 18},
        {"TxtUserId", "   ", "Ingrese el usuario", 18},
        {"TxtUserId", "Ingrese el usuario", "Ingrese el usuario", 18},
        {"TxtUserId", "ANA", "ANA", -1},
        {"TxtUserId", "ingrese el usuario", "ingrese el usuario", -1},  // the hint is compared exactly
        {"TxtUserPassword", "", "", 0},
        {"TxtUserPassword", "clave", "clave", -1},
        {"TxtDbName", "", "ingrese el nombre de la base de datos", 37},
        {"TxtServidor", " ", "ingrese el nombre del servidor e instancia", 42},
        {"TxtPuerto", "", "", 0},  // no hint of its own
    };
    for (const auto& c : casos) {
        ModeloAcceso m;
        // The box under test is found by its Name, so the table can refer to boxes by string.
        CajaTexto* cajas[] = {&m.TxtUserId, &m.TxtUserPassword, &m.TxtDbName, &m.TxtServidor, &m.TxtPuerto};
        CajaTexto* caja = nullptr;
        for (CajaTexto* k : cajas)
            if (k->Name == c.caja) caja = k;
        ASSERT_NE(caja, nullptr);
        caja->Text = c.antes;
        m.MensajeInicial(*caja);
        EXPECT_EQ(caja->Text, c.despues) << c.caja << " [" << c.antes << "]";
        if (c.seleccion < 0) {
            EXPECT_EQ(caja->ForeColor, kColorSistema) << c.caja << " [" << c.antes << "]";
            EXPECT_FALSE(caja->SeleccionPendiente) << c.caja << " [" << c.antes << "]";
        } else {
            EXPECT_EQ(caja->ForeColor, kColorMensaje) << c.caja << " [" << c.antes << "]";
            EXPECT_EQ(caja->SelStart, 0);
            EXPECT_EQ(caja->SelLength, c.seleccion) << c.caja << " [" << c.antes << "]";
        }
    }
}

TEST_F(Acceso, ClearingABoxBringsItsHintBackAndEnterWalksTheBoxes) {
    ModeloAcceso m;
    m.Form_Load();
    // EstablecerTexto runs the box's Change handling, while direct assignment to Text does not.
    // That is why setting TxtDbName to empty brings its hint straight back.
    m.EstablecerTexto(m.TxtDbName, "EMPRESA");
    EXPECT_EQ(m.TxtDbName.Text, "EMPRESA");
    m.EstablecerTexto(m.TxtDbName, "");
    EXPECT_EQ(m.TxtDbName.Text, "ingrese el nombre de la base de datos");
    // TxtUserId has no Change handler: its hint comes back when it receives the focus.
    m.EstablecerTexto(m.TxtUserId, "");
    EXPECT_EQ(m.TxtUserId.Text, "");
    m.PonerFoco("TxtUserId");
    EXPECT_EQ(m.TxtUserId.Text, "Ingrese el usuario");

    // Enter (13) moves focus along this order and ends on the Conectar button. Any other key, such
    // as 65, leaves focus where it is.
    const char* orden[] = {"TxtUserId", "TxtUserPassword", "TxtDbName", "TxtServidor", "bcAceptar"};
    CajaTexto* cajas[] = {&m.TxtUserId, &m.TxtUserPassword, &m.TxtDbName, &m.TxtServidor};
    for (int i = 0; i < 4; ++i) {
        m.Caja_KeyPress(*cajas[i], 65);  // other keys are left alone
        EXPECT_EQ(m.Foco, orden[i]);
        m.Caja_KeyPress(*cajas[i], 13);
        EXPECT_EQ(m.Foco, orden[i + 1]);
    }
}

TEST_F(Acceso, ConectarTakesTheBoxesAsTheyAreAndCancelarDoesNot) {
    // The user box still holds its untouched hint when Conectar is pressed, and that hint text
    // becomes the current user.
    test::EscribirBytes(Bases(), kTresRegistros);  // a registered machine: no registration
    ModeloAcceso m;
    m.Form_Load();
    m.Visible = true;
    m.PonerFoco("TxtUserId");
    m.bcAceptar_Click();
    EXPECT_TRUE(m.Aceptar);
    EXPECT_FALSE(m.Visible);
    EXPECT_EQ(gUsuarioActual, "Ingrese el usuario");  // the untouched hint is what was typed
    EXPECT_EQ(gClaveUsuario, "");

    m.Visible = true;
    m.TxtUserId.Text = " ANA ";
    // Cancelar closes the window without accepting and without copying the boxes, so the user from
    // the previous Conectar remains.
    m.bcCancelar_Click();
    EXPECT_FALSE(m.Aceptar);
    EXPECT_FALSE(m.Visible);
    EXPECT_EQ(gUsuarioActual, "Ingrese el usuario");

    m.Visible = true;
    m.TxtUserPassword.Text = " Clave ";
    m.bcAceptar_Click();
    EXPECT_EQ(gUsuarioActual, " ANA ");  // untrimmed
    EXPECT_EQ(gClaveUsuario, " Clave ");
    // The machine already has BASES.TXT, so Conectar registers nothing and the file is
    // byte-for-byte unchanged.
    EXPECT_EQ(test::LeerBytes(Bases()), kTresRegistros);
}

TEST_F(Acceso, DoubleClickFillsTheBoxesAndConnectsWithEmptyUser) {
    test::EscribirBytes(Bases(), kTresRegistros);
    ModeloAcceso m;
    m.Form_Load();
    m.Visible = true;
    m.TxtUserId.Text = "ANA";
    m.lstBases.ListIndex = 1;
    // A double click first fills the boxes as a single click does, which empties the user and
    // password, and then connects. The session user therefore ends up empty.
    m.lstBases_DblClick();
    EXPECT_TRUE(m.Aceptar);
    EXPECT_FALSE(m.Visible);
    EXPECT_EQ(m.TxtServidor.Text, "SRV02");
    EXPECT_EQ(m.TxtDbName.Text, "OTRA");
    EXPECT_EQ(gUsuarioActual, "");
    EXPECT_EQ(gClaveUsuario, "");
}

// With no BASES.TXT, the first Conectar registers the connection. The key is the trimmed,
// upper-cased server plus the upper-cased base. The user is the typed base name, the password is
// that name encoded, and the server is trimmed. The check connection is left closed, the list is
// reloaded, and the port keeps 1433. DialogosGuionados records every box, and none is shown.
TEST_F(Acceso, FirstConectarOnAnUnregisteredMachineRegistersTheConnection) {
    test::DialogosGuionados ops;  // no box at all
    ModeloAcceso m;
    m.Form_Load();
    m.EstablecerTexto(m.TxtServidor, " sqlite ");
    m.EstablecerTexto(m.TxtDbName, "empresa");
    m.TxtUserId.Text = "ANA";
    m.TxtUserPassword.Text = "clave";
    m.Visible = true;
    m.bcAceptar_Click();

    // Reachable with the database-name login: written without trying the typed user.
    const std::string codificada = Generales().Codificar("empresa");
    EXPECT_EQ(test::LeerBytes(Bases()), "SQLITE / EMPRESA,empresa,empresa," + codificada + ",sqlite\r\n");
    EXPECT_EQ(DB().gUsuario, "");
    EXPECT_EQ(DB().gCnn().State(), db::adStateClosed);
    EXPECT_EQ(m.lstBases.Items, std::vector<std::string>{"SQLITE / EMPRESA"});
    EXPECT_EQ(m.Puerto(), "1433");
    EXPECT_TRUE(m.Aceptar);
    EXPECT_FALSE(m.Visible);
    EXPECT_TRUE(ops.Cajas().empty());
}

// The existing connection is found regardless of case, surrounding blanks or a ":port" suffix, so
// "  srv01:1450 " with " Empresa " matches "SRV01 / EMPRESA". Each attempt shows one information
// box titled "Atencion" and writes nothing.
TEST_F(Acceso, RegisteringAKnownConnectionInAnyCaseOnlyTellsSo) {
    test::EscribirBytes(Bases(), kTresRegistros);
    test::DialogosGuionados ops;
    const struct {
        const char* servidor;
        const char* base;
    } casos[] = {{"Srv01", "empresa"}, {"  srv01:1450 ", " Empresa "}, {"SRV02:99", "otra"}};
    for (const auto& c : casos) {
        ops.Responder(vbOK, "La conexion que intenta registrar ya existe ");
        ModeloAcceso m;
        m.Form_Load();
        m.EstablecerTexto(m.TxtServidor, c.servidor);
        m.EstablecerTexto(m.TxtDbName, c.base);
        m.CmdRegistrar_Click();
        EXPECT_EQ(m.TxtServidor.Text, c.servidor) << "boxes are not trimmed before the check";
    }
    ASSERT_EQ(ops.Cajas().size(), 3u);
    EXPECT_EQ(ops.Cajas()[0].titulo, "Atencion");
    EXPECT_EQ(ops.Cajas()[0].texto, "La conexion que intenta registrar ya existe ");
    EXPECT_EQ(ops.Cajas()[0].botones, vbInformation);
    EXPECT_EQ(test::LeerBytes(Bases()), kTresRegistros);
}

// The boxes are set without Form_Load. When the connection check fails, the user answers No to
// retrying and sees the operator notice. The session's connection data keeps the trimmed server
// and user, and BASES.TXT is not written.
TEST_F(Acceso, UnreachableServerFallsBackToTheTypedLoginAndWritesNothing) {
    test::EscribirBytes(Bases(), "K,D,D,P,S");
    test::DialogosGuionados ops;
    ops.Responder(vbNo, "Desea Intentarlo Nuevamente")
        .Responder(vbOK, "NO SE PUDO CONECTAR AL SERVIDOR sqlite:1450 VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO");
    ModeloAcceso m;
    m.EstablecerTexto(m.TxtServidor, "sqlite:1450 ");
    m.EstablecerTexto(m.TxtDbName, "EMPRESA");
    m.TxtUserId.Text = " ANA ";
    m.TxtUserPassword.Text = "clave";
    m.CmdRegistrar_Click();
    EXPECT_EQ(DB().gServidor, "sqlite:1450");
    EXPECT_EQ(DB().gUsuario, "ANA");
    EXPECT_EQ(DB().gUserPassWord, "clave");
    EXPECT_EQ(DB().gDBName, "EMPRESA");
    EXPECT_EQ(ops.Cajas().back().titulo, "AVISO AL OPERADOR");
    EXPECT_EQ(test::LeerBytes(Bases()), "K,D,D,P,S");
}

#ifndef _WIN32  // launchers and openers are shell scripts here
// ODBC.exe receives "Server=...;DB=...;" as a single argument and is started without being waited
// for. The typed port 1450 stays in Puerto.
TEST_F(Acceso, RegistrationHandsTheConnectionToOdbcExeWithoutWaiting) {
    test::EscribirBytes(Bases(), "K,D,D,P,S");  // no lone CR will be needed after a line end
    const auto odbc = Grabador("ODBC.exe");
    test::DialogosGuionados ops;
    ModeloAcceso m;
    m.EstablecerTexto(m.TxtServidor, "sqlite");
    m.EstablecerTexto(m.TxtDbName, "EMPRESA");
    m.TxtPuerto.Text = "1450";
    m.CmdRegistrar_Click();
    EXPECT_EQ(Esperar(odbc.string() + ".out"), "Server=sqlite;DB=EMPRESA;\n");
    EXPECT_EQ(m.Puerto(), "1450");
    EXPECT_EQ(test::LeerBytes(Bases()),
              "K,D,D,P,S\rSQLITE / EMPRESA,EMPRESA,EMPRESA," + Generales().Codificar("EMPRESA") + ",sqlite\r\n");
}
#endif

#ifndef _WIN32  // launchers and openers are shell scripts here
// A port too large to convert raises an error, which is shown once as an OK-only box titled with
// the program's name. The hand-over to ODBC.exe still runs, with empty server and base. The list
// is reloaded from the untouched file, so it shows just "K".
TEST_F(Acceso, AFailureIsShownAndTheRoutineGoesOnWithOdbcExe) {
    test::EscribirBytes(Bases(), "K,D,D,P,S\r\n");
    const auto odbc = Grabador("ODBC.exe");
    test::DialogosGuionados ops;
    ops.Responder(vbOK);
    ModeloAcceso m;
    m.EstablecerTexto(m.TxtServidor, "sqlite");
    m.EstablecerTexto(m.TxtDbName, "EMPRESA");
    m.TxtPuerto.Text = "99999999999999999999";  // the amount overflows
    m.CmdRegistrar_Click();
    ASSERT_EQ(ops.Cajas().size(), 1u);
    EXPECT_EQ(ops.Cajas()[0].texto, "SQL Server start failed.  \rSQL-DMO error:   6 Desbordamiento");
    EXPECT_EQ(ops.Cajas()[0].titulo, kTituloPrograma);
    EXPECT_EQ(ops.Cajas()[0].botones, vbOKOnly);
    // Steps 4 and 5 were passed over: nothing registered, but the hand-over and the list ran.
    EXPECT_EQ(Esperar(odbc.string() + ".out"), "Server=;DB=;\n");
    EXPECT_EQ(test::LeerBytes(Bases()), "K,D,D,P,S\r\n");
    EXPECT_EQ(m.lstBases.Items, std::vector<std::string>{"K"});
}
#endif

// Both "SQLITE" and "(sqlite)" open the test database, while a missing base or an unknown provider
// gives false. Every call leaves the main connection closed.
TEST_F(Acceso, ExisteBaseDeDatosAnswersWhetherTheConnectionOpensAndLeavesItClosed) {
    const struct {
        const char* servidor;
        const char* base;
        const char* proveedor;
        bool existe;
    } casos[] = {
        {"SQLITE", "EMPRESA", "SQLOLEDB", true},
        {"(sqlite)", "EMPRESA", "SQLOLEDB", true},
        {"SQLITE", "NOEXISTE", "SQLOLEDB", false},
        {"SQLITE", "EMPRESA", "NOPROVIDER", false},
    };
    ModeloAcceso m;
    for (const auto& c : casos) {
        EXPECT_EQ(m.ExisteBaseDeDatos(c.servidor, c.base, c.base, c.base, c.proveedor), c.existe) << c.servidor << c.base;
        EXPECT_EQ(DB().gCnn().State(), db::adStateClosed);
    }
    // An open main connection is closed first.
    DB().gCnn().Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;");
    // gOpenFlag marks the main connection as open, so the call below must close it before it
    // checks.
    DB().gOpenFlag = true;
    EXPECT_TRUE(m.ExisteBaseDeDatos("SQLITE", "EMPRESA", "EMPRESA", "EMPRESA", "SQLOLEDB"));
    EXPECT_EQ(DB().gCnn().State(), db::adStateClosed);
}

// The shortcut is written only when none exists. A second click with a different server shows "ya
// existe" and leaves the file's bytes as they were. Both boxes are information boxes titled
// "Acceso Directo".
TEST_F(Acceso, ShortcutIsCreatedOnceAndNeverOverwritten) {
    std::filesystem::create_directories(dir / "escritorio");
    test::DialogosGuionados ops;
    ops.Responder(vbOK, "Acceso directo creado correctamente en el escritorio.")
        .Responder(vbOK, "El acceso directo ya existe.");
    ModeloAcceso m;
    m.TxtServidor.Text = "SRV01";
    m.TxtDbName.Text = "EMPRESA";
    m.TxtUserId.Text = "ANA";
    m.CmdLineaComando_Click();
    const auto ruta = RutaAccesoDirecto(dir / "escritorio", "ConsultaIxo");
    const std::string creado = test::LeerBytes(ruta);
#ifdef _WIN32
    // A shell link (its fields are read back in acceso_directo_test).
    EXPECT_EQ(ruta.extension(), ".lnk");
    // The file starts with the four-byte header that shell link files begin with.
    EXPECT_EQ(creado.substr(0, 4), std::string("\x4c\0\0\0", 4));
#else
    EXPECT_NE(creado.find(" ; @server=SRV01; @dbname=EMPRESA; @usuario=ANA; @Password=; @ParametroAdicional=; quor@ ; "
                          "@UsuarioLogeado = ; @Caja=;"),
              std::string::npos)
        << creado;
    // The launcher gets the owner's execute bit so that it can be run from the desktop.
    EXPECT_NE(std::filesystem::status(ruta).permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
#endif

    m.TxtServidor.Text = "OTRO";
    m.CmdLineaComando_Click();
    EXPECT_EQ(test::LeerBytes(ruta), creado);
    ASSERT_EQ(ops.Cajas().size(), 2u);
    for (const auto& c : ops.Cajas()) {
        EXPECT_EQ(c.titulo, "Acceso Directo");
        EXPECT_EQ(c.botones, vbInformation);
    }
}

// SetUp names a desktop folder but never creates it. The failure is reported in a single critical
// box titled "Error", and the folder is not created as a side effect.
TEST_F(Acceso, ShortcutThatCannotBeWrittenIsReportedOnceAndNotAsCreated) {
    // No desktop folder at all.
    test::DialogosGuionados ops;
    ops.Responder(vbOK, "Se ha producido un error: No existe la carpeta del escritorio");
    ModeloAcceso m;
    m.CmdLineaComando_Click();
    ASSERT_EQ(ops.Cajas().size(), 1u);
    EXPECT_EQ(ops.Cajas()[0].titulo, "Error");
    EXPECT_EQ(ops.Cajas()[0].botones, vbCritical);
    EXPECT_FALSE(std::filesystem::exists(dir / "escritorio"));
}

#ifndef _WIN32  // launchers and openers are shell scripts here
TEST_F(Acceso, VendorLinkAndAddressesWithBlanksReachTheDesktopAsOneName) {
    // CONSULTAIXO_ABRIR names the program used to open addresses. Here the recording script takes
    // its place, so the test can see the exact arguments.
    const auto abridor = Grabador("abrir");
    setenv("CONSULTAIXO_ABRIR", abridor.c_str(), 1);
    const std::string salida = abridor.string() + ".out";
    ModeloAcceso m;
    m.Label8_Click();
    EXPECT_EQ(Esperar(salida), std::string(kDireccionFabricante) + "\n");
    // The first output is removed, so the next Esperar waits for the second call instead of
    // reading the old file.
    std::filesystem::remove(salida);
    // A path containing blanks reaches the opener as one argument, not three.
    AbrirDireccion("/srv/manual de uso.pdf", false);
    EXPECT_EQ(Esperar(salida), "/srv/manual de uso.pdf\n");
}
#endif
