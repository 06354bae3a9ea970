/*
 * Tests the keyboard helpers of EntradaDatos. Some keys accept a field and move the focus through
 * the installed FocoVentana. FiltrarTecla keeps, changes or drops a typed character according to
 * the kind of box. A field can also be found by its tag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/entrada_datos.h"

using namespace ixo;

TEST(EntradaDatos, AcceptKeysMoveTheFocus) {
    // Records each focus move requested instead of moving a real window.
    struct Registro : FocoVentana {
        std::vector<Movimiento> movidas;
        void MoverFoco(Movimiento m) override { movidas.push_back(m); }
    } foco;
    FocoVentana* previo = EstablecerFocoVentana(&foco);
    struct Caso {
        int tecla;
        bool acepta;
        Movimiento movimiento;
    };
    // Up moves back without accepting the field, while Escape and letters neither accept nor move.
    const Caso casos[] = {
        {tecla::Enter, true, Movimiento::Siguiente},  {tecla::Tab, true, Movimiento::Siguiente},
        {tecla::Abajo, true, Movimiento::Siguiente},  {tecla::Arriba, false, Movimiento::Anterior},
        {tecla::Escape, false, Movimiento::Ninguno},  {'A', false, Movimiento::Ninguno},
    };
    for (const auto& c : casos) {
        foco.movidas.clear();
        EXPECT_EQ(EntradaDatos().EsTeclaAceptar(c.tecla), c.acepta) << c.tecla;
        EXPECT_EQ(EntradaDatos().PasarAlSiguiente(c.tecla), c.movimiento) << c.tecla;
        // A move is reported to the window exactly once, and not at all when there is none.
        EXPECT_EQ(foco.movidas.size(), c.movimiento == Movimiento::Ninguno ? 0u : 1u) << c.tecla;
    }
    EstablecerFocoVentana(previo);
    // With the previous handler back, the move is still worked out and returned though nothing
    // receives it.
    EXPECT_EQ(EntradaDatos().PasarAlSiguiente(tecla::Enter), Movimiento::Siguiente);  // no window: no effect
}

TEST(EntradaDatos, FiltrarTeclaByKindOfBox) {
    struct Caso {
        TipoEntrada tipo;
        const char* texto;
        int tecla;
        int resultado;
    };
    // The result is the character to insert, possibly changed, or 0 to drop it.
    const Caso casos[] = {
        {TipoEntrada::Texto, "", 'a', 'a'},
        {TipoEntrada::Texto, "", 0xF1, 0xF1},                 // ñ
        {TipoEntrada::Texto, "", tecla::Enter, 0},            // acted on at key-down; no beep
        {TipoEntrada::Texto, "", '\n', 0},
        {TipoEntrada::Texto, "", 0, 0},
        {TipoEntrada::Entero, "12", '7', '7'},
        {TipoEntrada::Entero, "12", 'a', 0},
        {TipoEntrada::Entero, "12", '-', 0},
        {TipoEntrada::Entero, "12", tecla::Retroceso, tecla::Retroceso},  // editing keys always pass
        {TipoEntrada::Entero, "12", 22, 22},                              // Ctrl+V
        {TipoEntrada::Importe, "1.234", ',', ','},
        {TipoEntrada::Importe, "", '-', '-'},
        {TipoEntrada::Importe, "-1", '-', 0},
        {TipoEntrada::Importe, "", 'e', 0},
        {TipoEntrada::Fecha, "01", '/', '/'},
        {TipoEntrada::Fecha, "01", '-', 0},
        {TipoEntrada::Mayusculas, "", 'b', 'B'},
        {TipoEntrada::Mayusculas, "", 0xF1, 0xD1},             // ñ -> Ñ
        {TipoEntrada::Mayusculas, "", 0xFF, 0x178},            // ÿ -> Ÿ, outside Latin-1
        {TipoEntrada::Mayusculas, "", 0xF7, 0xF7},             // ÷ is no letter
        {TipoEntrada::Mayusculas, "", '1', '1'},
    };
    for (const auto& c : casos) {
        CajaTexto caja{0, "campo", c.texto, c.tipo};
        EXPECT_EQ(EntradaDatos().FiltrarTecla(caja, c.tecla), c.resultado)
            << static_cast<int>(c.tipo) << " '" << c.texto << "' " << c.tecla;
    }
}

TEST(EntradaDatos, IndiceDeCampoByTagIgnoringCase) {
    // The main window's boxes: array indexes do not follow their order on screen.
    const std::vector<CajaTexto> cajas = {
        {0, "sucursal", ""}, {1, "numero", ""},        {2, "LETRA", ""},   {3, "numero_hasta", ""},
        {7, "sucursal1", ""}, {6, "numero1", ""},      {5, "LETRA1", ""},  {4, "numero_hasta1", ""},
        {9, " c_cae ", ""},   {15, "", ""},
    };
    struct Caso {
        const char* campo;
        int indice;
    };
    // Tags match after trimming and ignoring case, and the box's own index is returned rather than
    // its position. Blank names give -1 even though one box has an empty tag.
    for (const auto& c : {Caso{"SUCURSAL1", 7}, Caso{"letra1", 5}, Caso{"Numero_Hasta1", 4}, Caso{"c_cae", 9},
                          Caso{"c_fecha", -1}, Caso{"", -1}, Caso{"  ", -1}})
        EXPECT_EQ(EntradaDatos().IndiceDeCampo(c.campo, cajas), c.indice) << '"' << c.campo << '"';
}
