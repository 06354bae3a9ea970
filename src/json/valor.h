#pragma once
// The values the JSON reader builds: empty, null, Boolean, exact decimal number, text, ordered
// map and list. Maps keep insertion order and refuse a second entry with the same key (keys are
// compared exactly); lists are numbered from 1. Values copy deeply.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "json/decimal.h"

namespace ixo::json {

class Valor;

class Mapa {
public:
    using Entrada = std::pair<std::string, Valor>;
    // Up to this many keys a linear scan finds a key faster than hashing.
    static constexpr std::size_t kBusquedaLineal = 16;

    Mapa() = default;
    Mapa(const Mapa& o);
    Mapa& operator=(const Mapa& o);
    Mapa(Mapa&&) noexcept = default;
    Mapa& operator=(Mapa&&) noexcept = default;
    ~Mapa();

    // Takes entries whose keys are known to be distinct (the reader checks them as it reads).
    static Mapa DesdeUnicas(std::vector<Entrada>&& entradas);
    // Raises the duplicate-key error of Add.
    [[noreturn]] static void ClaveRepetida();

    std::size_t Count() const;
    bool Exists(std::string_view clave) const { return Indice(clave) >= 0; }
    // The value under `clave`, nullptr when absent.
    const Valor* Buscar(std::string_view clave) const;
    Valor* Buscar(std::string_view clave);
    // Adds at the end. Raises ErrorEjecucion 457 when the key is already there; the map and
    // `clave` are then left untouched.
    void Add(std::string&& clave, Valor&& valor);

    // Entries in insertion order.
    const Entrada* begin() const;
    const Entrada* end() const;
    const Entrada& operator[](std::size_t i) const;  // 0-based, by position

    friend bool operator==(const Mapa& a, const Mapa& b);

private:
    std::ptrdiff_t Indice(std::string_view clave) const;
    void Reindexar();

    std::vector<Entrada> entradas_;
    // Open-addressing index of positions + 1 (0 = free), built once the map outgrows a short
    // linear scan, so a map of many thousands of keys still reads in linear time.
    std::unique_ptr<std::vector<std::uint32_t>> indice_;
};

class Lista {
public:
    Lista() = default;
    explicit Lista(std::vector<Valor>&& items);

    std::size_t Count() const;
    // Item number i, 1-based; raises ErrorEjecucion 9 out of range.
    const Valor& Item(std::size_t i) const;
    void Add(Valor v);

    const Valor* begin() const;
    const Valor* end() const;

    friend bool operator==(const Lista& a, const Lista& b);

private:
    std::vector<Valor> items_;
};

struct NuloJson {
    friend bool operator==(NuloJson, NuloJson) { return true; }
};

class Valor {
public:
    enum class Tipo : std::uint8_t { Vacio, Nulo, Booleano, Numero, Texto, Mapa, Lista };

    Valor() = default;  // the empty value
    static Valor Nulo() { return Valor(NuloJson{}); }
    Valor(NuloJson) : v_(NuloJson{}) {}
    Valor(bool b) : v_(b) {}
    // Numbers are Decimal; a stray int must not turn into a Boolean.
    template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Valor(T) = delete;
    Valor(Decimal d) : v_(d) {}
    Valor(std::string s) : v_(std::move(s)) {}
    Valor(const char* s) : v_(std::string(s)) {}
    Valor(std::string_view s) : v_(std::string(s)) {}
    Valor(json::Mapa m) : v_(std::move(m)) {}
    Valor(json::Lista l) : v_(std::move(l)) {}

    Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
    bool EsVacio() const { return tipo() == Tipo::Vacio; }
    bool EsNulo() const { return tipo() == Tipo::Nulo; }

    // Typed access; nullptr when the value is of another kind.
    const bool* SiBooleano() const { return std::get_if<bool>(&v_); }
    const Decimal* SiNumero() const { return std::get_if<Decimal>(&v_); }
    const std::string* SiTexto() const { return std::get_if<std::string>(&v_); }
    const json::Mapa* SiMapa() const { return std::get_if<json::Mapa>(&v_); }
    const json::Lista* SiLista() const { return std::get_if<json::Lista>(&v_); }
    json::Mapa* SiMapa() { return std::get_if<json::Mapa>(&v_); }
    json::Lista* SiLista() { return std::get_if<json::Lista>(&v_); }

    friend bool operator==(const Valor& a, const Valor& b);

private:
    std::variant<std::monostate, NuloJson, bool, Decimal, std::string, json::Mapa, json::Lista> v_;
};

// Members that need Valor complete.
inline std::size_t Mapa::Count() const { return entradas_.size(); }
inline const Mapa::Entrada* Mapa::begin() const { return entradas_.data(); }
inline const Mapa::Entrada* Mapa::end() const { return entradas_.data() + entradas_.size(); }
inline const Mapa::Entrada& Mapa::operator[](std::size_t i) const { return entradas_[i]; }
inline Mapa::~Mapa() = default;

inline Lista::Lista(std::vector<Valor>&& items) : items_(std::move(items)) {}
inline std::size_t Lista::Count() const { return items_.size(); }
inline void Lista::Add(Valor v) { items_.push_back(std::move(v)); }
inline const Valor* Lista::begin() const { return items_.data(); }
inline const Valor* Lista::end() const { return items_.data() + items_.size(); }
inline bool operator==(const Lista& a, const Lista& b) { return a.items_ == b.items_; }
inline bool operator==(const Mapa& a, const Mapa& b) { return a.entradas_ == b.entradas_; }

}  // namespace ixo::json
