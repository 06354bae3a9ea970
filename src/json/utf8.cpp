#include "json/utf8.h"

#include <algorithm>

namespace ixo::json::utf8 {

std::size_t Secuencia(std::string_view s, std::size_t i) {
    if (i >= s.size()) return 0;
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    std::size_t n;
    char32_t c;
    if ((b & 0xE0) == 0xC0) { n = 2; c = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { n = 3; c = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { n = 4; c = b & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto x = static_cast<unsigned char>(s[i + k]);
        if ((x & 0xC0) != 0x80) return 0;
        c = (c << 6) | (x & 0x3F);
    }
    if ((n == 2 && c < 0x80) || (n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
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
    if (hasta > i) n += hasta - i;
    return n;
}

std::size_t Avanzar(std::string_view s, std::size_t desde, std::size_t caracteres) {
    std::size_t i = desde;
    while (caracteres > 0 && i < s.size()) {
        i = Siguiente(s, i);
        --caracteres;
    }
    return i + caracteres;
}

std::string_view Tramo(std::string_view s, std::size_t desde, std::size_t cuantos) {
    if (desde >= s.size()) return {};
    std::size_t fin = std::min(Avanzar(s, desde, cuantos), s.size());
    return s.substr(desde, fin - desde);
}

std::string_view Ultimos(std::string_view s, std::size_t cuantos) {
    std::size_t total = Contar(s);
    if (total <= cuantos) return s;
    return s.substr(Avanzar(s, 0, total - cuantos));
}

void Agregar(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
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

}  // namespace ixo::json::utf8
