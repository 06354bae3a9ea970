/*
 * Tests the progress window of Dll_Display through its headless window type: which lines an update
 * changes, how a cancel request persists, and what closing does.
 */
#include <gtest/gtest.h>

#include "common/display.h"
#include "dialogos_guionados.h"

using namespace ixo;

namespace {
// dynamic_cast on a reference throws if the window is of another type, so every check also
// confirms the headless window is in use.
VentanaCartelSinPantalla& Sin(Dll_Display& d) { return dynamic_cast<VentanaCartelSinPantalla&>(*d.Ventana()); }
}  // namespace

TEST(Display, LinesNotGivenKeepTheirTextAndNullShowsEmpty) {
    test::DialogosGuionados ops;
    Dll_Display d;
    d.CartelInicio("Conectando Base de Datos", false);
    bool cancelado = true;
    d.CartelMostrar(cancelado, Variant("Iniciando Aplicacion"), Variant("consultaixo"), Variant("Espere por favor"));
    // nullopt leaves a line as it was, while a Null variant clears it.
    d.CartelMostrar(cancelado, std::nullopt, Variant(Null{}));
    EXPECT_EQ(Sin(d).lineas[0], "Iniciando Aplicacion");
    EXPECT_EQ(Sin(d).lineas[1], "");
    EXPECT_EQ(Sin(d).lineas[2], "Espere por favor");
    EXPECT_EQ(Sin(d).titulo, "Conectando Base de Datos");
    EXPECT_TRUE(Sin(d).visible);
    EXPECT_FALSE(Sin(d).cancelarVisible);
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(ops.eventos, 2);  // pending events run once per update
}

TEST(Display, CancelStaysRequestedUntilTheWindowIsLoadedAgain) {
    test::DialogosGuionados ops;
    Dll_Display d;
    d.CartelInicio("Procesando", true);
    Sin(d).PulsarCancelar();
    bool cancelado = false;
    d.CartelMostrar(cancelado, Variant("1"));
    EXPECT_TRUE(cancelado);
    d.CartelMostrar(cancelado, Variant("2"));
    EXPECT_TRUE(cancelado);
    d.CartelCerrar();
    EXPECT_EQ(d.Ventana(), nullptr);
    // A later update makes a fresh window that is not shown until CartelInicio.
    d.CartelMostrar(cancelado);
    EXPECT_FALSE(cancelado);
    EXPECT_FALSE(Sin(d).visible);
    EXPECT_EQ(Sin(d).lineas[0], "");
}
