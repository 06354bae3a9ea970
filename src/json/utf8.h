#pragma once
// Character walking over UTF-8 text with the same rule as common/texto: a valid sequence is one
// character, a byte that does not start one is a character of its own. Positions past the end
// of the text count one character per step, so a position can run beyond the end as it does
// when the reader skips a fixed number of characters near the end of its input.
#include <cstddef>
#include <string>
#include <string_view>

namespace ixo::json::utf8 {

// Length of the valid sequence starting at s[i] (1..4), 0 when none starts there.
std::size_t Secuencia(std::string_view s, std::size_t i);

// Byte offset of the character after the one at offset i.
inline std::size_t Siguiente(std::string_view s, std::size_t i) {
    if (i >= s.size() || static_cast<unsigned char>(s[i]) < 0x80) return i + 1;
    std::size_t n = Secuencia(s, i);
    return i + (n ? n : 1);
}

// Number of characters in s[desde, hasta); hasta may lie past the end.
std::size_t Contar(std::string_view s, std::size_t desde, std::size_t hasta);
inline std::size_t Contar(std::string_view s) { return Contar(s, 0, s.size()); }

// Byte offset reached by moving `caracteres` characters forward from byte offset `desde`.
std::size_t Avanzar(std::string_view s, std::size_t desde, std::size_t caracteres);

// The characters [desde, desde + cuantos) of s counted from byte offset `desde`.
std::string_view Tramo(std::string_view s, std::size_t desde, std::size_t cuantos);
// The last `cuantos` characters of s.
std::string_view Ultimos(std::string_view s, std::size_t cuantos);

// Appends code point c (a lone surrogate becomes U+FFFD: UTF-8 cannot hold it).
void Agregar(std::string& out, char32_t c);

}  // namespace ixo::json::utf8
