// frmAcceso on the offscreen platform: its controls, typing over the hints, Enter, clicks and
// double clicks on registered entries, and the window behind the data-access layer's request
// for connection parameters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "carpeta_temporal.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/esquema/esquema.h"
#include "dialogos_guionados.h"
#include "ui/access/frm_acceso.h"
#include "ui/access/ventanas_acceso.h"
#include "ui_test_support.h"

using namespace ixo;

namespace {

// The widgets run offscreen even when the runner does not pass QT_QPA_PLATFORM on (an explicit
// setting wins).
const bool kFueraDePantalla = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

// Each record is comma-separated with the connection text last; the tests expect the first to fill
// server "sqlite" and database "EMPRESA", and the second to fill server "SRV02\SQL2008", database
// "OTRA" and port "1450".
const char* kRegistradas =
    "SQLITE / EMPRESA,EMPRESA,EMPRESA,x,sqlite\r\n"
    "SRV02\\SQL2008 / OTRA,OTRA,OTRA,x,srv02\\sql2008:1450\r\n";

// Each test gets a fresh temporary folder with a SQLite database and a registry file, and the
// environment points the application at that folder.
class FrmAcceso : public ::testing::Test {
protected:
    // The session and data objects are reset before anything is created, so no state from an
    // earlier test reaches the form's load.
    void SetUp() override {
        test::AsegurarAplicacion();
        ReiniciarSesion();
        DescartarObjetosDatos();
        std::filesystem::create_directories(dir / "datos");
        esquema::CrearBaseSqlite(dir / "datos" / "EMPRESA.sqlite", "CREATE TABLE T (A INT);");
        // Unlike the platform setting, these overwrite any inherited value, so the form reads only
        // the temporary folder.
        setenv("CONSULTAIXO_APPDIR", dir.Ruta().c_str(), 1);
        setenv("CONSULTAIXO_DATA", (dir / "datos").c_str(), 1);
        // The form reads the registered connections from BASES.TXT when it loads.
        test::EscribirBytes(dir / "BASES.TXT", kRegistradas);
    }
    void TearDown() override {
        DescartarObjetosDatos();
        unsetenv("CONSULTAIXO_APPDIR");
        unsetenv("CONSULTAIXO_DATA");
    }
    // EXPECT rather than ASSERT records a missing child as a failure and returns null, so the
    // loops below skip it and go on checking the other controls.
    template <class T>
    static T* Hijo(QWidget& w, const char* nombre) {
        T* h = w.findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(h, nullptr) << nombre;
        return h;
    }
    // Focus and selection checks only hold once the window is really active, so this waits for
    // activation before returning.
    static void Activar(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // The temporary folder lives as long as the fixture, which covers both SetUp and TearDown.
    test::CarpetaTemporal dir;
};

}  // namespace

TEST_F(FrmAcceso, ControlsCarryTheirNamesCaptionsAndToolTips) {
    ui::frmAcceso w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Control de Acceso"));
    const struct {
        const char* nombre;
        const char* texto;
    } rotulos[] = {
        {"Label1_0", "Control de Acceso"}, {"Label1_1", "AUTENTICACION"}, {"Label1_2", "Conexiones registradas"},
        {"Label2", "Usuario"},             {"Label3", "Contraseña"},      {"Label4", "Base de datos"},
        {"Label5", "Servidor"},            {"Label6", "Plataforma"},      {"Label7", "ConsultaIxo"},
        {"Label8", "https://www.quorvix.com.ar"},
    };
    for (const auto& r : rotulos)
        if (auto* l = Hijo<QLabel>(w, r.nombre)) {
            EXPECT_EQ(l->text(), QString::fromUtf8(r.texto)) << r.nombre;
        }
    const struct {
        const char* nombre;
        const char* ayuda;
    } cajas[] = {
        {"TxtUserId", "Ingrese el nombre de usuario"},
        {"TxtUserPassword", "Ingrese la contraseña"},
        {"TxtDbName", "ingrese el nombre de la base de datos"},
        {"TxtServidor", "ingrese el nombre del servidor e instancia"},
        {"TxtPuerto", "Ingrese el Puerto "},
    };
    for (const auto& c : cajas)
        if (auto* e = Hijo<QLineEdit>(w, c.nombre)) {
            EXPECT_EQ(e->toolTip(), QString::fromUtf8(c.ayuda)) << c.nombre;
        }
    const struct {
        const char* nombre;
        const char* texto;
    } botones[] = {{"bcAceptar", "Conectar"},
                   {"bcCancelar", "Cancelar"},
                   {"CmdRegistrar", "Registrar"},
                   {"CmdLineaComando", "Crear Acceso Directo"}};
    for (const auto& b : botones)
        if (auto* p = Hijo<QPushButton>(w, b.nombre)) {
            EXPECT_EQ(p->text(), QString::fromUtf8(b.texto)) << b.nombre;
        }
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtUserPassword")->echoMode(), QLineEdit::Password);
    auto* cbo = Hijo<QComboBox>(w, "CboPlataformaDB");
    ASSERT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->itemText(0), QStringLiteral("SQL Server"));
    EXPECT_EQ(cbo->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_NE(w.findChild<QFrame*>(QStringLiteral("framAcceso")), nullptr);
    EXPECT_NE(w.findChild<QFrame*>(QStringLiteral("Line1")), nullptr);

    // Form_Load: the list and the first entry in the boxes, the hints where boxes are empty.
    auto* lista = Hijo<QListWidget>(w, "lstBases");
    // Both records from kRegistradas are listed, and the first one is selected and copied into the
    // boxes at load.
    ASSERT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->currentRow(), 0);
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtServidor")->text(), QStringLiteral("sqlite"));
    // The first record carries no port, so the port box stays empty instead of showing its hint.
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtPuerto")->text(), QString());
    Activar(w);
    auto* usuario = Hijo<QLineEdit>(w, "TxtUserId");
    EXPECT_TRUE(usuario->hasFocus());
    // An empty user box shows its hint text, selected in full, so the first keystroke replaces it.
    EXPECT_EQ(usuario->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(usuario->selectedText(), QStringLiteral("Ingrese el usuario"));
    // The hint is also told apart by its text colour, which is checked here.
    EXPECT_EQ(usuario->palette().color(QPalette::Text), QColor(2, 0, 0));
    test::GuardarCaptura(&w, QStringLiteral("frmAcceso"));
}

TEST_F(FrmAcceso, TypingReplacesTheHintsAndEnterWalksToConectar) {
    ui::frmAcceso w;
    Activar(w);
    auto* usuario = Hijo<QLineEdit>(w, "TxtUserId");
    auto* clave = Hijo<QLineEdit>(w, "TxtUserPassword");
    auto* base = Hijo<QLineEdit>(w, "TxtDbName");
    auto* servidor = Hijo<QLineEdit>(w, "TxtServidor");
    auto* conectar = Hijo<QPushButton>(w, "bcAceptar");

    QTest::keyClicks(usuario, "ANA");
    EXPECT_EQ(usuario->text(), QStringLiteral("ANA"));
    // Return and Enter both move focus to the next box instead of pressing the default button.
    QTest::keyClick(usuario, Qt::Key_Return);
    EXPECT_TRUE(clave->hasFocus());
    QTest::keyClicks(clave, "s3creta");
    QTest::keyClick(clave, Qt::Key_Enter);
    EXPECT_TRUE(base->hasFocus());
    // Emptying the database box brings its hint back, selected, so typing replaces it.
    base->selectAll();
    QTest::keyClick(base, Qt::Key_Backspace);
    EXPECT_EQ(base->text(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(base->selectedText(), base->text());
    QTest::keyClicks(base, "EMPRESA");
    EXPECT_EQ(base->text(), QStringLiteral("EMPRESA"));
    QTest::keyClick(base, Qt::Key_Return);
    EXPECT_TRUE(servidor->hasFocus());
    QTest::keyClick(servidor, Qt::Key_Return);
    EXPECT_TRUE(conectar->hasFocus());
    EXPECT_TRUE(w.isVisible()) << "Enter in the boxes must not connect";
    // Only Enter on the focused Conectar button accepts the dialog, and that stores the typed user
    // and password in the session globals.
    QTest::keyClick(conectar, Qt::Key_Return);

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.Aceptar());
    EXPECT_EQ(gUsuarioActual, "ANA");
    EXPECT_EQ(gClaveUsuario, "s3creta");
}

TEST_F(FrmAcceso, ClickFillsTheBoxesDoubleClickConnectsEscapeCancels) {
    ui::frmAcceso w;
    Activar(w);
    auto* lista = Hijo<QListWidget>(w, "lstBases");
    auto* usuario = Hijo<QLineEdit>(w, "TxtUserId");
    QTest::keyClicks(usuario, "ANA");
    QRect r1 = lista->visualItemRect(lista->item(1));
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r1.center());
    // Clicking the second entry fills server, database and port from that record.
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtServidor")->text(), QStringLiteral("SRV02\\SQL2008"));
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtDbName")->text(), QStringLiteral("OTRA"));
    EXPECT_EQ(Hijo<QLineEdit>(w, "TxtPuerto")->text(), QStringLiteral("1450"));
    // Choosing an entry clears the user box to empty text, not to the hint.
    EXPECT_EQ(usuario->text(), QString());

    // "Registrar" on a registered connection, and the vendor's address.
    {
        // The scripted dialogs answer the duplicate-registration message with OK, because the
        // second entry is already in BASES.TXT.
        test::DialogosGuionados ops;
        ops.Responder(vbOK, "La conexion que intenta registrar ya existe ");
        QTest::mouseClick(Hijo<QPushButton>(w, "CmdRegistrar"), Qt::LeftButton);
    }
    const auto abridor = dir / "abrir";
    // The script writes its first argument to a temporary file and then renames it, so the wait
    // loop below never reads a half-written output.
    test::EscribirBytes(abridor, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    std::filesystem::permissions(abridor, std::filesystem::perms::owner_all);
    // The label click starts whatever program this variable names, and here that is the script
    // above, so the address it passes can be checked.
    setenv("CONSULTAIXO_ABRIR", abridor.c_str(), 1);
    QTest::mouseClick(Hijo<QLabel>(w, "Label8"), Qt::LeftButton);
    unsetenv("CONSULTAIXO_ABRIR");
    const auto salida = dir / "abrir.out";
    // The opener may run asynchronously, so this polls up to 300 times at 10 ms, about three
    // seconds.
    for (int i = 0; i < 300 && !std::filesystem::exists(salida); ++i) QTest::qWait(10);
    EXPECT_EQ(test::LeerBytes(salida), "https://www.quorvix.com.ar");

    // Escape closes the window without accepting, so Aceptar reports false.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Aceptar());

    ui::frmAcceso w2;
    Activar(w2);
    auto* lista2 = Hijo<QListWidget>(w2, "lstBases");
    QRect r0 = lista2->visualItemRect(lista2->item(0));
    // A real double click: the first click, then the second one arriving as a double click.
    QTest::mouseClick(lista2->viewport(), Qt::LeftButton, {}, r0.center());
    QTest::mouseDClick(lista2->viewport(), Qt::LeftButton, {}, r0.center());
    EXPECT_FALSE(w2.isVisible());
    // A double click on an entry connects straight away.
    EXPECT_TRUE(w2.Aceptar());
    EXPECT_EQ(Hijo<QLineEdit>(w2, "TxtServidor")->text(), QStringLiteral("sqlite"));
    // The user box still held its hint, yet the globals stay empty, so hint text is never taken
    // for a user name or password.
    EXPECT_EQ(gUsuarioActual, "");
    EXPECT_EQ(gClaveUsuario, "");
}

TEST_F(FrmAcceso, AnswersTheDataAccessLayersRequestForConnectionParameters) {
    // Instalar registers the Qt access window with the data-access layer, and VentanaAccesoActual
    // returns it.
    ui::access::Instalar();
    auto& ventana = static_cast<ui::VentanaAccesoQt&>(VentanaAccesoActual());
    // A user already in the session is copied into the form's user box, as the check inside the
    // timer shows.
    gUsuarioActual = "ANA";
    // The operator picks the registered embedded database and connects.
    QTimer::singleShot(50, [&] {
        ui::frmAcceso* w = ventana.Ventana();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("TxtUserId"))->text(), QStringLiteral("ANA"));
        auto* lista = w->findChild<QListWidget*>(QStringLiteral("lstBases"));
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(lista->item(0)).center());
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("bcAceptar")), Qt::LeftButton);
    });
    // On accept, the layer takes its server and database from the form and opens the SQLite file
    // created in SetUp.
    DB().OpenServerADODB(true, 3, "", false, false);
    EXPECT_TRUE(DB().gOpenFlag);
    EXPECT_EQ(DB().gServidor, "sqlite");
    EXPECT_EQ(DB().gDBName, "EMPRESA");
    EXPECT_EQ(DB().gCnn().State(), db::adStateOpen);
    // After use the window is destroyed and the adapter's pointer goes back to null.
    EXPECT_EQ(ventana.Ventana(), nullptr) << "unloaded after use";

    // Cancelling leaves the layer without a connection.
    DescartarObjetosDatos();
    QTimer::singleShot(50, [&] {
        ASSERT_NE(ventana.Ventana(), nullptr);
        QTest::mouseClick(ventana.Ventana()->findChild<QPushButton*>(QStringLiteral("bcCancelar")), Qt::LeftButton);
    });
    DB().OpenServerADODB(true, 3, "", false, false);
    EXPECT_FALSE(DB().gOpenFlag);
    // Clearing both windows keeps later tests from reaching the Qt adapter installed above.
    EstablecerVentanaAcceso(nullptr);
    EstablecerVentanaReconexion(nullptr);
}
