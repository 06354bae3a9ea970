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

class Mapa;
class Lista;

// Owning pointer that copies what it points to, so Valor stays a plain value.
template <class T>
class Caja {
public:
    explicit Caja(T v);
    Caja(const Caja& o);
    Caja(Caja&&) noexcept = default;
    Caja& operator=(const Caja& o);
    Caja& operator=(Caja&&) noexcept = default;
    ~Caja();
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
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
    Valor(json::Mapa m);
    Valor(json::Lista l);

    Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
    bool EsVacio() const { return tipo() == Tipo::Vacio; }
    bool EsNulo() const { return tipo() == Tipo::Nulo; }

    // Typed access; nullptr when the value is of another kind.
    const bool* SiBooleano() const { return std::get_if<bool>(&v_); }
    const Decimal* SiNumero() const { return std::get_if<Decimal>(&v_); }
    const std::string* SiTexto() const { return std::get_if<std::string>(&v_); }
    const json::Mapa* SiMapa() const;
    const json::Lista* SiLista() const;
    json::Mapa* SiMapa();
    json::Lista* SiLista();

    friend bool operator==(const Valor& a, const Valor& b);

private:
    std::variant<std::monostate, NuloJson, bool, Decimal, std::string, Caja<json::Mapa>, Caja<json::Lista>> v_;
};

class Mapa {
public:
    using Entrada = std::pair<std::string, Valor>;
    // Up to this many keys a linear scan finds a key faster than hashing.
    static constexpr std::size_t kBusquedaLineal = 16;

    Mapa() = default;
    // Takes entries whose keys are known to be distinct (the reader checks them as it reads).
    static Mapa DesdeUnicas(std::vector<Entrada>&& entradas);
    // Raises the duplicate-key error of Add.
    [[noreturn]] static void ClaveRepetida();

    std::size_t Count() const { return entradas_.size(); }
    bool Exists(std::string_view clave) const { return Buscar(clave) != nullptr; }
    // The value under `clave`, nullptr when absent.
    const Valor* Buscar(std::string_view clave) const;
    Valor* Buscar(std::string_view clave);
    // Adds at the end. Raises ErrorEjecucion 457 when the key is already there; the map and
    // `clave` are then left untouched.
    void Add(std::string&& clave, Valor&& valor);

    auto begin() const { return entradas_.begin(); }
    auto end() const { return entradas_.end(); }
    const Entrada& operator[](std::size_t i) const { return entradas_[i]; }  // 0-based, by position

    friend bool operator==(const Mapa& a, const Mapa& b) { return a.entradas_ == b.entradas_; }

private:
    std::ptrdiff_t Indice(std::string_view clave) const;
    void Reindexar();

    std::vector<Entrada> entradas_;
    // Open-addressing index of positions + 1 (0 = free), built once the map outgrows a short
    // linear scan, so a map of many thousands of keys still reads in linear time.
    std::vector<std::uint32_t> indice_;
};

class Lista {
public:
    Lista() = default;
    explicit Lista(std::vector<Valor>&& items) : items_(std::move(items)) {}
    std::size_t Count() const { return items_.size(); }
    // Item number i, 1-based; raises ErrorEjecucion 9 out of range.
    const Valor& Item(std::size_t i) const;
    void Add(Valor v) { items_.push_back(std::move(v)); }
    void Reservar(std::size_t n) { items_.reserve(n); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    friend bool operator==(const Lista& a, const Lista& b) { return a.items_ == b.items_; }

private:
    std::vector<Valor> items_;
};

template <class T>
Caja<T>::Caja(T v) : p_(std::make_unique<T>(std::move(v))) {}
template <class T>
Caja<T>::Caja(const Caja& o) : p_(std::make_unique<T>(*o.p_)) {}
template <class T>
Caja<T>& Caja<T>::operator=(const Caja& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
}
template <class T>
Caja<T>::~Caja() = default;

inline Valor::Valor(json::Mapa m) : v_(Caja<json::Mapa>(std::move(m))) {}
inline Valor::Valor(json::Lista l) : v_(Caja<json::Lista>(std::move(l))) {}
inline const Mapa* Valor::SiMapa() const {
    auto* c = std::get_if<Caja<json::Mapa>>(&v_);
    return c ? &**c : nullptr;
}
inline const Lista* Valor::SiLista() const {
    auto* c = std::get_if<Caja<json::Lista>>(&v_);
    return c ? &**c : nullptr;
}
inline Mapa* Valor::SiMapa() {
    auto* c = std::get_if<Caja<json::Mapa>>(&v_);
    return c ? &**c : nullptr;
}
inline Lista* Valor::SiLista() {
    auto* c = std::get_if<Caja<json::Lista>>(&v_);
    return c ? &**c : nullptr;
}

}  // namespace ixo::json
