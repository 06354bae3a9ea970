/*
 * Splits SQL text into tokens in one left-to-right pass and offers helpers that read those tokens.
 * Each branch of Tokenizar consumes the longest run of one token kind and records it as a view
 * into the input, so the tokens point into the caller's string and must not outlive it. The
 * helpers test words without regard to case, unquote literals and delimited names, and quote them
 * again. EsNombreSolo and TablaUnica call Tokenizar, skip blanks and comments, and recognize a
 * bare table name or a single-table SELECT.
 */
#include "data/platform/lexico.h"

namespace ixo::db::sql {

namespace {
// A word may start with an ASCII letter, underscore, @ or #, so @var and #temp are one word each.
// Every byte from 0x80 up also counts, so UTF-8 letters stay inside words.
bool Inicial(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '@' || c == '#' || c >= 0x80; }
// Digits and $ may continue a word but not start one, so 1abc becomes a Numero "1" followed by a
// Palabra "abc".
bool Interior(unsigned char c) { return Inicial(c) || (c >= '0' && c <= '9') || c == '$'; }
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
}  // namespace

std::vector<Token> Tokenizar(std::string_view s) {
    std::vector<Token> r;
    std::size_t i = 0, n = s.size();
    // The token runs from ini to the current i, so each branch must advance i before calling this.
    // Because no byte is skipped, joining the tokens gives the input back.
    auto agregar = [&](Tipo t, std::size_t ini, bool salto = false, bool abierto = false) {
        r.push_back({t, s.substr(ini, i - ini), salto, abierto});
    };
    while (i < n) {
        std::size_t ini = i;
        char c = s[i];
        if (Blanco(c)) {
            bool salto = false;
            while (i < n && Blanco(s[i])) salto |= (s[i] == '\r' || s[i] == '\n'), ++i;
            // A run of blanks is a single token, and salto records whether the run crosses a line
            // break.
            agregar(Tipo::Espacio, ini, salto);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\r' && s[i] != '\n') ++i;
            // A -- comment stops before its CR or LF, so the line break falls into the following
            // Espacio token.
            agregar(Tipo::Comentario, ini);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            bool salto = false;
            i += 2;
            while (i < n && !(s[i] == '*' && i + 1 < n && s[i + 1] == '/')) salto |= (s[i] == '\r' || s[i] == '\n'), ++i;
            // With no closing mark the comment takes the rest of the text and is flagged open;
            // otherwise i steps past the two closing characters.
            bool abierto = i >= n;
            i = i < n ? i + 2 : n;
            agregar(Tipo::Comentario, ini, salto, abierto);
        } else if (c == '\'' || ((c == 'N' || c == 'n') && i + 1 < n && s[i + 1] == '\'')) {
            // The N prefix is skipped together with its quote, so N'ab' starts scanning at a.
            i += c == '\'' ? 1 : 2;
            bool abierto = true;
            while (i < n) {
                if (s[i] == '\'') {
                    // A doubled apostrophe is an escaped one and does not end the literal, so
                    // 'it''s' is one 7-byte token.
                    if (i + 1 < n && s[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    abierto = false;
                    break;
                }
                ++i;
            }
            // An unterminated literal has already run to the end of the text and is flagged open.
            agregar(Tipo::Cadena, ini, false, abierto);
        } else if (c == '[' || c == '"' || c == '`') {
            // The closing mark written twice stands for itself: [a]]b] is the name a]b.
            char cierre = c == '[' ? ']' : c;
            ++i;
            bool abierto = true;
            while (i < n) {
                if (s[i] == cierre) {
                    if (i + 1 < n && s[i + 1] == cierre) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    abierto = false;
                    break;
                }
                ++i;
            }
            agregar(Tipo::Delimitado, ini, false, abierto);
        } else if (Digito(c) || (c == '.' && i + 1 < n && Digito(s[i + 1]))) {
            while (i < n && (Digito(s[i]) || s[i] == '.')) ++i;
            // An exponent counts only when a digit follows the e or its sign, so in 2e+x the
            // number stops before the e.
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && Digito(s[j])) {
                    i = j;
                    while (i < n && Digito(s[i])) ++i;
                }
            }
            agregar(Tipo::Numero, ini);
        } else if (Inicial(static_cast<unsigned char>(c))) {
            while (i < n && Interior(static_cast<unsigned char>(s[i]))) ++i;
            agregar(Tipo::Palabra, ini);
        } else {
            // Two-character operators are tried first; any other byte becomes a one-byte Simbolo,
            // so every pass of the loop advances at least one byte.
            static const std::string_view dobles[] = {"<=", ">=", "<>", "!=", "||", "!<", "!>", "=="};
            bool hecho = false;
            for (auto d : dobles)
                if (s.substr(i, 2) == d) {
                    i += 2;
                    hecho = true;
                    break;
                }
            if (!hecho) ++i;
            agregar(Tipo::Simbolo, ini);
        }
    }
    return r;
}

bool Significativo(const Token& t) { return t.tipo != Tipo::Espacio && t.tipo != Tipo::Comentario; }

// Only a to z change, so bytes from 0x80 up (UTF-8 letters) are left alone.
std::string MayusculasAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Both sides are folded with the same ASCII rule, so callers may pass the keyword in either case.
bool EsPalabra(const Token& t, std::string_view p) {
    if (t.tipo != Tipo::Palabra || t.texto.size() != p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char a = t.texto[i], b = p[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

bool EsSimbolo(const Token& t, std::string_view s) { return t.tipo == Tipo::Simbolo && t.texto == s; }

std::string ContenidoCadena(const Token& t) {
    std::string_view v = t.texto;
    // Takes off an N prefix and the surrounding quotes. For an open literal the last byte is kept
    // unless it is itself an apostrophe.
    if (!v.empty() && (v.front() == 'N' || v.front() == 'n')) v.remove_prefix(1);
    if (!v.empty() && v.front() == '\'') v.remove_prefix(1);
    if (!v.empty() && v.back() == '\'') v.remove_suffix(1);
    std::string r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        r += v[i];
        // Keeps one apostrophe of each doubled pair, so the content it''s becomes it's.
        if (v[i] == '\'' && i + 1 < v.size() && v[i + 1] == '\'') ++i;
    }
    return r;
}

// This is the inverse of ContenidoCadena: it's becomes 'it''s'.
std::string Citar(std::string_view contenido) {
    std::string r = "'";
    for (char c : contenido) {
        r += c;
        if (c == '\'') r += '\'';
    }
    return r + "'";
}

std::string NombreIdentificador(const Token& t) {
    std::string_view v = t.texto;
    if (t.tipo == Tipo::Delimitado && v.size() >= 2) {
        char cierre = v.front() == '[' ? ']' : v.front();
        // An open delimited name has no closing mark, so only the opening one is removed.
        v = v.substr(1, t.abierto ? v.size() - 1 : v.size() - 2);
        {
            std::string r;
            for (std::size_t i = 0; i < v.size(); ++i) {
                r += v[i];
                // A doubled closing mark turns back into one, so [a]]b] gives a]b and "x""y" gives
                // x"y.
                if (v[i] == cierre && i + 1 < v.size() && v[i + 1] == cierre) ++i;
            }
            return r;
        }
    }
    // Words and one-byte delimited tokens are returned exactly as written.
    return std::string(v);
}

// Always uses double quotes whatever the dialect, so a"b becomes "a""b".
std::string CitarNombreSql(std::string_view nombre) {
    std::string r = "\"";
    for (char c : nombre) {
        r += c;
        if (c == '"') r += '"';
    }
    return r + "\"";
}

// The text must hold exactly one significant token, a word or delimited name, that is not one of
// the listed statement keywords. For example, "[Pedidos] -- x" passes, while dbo.T fails because
// it is three tokens.
bool EsNombreSolo(std::string_view s) {
    int n = 0;
    for (const auto& k : Tokenizar(s)) {
        if (!Significativo(k)) continue;
        if (++n > 1 || (k.tipo != Tipo::Palabra && k.tipo != Tipo::Delimitado)) return false;
        for (const char* v : {"SELECT", "BEGIN", "COMMIT", "ROLLBACK", "END", "GO", "VACUUM", "ANALYZE", "REINDEX"})
            if (EsPalabra(k, v)) return false;
    }
    return n == 1;
}

std::string TablaUnica(std::string_view s) {
    std::vector<Token> t;
    for (const auto& k : Tokenizar(s))
        if (Significativo(k)) t.push_back(k);
    // Only statements whose first significant token is SELECT are considered.
    if (t.empty() || !EsPalabra(t[0], "SELECT")) return {};
    // d counts open parentheses, so a FROM inside a subquery of the select list is passed over.
    // The first FROM at depth 0 marks where the table name starts.
    int d = 0;
    std::size_t desde = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (EsSimbolo(t[i], "(")) ++d;
        else if (EsSimbolo(t[i], ")")) --d;
        else if (d == 0 && EsPalabra(t[i], "FROM")) {
            desde = i + 1;
            break;
        }
    }
    // desde stays 0 when no FROM was found; it cannot legitimately be 0 because index 0 holds
    // SELECT.
    if (desde == 0 || desde >= t.size()) return {};
    std::string nombre;
    std::size_t i = desde;
    // Reads a dotted name and keeps its last part, so FROM dbo.[Pedidos] gives Pedidos.
    while (i < t.size() && (t[i].tipo == Tipo::Palabra || t[i].tipo == Tipo::Delimitado)) {
        nombre = NombreIdentificador(t[i++]);
        if (i < t.size() && EsSimbolo(t[i], ".")) ++i;
        else break;
    }
    if (nombre.empty()) return {};
    // What may follow one table: an alias, hints, then the end or a clause of its own.
    d = 0;
    // Parentheses are counted again so hints such as WITH (NOLOCK) are passed over. A comma, JOIN
    // or UNION at depth 0 means a second table and gives "", while WHERE, ORDER or GROUP end the
    // scan.
    for (; i < t.size(); ++i) {
        if (EsSimbolo(t[i], "(")) ++d;
        else if (EsSimbolo(t[i], ")")) --d;
        else if (d == 0 && (EsSimbolo(t[i], ",") || EsPalabra(t[i], "JOIN") || EsPalabra(t[i], "UNION"))) return {};
        else if (d == 0 && (EsPalabra(t[i], "WHERE") || EsPalabra(t[i], "ORDER") || EsPalabra(t[i], "GROUP"))) break;
    }
    return nombre;
}

}  // namespace ixo::db::sql
