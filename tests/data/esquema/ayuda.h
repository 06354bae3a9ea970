#pragma once
// Catalogue helpers shared by the schema tests.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "data/esquema/base_sqlite.h"

namespace ixo::test::esquema_ayuda {

inline std::string Mayus(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct Columna {
    std::string nombre;
    std::string tipo;  // declared type as written, e.g. "VARCHAR(15)"
};

// Columns of a table or view as SQLite reports them (generated columns only through views).
inline std::vector<Columna> Columnas(esquema::BaseSqlite& base, const std::string& objeto) {
    std::vector<Columna> cols;
    for (auto& f : base.Filas("SELECT name, type FROM pragma_table_info(?)", {objeto}))
        cols.push_back({f[0].value_or(""), f[1].value_or("")});
    return cols;
}

inline std::optional<Columna> BuscarColumna(esquema::BaseSqlite& base, const std::string& objeto,
                                            const std::string& nombre) {
    for (auto& c : Columnas(base, objeto))
        if (Mayus(c.nombre) == Mayus(nombre)) return c;
    return std::nullopt;
}

// n of VARCHAR(n), when the type has one.
inline std::optional<int> LargoDeclarado(const std::string& tipo) {
    auto a = tipo.find('('), b = tipo.find(')');
    if (Mayus(tipo).rfind("VARCHAR", 0) != 0 || a == std::string::npos || b == std::string::npos) return std::nullopt;
    return std::stoi(tipo.substr(a + 1, b - a - 1));
}

// Characters, not bytes: the program's texts are UTF-8 inside ("ÿRS" is three characters).
inline std::size_t Caracteres(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace ixo::test::esquema_ayuda
