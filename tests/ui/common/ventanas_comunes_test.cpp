/*
 * Tests two common windows. The first is Lbf_CtrlDisplay, the progress notice Dll_Display builds
 * once Instalar registers its factory, which shows, animates and passes a cancel click back to the
 * caller. The second is FrmDisplayFacturacionElectronica, whose banner depends on the service
 * address its function returns and whose box collects messages.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "common/display.h"
#include "dialogos_guionados.h"
#include "ui/common/frm_display_facturacion_electronica.h"
#include "ui/common/lbf_ctrl_display.h"
#include "ui_test_support.h"

using namespace ixo;

TEST(LbfCtrlDisplay, NoticeDrivenThroughDll_DisplayAnimatesAndCarriesTheCancelRequest) {
    test::AsegurarAplicacion();
    test::DialogosGuionados ops;
    ui::Lbf_CtrlDisplay::Instalar();
    Dll_Display d;
    d.CartelInicio("Conectando Base de Datos", true);
    // cancelado starts true, so reading false afterwards shows that CartelMostrar writes the flag
    // when no cancel was requested.
    bool cancelado = true;
    d.CartelMostrar(cancelado, Variant("Iniciando Aplicacion"), Variant("consultaixo"), Variant("Espere por favor"));
    EXPECT_FALSE(cancelado);

    auto* w = dynamic_cast<ui::Lbf_CtrlDisplay*>(d.Ventana());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Conectando Base de Datos"));
    // An opacity of 200 out of 255.
    EXPECT_NEAR(w->windowOpacity(), 200.0 / 255.0, 0.01);

    // The timer walks the twelve frames and wraps around.
    int primero = w->Cuadro();
    // qWait runs the event loop for 300 ms so the animation timer ticks. The frame always stays
    // between 1 and 12.
    QTest::qWait(300);
    EXPECT_NE(w->Cuadro(), primero);
    EXPECT_GE(w->Cuadro(), 1);
    EXPECT_LE(w->Cuadro(), 12);

    test::GuardarCaptura(w, QStringLiteral("progress_notice"));

    auto* boton = w->findChild<QPushButton*>(QStringLiteral("CmdDisplayCancelar"));
    ASSERT_NE(boton, nullptr);
    QTest::mouseClick(boton, Qt::LeftButton);
    // The window keeps the click, and the next CartelMostrar passes it back through cancelado.
    d.CartelMostrar(cancelado);
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(boton->text(), QStringLiteral("Abortado"));
    d.CartelCerrar();
    // Clears the process-wide factory that Instalar set.
    Dll_Display::EstablecerFabrica(nullptr);
}

TEST(FrmDisplayFacturacionElectronica, BannerFollowsTheServiceAddress) {
    test::AsegurarAplicacion();
    struct Caso {
        const char* url;
        bool prueba;
    };
    // The uppercase "HOMO" in the first address still counts as the test environment, so case does
    // not matter.
    const Caso casos[] = {
        {"https://wswHOMO.afip.gov.ar/wsfev1/service.asmx", true},
        {"", false},
        {"homo.afip", false},  // at position 1 it does not count
        {"https://servicios1.afip.gov.ar/wsfev1/service.asmx", false},
    };
    for (const auto& c : casos) {
        // The window gets a function that returns the address. The lambda captures c by reference,
        // which is valid during this pass of the loop.
        ui::FrmDisplayFacturacionElectronica f([&] { return std::string(c.url); });
        auto* modo = f.findChild<QLabel*>(QStringLiteral("LblModo"));
        EXPECT_EQ(f.EsAmbienteDePrueba(), c.prueba) << c.url;
        EXPECT_EQ(modo->text(), c.prueba ? QStringLiteral("AMBIENTE DE PRUEBA") : QStringLiteral("AMBIENTE DE PRODUCCION"));
        EXPECT_FALSE(f.findChild<QPushButton*>(QStringLiteral("cmdCerrar"))->isVisibleTo(&f));
    }
}

TEST(FrmDisplayFacturacionElectronica, MessagesAccumulateWithLineBreaksScrolledToTheEnd) {
    test::AsegurarAplicacion();
    ui::FrmDisplayFacturacionElectronica f([] { return std::string("https://wswhomo.afip.gov.ar/wsfev1/service.asmx"); });
    f.show();
    f.agregaMensaje("a");
    f.agregaMensaje("b");
    // Every message is followed by "\r\n", the last one included.
    EXPECT_EQ(f.Texto(), "a\r\nb\r\n");
    for (int i = 0; i < 60; ++i) f.agregaMensaje("Comprobante " + std::to_string(i) + " autorizado");
    auto* box = f.findChild<QPlainTextEdit*>(QStringLiteral("txtDisplay"));
    // Sixty-two messages overflow the box, and the view stays scrolled to the last line.
    EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    test::GuardarCaptura(&f, QStringLiteral("einvoicing_messages"));
}
