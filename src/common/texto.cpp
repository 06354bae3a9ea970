/*
 * Implements the UTF-8 text helpers on top of one decoder (LeerUtf8) and one encoder
 * (AgregarUtf8), with a Windows-1252 table for converting both ways. Invalid bytes are never
 * rejected: Avanzar steps over one byte, so lengths and positions count each stray byte as one
 * character, and Caso and Utf8A1252 copy such bytes unchanged. Case changes touch only ASCII,
 * Latin-1 letters and ÿ/Ÿ.
 */
#include "common/texto.h"

#include <cstdint>

namespace ixo::texto {

// c must not exceed 0x10FFFF. For example 'ñ' (0xF1) gives 0xC3 0xB1.
void AgregarUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t LeerUtf8(std::string_view s, std::size_t i, char32_t& c) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (b < 0x80) { c = b; return 1; }
    // The lead byte sets the length: 110xxxxx gives two, 1110xxxx three, 11110xxx four. A stray
    // continuation byte or 0xF8..0xFF gives 0.
    if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; }
    else return 0;
    // A sequence cut off by the end of the string is invalid.
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto x = static_cast<unsigned char>(s[i + k]);
        if ((x & 0xC0) != 0x80) return 0;
        c = (c << 6) | (x & 0x3F);
    }
    // This rejects overlong forms (0xC0 0x80 decodes to 0 in two bytes), values past U+10FFFF and
    // UTF-16 surrogates.
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

namespace {
// Windows-1252 positions 0x80..0x9F; 0 marks the five unassigned bytes.
const char32_t k1252[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                            0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

std::size_t Avanzar(std::string_view s, std::size_t i) {
    char32_t c;
    std::size_t n = LeerUtf8(s, i, c);
    // An invalid byte counts as one character, so every step makes progress.
    return i + (n ? n : 1);
}

// Byte offset of character index k (0-based), s.size() when past the end.
std::size_t OffsetDe(std::string_view s, std::size_t k) {
    std::size_t i = 0;
    while (k > 0 && i < s.size()) { i = Avanzar(s, i); --k; }
    return i;
}

char32_t CambiarCaso(char32_t c, bool aMayus) {
    if (aMayus) {
        if (c >= 'a' && c <= 'z') return c - 32;
        // Latin-1 small letters à..þ sit 32 above their capitals, except ÷ (0xF7). ÿ's capital is
        // U+0178, outside Latin-1.
        if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
        if (c == 0xFF) return 0x178;
    } else {
        if (c >= 'A' && c <= 'Z') return c + 32;
        // × (0xD7) is skipped because it is not a letter.
        if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
        if (c == 0x178) return 0xFF;
    }
    return c;
}

std::string Caso(std::string_view s, bool aMayus) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        std::size_t n = LeerUtf8(s, i, c);
        // Bytes that do not decode pass through unchanged.
        if (!n) { out += s[i++]; continue; }
        AgregarUtf8(out, CambiarCaso(c, aMayus));
        i += n;
    }
    return out;
}
}  // namespace

std::string De1252(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (char ch : in) {
        auto b = static_cast<unsigned char>(ch);
        // The five unassigned bytes keep their own value as a code point. Every other byte equals
        // its Latin-1 code point.
        if (b >= 0x80 && b < 0xA0) AgregarUtf8(out, k1252[b - 0x80] ? k1252[b - 0x80] : b);
        else AgregarUtf8(out, b);
    }
    return out;
}

std::string Utf8A1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        std::size_t n = LeerUtf8(s, i, c);
        if (!n) { out += s[i++]; continue; }  // already single-byte
        i += n;
        // ASCII and U+00A0..U+00FF have the same byte value in 1252; only the 0x80..0x9F block
        // needs the table. '€' (U+20AC) becomes 0x80, and a character with no slot becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) { out += static_cast<char>(c); continue; }
        char r = '?';
        for (int k = 0; k < 32; ++k)
            if (k1252[k] == c) { r = static_cast<char>(0x80 + k); break; }
        out += r;
    }
    return out;
}

bool EsUtf8Valido(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t c;
        std::size_t n = LeerUtf8(s, i, c);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string DecodificarArchivo(std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") b.remove_prefix(3);
    // One invalid sequence sends the whole buffer through De1252, so a file is read in one code
    // page, never a mix.
    return EsUtf8Valido(b) ? std::string(b) : De1252(b);
}

std::size_t Largo(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i = Avanzar(s, i)) ++n;
    return n;
}

