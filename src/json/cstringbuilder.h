#pragma once
// Growable text buffer. Lengths, offsets and positions count characters of the UTF-8 content.
// The capacity follows whole chunks (8192 characters unless changed): it rises by chunks when
// text does not fit and HeapMinimize gives spare chunks back. The memory behind it is
// reserved ahead geometrically, so appending stays linear however small the chunk.
//
// Appending only copies bytes; the character count and the capacity are brought up to date
// when next looked at. Appends only lengthen the content, so the capacity reached is the same
// as if it had been raised at every append.
#include <cstdint>
#include <string>
#include <string_view>

namespace ixo::json {

class cStringBuilder {
public:
    enum Comparacion { vbBinaryCompare = 0, vbTextCompare = 1 };
    static constexpr std::int64_t kChunkInicial = 8192;

    // Used length.
    std::int64_t Length() const {
        Asentar();
        return largo_;
    }
    // Current capacity.
    std::int64_t Capacity() const {
        Asentar();
        return capacidad_;
    }
    // Growth step.
    std::int64_t ChunkSize() const { return chunk_; }
    // Raises ErrorEjecucion 5 for a step below 1 (growth could never reach the size needed).
    void ChunkSize(std::int64_t iChunkSize);

    // The content ("" when empty).
    std::string toString() const { return contenido_; }
    const std::string& Contenido() const { return contenido_; }
    // Replaces the content; an empty value also drops the capacity to 0.
    void TheString(std::string_view sThis);
    // Content "", length 0, capacity 0.
    void Clear();

    void Append(std::string_view sThis) { contenido_.append(sThis); }
    void AppendByVal(std::string_view sThis) { Append(sThis); }
    // Appends the text, then CR LF.
    void AppendNL(std::string_view sThis) {
        contenido_.append(sThis);
        contenido_.append("\r\n");
    }
    // Inserts before the character at 0-based offset iIndex (iIndex == Length appends).
    // Raises ErrorEjecucion 9 and changes nothing when iIndex is outside 0..Length.
    void Insert(std::int64_t iIndex, std::string_view sThis);
    void InsertByVal(std::int64_t iIndex, std::string_view sThis) { Insert(iIndex, sThis); }
    // Removes lLen characters from 0-based offset iIndex. Raises ErrorEjecucion 9 and changes
    // nothing when the range does not lie within the content.
    void Remove(std::int64_t iIndex, std::int64_t lLen);
    // 1-based position of the first occurrence at or after lStartIndex (below 1: from the
    // start), 0 when absent. A match starting at the last character also reports 0.
    std::int64_t Find(std::string_view sToFind, std::int64_t lStartIndex = 1,
                      Comparacion compare = vbBinaryCompare) const;
    // Gives back whole chunks of spare capacity while more than one chunk is spare.
    void HeapMinimize();

private:
    // Counts the characters appended since the last look and raises the capacity to hold them.
    void Asentar() const {
        if (asentado_ != contenido_.size()) AsentarAhora();
    }
    void AsentarAhora() const;
    void Recontar() const;

    std::string contenido_;
    std::int64_t chunk_ = kChunkInicial;
    mutable std::int64_t largo_ = 0;
    mutable std::int64_t capacidad_ = 0;
    mutable std::size_t asentado_ = 0;  // content size when length and capacity were last settled
    // Characters before byte `estable_` can no longer change when bytes are appended; only an
    // unfinished UTF-8 sequence at the very end can, so counting resumes from there.
    mutable std::size_t estable_ = 0;
    mutable std::int64_t largoEstable_ = 0;
};

}  // namespace ixo::json
