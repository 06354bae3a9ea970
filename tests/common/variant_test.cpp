/*
 * Checks the value types. Moneda holds an amount as a 64-bit count of ten-thousandths, FechaHora
 * parses the listed date forms and checks them against the calendar, and Variant gives text and
 * numbers for each type it holds.
 */
#include <gtest/gtest.h>

#include "common/variant.h"

using ixo::FechaHora;
using ixo::Moneda;
using ixo::Variant;

struct CasoMoneda {
    const char* texto;
    bool valido;
    std::int64_t diezmilesimos;
};

// Parse returns no value for text with no number, or when the scaled value passes the 64-bit
// range. INT64_MAX is 9223372036854775807, so the largest amount is 922337203685477,5807 and
// ",5808" is one past it. A fifth decimal of 5 rounds ",58075" up to ",5808", which is rejected,
// and ",58065" up to ",5807", which is kept.
TEST(Moneda, ParseArgentineAndDotNotation) {
    const CasoMoneda casos[] = {
        {"1234,5", true, 12345000},    {"1234.5", true, 12345000},   {"  -12.3456", true, -123456},
        {"1.234,56", true, 12345600},  {"1.234.567", true, 12345670000}, {"0,00005", true, 1},  // rounds half up
        {"12 pesos", true, 120000},    {"abc", false, 0},            {"", false, 0},
        {",5", true, 5000},            {"99999999999999", true, 999999999999990000},
        {"9999999999999999", false, 0},  // past the 64-bit range of the scaled value
        // the edge of that range, reached by digits, by the padding of decimals and by rounding
        {"922337203685477,5807", true, INT64_MAX}, {"-922337203685477,5807", true, -INT64_MAX},
        {"922337203685477,5808", false, 0},        {"922337203685478", false, 0},
        {"922337203685477,58075", false, 0},       {"922337203685477,58065", true, INT64_MAX},
    };
    for (const auto& c : casos) {
        auto m = Moneda::Parse(c.texto);
        EXPECT_EQ(m.has_value(), c.valido) << c.texto;
        if (m && c.valido) {
            EXPECT_EQ(m->Diezmilesimos(), c.diezmilesimos) << c.texto;
        }
    }
}

// Adding 0,10 a thousand times gives 1000 × 1000 = 1000000 ten-thousandths, exactly 100.00. Texto
// rounds to the decimals asked for: -0.0005 becomes 0.00 with no sign, -1.2345 becomes -1.23, and
// 1.2355 becomes 1.236.
TEST(Moneda, SumsStayExactWhereDoublesDrift) {
    Moneda total;
    for (int i = 0; i < 1000; ++i) total += *Moneda::Parse("0,10");
    EXPECT_EQ(total.Texto(2), "100.00");
    EXPECT_EQ(Moneda::DesdeDiezmilesimos(-5).Texto(2), "0.00");  // no "-0.00"
    EXPECT_EQ(Moneda::DesdeDiezmilesimos(-12345).Texto(2), "-1.23");
    EXPECT_EQ(Moneda::DesdeDiezmilesimos(12355).Texto(3), "1.236");
}

TEST(FechaHora, ParsesTheFormsTheSystemMeets) {
    EXPECT_EQ(FechaHora::Parse("20240131")->DiaMesAnio(), "31/01/2024");
    EXPECT_EQ(FechaHora::Parse("2024-02-29 13:05:09.000")->Iso(), "2024-02-29 13:05:09");
    EXPECT_EQ(FechaHora::Parse("05/03/2023 08:30")->Iso(), "2023-03-05 08:30:00");
    // The error table's "dd/mm/yy hh:mm" (two-digit years pivot at 30, like the suite).
    EXPECT_EQ(FechaHora::Parse("07/03/26 14:05")->Iso(), "2026-03-07 14:05:00");
    EXPECT_EQ(FechaHora::Parse("07/03/95")->Iso(), "1995-03-07 00:00:00");
    EXPECT_FALSE(FechaHora::Parse("07/03/261"));
    // Calendar rules apply: 2023 has no February 29, April has 30 days, and trailing characters
    // reject the whole text.
    EXPECT_FALSE(FechaHora::Parse("2023-02-29"));
    EXPECT_FALSE(FechaHora::Parse("31/04/2023"));
    EXPECT_FALSE(FechaHora::Parse("2023-01-01x"));
}

TEST(Variant, TextAndNumbersOfEachType) {
    EXPECT_EQ(Variant(ixo::Null{}).Texto(), "");
    EXPECT_TRUE(Variant(ixo::Null{}).EsNull());
    EXPECT_TRUE(Variant().EsEmpty());
    EXPECT_EQ(Variant(12.0).Texto(), "12");
    EXPECT_EQ(Variant(12.5).Texto(), "12.5");
    EXPECT_EQ(Variant(*Moneda::Parse("1210,50")).Texto(), "1210.5");
    EXPECT_EQ(Variant("15,25").Moneda().Diezmilesimos(), 152500);
    EXPECT_EQ(Variant(FechaHora{2024, 1, 2}).Texto(), "02/01/2024");
    EXPECT_EQ(Variant("3").Entero(), 3);
    // For Variant's equality, the text "1" and the number 1 are different values.
    EXPECT_NE(Variant("1"), Variant(1));
}
