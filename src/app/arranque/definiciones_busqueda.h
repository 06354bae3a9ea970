#pragma once
// The search-definitions file "consultas.vlm" that the helper library's search facility reads:
// fixed records of 1202 bytes in Windows-1252, one per kind of record that can be searched.
//
//   bytes 0-99 title, 100-199 table or view, 200-699 column list ("|A|B|"), 700-1199 reserved,
//   1200-1201 CR LF; every field left-aligned and padded with blanks.
#include <array>
#include <string>

namespace ixo {

inline constexpr std::size_t kLargoRegistroBusqueda = 1202;

struct DefinicionBusqueda {
    const char* Titulo;
    const char* Tabla;
    const char* Columnas;
};

// The definitions written, in file order.
extern const std::array<DefinicionBusqueda, 11> kDefinicionesBusqueda;

// One record as it lies on disk.
std::string RegistroBusqueda(const DefinicionBusqueda& d);

// Appends the eleven records to the file that Definiciones() names, each at record number
// (length / 1202) + 1. The start-up calls it only when the file is missing. A file that cannot
// be opened or written raises run-time error 75.
void GrabaDefinicionesBusqueda();

}  // namespace ixo
