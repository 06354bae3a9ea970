// A sequence of operations on cStringBuilder, decoded from the input; after each one the length
// must match the characters of the content, the capacity must hold it, and a refused Insert or
// Remove must change nothing.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/errores.h"
#include "json/cstringbuilder.h"
#include "json/utf8.h"

using namespace ixo::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cStringBuilder sb;
    std::size_t i = 0;
    auto byte = [&]() -> std::uint8_t { return i < size ? data[i++] : 0; };
    auto pieza = [&]() {
        std::size_t n = byte() % 8;
        std::string p;
        while (n-- > 0 && i < size) p += static_cast<char>(data[i++]);
        return p;
    };
    while (i < size) {
        std::uint8_t op = byte() % 9;
        std::string antes = sb.toString();
        std::int64_t a = static_cast<std::int8_t>(byte()), b = static_cast<std::int8_t>(byte());
        try {
            switch (op) {
                case 0: sb.Append(pieza()); break;
                case 1: sb.AppendNL(pieza()); break;
                case 2: sb.Insert(a, pieza()); break;
                case 3: sb.Remove(a, b); break;
                case 4: sb.TheString(pieza()); break;
                case 5: sb.HeapMinimize(); break;
                case 6: sb.ChunkSize(1 + (b & 0x3F)); break;
                case 7: {
                    auto p = sb.Find(pieza(), a, b & 1 ? cStringBuilder::vbTextCompare : cStringBuilder::vbBinaryCompare);
                    if (p < 0 || (p > 0 && p >= sb.Length())) std::abort();
                    break;
                }
                case 8: sb.Clear(); break;
            }
        } catch (const ixo::ErrorEjecucion& e) {
            if (e.Numero() != 9 || sb.toString() != antes) std::abort();
        }
        if (sb.Length() != static_cast<std::int64_t>(utf8::Contar(sb.toString()))) std::abort();
        if (sb.Capacity() < sb.Length()) std::abort();
    }
    return 0;
}
