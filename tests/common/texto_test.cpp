/*
 * Checks the text helpers: conversion between UTF-8 and Windows-1252, reading file contents that
 * may be in either, and string functions whose lengths and positions count code points and start
 * at 1.
 */
#include <gtest/gtest.h>

#include "common/texto.h"

using namespace ixo::texto;

TEST(Texto, Windows1252RoundTripAndFallback) {
    const std::string utf8 = "Año € “Constatación” ñÑ";
    const std::string cp = Utf8A1252(utf8);
    EXPECT_EQ(cp, "A\xF1o \x80 \x93" "Constataci\xF3n\x94 \xF1\xD1");
    EXPECT_EQ(De1252(cp), utf8);
    // Each character with no Windows-1252 form becomes one '?'.
    EXPECT_EQ(Utf8A1252("日本"), "??");
    EXPECT_EQ(DecodificarArchivo("\xEF\xBB\xBFok"), "ok");
    EXPECT_EQ(DecodificarArchivo("Espa\xF1" "a"), "España");  // not UTF-8: read as 1252
}

TEST(Texto, CharacterPositionsCountCodePoints) {
    EXPECT_EQ(Largo("Año"), 3u);
    EXPECT_EQ(Izquierda("Año", 2), "Añ");
    EXPECT_EQ(Derecha("Año", 2), "ño");
    EXPECT_EQ(Medio("CONSTATACIÓN", 11, 1), "Ó");
    // In "año HOMO" the "ñ" is one position, so "HOMO" starts at 5; the case-insensitive flag lets
    // "homo" match it.
    EXPECT_EQ(InStr("año HOMO", "homo", true), 5u);
    EXPECT_EQ(InStr("abcabc", "c", false, 4), 6u);
    EXPECT_EQ(InStr("abc", "x"), 0u);
}

TEST(Texto, CaseAndReplace) {
    EXPECT_EQ(Mayusculas("constatación ñ"), "CONSTATACIÓN Ñ");
    EXPECT_EQ(Reemplazar("x @Admin_T, @ADMIN_U", "@admin_", "", true), "x T, U");
    EXPECT_EQ(Reemplazar("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(Recortar("  a b  "), "a b");
    EXPECT_EQ(Dividir("a;b;;c", ";").size(), 4u);
}
