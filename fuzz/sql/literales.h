#pragma once
// The quoted literals of a SQL text, found by a scanner of its own (not the program's), so the
// SQL targets can check that rewriting never changes what is inside a literal.
#include <string>
#include <string_view>
#include <vector>

namespace ixo::fuzz {

struct Pieza {
    std::string_view texto;  // a literal with its quotes, or the text between literals
    bool literal = false;
    bool cerrado = false;    // a literal with its closing quote
};

enum class Reglas {
    // The rewriters' rule: every ' opens a literal, '' inside it is a quote, an unclosed one runs
    // to the end. Nothing else is special.
    SoloComillas,
    // The translator's reading of T-SQL: also -- and /* */ comments, [names], "names" and
    // `names` (a quote inside them opens nothing).
    TSql,
};

inline std::vector<Pieza> Piezas(std::string_view s, Reglas r) {
    std::vector<Pieza> out;
    std::size_t ini = 0, i = 0;
    auto cortar = [&](std::size_t fin) {
        if (fin > ini) out.push_back({s.substr(ini, fin - ini), false, false});
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\'') {
            cortar(i);
            std::size_t j = i + 1;
            bool cerrado = false;
            while (j < s.size()) {
                if (s[j] == '\'') {
                    if (j + 1 < s.size() && s[j + 1] == '\'') { j += 2; continue; }
                    ++j;
                    cerrado = true;
                    break;
                }
                ++j;
            }
            out.push_back({s.substr(i, j - i), true, cerrado});
            i = ini = j;
            continue;
        }
        if (r == Reglas::TSql) {
            if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
                while (i < s.size() && s[i] != '\r' && s[i] != '\n') ++i;
                continue;
            }
            if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                const std::size_t f = s.find("*/", i + 2);
                i = f == std::string_view::npos ? s.size() : f + 2;
                continue;
            }
            if (c == '[' || c == '"' || c == '`') {
                const char cierre = c == '[' ? ']' : c;
                std::size_t j = i + 1;
                while (j < s.size()) {
                    if (s[j] == cierre) {
                        if (cierre != ']' && j + 1 < s.size() && s[j + 1] == cierre) { j += 2; continue; }
                        ++j;
                        break;
                    }
                    ++j;
                }
                i = j;
                continue;
            }
        }
        ++i;
    }
    cortar(s.size());
    return out;
}

// The literals only, each with its quotes as written. With `recortarAbierto`, a literal left
// open (it runs to the end of the text) loses its trailing blanks and line breaks: a statement
// cut from a batch is trimmed, and such a statement is an error the database refuses anyway.
inline std::vector<std::string> Literales(std::string_view s, Reglas r, bool recortarAbierto = false) {
    std::vector<std::string> v;
    for (const Pieza& p : Piezas(s, r)) {
        if (!p.literal) continue;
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
