/*
 * Counts and slices UTF-8 text by characters: each routine steps with Siguiente, which advances by
 * one valid sequence or by a single byte, and positions past the end count one byte per character.
 */
#include "json/utf8.h"

#include <algorithm>

#include "common/texto.h"

namespace ixo::json::utf8 {

std::size_t Secuencia(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    if (static_cast<unsigned char>(s[i]) < 0x80) return 1;
    char32_t c;
    return texto::LeerUtf8(s, i, c);
}

std::size_t Contar(std::string_view s, std::size_t desde, std::size_t hasta) {
    std::size_t n = 0, i = desde;
    std::size_t fin = std::min(hasta, s.size());
    while (i < fin) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
        } else {
            i = Siguiente(s, i);
        }
        ++n;
    }
    // Offsets past the end count one character each: Contar("ab", 0, 5) is 2 + 3 = 5.
    if (hasta > i) n += hasta - i;
    return n;
}

std::size_t Avanzar(std::string_view s, std::size_t desde, std::size_t caracteres) {
    std::size_t i = desde;
    while (caracteres > 0 && i < s.size()) {
        i = Siguiente(s, i);
        --caracteres;
    }
    // Characters left over once the text ends become bytes past it: Avanzar("ab", 0, 5) is 2 + 3 =
    // 5.
    return i + caracteres;
}

std::string_view Tramo(std::string_view s, std::size_t desde, std::size_t cuantos) {
    if (desde >= s.size()) return {};
    // Avanzar may land past the end, so the slice is clamped to the text.
    std::size_t fin = std::min(Avanzar(s, desde, cuantos), s.size());
    return s.substr(desde, fin - desde);
}

std::string_view Ultimos(std::string_view s, std::size_t cuantos) {
    std::size_t total = Contar(s);
    if (total <= cuantos) return s;
    return s.substr(Avanzar(s, 0, total - cuantos));
}

void Agregar(std::string& out, char32_t c) {
    texto::AgregarUtf8(out, c >= 0xD800 && c <= 0xDFFF ? char32_t{0xFFFD} : c);
}

}  // namespace ixo::json::utf8
