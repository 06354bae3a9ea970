/*
 * Compares values, copies and searches maps, and bounds list access. A map holds its entries in a
 * vector; past kBusquedaLineal entries it also keeps an open-addressing table of entry positions +
 * 1 with linear probing, sized to a power of two so a mask replaces the modulo.
 */
#include "json/valor.h"

#include <functional>

#include "common/errores.h"

namespace ixo::json {

namespace {
std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
}  // namespace

bool operator==(const Valor& a, const Valor& b) {
    if (a.tipo() != b.tipo()) return false;
    switch (a.tipo()) {
        case Valor::Tipo::Vacio:
        case Valor::Tipo::Nulo: return true;
        case Valor::Tipo::Booleano: return *a.SiBooleano() == *b.SiBooleano();
        case Valor::Tipo::Numero: return *a.SiNumero() == *b.SiNumero();
        case Valor::Tipo::Texto: return *a.SiTexto() == *b.SiTexto();
        case Valor::Tipo::Mapa: return *a.SiMapa() == *b.SiMapa();
        case Valor::Tipo::Lista: return *a.SiLista() == *b.SiLista();
    }
    return false;
}

Mapa::Mapa(const Mapa& o) : entradas_(o.entradas_) {
    // The index is rebuilt for the new entries rather than copied, and only when the source had
    // one.
    if (o.indice_) Reindexar();
}

Mapa& Mapa::operator=(const Mapa& o) {
    if (this != &o) {
        entradas_ = o.entradas_;
        indice_.reset();
        if (o.indice_) Reindexar();
    }
    return *this;
}

std::ptrdiff_t Mapa::Indice(std::string_view clave) const {
    if (!indice_) {
        for (std::size_t i = 0; i < entradas_.size(); ++i)
            if (entradas_[i].first == clave) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    const auto& indice = *indice_;
    std::size_t mascara = indice.size() - 1;
    // The probe always ends: the table is kept at most half full, so an absent key reaches a free
    // slot (0).
    for (std::size_t k = Hash(clave) & mascara;; k = (k + 1) & mascara) {
        std::uint32_t e = indice[k];
        if (e == 0) return -1;
        if (entradas_[e - 1].first == clave) return e - 1;
    }
}

void Mapa::Reindexar() {
    // The smallest power of two that is at least 64 and at least twice the entries: 40 entries
    // need 80, so 128 slots.
    std::size_t tam = 64;
    while (tam < entradas_.size() * 2) tam *= 2;
    if (!indice_) indice_ = std::make_unique<std::vector<std::uint32_t>>();
    auto& indice = *indice_;
    indice.assign(tam, 0);
    std::size_t mascara = tam - 1;
    for (std::size_t i = 0; i < entradas_.size(); ++i) {
        std::size_t k = Hash(entradas_[i].first) & mascara;
        while (indice[k] != 0) k = (k + 1) & mascara;
        indice[k] = static_cast<std::uint32_t>(i + 1);
    }
}

const Valor* Mapa::Buscar(std::string_view clave) const {
    auto i = Indice(clave);
    return i < 0 ? nullptr : &entradas_[i].second;
}

Valor* Mapa::Buscar(std::string_view clave) {
    auto i = Indice(clave);
    return i < 0 ? nullptr : &entradas_[i].second;
}

void Mapa::ClaveRepetida() {
    throw ErrorEjecucion(457, "Esta clave ya está asociada a un elemento de esta colección", "JSON");
}

Mapa Mapa::DesdeUnicas(std::vector<Entrada>&& entradas) {
    Mapa m;
    m.entradas_ = std::move(entradas);
    // Maps of up to kBusquedaLineal entries get no index and are searched linearly.
    if (m.entradas_.size() > kBusquedaLineal) m.Reindexar();
    return m;
}

void Mapa::Add(std::string&& clave, Valor&& valor) {
    // The check comes before any change, so on a duplicate neither the map nor clave has changed.
    if (Indice(clave) >= 0) ClaveRepetida();
    entradas_.emplace_back(std::move(clave), std::move(valor));
    if (entradas_.size() > kBusquedaLineal) {
        // Keep the table at most half full; rebuild it from the entries when it is not.
        if (!indice_ || indice_->size() < entradas_.size() * 2) {
            // The 17th entry builds the first table of 64 slots; the 33rd finds 64 < 66 and
            // rebuilds at 128.
            Reindexar();
        } else {
            auto& indice = *indice_;
            std::size_t mascara = indice.size() - 1;
            std::size_t k = Hash(entradas_.back().first) & mascara;
            while (indice[k] != 0) k = (k + 1) & mascara;
            // Stores the new entry's position + 1, which equals the new size.
            indice[k] = static_cast<std::uint32_t>(entradas_.size());
        }
    }
}

const Valor& Lista::Item(std::size_t i) const {
    // Item(1) is items_[0]; 0 and anything past Count raise.
    if (i < 1 || i > items_.size())
        throw ErrorEjecucion(nro_error::SubindiceFueraDeRango, "El subíndice está fuera del intervalo", "JSON");
    return items_[i - 1];
}

}  // namespace ixo::json
