/*
 * Checks cStringBuilder, which grows and trims its capacity in whole chunks of 8192 by default and
 * counts length in characters, not bytes. Insert and Remove take zero-based offsets, but Find
 * takes and returns one-based positions. A bad offset raises error 9 and leaves the text
 * untouched.
 */
#include "json/cstringbuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errores.h"

namespace ixo::json {
namespace {

TEST(cStringBuilder, CreceYSeAchicaPorBloquesEnteros) {
    cStringBuilder sb;
    EXPECT_EQ(sb.ChunkSize(), 8192);
    EXPECT_EQ(sb.Capacity(), 0);
    sb.Append(std::string(10000, 'x'));
    EXPECT_EQ(sb.Length(), 10000);
    // 10000 characters need two chunks of 8192, which makes 16384.
    EXPECT_EQ(sb.Capacity(), 16384);
    sb.HeapMinimize();  // 6384 spare is less than one chunk
    EXPECT_EQ(sb.Capacity(), 16384);

    sb.ChunkSize(100);
    sb.Remove(0, 9750);
    sb.HeapMinimize();  // chunks of 100 come off 16384 until at most 100 are spare
    // 250 characters remain with 16134 spare, and dropping 161 chunks of 100 gives 284, leaving 34
    // spare.
    EXPECT_EQ(sb.Capacity(), 284);
    EXPECT_EQ(sb.toString(), std::string(250, 'x'));
    sb.Append(std::string(51, 'y'));  // 301 needs one more chunk
    EXPECT_EQ(sb.Capacity(), 384);

    // TheString grows from the current capacity, keeps it when the text fits; "" drops it.
    sb.TheString(std::string(450, 'z'));
    // 450 exceeds 384, so one more chunk gives 484.
    EXPECT_EQ(sb.Capacity(), 484);
    sb.TheString("abc");
    EXPECT_EQ(sb.Capacity(), 484);
    EXPECT_EQ(sb.toString(), "abc");
    sb.TheString("");
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_EQ(sb.toString(), "");

    sb.Append("abc");
    sb.Clear();
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 0);
    EXPECT_THROW(sb.ChunkSize(0), ErrorEjecucion);  // growth by 0 would never end
}

TEST(cStringBuilder, InsertarQuitarYAgregarLinea) {
    cStringBuilder sb;
    sb.Append("abc");
    sb.Remove(0, 1);
    EXPECT_EQ(sb.toString(), "bc");
    sb.Insert(2, "d");  // offset equal to the length appends
    sb.Insert(0, "a");
    sb.InsertByVal(2, "-");
    EXPECT_EQ(sb.toString(), "ab-cd");
    // Removing nothing at the end offset is allowed.
    sb.Remove(5, 0);
    sb.AppendNL("e");
    sb.AppendByVal("f");
    EXPECT_EQ(sb.toString(), "ab-cde\r\nf");
    // CR and LF count as two characters, which gives 9.
    EXPECT_EQ(sb.Length(), 9);
}

TEST(cStringBuilder, DesplazamientoMaloLevantaError9YNoCambiaNada) {
    struct {
        const char* que;
        void (*op)(cStringBuilder&);
    } casos[] = {
        {"Insert(4)", [](cStringBuilder& s) { s.Insert(4, "x"); }},
        {"Insert(-1)", [](cStringBuilder& s) { s.Insert(-1, "x"); }},
        {"Remove(4,0)", [](cStringBuilder& s) { s.Remove(4, 0); }},
        {"Remove(2,2)", [](cStringBuilder& s) { s.Remove(2, 2); }},
        {"Remove(-1,1)", [](cStringBuilder& s) { s.Remove(-1, 1); }},
        {"Remove(0,-1)", [](cStringBuilder& s) { s.Remove(0, -1); }},
    };
    for (const auto& c : casos) {
        // A fresh "abc" is used for each case, so each failure is checked against unchanged text.
        cStringBuilder sb;
        sb.Append("abc");
        try {
            c.op(sb);
            ADD_FAILURE() << c.que << " did not raise";
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Numero(), 9) << c.que;
        }
        EXPECT_EQ(sb.toString(), "abc") << c.que;
        EXPECT_EQ(sb.Length(), 3) << c.que;
    }
}

// An empty builder finds nothing and reports 0, the not-found value.
TEST(cStringBuilder, BuscarDesdeUnoConLaRarezaDelUltimoCaracter) {
    cStringBuilder sb;
    EXPECT_EQ(sb.Find("a"), 0);
    sb.Append("abcabc");
    struct {
        const char* buscado;
        std::int64_t desde;
        cStringBuilder::Comparacion modo;
        std::int64_t esperado;
    } casos[] = {
        {"b", 1, cStringBuilder::vbBinaryCompare, 2},
        {"a", 2, cStringBuilder::vbBinaryCompare, 4},
        {"ab", -5, cStringBuilder::vbBinaryCompare, 1},  // below 1 searches from the start
        {"B", 1, cStringBuilder::vbBinaryCompare, 0},
        {"B", 3, cStringBuilder::vbTextCompare, 5},
        {"bc", 3, cStringBuilder::vbBinaryCompare, 5},
        {"c", 4, cStringBuilder::vbBinaryCompare, 0},  // a match at the last character reports 0
        {"x", 1, cStringBuilder::vbBinaryCompare, 0},
        {"a", 6, cStringBuilder::vbBinaryCompare, 0},
    };
    // vbTextCompare ignores case: "B" searched from 3 finds the "b" at 5.
    for (const auto& c : casos)
        EXPECT_EQ(sb.Find(c.buscado, c.desde, c.modo), c.esperado) << c.buscado << " from " << c.desde;
}

TEST(cStringBuilder, CuentaCaracteresNoBytes) {
    cStringBuilder sb;
    sb.Append("ñandú");
    EXPECT_EQ(sb.Length(), 5);
    sb.Insert(1, "é");
    sb.Remove(5, 1);
    EXPECT_EQ(sb.toString(), "ñéand");
    // Positions count characters, so in "ñéand" the text "Nd" matches "nd" at 4 ignoring case.
    EXPECT_EQ(sb.Find("Nd", 1, cStringBuilder::vbTextCompare), 4);

    // A character split across two appends counts once when it is complete.
    cStringBuilder partido;
    partido.Append("a\xC3");
    // The unfinished byte counts as one character until the rest of it arrives.
    EXPECT_EQ(partido.Length(), 2);
    partido.Append("\xA9z");
    EXPECT_EQ(partido.Length(), 3);
    EXPECT_EQ(partido.toString(), "aéz");
    // Removing one character at offset 1 drops both bytes of the joined character.
    partido.Remove(1, 1);
    EXPECT_EQ(partido.toString(), "az");
}

}  // namespace
}  // namespace ixo::json
