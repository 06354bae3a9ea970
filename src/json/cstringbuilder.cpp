#include "json/cstringbuilder.h"

#include <algorithm>

#include "common/errores.h"
#include "common/texto.h"
#include "json/utf8.h"

namespace ixo::json {

namespace {

[[noreturn]] void FueraDeRango(const char* rutina) {
    throw ErrorEjecucion(nro_error::SubindiceFueraDeRango, "El subíndice está fuera del intervalo", rutina);
}

bool EsAscii(std::string_view s) {
    unsigned char o = 0;
    for (char c : s) o |= static_cast<unsigned char>(c);
    return o < 0x80;
}

// True when the sequence that starts at s[j] is cut short by the end of s, so bytes appended
// later could complete it.
bool Inconclusa(std::string_view s, std::size_t j) {
    auto b = static_cast<unsigned char>(s[j]);
    std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || j + n <= s.size()) return false;
    for (std::size_t k = j + 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    return true;
}

}  // namespace

void cStringBuilder::ChunkSize(std::int64_t iChunkSize) {
    if (iChunkSize < 1)
        throw ErrorEjecucion(nro_error::ErrorDeAplicacion, "Llamada a procedimiento o argumento no válidos",
                             "cStringBuilder.ChunkSize");
    chunk_ = iChunkSize;
}

void cStringBuilder::Crecer(std::int64_t largoNecesario) {
    if (largoNecesario <= capacidad_) return;
    std::int64_t faltan = largoNecesario - capacidad_;
    capacidad_ += (faltan + chunk_ - 1) / chunk_ * chunk_;
    contenido_.reserve(static_cast<std::size_t>(capacidad_));
}

void cStringBuilder::RecontarDesdeEstable() {
    std::string_view s = contenido_;
    std::size_t j = estable_;
    std::int64_t n = largoEstable_;
    while (j < s.size()) {
        if (static_cast<unsigned char>(s[j]) >= 0xC0 && Inconclusa(s, j)) {
            // The unfinished tail counts one character per byte for now.
            largoEstable_ = n;
            estable_ = j;
            largo_ = n + static_cast<std::int64_t>(s.size() - j);
            return;
        }
        j = utf8::Siguiente(s, j);
        ++n;
    }
    estable_ = s.size();
    largoEstable_ = largo_ = n;
}

void cStringBuilder::Recontar() {
    estable_ = 0;
    largoEstable_ = 0;
    RecontarDesdeEstable();
}

void cStringBuilder::TheString(std::string_view sThis) {
    if (sThis.empty()) {
        Clear();
        return;
    }
    contenido_.assign(sThis);
    Recontar();
    Crecer(largo_);
}

void cStringBuilder::Clear() {
    std::string().swap(contenido_);
    largo_ = capacidad_ = largoEstable_ = 0;
    estable_ = 0;
}

void cStringBuilder::Append(std::string_view sThis) {
    if (estable_ == contenido_.size() && EsAscii(sThis)) {
        std::int64_t nuevo = largo_ + static_cast<std::int64_t>(sThis.size());
        Crecer(nuevo);
        contenido_.append(sThis);
        largo_ = largoEstable_ = nuevo;
        estable_ = contenido_.size();
        return;
    }
    contenido_.append(sThis);
    RecontarDesdeEstable();
    Crecer(largo_);
}

void cStringBuilder::AppendNL(std::string_view sThis) {
    Append(sThis);
    Append("\r\n");
}

void cStringBuilder::Insert(std::int64_t iIndex, std::string_view sThis) {
    if (iIndex < 0 || iIndex > largo_) FueraDeRango("cStringBuilder.Insert");
    if (iIndex == largo_) {
        Append(sThis);
        return;
    }
    std::size_t b = utf8::Avanzar(contenido_, 0, static_cast<std::size_t>(iIndex));
    contenido_.insert(b, sThis);
    Recontar();
    Crecer(largo_);
}

void cStringBuilder::Remove(std::int64_t iIndex, std::int64_t lLen) {
    if (iIndex < 0 || lLen < 0 || iIndex > largo_ || lLen > largo_ - iIndex) FueraDeRango("cStringBuilder.Remove");
    if (lLen == 0) return;
    std::size_t a = utf8::Avanzar(contenido_, 0, static_cast<std::size_t>(iIndex));
    std::size_t b = std::min(utf8::Avanzar(contenido_, a, static_cast<std::size_t>(lLen)), contenido_.size());
    contenido_.erase(a, b - a);
    Recontar();
}

std::int64_t cStringBuilder::Find(std::string_view sToFind, std::int64_t lStartIndex, Comparacion compare) const {
    std::int64_t desde = std::max<std::int64_t>(lStartIndex, 1);
    if (desde >= largo_) return 0;
    auto p = static_cast<std::int64_t>(
        texto::InStr(contenido_, sToFind, compare == vbTextCompare, static_cast<std::size_t>(desde)));
    // Positions at or past the length report 0, a match at the last character included.
    return p < largo_ ? p : 0;
}

void cStringBuilder::HeapMinimize() {
    while (capacidad_ - largo_ > chunk_) capacidad_ -= chunk_;
    if (contenido_.capacity() > static_cast<std::size_t>(capacidad_) + contenido_.size() / 2) contenido_.shrink_to_fit();
}

}  // namespace ixo::json
