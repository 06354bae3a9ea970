// frmReconectar on the offscreen platform, driven by the data-access layer's attempt loop on a
// database that cannot be reopened.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "carpeta_temporal.h"
#include "data/db_dll.h"
#include "data/esquema/esquema.h"
#include "dialogos_guionados.h"
#include "ui/access/ventanas_acceso.h"
#include "ui_test_support.h"

using namespace ixo;

TEST(FrmReconectar, LooksAsTheWindowAndItsButtonsSetTheLoopsFlags) {
    test::AsegurarAplicacion();
    ui::VentanaReconexionQt v;
    v.Cargar();
    v.EstablecerMensaje("Intentando reconectar con el servidor...\r\nAbrirRecordset");
    v.EstablecerProgreso(30);
    v.Mostrar();
    ui::frmReconectar* w = v.Ventana();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Intentando reconectar con el servidor\u2026"));
    auto* mensaje = w->findChild<QLabel*>(QStringLiteral("lblMensaje"));
    auto* progreso = w->findChild<QProgressBar*>(QStringLiteral("prgIntentos"));
    auto* reintentar = w->findChild<QPushButton*>(QStringLiteral("CmdReintentar"));
    auto* cerrar = w->findChild<QPushButton*>(QStringLiteral("cmdCancelar"));
    ASSERT_TRUE(mensaje && progreso && reintentar && cerrar);
    // The message was given with a "\r\n" pair, and the label shows a single "\n", so the wrapper
    // turns the pair into one line break.
    EXPECT_EQ(mensaje->text(), QStringLiteral("Intentando reconectar con el servidor...\nAbrirRecordset"));
    EXPECT_EQ(progreso->minimum(), 0);
    EXPECT_EQ(progreso->maximum(), 100);
    EXPECT_EQ(progreso->value(), 30);
    EXPECT_EQ(reintentar->text(), QStringLiteral("Reintentar"));
    EXPECT_EQ(cerrar->text(), QStringLiteral("Cerrar Sistema"));
    // Retry starts disabled, so HabilitarReintentar(true) has to come before the click on it, or
    // the click would not set Reintentar.
    EXPECT_FALSE(reintentar->isEnabled());
    test::GuardarCaptura(w, QStringLiteral("frmReconectar"));

    // The close box does not take the window away from under the loop.
    w->close();
    EXPECT_TRUE(w->isVisible());
    v.HabilitarReintentar(true);
    QTest::mouseClick(reintentar, Qt::LeftButton);
    EXPECT_TRUE(v.Reintentar);
    EXPECT_FALSE(v.Cancelar);
    QTest::mouseClick(cerrar, Qt::LeftButton);
    EXPECT_TRUE(v.Cancelar);
    v.Descargar();
    // Descargar destroys the window, and Ventana() returns null from then on.
    EXPECT_EQ(v.Ventana(), nullptr);
}

// The data layer's real attempt loop runs against a database that cannot be opened, and the
// operator stops it with Cerrar Sistema while it is still running.
TEST(FrmReconectar, CerrarSistemaDuringASeriesEndsTheAttempts) {
    test::AsegurarAplicacion();
    test::CarpetaTemporal dir;
    std::filesystem::create_directories(dir / "datos");
    // CONSULTAIXO_DATA points the data layer at an empty temporary folder, and
    // DescartarObjetosDatos drops the data objects so that folder is the one read. Instalar
    // registers the Qt windows, which the static_cast to VentanaReconexionQt relies on.
    setenv("CONSULTAIXO_DATA", (dir / "datos").c_str(), 1);
    DescartarObjetosDatos();
    ui::access::Instalar();
    auto& ventana = static_cast<ui::VentanaReconexionQt&>(VentanaReconexionActual());
    // A connection string whose database is gone: every attempt fails.
    DB().gConnString = "PROVIDER=SQLOLEDB;Server=SQLITE;Database =NOESTA;UId=NOESTA;Pwd=NOESTA;";
    int progresoVisto = -1;
    bool visible = false;
    // MostrarReconexion blocks in its own loop, so the checks run from a timer that fires 700 ms
    // into it. The timer records whether the window is showing and the progress value, then
    // presses Cerrar Sistema.
    QTimer::singleShot(700, [&] {
        ASSERT_NE(ventana.Ventana(), nullptr);
        visible = ventana.Ventana()->isVisible();
        progresoVisto = ventana.Ventana()->findChild<QProgressBar*>(QStringLiteral("prgIntentos"))->value();
        QTest::mouseClick(ventana.Ventana()->findChild<QPushButton*>(QStringLiteral("cmdCancelar")), Qt::LeftButton);
    });
    // Cancelling ends the series without reconnecting, so the call returns false.
    EXPECT_FALSE(DB().MostrarReconexion(10, "AbrirRecordset"));
    EXPECT_TRUE(visible);
    // A value of at least 10 and below 100 shows the bar had moved but the series had not run to
    // its end when it was cancelled.
    EXPECT_GE(progresoVisto, 10);
    EXPECT_LT(progresoVisto, 100);
    EXPECT_EQ(ventana.Ventana(), nullptr) << "unloaded when the loop ends";
    // The installed windows and the environment variable are process-wide, so they are cleared
    // here so later tests start without them.
    EstablecerVentanaAcceso(nullptr);
    EstablecerVentanaReconexion(nullptr);
    DescartarObjetosDatos();
    unsetenv("CONSULTAIXO_DATA");
}
