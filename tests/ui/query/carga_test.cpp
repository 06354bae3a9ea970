// The window's load with the real start-up: the parameter string on the command line opens the
// company database, the user logs in, the look and the status bar follow, the lists are filled.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <cstdlib>

#include "carpeta_temporal.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "ui/query/frm_consulta_ixo_qt.h"
#include "ui_test_support.h"

namespace ixo::test {
namespace {

TEST(CargaVentana, ArranqueAparienciaBarraYListas) {
    AsegurarAplicacion();
    DialogosGuionados dlg;
    CarpetaTemporal programa;
    // The previous CONSULTAIXO_APPDIR is saved to be restored at the end. Pointing it at a new
    // empty folder means no earlier settings are read.
    const char* anterior = std::getenv("CONSULTAIXO_APPDIR");
    const std::optional<std::string> appdir = anterior ? std::optional<std::string>(anterior) : std::nullopt;
    ::setenv("CONSULTAIXO_APPDIR", programa.Ruta().c_str(), 1);
    // Dropping the data objects and the session makes the start-up run from scratch.
    DescartarObjetosDatos();
    ReiniciarSesion();
    {
        BaseEmpresa base;
        base.AgregarUsuario("ANA", Generales().Codificar("secreta"));
        static char nombre[] = "consultaixo-gui";
        static char parametros[] = "@server=SQLITE; @dbname=EMPRESA; @usuario=ANA; @Password=secreta; @Caja=1;";
        char* argv[] = {nombre, parametros, nullptr};
        // The parameter string arrives as argv[1], as from the command line. The start-up opens
        // the database and logs the user in before the window loads.
        proceso::Iniciar(2, argv);

        ui::FrmConsultaIxo w;
        w.Cargar();
        w.resize(1366, 768);
        w.show();
        EXPECT_TRUE(DB().gOpenFlag);
        EXPECT_EQ(gUsuarioActual, "ANA");
        EXPECT_EQ(w.findChild<QComboBox*>("cbotc")->currentText(), "FC   FACTURA");
        EXPECT_EQ(w.findChild<QLabel*>("lblproceso")->text(), "...");
        QString barra;
        // Joining every label with '|' makes the checks independent of panel order.
        for (QLabel* l : w.statusBar()->findChildren<QLabel*>()) barra += l->text() + "|";
        EXPECT_TRUE(barra.contains("EMPRESA")) << barra.toStdString();
        EXPECT_TRUE(barra.contains("ANA")) << barra.toStdString();
        EXPECT_NE(w.findChild<QObject*>("SkinFramework1"), nullptr);
        GuardarCaptura(&w, "carga");
        w.close();
        // The data objects are dropped inside the block, while BaseEmpresa still exists.
        DescartarObjetosDatos();
    }
    static char solo[] = "ixo-ui-test";
    char* argv0[] = {solo, nullptr};
    // Starting again with only a program name resets the process parameters for later tests.
    proceso::Iniciar(1, argv0);
    ReiniciarSesion();
    if (appdir) ::setenv("CONSULTAIXO_APPDIR", appdir->c_str(), 1);
    else ::unsetenv("CONSULTAIXO_APPDIR");
}

}  // namespace
}  // namespace ixo::test
