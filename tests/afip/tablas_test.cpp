/*
 * Checks the tables that turn the suite's voucher type and letter into AFIP codes and back.
 * CpteAfip maps type and letter ignoring case and gives 0 for anything it does not know. AfipCpte
 * maps a code back to the type. CodigoTipoComprobante adds a MiPyME column and letter E.
 */
#include <gtest/gtest.h>

#include "afip/tablas.h"

using namespace ixo::afip;

TEST(CpteAfip, TypeAndLetterIgnoringCase) {
    struct Caso {
        const char* tc;
        const char* letra;
        int esperado;
    };
    const Caso casos[] = {
        {"FC", "A", 1},  {"fc", "b", 6},  {"FC", "C", 11}, {"FC", "M", 51}, {"ND", "A", 2},  {"nd", "m", 52},
        {"NC", "B", 8},  {"NC", "C", 13}, {"FC", "E", 0},  {"TK", "A", 0},  {"TKFC", "B", 0}, {"", "A", 0},
    };
    for (const auto& c : casos) EXPECT_EQ(CpteAfip(c.tc, c.letra), c.esperado) << c.tc << "-" << c.letra;
}

TEST(AfipCpte, CodeBackToSuiteType) {
    const std::pair<int, const char*> casos[] = {
        {1, "FC"}, {6, "FC"}, {11, "FC"}, {51, "FC"}, {2, "ND"}, {7, "ND"},   {12, "ND"}, {52, "ND"}, {3, "NC"},
        {8, "NC"}, {13, "NC"}, {53, "NC"}, {81, "TKFC"}, {82, "TKFC"}, {83, "TK"}, {4, ""},   {0, ""},    {201, ""},
    };
    for (const auto& [codigo, tc] : casos) EXPECT_EQ(AfipCpte(codigo), tc) << codigo;
    // Round trip for every type the range query can ask for.
    for (const char* tc : {"FC", "ND", "NC"})
        for (const char* l : {"A", "B", "C", "M"}) EXPECT_EQ(AfipCpte(CpteAfip(tc, l)), tc);
}

TEST(CodigoTipoComprobante, TypeTrimmedLetterNotAndMiPyMEColumn) {
    struct Caso {
        const char* tc;
        const char* letra;
        bool mipyme;
        int esperado;
    };
    const Caso casos[] = {
        {"FC", "A", false, 1},   {"FC ", "A", true, 201}, {"nd", "b", false, 7}, {"NC", "C", true, 213},
        {"FC", "M", true, 51},   {"NC", "E", false, 21},  {"ND", "E", true, 20}, {"FC", "A ", false, 0},
        {"TK", "A", false, 0},   {"FC", "", false, 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodigoTipoComprobante(c.tc, c.letra, c.mipyme), c.esperado)
            << "'" << c.tc << "' '" << c.letra << "' " << c.mipyme;
}
