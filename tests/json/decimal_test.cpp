/*
 * Checks Decimal's reading of number text. A table drives DesdeTexto and compares the canonical
 * Texto() and the kept Escala(). A second test expects an ErrorEjecucion with a given number for
 * malformed or too large text. A third checks that equality is numeric while Mantisa() keeps the
 * written digits. The rows fix the limits: at most 28 decimal places, rounding half away from zero
 * beyond them, and magnitudes up to 79228162514264337593543950335.
 */
#include "json/decimal.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errores.h"

namespace ixo::json {
namespace {

// nombre becomes the gtest case name, so it must be unique and made only of letters, digits and
// underscores.
struct CasoDecimal {
    const char* nombre;
    std::string texto;
    std::string esperado;  // Texto()
    int escala;
};

class DecimalLee : public ::testing::TestWithParam<CasoDecimal> {};

TEST_P(DecimalLee, TextoYEscala) {
    const auto& c = GetParam();
    Decimal d = Decimal::DesdeTexto(c.texto);
    EXPECT_EQ(d.Texto(), c.esperado);
    EXPECT_EQ(d.Escala(), c.escala);
}

// Worked rows: "-1.5e-3" moves the point three places left from scale 1, giving scale 4. "12.5e1"
// moves it one place right, to scale 0 and "125". "7.9228162514264337593543950336" would need a
// mantissa of 2^96 at scale 28, so one place is dropped, the last kept digit rounds up and the
// scale becomes 27.
INSTANTIATE_TEST_SUITE_P(
    Tabla, DecimalLee,
    ::testing::Values(
        CasoDecimal{"cero", "0", "0", 0}, CasoDecimal{"menos_cero", "-0.00", "0", 2},
        CasoDecimal{"ceros_a_la_izquierda", "007", "7", 0},
        // The scale keeps the written places; the text drops the trailing zeros.
        CasoDecimal{"escala_conservada", "1.50", "1.5", 2}, CasoDecimal{"mas", "+5", "5", 0},
        CasoDecimal{"punto_inicial", ".5", "0.5", 1}, CasoDecimal{"punto_final", "5.", "5", 0},
        CasoDecimal{"exponente", "1e5", "100000", 0}, CasoDecimal{"exponente_mayuscula", "1E+2", "100", 0},
        CasoDecimal{"exponente_negativo", "-1.5e-3", "-0.0015", 4},
        CasoDecimal{"exponente_sobre_decimales", "12.5e1", "125", 0},
        // 0.1 + binary floating point would give 0.1000000000000000055...; exact here.
        CasoDecimal{"decima_exacta", "0.1", "0.1", 1},
        CasoDecimal{"maximo", "79228162514264337593543950335", "79228162514264337593543950335", 0},
        CasoDecimal{"minimo", "-79228162514264337593543950335", "-79228162514264337593543950335", 0},
        CasoDecimal{"diez_a_la_28", "1e28", "10000000000000000000000000000", 0},
        CasoDecimal{"menor_positivo", "1e-28", "0.0000000000000000000000000001", 28},
        // Past 28 places the value rounds half away from zero.
        CasoDecimal{"redondea_arriba_en_28", "0.00000000000000000000000000005", "0.0000000000000000000000000001", 28},
        CasoDecimal{"redondea_abajo_en_28", "-0.00000000000000000000000000004", "0", 28},
        CasoDecimal{"treinta_y_un_decimales", "0.1234567890123456789012345678901", "0.1234567890123456789012345679",
                    28},
        CasoDecimal{"nueves_llevan", "0.99999999999999999999999999999", "1", 28},
        // 29 significant digits fit at scale 28 only while the mantissa stays below 2^96.
        CasoDecimal{"mantisa_justa", "7.9228162514264337593543950335", "7.9228162514264337593543950335", 28},
        CasoDecimal{"mantisa_un_lugar_menos", "7.9228162514264337593543950336", "7.922816251426433759354395034", 27},
        CasoDecimal{"exponente_enorme_negativo", "1e-400", "0", 28},
        CasoDecimal{"cuarenta_cifras_decimales", "0." + std::string(40, '3'), "0." + std::string(28, '3'), 28}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Malformed text must raise number 13 and out-of-range text number 6. Failures print at most 40
// characters of the input, which keeps the 100001-character row short.
TEST(Decimal, TextoMalFormadoOFueraDeRangoLevantaSuError) {
    struct {
        std::string texto;
        int numero;
    } casos[] = {
        {"", 13},    {"-", 13},    {"+", 13},     {".", 13},   {"e5", 13},
        {"1e", 13},  {"1e+", 13},  {"1.2.3", 13}, {"1-2", 13}, {"--1", 13},
        {"1e5.5", 13}, {"1ee5", 13}, {"79228162514264337593543950336", 6}, {"1e29", 6},
        {"1e400", 6}, {"-123456789012345678901234567890.5", 6}, {"1" + std::string(100000, '0'), 6},
    };
    for (const auto& c : casos) {
        try {
            Decimal::DesdeTexto(c.texto);
            ADD_FAILURE() << "no error for \"" << c.texto.substr(0, 40) << '"';
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Numero(), c.numero) << c.texto.substr(0, 40);
        }
    }
}

TEST(Decimal, IgualdadNumericaYMantisa) {
    EXPECT_EQ(Decimal::DesdeTexto("1.50"), Decimal::DesdeTexto("1.5"));
    EXPECT_EQ(Decimal::DesdeTexto("100"), Decimal::DesdeTexto("1e2"));
    EXPECT_EQ(Decimal::DesdeTexto("-0"), Decimal::DesdeTexto("0.000"));
    EXPECT_FALSE(Decimal::DesdeTexto("-1") == Decimal::DesdeTexto("1"));
    EXPECT_FALSE(Decimal::DesdeTexto("1.01") == Decimal::DesdeTexto("1.1"));
    EXPECT_EQ(Decimal::DesdeTexto("1.50").Mantisa(), "150");
    // The minimum 64-bit value is written as -9223372036854775807 - 1 because 9223372036854775808
    // alone does not fit a signed 64-bit literal.
    EXPECT_EQ(Decimal::DesdeEntero(-9223372036854775807 - 1).Texto(), "-9223372036854775808");
}

}  // namespace
}  // namespace ixo::json