std::string Izquierda(std::string_view s, std::size_t n) { return std::string(s.substr(0, OffsetDe(s, n))); }

std::string Derecha(std::string_view s, std::size_t n) {
    std::size_t l = Largo(s);
    // n at or past the length returns everything. Otherwise the cut is at character l - n: "añob"
    // with 2 gives "ob".
    return n >= l ? std::string(s) : std::string(s.substr(OffsetDe(s, l - n)));
}

std::string Medio(std::string_view s, std::size_t inicio1, std::size_t n) {
    // A start of 0 acts as 1; a start past the end gives "".
    if (inicio1 < 1) inicio1 = 1;
    std::size_t a = OffsetDe(s, inicio1 - 1);
    if (n == std::string_view::npos) return std::string(s.substr(a));
    std::size_t b = a;
    while (n > 0 && b < s.size()) { b = Avanzar(s, b); --n; }
    return std::string(s.substr(a, b - a));
}

std::string Mayusculas(std::string_view s) { return Caso(s, true); }
std::string Minusculas(std::string_view s) { return Caso(s, false); }
bool IgualesSinMayusculas(std::string_view a, std::string_view b) { return Mayusculas(a) == Mayusculas(b); }

std::size_t InStr(std::string_view s, std::string_view buscado, bool sinMayusculas, std::size_t desde) {
    if (desde < 1) desde = 1;
    std::string ms, mb;
    // ms and mb are declared outside the if because the views s and buscado point into them
    // afterwards.
    if (sinMayusculas) { ms = Mayusculas(s); mb = Mayusculas(buscado); s = ms; buscado = mb; }
    std::size_t a = OffsetDe(s, desde - 1);
    if (a > s.size()) return 0;
    // An empty search text is found at `desde` when that is at most one past the end: "abc" from 4
    // gives 4, from 5 gives 0.
    if (buscado.empty()) return desde <= Largo(s) + 1 ? desde : 0;
    std::size_t p = s.find(buscado, a);
    if (p == std::string_view::npos) return 0;
    // The byte offset becomes a character position again: "d" in "ñandú" is at byte 4,
    // Largo("ñan") is 3, so the result is 4.
    return Largo(s.substr(0, p)) + 1;
}

bool Contiene(std::string_view s, std::string_view buscado, bool sinMayusculas) {
    return InStr(s, buscado, sinMayusculas) > 0;
}

std::string Reemplazar(std::string_view s, std::string_view que, std::string_view por, bool sinMayusculas) {
    if (que.empty()) return std::string(s);
    std::string base = sinMayusculas ? Mayusculas(s) : std::string(s);
    std::string q = sinMayusculas ? Mayusculas(que) : std::string(que);
    // Case folding of the letters we handle keeps byte lengths, so offsets carry over.
    if (base.size() != s.size() || q.size() != que.size()) { base = std::string(s); q = std::string(que); }
    std::string out;
    std::size_t i = 0;
    for (;;) {
        std::size_t p = base.find(q, i);
        if (p == std::string::npos) break;
        out.append(s.substr(i, p - i));
        out.append(por);
        // The search resumes after the match, so matches never overlap and the new text is not
        // searched again: "aaa" with "aa"→"b" gives "ba".
        i = p + q.size();
    }
    out.append(s.substr(i));
    return out;
}

std::string RecortarIzq(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return std::string(s.substr(i));
}
std::string RecortarDer(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}
std::string Recortar(std::string_view s) { return RecortarIzq(RecortarDer(s)); }

std::vector<std::string> Dividir(std::string_view s, std::string_view sep) {
    std::vector<std::string> partes;
    // An empty separator gives the whole string as one part.
    if (sep.empty()) { partes.emplace_back(s); return partes; }
    std::size_t i = 0;
    for (;;) {
        std::size_t p = s.find(sep, i);
        // A trailing separator yields a final empty part: Dividir("a;b;", ";") gives {"a","b",""},
        // and "" gives one empty part.
        if (p == std::string_view::npos) { partes.emplace_back(s.substr(i)); break; }
        partes.emplace_back(s.substr(i, p - i));
        i = p + sep.size();
    }
    return partes;
}

}  // namespace ixo::texto
