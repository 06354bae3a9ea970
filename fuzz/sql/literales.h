#pragma once
// The quoted literals of a SQL text, found by a scanner of its own (not the program's), so the
// SQL targets can check that rewriting never changes what is inside a literal.
#include <string>
#include <string_view>
#include <vector>

namespace ixo::fuzz {

enum class Clase { Texto, Literal, Comentario, Corchetes, Nombre };

struct Pieza {
    std::string_view texto;  // the piece as written, quotes, brackets or comment marks included
    Clase clase = Clase::Texto;
    bool cerrado = false;    // a literal, name or block comment with its closing mark
    bool literal() const { return clase == Clase::Literal; }
};

// T-SQL as the system writes it: '...' literals ('' inside is a quote; an N before the quote is
// outside the literal), -- comments to the line end, /* */ comments, [names] and "names" and
// `names` whose closing mark written twice stands for itself. A quote inside a comment or a
// name opens nothing; a literal, name or block comment left open runs to the end.
inline std::vector<Pieza> Piezas(std::string_view s) {
    std::vector<Pieza> out;
    std::size_t ini = 0, i = 0;
    auto agregar = [&](std::size_t fin, Clase clase, bool cerrado) {
        if (fin > ini) out.push_back({s.substr(ini, fin - ini), clase, cerrado});
        ini = fin;
    };
    // Up to the closing mark; a doubled one stands for itself.
    auto hasta = [&](std::size_t j, char cierre, bool& cerrado) {
        cerrado = false;
        while (j < s.size()) {
            if (s[j] == cierre) {
                if (j + 1 < s.size() && s[j + 1] == cierre) { j += 2; continue; }
                cerrado = true;
                return j + 1;
            }
            ++j;
        }
        return j;
    };
    while (i < s.size()) {
        const char c = s[i];
        bool cerrado = false;
        if (c == '\'') {
            agregar(i, Clase::Texto, false);
            i = hasta(i + 1, '\'', cerrado);
            agregar(i, Clase::Literal, cerrado);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            agregar(i, Clase::Texto, false);
            while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
            agregar(i, Clase::Comentario, true);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            agregar(i, Clase::Texto, false);
            const std::size_t f = s.find("*/", i + 2);
            i = f == std::string_view::npos ? s.size() : f + 2;
            agregar(i, Clase::Comentario, f != std::string_view::npos);
        } else if (c == '[' || c == '"' || c == '`') {
            agregar(i, Clase::Texto, false);
            i = hasta(i + 1, c == '[' ? ']' : c, cerrado);
            agregar(i, c == '[' ? Clase::Corchetes : Clase::Nombre, cerrado);
        } else {
            ++i;
        }
    }
    agregar(s.size(), Clase::Texto, false);
    return out;
}

// The literals only, each with its quotes as written. With `recortarAbierto`, a literal left
// open (it runs to the end of the text) loses its trailing blanks and line breaks: a statement
// cut from a batch is trimmed, and such a statement is an error the database refuses anyway.
inline std::vector<std::string> Literales(std::string_view s, bool recortarAbierto = false) {
    std::vector<std::string> v;
    for (const Pieza& p : Piezas(s)) {
        if (!p.literal()) continue;
        std::string_view t = p.texto;
        if (recortarAbierto && !p.cerrado)
            while (t.size() > 1 && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
                t.remove_suffix(1);
        v.emplace_back(t);
    }
    return v;
}

// What is between the quotes ('' left as written).
inline std::string_view Contenido(std::string_view literal) {
    if (literal.size() >= 1 && literal.front() == '\'') literal.remove_prefix(1);
    if (!literal.empty() && literal.back() == '\'') literal.remove_suffix(1);
    return literal;
}

inline std::string Unir(const std::vector<std::string>& v) {
    std::string t;
    for (const auto& s : v) t += s + "\n";
    return t;
}

}  // namespace ixo::fuzz
