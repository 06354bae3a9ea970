#pragma once
// The JSON reader. It is lenient (comments, parentheses read as blanks, unquoted and
// single-quoted keys, a missing comma between members) and never raises to its caller: every
// problem appends a readable message, ended by CR LF, to the reader's error text, and the
// read returns what it could build.
//
// Each LectorJson keeps its own error text; the module-level JsonRead / JsonErrors use one
// reader per thread, so reads on different threads cannot disturb each other.
//
// Nesting is bounded (the reader recurses, about 600 bytes of stack a level when optimised): an
// object or list deeper than kProfundidadMaxima levels stops the read with a message instead of
// exhausting the stack.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/valor.h"

namespace ixo::json {

class LectorJson {
public:
    static constexpr int kProfundidadMaxima = 256;
    // Past this size the error text takes no more messages (it ends with a "..." line), so
    // many errors in a large input cannot use memory without bound.
    static constexpr std::size_t kLimiteErrores = std::size_t{1} << 20;

    // Reads `texto`: the top-level map or list (possibly partial, see JsonErrors), or nothing
    // when the text does not start with "{" or "[" after blanks and comments. Text after the
    // top-level value is ignored. Empties the error text first.
    std::optional<Valor> JsonRead(std::string_view texto);
    // The messages of the last read ("" when it went well).
    const std::string& JsonErrors() const { return errores_; }
    // Byte offset where the last JsonRead stopped: just after its top-level value.
    std::size_t FinDeLectura() const { return fin_; }

    // The reading steps. `posicion` is a 1-based character index into `texto`, moved past what
    // the step consumed (it may end beyond the end of the text). Messages are appended to the
    // error text, which these steps do not empty.
    void JsonSkip(std::string_view texto, std::int64_t& posicion);
    // Raises ErrorEjecucion when a number does not convert (see JsonReadNumber).
    Valor JsonReadValue(std::string_view texto, std::int64_t& posicion);
    Mapa JsonReadObject(std::string_view texto, std::int64_t& posicion);
    Lista JsonReadArray(std::string_view texto, std::int64_t& posicion);
    std::string JsonReadText(std::string_view texto, std::int64_t& posicion);
    // A Decimal, or the empty value when the number runs to the end of the text. Raises
    // ErrorEjecucion 13 for a malformed number and 6 for one out of range.
    Valor JsonReadNumber(std::string_view texto, std::int64_t& posicion);
    bool JsonReadBoolean(std::string_view texto, std::int64_t& posicion);
    Valor JsonReadNull(std::string_view texto, std::int64_t& posicion);
    std::string JsonReadKey(std::string_view texto, std::int64_t& posicion);

private:
    struct ProfundidadExcedida {
        std::size_t posicion;
    };
    class Nivel;

    void Empezar(std::string_view texto);
    template <class F>
    auto Paso(std::string_view texto, std::int64_t& posicion, F&& f);

    void Saltar(std::size_t& i) const;
    Valor LeerValor(std::size_t& i);
    Mapa LeerObjeto(std::size_t& i);
    Lista LeerLista(std::size_t& i);
    std::string LeerTexto(std::size_t& i);
    Valor LeerNumero(std::size_t& i);
    bool LeerBooleano(std::size_t& i);
    Valor LeerNulo(std::size_t& i);
    std::string LeerClave(std::size_t& i);
    std::size_t PasarPalabra(std::size_t i) const;

    // 1-based character position of byte offset i, as the messages show it.
    std::string Posicion(std::size_t i);
    std::string_view Resto(std::size_t i) const;
    std::string_view Siguientes20(std::size_t i) const;
    bool PuedeAnotar();
    void Anotar(std::initializer_list<std::string_view> partes);
    void AnotarProfundidad(std::size_t i);

    std::string_view s_;
    std::string errores_;
    bool recortado_ = false;
    int profundidad_ = 0;
    std::size_t fin_ = 0;
    std::size_t cacheByte_ = 0, cacheCaracter_ = 0;  // last position converted, reads only go forward
    std::string tmp_;                                // text with escapes, reused between texts
    // Items and members of the lists and maps being read, nested levels stacked; each container
    // is then built in one allocation of its exact size.
    std::vector<Valor> pilaLista_;
    std::vector<Mapa::Entrada> pilaMapa_;
};

// The reader of the calling thread.
LectorJson& LectorDelHilo();
// JsonRead / JsonErrors of the calling thread's reader.
std::optional<Valor> JsonRead(std::string_view texto);
std::string JsonErrors();

}  // namespace ixo::json
