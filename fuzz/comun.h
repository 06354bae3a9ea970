#pragma once
// Helpers shared by the fuzz targets: the input as text, a check that aborts with a message
// (libFuzzer then keeps the input), and a UTF-8 validator written apart from the program's own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace ixo::fuzz {

inline std::string_view Texto(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Fallo(const char* que, std::string_view detalle = {}) {
    std::fprintf(stderr, "PROPIEDAD ROTA: %s\n", que);
    std::fwrite(detalle.data(), 1, detalle.size() > 4000 ? 4000 : detalle.size(), stderr);
    std::fputc('\n', stderr);
    std::abort();
}

inline void Exigir(bool condicion, const char* que, std::string_view detalle = {}) {
    if (!condicion) Fallo(que, detalle);
}

// Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool Utf8Valido(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
        else return false;
        if (i + n >= s.size()) return false;  // the sequence runs past the end
        for (int k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

}  // namespace ixo::fuzz
