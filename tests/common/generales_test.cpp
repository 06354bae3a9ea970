/*
 * Checks the helper object returned by Generales() across its jobs: parsing amounts from text,
 * turning field values into text, trimming and padding text by characters, counting words,
 * removing and replacing characters, adding a trailing folder separator, a reversible printable
 * encoding, and the error box that returns the operator's answer. Boxes are answered from a script
 * held by test::DialogosGuionados, which also records each box it was asked to show.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/generales.h"
#include "dialogos_guionados.h"

using namespace ixo;

namespace {
// Shorthand for Generales(); the tests only call const methods on what it returns.
const clsGenerales& G() { return Generales(); }
}  // namespace

// Amounts are compared in ten-thousandths, so "1234,5" is 1234.5 × 10000 = 12345000. Either comma
// or dot can be the decimal mark, and in "1.234,56" the dot is a thousands separator. Leading
// blanks and trailing words are ignored, and text with no number gives 0.
TEST(TextoAImporte, ArgentineAndDotNotationsExactly) {
    struct Caso {
        const char* texto;
        std::int64_t diezmilesimos;
    };
    const Caso casos[] = {
        {"1234,5", 12345000},
        {"1234.5", 12345000},
        {"1.234,56", 12345600},
        {"-3,25", -32500},
        {"  7 unidades", 70000},
        {"12,50 pesos", 125000},
        {"0,1", 1000},           // 0.1 has no exact binary form; must come out exact
        {"0,00005", 1},          // fifth decimal rounds half away from zero
        {"abc", 0},
        {"", 0},
        {"-", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(G().TextoAImporte(c.texto).Diezmilesimos(), c.diezmilesimos) << '"' << c.texto << '"';
}

// Twenty nines times 10000 does not fit the scaled 64-bit value, so the call must raise
// ErrorEjecucion number 6 rather than return 0. Reaching FAIL means nothing was thrown.
TEST(TextoAImporte, NumberBeyondCurrencyRangeIsOverflowNotZero) {
    try {
        G().TextoAImporte("99999999999999999999");
        FAIL() << "no overflow raised";
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Numero(), 6);
    }
}

// CampoATexto takes either a Variant or any object with Value(), as CampoFalso shows. Null and
// Empty both give "", a Moneda of 125000 ten-thousandths gives "12.5", and text comes back
// untrimmed.
TEST(CampoATexto, NullAndEmptyGiveEmptyTextAndFieldsUseTheirValue) {
    struct CampoFalso {
        Variant v;
        const Variant& Value() const { return v; }
    };
    EXPECT_EQ(G().CampoATexto(Variant(Null{})), "");
    EXPECT_EQ(G().CampoATexto(Variant()), "");
    EXPECT_EQ(G().CampoATexto(Variant(Moneda::DesdeDiezmilesimos(125000))), "12.5");
    EXPECT_EQ(G().CampoATexto(CampoFalso{Null{}}), "");
    EXPECT_EQ(G().CampoATexto(CampoFalso{" 80 "}), " 80 ");
}

TEST(TextoGenerales, TableOfCases) {
    // Lengths count characters, not UTF-8 bytes: "ñ" is one column of a VARCHAR.
    EXPECT_EQ(G().LimitarTexto("Canción larga", 7), "Canción");
    EXPECT_EQ(G().LimitarTexto("abc", 10), "abc");
    // A zero or negative length gives empty text instead of failing.
    EXPECT_EQ(G().LimitarTexto("abc", 0), "");
    EXPECT_EQ(G().LimitarTexto("abc", -1), "");

    // Padding goes on the left up to the width in characters; text that is already wider comes
    // back whole, not cut.
    EXPECT_EQ(G().AlinearDerecha("1", 4), "   1");
    EXPECT_EQ(G().AlinearDerecha("ñ", 3), "  ñ");
    EXPECT_EQ(G().AlinearDerecha("12345", 4), "12345");
    EXPECT_EQ(G().AlinearDerecha("", 2), "  ");

    struct Palabras {
        const char* texto;
        int n;
    };
    // Words are runs split by blanks, tabs or line breaks, so repeated separators and blank edges
    // add none: "SELECT  *\r\nFROM\tX " has 4.
    for (const auto& c : {Palabras{"", 0}, Palabras{"   ", 0}, Palabras{"LEN", 1}, Palabras{"  LEN  ", 1},
                          Palabras{"SELECT  *\r\nFROM\tX ", 4}})
        EXPECT_EQ(G().CantidadPalabras(c.texto), c.n) << '"' << c.texto << '"';

    // Every occurrence of the character is removed, and an empty character leaves the text as it
    // was.
    EXPECT_EQ(G().QuitarCaracter("@dbname= x=y", "="), "@dbname xy");
    EXPECT_EQ(G().QuitarCaracter("abc", ""), "abc");
    EXPECT_EQ(G().Reemplazar("1,5,0", ",", "."), "1.5.0");
    // Replacement is case-sensitive here: only the lower-case "a" changes.
    EXPECT_EQ(G().Reemplazar("aA", "a", "b"), "bA");

#ifdef _WIN32
    // The separator is added only when it is missing, so applying this twice changes nothing.
    EXPECT_EQ(G().CarpetaConBarra("C:\\app"), "C:\\app\\");
    EXPECT_EQ(G().CarpetaConBarra("C:\\app\\"), "C:\\app\\");
#else
    EXPECT_EQ(G().CarpetaConBarra("/opt/app"), "/opt/app/");
    EXPECT_EQ(G().CarpetaConBarra("/opt/app/"), "/opt/app/");
#endif
    EXPECT_EQ(G().CarpetaConBarra(""), "");  // not the root folder
}

// Each case must encode to something that differs from the input and decode back byte for byte.
// The encoded text may hold only visible ASCII from '!' to '~', and none of the listed quotes,
// brackets and separators.
TEST(Codificar, RoundTripsAnyTextIntoSafePrintableAscii) {
    std::string todosLosBytes;
    // All 256 byte values, including zero and bytes that are not valid UTF-8, make up one case.
    for (int b = 0; b < 256; ++b) todosLosBytes += static_cast<char>(b);
    const std::string casos[] = {
        "tarucho",
        "Velmora",
        " con blancos al borde ",
        "coma, punto y coma; igual= barra| [seccion] #numeral 'comilla' \"doble\"",
        "Contraseña ÁÉÍÓÚ €",
        "日本 😀",
        "\xF1\xE1 1252",  // bytes that are not UTF-8 come back exactly
        todosLosBytes,
    };
    for (const auto& plano : casos) {
        std::string cod = G().Codificar(plano);
        EXPECT_NE(cod, plano);
        EXPECT_EQ(G().Decodificar(cod), plano) << cod;
        for (char c : cod) {
            EXPECT_TRUE(c > ' ' && c < 0x7F) << "not printable in " << cod;
            EXPECT_EQ(std::string(" ,;'\"#=|[]\\").find(c), std::string::npos) << "unsafe '" << c << "' in " << cod;
        }
    }
    EXPECT_EQ(G().Codificar(""), "");
    // Letters and digits keep the length (password columns are narrow) and the shift depends
    // on the position, so a repeated letter does not show as a repeated symbol.
    std::string aaaa = G().Codificar("aaaa");
    EXPECT_EQ(aaaa.size(), 4u);
    EXPECT_NE(aaaa.find_first_not_of(aaaa[0]), std::string::npos) << aaaa;
}

// Decodificar never throws on arbitrary input. "~" and a trailing "~" stay as they are, and a lone
// "!" before too few characters is kept while the rest decodes. A blank passes through in its own
// place, so "ab cd" keeps length 5 with the blank at index 2.
TEST(Codificar, DecodingTextThatWasNeverEncodedDoesNotFail) {
    // Stored values written by hand or cut short: symbols outside the scheme and broken
    // escapes are kept as they are.
    EXPECT_EQ(G().Decodificar("~"), "~");
    std::string corto = G().Decodificar("!ab");  // escape cut short: '!' kept, the rest decoded
    EXPECT_EQ(corto.size(), 3u);
    EXPECT_EQ(corto[0], '!');
    EXPECT_EQ(G().Decodificar("x~").back(), '~');
    std::string conBlanco = G().Decodificar("ab cd");
    EXPECT_EQ(conBlanco.size(), 5u);
    EXPECT_EQ(conBlanco[2], ' ');
}

// With -1 the routine picks its own buttons, which the test expects to be 18 in each such case;
// explicit buttons are shown as given. The title is "Error en " plus the routine, or just "Error"
// when none is given. The text carries the error number and the source.
TEST(MostrarErrorRutina, AsksTheOperatorAndReturnsTheAnswer) {
    const DatosError error{13, "No coinciden los tipos", "DB_Dll"};
    struct Caso {
        int botones;
        std::string rutina;
        int respuesta;
        int botonesMostrados;
        std::string titulo;
    };
    const Caso casos[] = {
        {-1, "AbrirRecordset", vbRetry, 18, "Error en AbrirRecordset"},
        {-1, "AbrirRecordset", vbIgnore, 18, "Error en AbrirRecordset"},
        {-1, "", vbAbort, 18, "Error"},
        {vbOKOnly + vbExclamation, "Command1_Click", vbOK, vbOKOnly + vbExclamation, "Error en Command1_Click"},
    };
    for (const auto& c : casos) {
        // A fresh script for each case, so each one holds a single answer and records a single
        // box.
        test::DialogosGuionados op;
        op.Responder(c.respuesta, "No coinciden los tipos");
        EXPECT_EQ(G().MostrarErrorRutina(error, c.botones, c.rutina), c.respuesta);
        ASSERT_EQ(op.Cajas().size(), 1u);
        const auto& caja = op.Cajas()[0];
        EXPECT_EQ(caja.botones, c.botonesMostrados);
        EXPECT_EQ(caja.titulo, c.titulo);
        EXPECT_NE(caja.texto.find("Número: 13"), std::string::npos) << caja.texto;
        EXPECT_NE(caja.texto.find("Origen: DB_Dll"), std::string::npos) << caja.texto;
        EXPECT_EQ(caja.texto.find("rutina " + c.rutina) != std::string::npos, !c.rutina.empty()) << caja.texto;
    }
}
