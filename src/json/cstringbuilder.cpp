/*
 * Keeps the character length and chunked capacity of cStringBuilder in step with its UTF-8 bytes.
 * Appends in the header only add bytes, and each reader or editor calls Asentar first, which
 * counts only from the last stable byte on, so many appends cost one pass over the new bytes.
 * Insert, Remove and TheString change bytes before that point, so they recount from zero through
 * Recontar.
 */
#include "json/cstringbuilder.h"

#include <algorithm>
#include <cstring>

#include "common/errores.h"
#include "common/texto.h"
#include "json/utf8.h"

namespace ixo::json {

namespace {

[[noreturn]] void FueraDeRango(const char* rutina) {
    throw ErrorEjecucion(nro_error::SubindiceFueraDeRango, "El subíndice está fuera del intervalo", rutina);
}

// True when the sequence that starts at s[j] is cut short by the end of s, so bytes appended
// later could complete it.
bool Inconclusa(std::string_view s, std::size_t j) {
    auto b = static_cast<unsigned char>(s[j]);
    // Sequence length from the lead byte: 110xxxxx gives 2, 1110xxxx 3, 11110xxx 4, any other byte
    // 0 and is never cut short. Example: E2 82 as the last two bytes gives n 3, j+3 passes the
    // size, and 82 is a continuation byte, so the result is true.
    std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || j + n <= s.size()) return false;
    // A non-continuation byte before the end means the sequence is already broken, and no appended
    // byte could complete it.
    for (std::size_t k = j + 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

void cStringBuilder::AsentarAhora() const {
    std::string_view s = contenido_;
    std::size_t j = estable_;
    std::int64_t n = largoEstable_;
    // The top bit of each byte; a word with none of them set is eight ASCII bytes, one character
    // each.
    constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
    while (j < s.size()) {
        // ASCII runs eight bytes at a time.
        if (j + 8 <= s.size()) {
            std::uint64_t w;
            std::memcpy(&w, s.data() + j, 8);
            if ((w & kAltos) == 0) {
                j += 8;
                n += 8;
                continue;
            }
        }
        // Stops before a lead byte whose sequence the end cuts short, so estable_ stays on it and
        // the next settle counts it once it is complete.
        if (static_cast<unsigned char>(s[j]) >= 0xC0 && Inconclusa(s, j)) break;
        j = utf8::Siguiente(s, j);
        ++n;
    }
    estable_ = j;
    largoEstable_ = n;
    // An unfinished tail counts one character per byte until it is completed.
    largo_ = n + static_cast<std::int64_t>(s.size() - j);
    asentado_ = s.size();
    // Rounds the shortfall up to whole chunks: capacity 0, chunk 8192 and length 10 give (10 +
    // 8191) / 8192 * 8192 = 8192. Capacity only rises here.
    if (largo_ > capacidad_) capacidad_ += (largo_ - capacidad_ + chunk_ - 1) / chunk_ * chunk_;
}

void cStringBuilder::Recontar() const {
    // Counting restarts at byte 0 because an edit may have changed bytes before estable_.
    estable_ = 0;
    largoEstable_ = 0;
    asentado_ = static_cast<std::size_t>(-1);
    AsentarAhora();
}

void cStringBuilder::ChunkSize(std::int64_t iChunkSize) {
    if (iChunkSize < 1)
        throw ErrorEjecucion(nro_error::ErrorDeAplicacion, "Llamada a procedimiento o argumento no válidos",
                             "cStringBuilder.ChunkSize");
    Asentar();  // what was appended so far grew by the old step
    chunk_ = iChunkSize;
}

void cStringBuilder::TheString(std::string_view sThis) {
    if (sThis.empty()) {
        Clear();
        return;
    }
    // Settles first so that text appended before the replacement has already raised the capacity;
    // the capacity reached is kept for the new content.
    Asentar();
    contenido_.assign(sThis);
    Recontar();
}

void cStringBuilder::Clear() {
    // Swapping with an empty string gives up the buffer's memory, which clear() need not do.
    std::string().swap(contenido_);
    largo_ = capacidad_ = largoEstable_ = 0;
    estable_ = asentado_ = 0;
}

void cStringBuilder::Insert(std::int64_t iIndex, std::string_view sThis) {
    Asentar();
    // The check comes before any change, so a bad index leaves the content as it was.
    if (iIndex < 0 || iIndex > largo_) FueraDeRango("cStringBuilder.Insert");
    std::size_t b = utf8::Avanzar(contenido_, 0, static_cast<std::size_t>(iIndex));
    // min keeps the byte offset found for character iIndex inside the content.
    contenido_.insert(std::min(b, contenido_.size()), sThis);
    Recontar();
}

void cStringBuilder::Remove(std::int64_t iIndex, std::int64_t lLen) {
    Asentar();
    if (iIndex < 0 || lLen < 0 || iIndex > largo_ || lLen > largo_ - iIndex) FueraDeRango("cStringBuilder.Remove");
    if (lLen == 0) return;
    std::size_t a = utf8::Avanzar(contenido_, 0, static_cast<std::size_t>(iIndex));
    // The end is counted lLen characters on from the start byte, then held to the content size.
    std::size_t b = std::min(utf8::Avanzar(contenido_, a, static_cast<std::size_t>(lLen)), contenido_.size());
    contenido_.erase(a, b - a);
    Recontar();
}

std::int64_t cStringBuilder::Find(std::string_view sToFind, std::int64_t lStartIndex, Comparacion compare) const {
    Asentar();
    std::int64_t desde = std::max<std::int64_t>(lStartIndex, 1);
    // A start at or past the length reports 0 without searching.
    if (desde >= largo_) return 0;
    auto p = static_cast<std::int64_t>(
        texto::InStr(contenido_, sToFind, compare == vbTextCompare, static_cast<std::size_t>(desde)));
    // Positions at or past the length report 0, a match at the last character included.
    return p < largo_ ? p : 0;
}

void cStringBuilder::HeapMinimize() {
    Asentar();
    while (capacidad_ - largo_ > chunk_) capacidad_ -= chunk_;
    // The string's own memory is shrunk only when more than half its size is unused.
    if (contenido_.capacity() > contenido_.size() + contenido_.size() / 2) contenido_.shrink_to_fit();
}

}  // namespace ixo::json
