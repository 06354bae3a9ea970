#include "json/json.h"

#include <algorithm>
#include <array>
#include <new>

#include "common/errores.h"
#include "json/utf8.h"

namespace ixo::json {

namespace {

constexpr char kCrLf[] = "\r\n";

// Characters a number is collected from.
constexpr auto kNumero = [] {
    // Besides digits and the point, the sign and exponent characters: a run of these is handed
    // whole to Decimal::DesdeTexto.
    std::array<bool, 256> t{};
    for (unsigned char c : std::string_view("+-0123456789.eE")) t[c] = true;
    return t;
}();

// Characters that end a run of ordinary key characters.
constexpr auto kFinClave = [] {
    std::array<bool, 256> t{};
    // Quotes, the colon and blanks end a bare key; anything else, including braces and commas,
    // joins the key.
    for (unsigned char c : std::string_view("\"':\r\n\t ")) t[c] = true;
    return t;
}();

bool EsPalabra(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Drops what a level left on a stack, also when the level is left by an exception.
template <class T>
class Recorte {
public:
    // base_ is where this level's entries start; nested levels push above it and remove their own
    // before this level goes on, so from base_ up the entries are this level's.
    explicit Recorte(std::vector<T>& pila) : pila_(pila), base_(pila.size()) {}
    ~Recorte() {
        // Only runs to remove entries when Sacar was not reached, for example when a nested read
        // raised.
        if (pila_.size() > base_) pila_.erase(pila_.begin() + static_cast<std::ptrdiff_t>(base_), pila_.end());
    }
    std::size_t Base() const { return base_; }
    // Moves the level's part of the stack out.
    std::vector<T> Sacar() {
        auto desde = pila_.begin() + static_cast<std::ptrdiff_t>(base_);
        // Entries are moved, not copied, and then erased, so the destructor finds nothing left to
        // remove.
        std::vector<T> v(std::make_move_iterator(desde), std::make_move_iterator(pila_.end()));
        pila_.erase(desde, pila_.end());
        return v;
    }
    Recorte(const Recorte&) = delete;
    Recorte& operator=(const Recorte&) = delete;

private:
    std::vector<T>& pila_;
    std::size_t base_;
};

}  // namespace

// Counts one level of object or list nesting for as long as it lives.
class LectorJson::Nivel {
public:
    Nivel(int& profundidad, std::size_t i) : p_(profundidad) {
        // Raises before counting, so a refused level leaves the depth unchanged; every level that
        // was counted is uncounted by the destructor, also on an exception.
        if (p_ >= kProfundidadMaxima) throw ProfundidadExcedida{i};
        ++p_;
    }
    ~Nivel() { --p_; }
    Nivel(const Nivel&) = delete;
    Nivel& operator=(const Nivel&) = delete;

private:
    int& p_;
};

void LectorJson::Empezar(std::string_view texto) {
    s_ = texto;
    // Cached positions refer to the previous text and must not be reused.
    cacheByte_ = cacheCaracter_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Messages

std::string LectorJson::Posicion(std::size_t i) {
    // The cache holds the last byte offset and its character count, so messages at rising offsets
    // count only the bytes in between; an earlier offset starts again from 0. The result is
    // 1-based: offset 0 gives "1".
    if (i < cacheByte_) cacheByte_ = cacheCaracter_ = 0;
    cacheCaracter_ += utf8::Contar(s_, cacheByte_, i);
    cacheByte_ = i;
    return std::to_string(cacheCaracter_ + 1);
}

// Past the end this gives an empty view instead of calling substr beyond the size.
std::string_view LectorJson::Resto(std::size_t i) const { return i < s_.size() ? s_.substr(i) : std::string_view{}; }

std::string_view LectorJson::Siguientes20(std::size_t i) const { return utf8::Tramo(s_, i, 20); }

bool LectorJson::PuedeAnotar() {
    // The limit is checked before a message is added, so the last message can take the text past
    // kLimiteErrores; after that, a single "..." line is added and later messages are dropped.
    if (errores_.size() < kLimiteErrores) return true;
    if (!recortado_) {
        errores_ += "...";
        errores_ += kCrLf;
        recortado_ = true;
    }
    return false;
}

void LectorJson::Anotar(std::initializer_list<std::string_view> partes) {
    for (auto p : partes) errores_ += p;
    errores_ += kCrLf;
}

void LectorJson::AnotarProfundidad(std::size_t i) {
    if (PuedeAnotar()) Anotar({"Nesting level exceeded at position ", Posicion(i), " : ", Siguientes20(i)});
}

// ---------------------------------------------------------------------------------------------
// Reading steps (byte offsets, 0-based)

void LectorJson::Saltar(std::size_t& pos) const {
    const char* p = s_.data();
    const std::size_t n = s_.size();
    std::size_t i = pos;
    // The destructor writes i back into pos on every return, from either loop.
    struct Guardar {
        std::size_t& destino;
        std::size_t& i;
        ~Guardar() { destino = i; }
    } guardar{pos, i};
    // Blanks and parentheses change no state when no comment is open: take them quickly.
    while (i < n) {
        char c = p[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '(' || c == ')') {
            ++i;
        } else if (c == '/' || c == '*') {
            break;
        } else {
            return;
        }
    }
    bool pendiente = false, enComentario = false, enBloque = false;
    while (i < n) {
        switch (p[i]) {
            case '\r':
            case '\n':
                if (!enBloque) pendiente = enComentario = false;
                break;
            case '\t':
            case ' ':
            case '(':
            case ')':
                break;
            case '/':
                if (!enBloque) {
                    if (pendiente) {
                        pendiente = false;
                        enComentario = true;
                    } else {
                        pendiente = true;
                        enComentario = enBloque = false;
                    }
                } else if (pendiente) {
                    pendiente = enComentario = enBloque = false;
                }
                break;
            case '*':
                if (pendiente) {
                    pendiente = false;
                    enComentario = enBloque = true;
                } else {
                    pendiente = true;
                }
                break;
            default:
                // Any other character outside a comment ends the skip without being consumed.
                if (!enComentario) return;
        }
        ++i;
    }
}

Valor LectorJson::LeerValor(std::size_t& i) {
    Saltar(i);
    // At the end of the text LeerNumero finds nothing to read and gives the default Valor.
    if (i >= s_.size()) return LeerNumero(i);
    switch (s_[i]) {
        case '{': return Valor(LeerObjeto(i));
        case '[': return Valor(LeerLista(i));
        case '"':
        case '\'': return Valor(LeerTexto(i));
        case 't':
        case 'f': return Valor(LeerBooleano(i));
        case 'n': return LeerNulo(i);
        // Any unrecognised character goes to the number reader, which raises on it; the list or
        // object loop notes that and stops.
        default: return LeerNumero(i);
    }
}

Mapa LectorJson::LeerObjeto(std::size_t& i) {
    Saltar(i);
    const std::size_t n = s_.size();
    if (i >= n || s_[i] != '{') {
        if (PuedeAnotar()) Anotar({"Invalid Object at position ", Posicion(i), " : ", Resto(i)});
        return {};
    }
    Nivel nivel(profundidad_, i);
    ++i;
    // Small maps gather on the stack, checked by a scan; a large one moves to a Mapa and its index.
    Recorte<Mapa::Entrada> pila(pilaMapa_);
    Mapa grande;
    bool enGrande = false;
    for (;;) {
        // A value with no comma before it is read as the next entry, so commas between entries are
        // optional.
        Saltar(i);
        if (i < n && s_[i] == '}') {
            ++i;
            break;
        }
        if (i < n && s_[i] == ',') {
            ++i;
            Saltar(i);
        } else if (i >= n) {
            // A missing closing brace is noted with the last 20 characters; the entries read so
            // far are still returned.
            if (PuedeAnotar()) Anotar({"Missing '}': ", utf8::Ultimos(s_, 20)});
            break;
        }
        std::string clave = LeerClave(i);
        try {
            Valor v = LeerValor(i);
            if (enGrande) {
                grande.Add(std::move(clave), std::move(v));
                continue;
            }
            for (std::size_t k = pila.Base(); k < pilaMapa_.size(); ++k)
                if (pilaMapa_[k].first == clave) Mapa::ClaveRepetida();
            pilaMapa_.emplace_back(std::move(clave), std::move(v));
            if (pilaMapa_.size() - pila.Base() > Mapa::kBusquedaLineal) {
                grande = Mapa::DesdeUnicas(pila.Sacar());
                enGrande = true;
            }
        } catch (const ErrorEjecucion& e) {
            // The object stops at the first failing entry and keeps the entries before it.
            if (PuedeAnotar()) Anotar({e.Datos().Descripcion, ": ", clave});
            break;
        }
    }
    return enGrande ? std::move(grande) : Mapa::DesdeUnicas(pila.Sacar());
}

Lista LectorJson::LeerLista(std::size_t& i) {
    Saltar(i);
    const std::size_t n = s_.size();
    if (i >= n || s_[i] != '[') {
        if (PuedeAnotar()) Anotar({"Invalid Array at position ", Posicion(i), " : ", Siguientes20(i)});
        return {};
    }
    Nivel nivel(profundidad_, i);
    ++i;
    Recorte<Valor> pila(pilaLista_);
    for (;;) {
        Saltar(i);
        if (i < n && s_[i] == ']') {
            ++i;
            break;
        }
        if (i < n && s_[i] == ',') {
            ++i;
            Saltar(i);
        } else if (i >= n) {
            if (PuedeAnotar()) Anotar({"Missing ']': ", utf8::Ultimos(s_, 20)});
            break;
        }
        try {
            pilaLista_.push_back(LeerValor(i));
        } catch (const ErrorEjecucion& e) {
            // The list keeps the items read before the failing one and is returned short.
            if (PuedeAnotar()) Anotar({e.Datos().Descripcion, ": ", Siguientes20(i)});
            break;
        }
    }
    return Lista(pila.Sacar());
}

std::string LectorJson::LeerTexto(std::size_t& i) {
    Saltar(i);
    const char* p = s_.data();
    const std::size_t n = s_.size();
    if (i >= n) {
        // i then lies one past the size, which JsonRead clamps when it sets fin_.
        ++i;  // the missing quote still counts as read
        return {};
    }
    // Whatever character is at i is taken as the quote, so a step started on another character
    // reads up to the next copy of that character.
    const char comilla = p[i++];
    std::size_t j = i;
    while (j < n && p[j] != comilla && p[j] != '\\') ++j;
    if (j < n && p[j] == comilla) {  // no escapes: the common case
        std::string r(p + i, j - i);
        i = j + 1;
        return r;
    }
    // tmp_ is reused between calls so texts with escapes do not allocate a new buffer every time;
    // the return copies it out.
    std::string& out = tmp_;
    out.assign(p + i, j - i);
    i = j;
    // A \u escape gives a UTF-16 unit; a high surrogate waits for the low one that follows it.
    char32_t alta = 0;
    // A high surrogate with no low one after it becomes U+FFFD.
    auto soltarAlta = [&] {
        if (alta) utf8::Agregar(out, 0xFFFD);
        alta = 0;
    };
    while (i < n) {
        char c = p[i];
        if (c == comilla) {
            ++i;
            break;
        }
        if (c != '\\') {
            soltarAlta();
            std::size_t k = i + 1;
            while (k < n && p[k] != comilla && p[k] != '\\') ++k;
            out.append(p + i, k - i);
            i = k;
            continue;
        }
        ++i;
        if (i >= n) break;
        char e = p[i];
        char sencillo = 0;
        switch (e) {
            case '"':
            case '\\':
            case '/':
            case '\'': sencillo = e; break;
            case 'b': sencillo = '\b'; break;
            case 'f': sencillo = '\f'; break;
            case 'n': sencillo = '\n'; break;
            case 'r': sencillo = '\r'; break;
            case 't': sencillo = '\t'; break;
            case 'u': {
                // Up to four hex digits, stopping at the first other character; the four
                // characters after the "u" are consumed whatever they are.
                char32_t codigo = 0;
                for (std::size_t k = i + 1; k < i + 5 && k < n; ++k) {
                    int h = ValorHex(p[k]);
                    if (h < 0) break;
                    codigo = codigo * 16 + static_cast<char32_t>(h);
                }
                i = utf8::Avanzar(s_, i + 1, 4);
                if (codigo >= 0xDC00 && codigo <= 0xDFFF && alta) {
                    codigo = 0x10000 + ((alta - 0xD800) << 10) + (codigo - 0xDC00);
                    alta = 0;
                    utf8::Agregar(out, codigo);
                } else if (codigo >= 0xD800 && codigo <= 0xDBFF) {
                    soltarAlta();
                    alta = codigo;
                } else {
                    soltarAlta();
                    utf8::Agregar(out, codigo);
                }
                continue;
            }
            default: continue;  // the backslash is dropped and the character read as ordinary
        }
        soltarAlta();
        out += sencillo;
        ++i;
    }
    soltarAlta();
    return out;
}

Valor LectorJson::LeerNumero(std::size_t& pos) {
    Saltar(pos);
    const char* p = s_.data();
    const std::size_t n = s_.size();
    const std::size_t inicio = pos;
    std::size_t i = pos;
    // Plain "[-]digits[.digits]" of up to 19 digits converts while it is scanned.
    {
        bool negativo = i < n && p[i] == '-';
        if (negativo) ++i;
        std::uint64_t v = 0;
        int digitos = 0, decimales = -1;
        for (; i < n; ++i) {
            char c = p[i];
            if (c >= '0' && c <= '9') {
                // v can wrap past 19 digits, but it is then thrown away by the check below.
                v = v * 10 + static_cast<std::uint64_t>(c - '0');
                ++digitos;
                if (decimales >= 0) ++decimales;
            } else if (c == '.' && decimales < 0) {
                decimales = 0;
            } else {
                break;
            }
        }
        // The fast path needs a following character that cannot continue the number. Example:
        // "-12.50," gives v 1250, 2 decimals, negative, which is -12.50. "1e5" stops at 'e' and
        // takes the general path.
        if (i < n && !kNumero[static_cast<unsigned char>(p[i])] && digitos > 0 && digitos <= 19) {
            pos = i;
            return Valor(Decimal::DesdePartes(v, decimales < 0 ? 0 : decimales, negativo));
        }
    }
    while (i < n && kNumero[static_cast<unsigned char>(p[i])]) ++i;
    pos = i;
    // A run that reaches the end of the text gives the default Valor and is not converted.
    if (i >= n) return {};
    // Malformed or overflowing text raises ErrorEjecucion from DesdeTexto, which the enclosing
    // list or object catches.
    return Valor(Decimal::DesdeTexto(s_.substr(inicio, i - inicio)));
}

std::size_t LectorJson::PasarPalabra(std::size_t i) const {
    // A failed true/false/null must consume something, or the list around it would read the
    // same character again and again without end.
    if (i >= s_.size()) return i;
    std::size_t j = i;
    while (j < s_.size() && EsPalabra(s_[j])) ++j;
    // A run of word characters is skipped whole; otherwise exactly one character is consumed.
    return j > i ? j : utf8::Siguiente(s_, i);
}

bool LectorJson::LeerBooleano(std::size_t& i) {
    Saltar(i);
    std::string_view resto = Resto(i);
    // Only the prefix is compared, so in "trueX" the value is true and reading goes on at the X.
    if (resto.substr(0, 4) == "true") {
        i += 4;
        return true;
    }
    if (resto.substr(0, 5) == "false") {
        i += 5;
        return false;
    }
    if (PuedeAnotar()) Anotar({"Invalid Boolean at position ", Posicion(i), " : ", resto});
    i = PasarPalabra(i);
    return false;
}

Valor LectorJson::LeerNulo(std::size_t& i) {
    Saltar(i);
    std::string_view resto = Resto(i);
    if (resto.substr(0, 4) == "null") {
        i += 4;
        return Valor::Nulo();
    }
    if (PuedeAnotar()) Anotar({"Invalid null value at position ", Posicion(i), " : ", resto});
    i = PasarPalabra(i);
    // A failed null gives the default Valor, not Valor::Nulo().
    return {};
}

std::string LectorJson::LeerClave(std::size_t& i) {
    Saltar(i);
    const char* p = s_.data();
    const std::size_t n = s_.size();
    std::string clave;
    bool enDobles = false, enSimples = false;
    while (i < n) {
        char c = p[i];
        switch (c) {
            case '"':
            case '\'': {
                // Each quote kind toggles its own flag. A closing quote must be followed, after
                // blanks and comments, by ':', otherwise the key so far is returned with a note.
                // Example: "a b": gives "ab".
                bool& bandera = c == '"' ? enDobles : enSimples;
                ++i;
                if (!bandera) {
                    bandera = true;
                    break;
                }
                Saltar(i);
                if (i >= n || p[i] != ':') {
                    if (PuedeAnotar()) Anotar({"Invalid Key at position ", Posicion(i), " : ", clave});
                    return clave;
                }
                bandera = false;
                break;
            }
            case ':':
                ++i;
                // A colon outside quotes ends the key; inside quotes it is kept as part of the
                // key.
                if (!enDobles && !enSimples) return clave;
                clave += ':';
                break;
            case '\r':
            case '\n':
            case '\t':
            case ' ': ++i; break;  // dropped even inside quotes
            default: {
                std::size_t k = i + 1;
                while (k < n && !kFinClave[static_cast<unsigned char>(p[k])]) ++k;
                clave.append(p + i, k - i);
                i = k;
            }
        }
    }
    return clave;
}

// ---------------------------------------------------------------------------------------------
// Public entry points

std::optional<Valor> LectorJson::JsonRead(std::string_view texto) {
    Empezar(texto);
    errores_.clear();
    recortado_ = false;
    // Errors and depth start afresh only here; the step functions add to whatever this call
    // leaves.
    profundidad_ = 0;
    std::size_t i = 0;
    Saltar(i);
    std::optional<Valor> r;
    const bool objeto = i < s_.size() && s_[i] == '{';
    const bool lista = i < s_.size() && s_[i] == '[';
    if (!objeto && !lista) {
        errores_ = "Invalid JSON";
        errores_ += kCrLf;
        // fin_ is the first byte that blanks and comments do not cover.
        fin_ = std::min(i, s_.size());
        return r;
    }
    try {
        if (objeto) r.emplace(LeerObjeto(i));
        else r.emplace(LeerLista(i));
    } catch (const ProfundidadExcedida& e) {
        // A depth fault drops the whole result, not only the deepest level.
        AnotarProfundidad(e.posicion);
        r.reset();
    } catch (const ErrorEjecucion& e) {
        if (PuedeAnotar()) Anotar({e.Datos().Descripcion});
        r.reset();
    } catch (const std::bad_alloc&) {
        // tmp_ is freed first so there is room to write the message.
        tmp_.clear();
        tmp_.shrink_to_fit();
        if (PuedeAnotar()) Anotar({"Memoria insuficiente"});
        r.reset();
    }
    // fin_ is where reading stopped and is clamped to the size, since LeerTexto can leave i one
    // past it.
    fin_ = std::min(i, s_.size());
    // A huge document leaves big stacks behind; do not keep them for the life of the thread.
    if (pilaLista_.capacity() > 65536) std::vector<Valor>().swap(pilaLista_);
    if (pilaMapa_.capacity() > 65536) std::vector<Mapa::Entrada>().swap(pilaMapa_);
    return r;
}

template <class F>
auto LectorJson::Paso(std::string_view texto, std::int64_t& posicion, F&& f) {
    Empezar(texto);
    // Converts the 1-based character position to a byte offset: position 3 skips 2 characters, and
    // 1 or less starts at byte 0.
    std::size_t i = posicion <= 1 ? 0 : utf8::Avanzar(texto, 0, static_cast<std::size_t>(posicion - 1));
    // The position goes back to the caller also when the step raises.
    struct Devolver {
        LectorJson& l;
        std::size_t& i;
        std::int64_t& posicion;
        ~Devolver() {
            // The character count is taken again from byte 0, so the cache is reset to match.
            l.cacheByte_ = l.cacheCaracter_ = 0;
            posicion = static_cast<std::int64_t>(utf8::Contar(l.s_, 0, i)) + 1;
        }
    } devolver{*this, i, posicion};
    using R = decltype(f(i));
    // Only ProfundidadExcedida is caught here. An ErrorEjecucion, for example from a number read
    // at this level, goes on to the caller with the position already written back.
    try {
        return f(i);
    } catch (const ProfundidadExcedida& e) {
        AnotarProfundidad(e.posicion);
        // On a depth fault the step gives a default-constructed result of its type.
        return R{};
    }
}

void LectorJson::JsonSkip(std::string_view texto, std::int64_t& posicion) {
    Paso(texto, posicion, [&](std::size_t& i) {
        Saltar(i);
        // Returns 0 only so that R is a real type and Paso's return works.
        return 0;
    });
}
Valor LectorJson::JsonReadValue(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerValor(i); });
}
Mapa LectorJson::JsonReadObject(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerObjeto(i); });
}
Lista LectorJson::JsonReadArray(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerLista(i); });
}
std::string LectorJson::JsonReadText(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerTexto(i); });
}
Valor LectorJson::JsonReadNumber(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerNumero(i); });
}
bool LectorJson::JsonReadBoolean(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerBooleano(i); });
}
Valor LectorJson::JsonReadNull(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerNulo(i); });
}
std::string LectorJson::JsonReadKey(std::string_view t, std::int64_t& pos) {
    return Paso(t, pos, [&](std::size_t& i) { return LeerClave(i); });
}

LectorJson& LectorDelHilo() {
    // One reader per thread, so its stacks, tmp_ and error text are never shared between threads.
    thread_local LectorJson lector;
    return lector;
}

std::optional<Valor> JsonRead(std::string_view texto) { return LectorDelHilo().JsonRead(texto); }
// Reports this thread's reader: the text of the last JsonRead plus any messages from later steps.
std::string JsonErrors() { return LectorDelHilo().JsonErrors(); }

}  // namespace ixo::json
