#include "data/platform/sqlite/translate.h"

#include <cstdio>
#include <initializer_list>

#include "common/texto.h"
#include "data/platform/lexico.h"
#include "data/platform/sqlite/errors.h"

namespace ixo::db::sqlite {

using sql::EsPalabra;
using sql::EsSimbolo;
using sql::Significativo;
using sql::Tipo;
using sql::Token;

namespace {

bool EsUnaDe(const Token& t, std::initializer_list<std::string_view> palabras) {
    for (auto p : palabras)
        if (EsPalabra(t, p)) return true;
    return false;
}

// SET options that only tune a SQL Server session.
bool EsOpcionSesion(const Token& t) {
    return EsUnaDe(t, {"NOCOUNT", "DATEFORMAT", "XACT_ABORT", "ANSI_NULLS", "ANSI_WARNINGS", "ANSI_PADDING",
                       "ANSI_NULL_DFLT_ON", "ANSI_DEFAULTS", "QUOTED_IDENTIFIER", "LANGUAGE", "LOCK_TIMEOUT",
                       "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "TRANSACTION", "DEADLOCK_PRIORITY", "TEXTSIZE",
                       "NUMERIC_ROUNDABORT", "DATEFIRST", "IMPLICIT_TRANSACTIONS"});
}

bool EsSugerenciaTabla(const Token& t) {
    return EsUnaDe(t, {"NOLOCK", "READUNCOMMITTED", "ROWLOCK", "UPDLOCK", "HOLDLOCK", "NOWAIT", "READPAST",
                       "TABLOCK", "TABLOCKX", "PAGLOCK", "XLOCK", "SERIALIZABLE", "REPEATABLEREAD", "READCOMMITTED"});
}

bool EsComparacion(const Token& t) {
    if (t.tipo != Tipo::Simbolo) return false;
    auto s = t.texto;
    return s == "=" || s == "<>" || s == "!=" || s == "<" || s == ">" || s == "<=" || s == ">=" || s == "==" ||
           s == "!<" || s == "!>";
}

// Indices of the significant tokens.
std::vector<std::size_t> Significativos(const std::vector<Token>& t) {
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (Significativo(t[i])) r.push_back(i);
    return r;
}

// ---- batch splitting ------------------------------------------------------------------------

struct EstadoSentencia {
    std::vector<const Token*> palabras;  // first significant tokens (up to 3)
    const Token* previo = nullptr;       // last significant token
    bool vacia = true;
    bool esTrigger = false;              // CREATE [TEMP] TRIGGER
    bool cuerpo = false;                 // its BEGIN has been seen
    int bloque = 0;                      // BEGIN/CASE ... END nesting inside the body
    bool valores = false;                // INSERT ... VALUES seen at depth 0
    bool principal = false;              // WITH ...: the statement after the CTEs has begun
    int profundidad = 0;

    void Reiniciar() { *this = EstadoSentencia{}; }
    bool Comienza(std::string_view w) const { return !palabras.empty() && EsPalabra(*palabras[0], w); }
    // Inside a trigger whose body has not been closed yet: nothing splits there.
    bool TriggerAbierto() const { return esTrigger && !(cuerpo && bloque == 0); }
    void Agregar(const Token& t) {
        vacia = false;
        if (palabras.size() < 3) {
            palabras.push_back(&t);
            if (Comienza("CREATE") && !esTrigger) {
                if ((palabras.size() == 2 && EsPalabra(t, "TRIGGER")) ||
                    (palabras.size() == 3 && EsUnaDe(*palabras[1], {"TEMP", "TEMPORARY"}) && EsPalabra(t, "TRIGGER")))
                    esTrigger = true;
            }
        }
        if (esTrigger && profundidad == 0) {
            if (EsPalabra(t, "BEGIN") || (cuerpo && EsPalabra(t, "CASE"))) {
                cuerpo = true;
                ++bloque;
            } else if (cuerpo && bloque > 0 && EsPalabra(t, "END")) {
                --bloque;
            }
        }
        if (profundidad == 0 && EsPalabra(t, "VALUES")) valores = true;
        if (profundidad == 0 && Comienza("WITH") && EsUnaDe(t, {"SELECT", "INSERT", "UPDATE", "DELETE"})) principal = true;
        if (EsSimbolo(t, "(")) ++profundidad;
        if (EsSimbolo(t, ")") && profundidad > 0) --profundidad;
        previo = &t;
    }
};

// Whether a line break before token k of `t` starts a new statement.
bool EmpiezaSentencia(const std::vector<Token>& t, std::size_t k, const EstadoSentencia& e) {
    if (e.vacia || e.TriggerAbierto() || e.profundidad > 0) return false;
    const Token& w = t[k];
    if (w.tipo != Tipo::Palabra) return false;
    std::size_t sig = k + 1;
    while (sig < t.size() && !Significativo(t[sig])) ++sig;
    const Token* siguiente = sig < t.size() ? &t[sig] : nullptr;
    if (siguiente && EsSimbolo(*siguiente, "(")) return false;  // a function call
    bool sesion = e.Comienza("SET") && e.palabras.size() > 1 && EsOpcionSesion(*e.palabras[1]);
    if (e.previo && !sesion) {
        const Token& p = *e.previo;
        if (p.tipo == Tipo::Simbolo && !EsSimbolo(p, ")")) return false;  // an operator or a comma waits for more
        if (EsUnaDe(p, {"ON", "OF", "BEFORE", "AFTER", "FOR", "INSTEAD", "INTO", "FROM", "JOIN", "THEN", "ELSE", "AND",
                        "OR", "NOT", "BY", "AS", "WHERE", "SET", "SELECT", "WHEN", "CASE", "DISTINCT", "HAVING", "IS",
                        "LIKE", "BETWEEN"}))
            return false;
        // Words that only a query can follow.
        if (EsPalabra(w, "SELECT") && EsUnaDe(p, {"UNION", "ALL", "EXCEPT", "INTERSECT", "EXISTS", "IN"})) return false;
    }
    // WITH x AS (...) and the statement that reads x are one statement, on one line or two.
    if (e.Comienza("WITH") && !e.principal && EsUnaDe(w, {"SELECT", "INSERT", "UPDATE", "DELETE"})) return false;
    if (EsUnaDe(w, {"INSERT", "UPDATE", "DELETE", "ALTER", "CREATE", "DROP", "TRUNCATE", "COMMIT", "ROLLBACK", "BEGIN",
                    "GO", "PRAGMA", "DECLARE", "EXEC", "EXECUTE", "PRINT", "USE", "SAVE"}))
        return true;
    if (EsPalabra(w, "SET")) return siguiente && EsOpcionSesion(*siguiente);
    if (EsPalabra(w, "SELECT")) {
        if ((e.Comienza("INSERT") || e.Comienza("REPLACE")) && !e.valores) return false;  // INSERT ... SELECT
        if (e.Comienza("CREATE")) return false;
        return true;
    }
    return false;
}

// ---- dates ---------------------------------------------------------------------------------

bool Digitos(std::string_view s, std::size_t pos, std::size_t n, int& v) {
    if (pos + n > s.size()) return false;
    v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return true;
}

// " hh:mm[:ss]" at pos up to the end; fills f.
bool Hora(std::string_view s, std::size_t pos, FechaHora& f) {
    if (pos == s.size()) return true;
    if (s[pos] != ' ') return false;
    ++pos;
    if (!Digitos(s, pos, 2, f.hora) || pos + 2 >= s.size() || s[pos + 2] != ':' || !Digitos(s, pos + 3, 2, f.minuto)) return false;
    pos += 5;
    if (pos == s.size()) return true;
    if (s[pos] != ':' || !Digitos(s, pos + 1, 2, f.segundo)) return false;
    return pos + 3 == s.size();
}

std::optional<FechaHora> DiaMesAnio(std::string_view s, bool flexible) {
    FechaHora f;
    std::size_t b1 = s.find('/');
    if (b1 == std::string_view::npos) return std::nullopt;
    std::size_t b2 = s.find('/', b1 + 1);
    if (b2 == std::string_view::npos) return std::nullopt;
    std::size_t finFecha = s.find(' ', b2);
    if (finFecha == std::string_view::npos) finFecha = s.size();
    std::size_t ld = b1, lm = b2 - b1 - 1, la = finFecha - b2 - 1;
    bool estricto = ld == 2 && lm == 2 && la == 4;
    if (!estricto && !(flexible && ld >= 1 && ld <= 2 && lm >= 1 && lm <= 2 && (la == 4 || la == 2))) return std::nullopt;
    if (!Digitos(s, 0, ld, f.dia) || !Digitos(s, b1 + 1, lm, f.mes) || !Digitos(s, b2 + 1, la, f.anio)) return std::nullopt;
    if (la == 2) f.anio = FechaHora::AnioDeDosCifras(f.anio);
    if (!Hora(s, finFecha, f) || !f.Valida()) return std::nullopt;
    return f;
}

}  // namespace

std::optional<std::string> FechaIsoDeLiteral(std::string_view c, bool columnaFecha) {
    if (auto f = DiaMesAnio(c, columnaFecha)) return f->Iso();
    if (!columnaFecha) return std::nullopt;
    if (c.empty()) return std::string("1900-01-01 00:00:00");
    // YYYYMMDD, ISO (with "T" or fractions of a second), DD/MM/YYYY hh:mm:ss.fff.
    if (auto f = FechaHora::Parse(c); f && f->Valida()) return f->Iso();
    return std::nullopt;
}

std::vector<std::string> DividirLote(std::string_view lote) {
    std::vector<Token> t = sql::Tokenizar(lote);
    std::vector<std::string> r;
    EstadoSentencia e;
    std::size_t inicio = 0;  // byte offset of the current statement
    std::size_t pos = 0;     // byte offset of token k
    auto cortar = [&](std::size_t fin) {
        std::string s = texto::Recortar(std::string(lote.substr(inicio, fin - inicio)));
        // Recortar trims blanks only; line breaks and tabs at the ends go too.
        std::size_t a = 0, b = s.size();
        while (a < b && (s[a] == '\r' || s[a] == '\n' || s[a] == '\t' || s[a] == ' ')) ++a;
        while (b > a && (s[b - 1] == '\r' || s[b - 1] == '\n' || s[b - 1] == '\t' || s[b - 1] == ' ')) --b;
        if (b > a) r.push_back(s.substr(a, b - a));
    };
    for (std::size_t k = 0; k < t.size(); ++k) {
        const Token& tk = t[k];
        if (!Significativo(tk)) {
            if (tk.saltoDeLinea) {
                std::size_t sig = k + 1, posSig = pos + tk.texto.size();
                while (sig < t.size() && !Significativo(t[sig])) posSig += t[sig].texto.size(), ++sig;
                if (sig < t.size() && EmpiezaSentencia(t, sig, e)) {
                    cortar(pos);
                    inicio = posSig;
                    e.Reiniciar();
                }
            }
        } else if (EsSimbolo(tk, ";") && e.profundidad == 0 && !e.TriggerAbierto()) {
            cortar(pos);
            inicio = pos + 1;
            e.Reiniciar();
        } else {
            e.Agregar(tk);
        }
        pos += tk.texto.size();
    }
    cortar(lote.size());
    return r;
}

namespace {

// Refuses a form this translation cannot carry over faithfully: SQL Server's syntax error
// (native 102) naming the construct, so a statement never runs with a different meaning.
[[noreturn]] void Rechazar(std::string_view cerca, std::string_view construccion) {
    DbError e;
    e.Number = hr::SyntaxError;
    e.SQLState = "42000";
    e.NativeError = nativo::Sintaxis;
    e.Description = "Incorrect syntax near '" + std::string(cerca) + "': the embedded database does not translate " +
                    std::string(construccion) + ".";
    e.Source = kOrigen;
    throw FalloProveedor(e);
}

// A literal, name or block comment left open runs to the end of the statement, so whatever
// the translation added after it would land inside it. SQL Server refuses such a statement
// (105, 113); so does the translation, before anything runs.
void ExigirCerrados(const std::vector<Token>& t) {
    for (const Token& k : t) {
        if (!k.abierto) continue;
        DbError e;
        e.Number = hr::SyntaxError;
        e.SQLState = "42000";
        if (k.tipo == Tipo::Comentario) {
            e.NativeError = nativo::ComentarioSinCerrar;
            e.Description = "Missing end comment mark '*/'.";
        } else {
            e.NativeError = nativo::ComillaSinCerrar;
            e.Description = "Unclosed quotation mark after the character string '" +
                            std::string(k.texto.substr(k.texto.find_first_of("'[\"") + 1)) + "'.";
        }
        e.Source = kOrigen;
        throw FalloProveedor(e);
    }
}

// A text compared with a date that is no date: SQL Server's conversion error 241.
[[noreturn]] void ConversionFallida(std::string_view literal) {
    DbError e;
    e.Number = -2147217913;  // 80040E07, data type mismatch
    e.SQLState = "22007";
    e.NativeError = 241;
    e.Description = "Conversion failed when converting date and/or time from character string (" + std::string(literal) + ").";
    e.Source = kOrigen;
    throw FalloProveedor(e);
}

// What an expression yields, as far as the text and the catalogue tell.
enum class Valor { Desconocido, Texto, Numero, Fecha };

Valor ValorDeDato(TipoDato d) {
    switch (d) {
        case TipoDato::Texto: return Valor::Texto;
        case TipoDato::Fecha: return Valor::Fecha;
        case TipoDato::Entero: case TipoDato::Doble: case TipoDato::Moneda: case TipoDato::Booleano: return Valor::Numero;
        default: return Valor::Desconocido;
    }
}

Valor ValorDeTipoSql(const Token& t) {
    if (t.tipo != Tipo::Palabra) return Valor::Desconocido;
    return ValorDeDato(TipoDeDeclaracion(t.texto));
}

// Words that end an operand: clauses, logical and set operators. LEFT and RIGHT are functions
// when a "(" follows.
bool Reservada(const Token& t) {
    return EsUnaDe(t, {"AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN", "ESCAPE", "EXISTS", "SELECT", "FROM", "WHERE",
                       "ON", "JOIN", "INNER", "OUTER", "CROSS", "FULL", "GROUP", "ORDER", "BY", "HAVING", "AS", "SET",
                       "VALUES", "WHEN", "THEN", "ELSE", "END", "CASE", "UNION", "ALL", "DISTINCT", "TOP", "ASC", "DESC",
                       "COLLATE", "WITH", "INTO", "UPDATE", "DELETE", "INSERT", "LIMIT", "EXCEPT", "INTERSECT", "OPTION",
                       "PERCENT", "TIES", "OUTPUT", "DEFAULT", "LEFT", "RIGHT", "GLOB", "USING", "NATURAL"});
}

struct RefTabla {
    std::string nombre, alias;
    const std::vector<ColumnaDeclarada>* columnas = nullptr;
};

// A SQL Server LIKE pattern as a GLOB pattern that matches the same texts, letter case
// ignored as SQL Server's default collation ignores it: % -> *, _ -> ?, a letter -> [aA], a
// class [..] keeps its members and gets the other case of each letter, * and ? stand for
// themselves. std::nullopt for a class left open.
std::optional<std::string> PatronGlob(std::string_view p) {
    auto otraLetra = [](char c) -> char {
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
        return 0;
    };
    std::string r;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        if (c == '%') r += '*';
        else if (c == '_') r += '?';
        else if (c == '*' || c == '?') r += std::string("[") + c + "]";
        else if (c == '[') {
            std::size_t fin = p.find(']', i + 2);
            if (fin == std::string_view::npos) return std::nullopt;
            std::string_view clase = p.substr(i + 1, fin - i - 1);
            std::string dentro;
            std::size_t k = 0;
            if (!clase.empty() && clase[0] == '^') dentro += '^', k = 1;
            std::string extra;
            for (; k < clase.size(); ++k) {
                dentro += clase[k];
                if (k + 2 < clase.size() && clase[k + 1] == '-') {
                    // a range: the same range in the other case, when both ends are letters
                    char a = clase[k], b = clase[k + 2];
                    dentro += clase.substr(k + 1, 2);
                    if (otraLetra(a) && otraLetra(b)) extra += std::string(1, otraLetra(a)) + "-" + otraLetra(b);
                    k += 2;
                } else if (char o = otraLetra(clase[k])) {
                    extra += o;
                }
            }
            r += "[" + dentro + extra + "]";
            i = fin;
        } else if (char o = otraLetra(c)) {
            r += std::string("[") + c + o + "]";
        } else {
            r += c;
        }
    }
    return r;
}

struct Traductor {
    const OpcionesTraduccion& op;
    std::vector<Token> t;
    std::vector<std::size_t> sig;
    std::vector<std::string> salida;     // replacement text per token
    std::vector<std::string> antes;      // text added before a token
    std::vector<std::string> despues;    // text added after a token
    std::vector<std::string> limites;    // LIMIT clauses, after everything else added to a token
    std::vector<int> profundidad;        // parenthesis depth before each token
    // Column a token's literal is bound for (INSERT values / UPDATE SET / INSERT ... SELECT), and
    // whether it is in such a value at all.
    std::vector<const ColumnaDeclarada*> columnaDe;
    std::vector<char> enValor;
    std::vector<RefTabla> tablas;        // every table the statement names, with its alias

    explicit Traductor(std::string_view s, const OpcionesTraduccion& o) : op(o), t(sql::Tokenizar(s)) {
        sig = Significativos(t);
        salida.reserve(t.size());
        for (auto& x : t) salida.emplace_back(x.texto);
        antes.assign(t.size(), {});
        despues.assign(t.size(), {});
        limites.assign(t.size(), {});
        columnaDe.assign(t.size(), nullptr);
        enValor.assign(t.size(), 0);
        profundidad.assign(t.size(), 0);
        int d = 0;
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (EsSimbolo(t[i], ")") && d > 0) --d;
            profundidad[i] = d;
            if (EsSimbolo(t[i], "(")) ++d;
        }
    }

    const Token& S(std::size_t j) const { return t[sig[j]]; }
    bool HaySig(std::size_t j) const { return j < sig.size(); }
    int Prof(std::size_t j) const { return profundidad[sig[j]]; }

    // Position (in sig) of the ")" matching the "(" at sig position j, or sig.size().
    std::size_t Cierre(std::size_t j) const {
        int d = 0;
        for (std::size_t m = j; m < sig.size(); ++m) {
            if (EsSimbolo(S(m), "(")) ++d;
            else if (EsSimbolo(S(m), ")") && --d == 0) return m;
        }
        return sig.size();
    }
    // Position of the "(" matching the ")" at j, or sig.size().
    std::size_t Apertura(std::size_t j) const {
        int d = 0;
        for (std::size_t m = j + 1; m-- > 0;) {
            if (EsSimbolo(S(m), ")")) ++d;
            else if (EsSimbolo(S(m), "(") && --d == 0) return m;
        }
        return sig.size();
    }
    // The END of the CASE at j (nested CASEs counted), or sig.size().
    std::size_t FinCase(std::size_t j) const {
        int d = 0;
        for (std::size_t m = j; m < sig.size(); ++m) {
            if (EsPalabra(S(m), "CASE")) ++d;
            else if (EsPalabra(S(m), "END") && --d == 0) return m;
        }
        return sig.size();
    }
    std::size_t InicioCase(std::size_t j) const {
        int d = 0;
        for (std::size_t m = j + 1; m-- > 0;) {
            if (EsPalabra(S(m), "END")) ++d;
            else if (EsPalabra(S(m), "CASE") && --d == 0) return m;
        }
        return sig.size();
    }

    void Borrar(std::size_t desdeTok, std::size_t hastaTok) {  // token indices, inclusive
        for (std::size_t i = desdeTok; i <= hastaTok && i < t.size(); ++i) salida[i].clear();
    }

    std::string Unir() const {
        std::string r;
        for (std::size_t i = 0; i < t.size(); ++i) {
            std::string pieza = antes[i] + salida[i] + despues[i] + limites[i];
            // Two literals brought together (''N'x' without its N) would read as one.
            if (!r.empty() && r.back() == '\'' && !pieza.empty() && pieza.front() == '\'') r += ' ';
            r += pieza;
        }
        return r;
    }

    std::optional<Clase> Verbo() const {
        if (sig.empty()) return Clase::Nada;
        const Token& w0 = S(0);
        std::size_t n = sig.size();
        auto palabraEn = [&](std::size_t j, std::initializer_list<std::string_view> ps) { return HaySig(j) && EsUnaDe(S(j), ps); };
        if (EsPalabra(w0, "BEGIN")) {
            if (n == 1 || palabraEn(1, {"TRAN", "TRANSACTION", "DEFERRED", "IMMEDIATE", "EXCLUSIVE", "DISTRIBUTED"}))
                return Clase::Iniciar;
        }
        if (EsPalabra(w0, "COMMIT") || (EsPalabra(w0, "END") && (n == 1 || palabraEn(1, {"TRAN", "TRANSACTION"}))))
            return Clase::Confirmar;
        if (EsPalabra(w0, "ROLLBACK")) {
            bool aPunto = palabraEn(1, {"TO"}) || (palabraEn(1, {"TRAN", "TRANSACTION", "WORK"}) && palabraEn(2, {"TO"}));
            return aPunto ? Clase::Otra : Clase::Deshacer;
        }
        if (EsPalabra(w0, "SET") && HaySig(1) && EsOpcionSesion(S(1))) return Clase::Nada;
        if (EsPalabra(w0, "GO") && n == 1) return Clase::Nada;
        if (EsPalabra(w0, "ALTER") && palabraEn(1, {"TABLE"})) {
            for (std::size_t j = 2; j + 1 < n; ++j)
                if (EsUnaDe(S(j), {"ENABLE", "DISABLE"}) && EsPalabra(S(j + 1), "TRIGGER")) return Clase::Nada;
        }
        return std::nullopt;
    }

    Clase ClaseDeConsulta() const {
        const Token& w0 = S(0);
        if (EsUnaDe(w0, {"INSERT", "UPDATE", "DELETE", "REPLACE"})) return Clase::Accion;
        if (EsPalabra(w0, "WITH")) {
            // The statement after the common table expressions decides.
            for (std::size_t j = 1; j < sig.size(); ++j)
                if (Prof(j) == 0 && EsUnaDe(S(j), {"INSERT", "UPDATE", "DELETE", "REPLACE"})) return Clase::Accion;
            return Clase::Consulta;
        }
        if (EsUnaDe(w0, {"SELECT", "VALUES", "PRAGMA", "EXPLAIN"})) return Clase::Consulta;
        if (EsSimbolo(w0, "(")) return Clase::Consulta;  // (SELECT ...) UNION ...
        return Clase::Otra;
    }

    void QuitarEsquemaDbo() {
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            bool dbo = EsPalabra(t[i], "dbo") || (t[i].tipo == Tipo::Delimitado && sql::MayusculasAscii(sql::NombreIdentificador(t[i])) == "DBO");
            if (dbo && EsSimbolo(t[i + 1], ".") && (i == 0 || !EsSimbolo(t[i - 1], "."))) {
                salida[i].clear();
                salida[i + 1].clear();
            }
        }
    }

    // SQLite reads [x] but knows no ]] inside it: such a name is written "x]y" instead.
    void NombresConCorchete() {
        for (std::size_t i = 0; i < t.size(); ++i)
            if (t[i].tipo == Tipo::Delimitado && t[i].texto.front() == '[' && t[i].texto.find("]]") != std::string_view::npos &&
                !salida[i].empty())
                salida[i] = sql::CitarNombreSql(sql::NombreIdentificador(t[i]));
    }

    void QuitarSugerencias() {
        for (std::size_t j = 0; j < sig.size(); ++j) {
            std::size_t abre = sig.size();
            if (EsPalabra(S(j), "WITH") && HaySig(j + 1) && EsSimbolo(S(j + 1), "(")) abre = j + 1;
            else if (EsSimbolo(S(j), "(") && j > 0 && (S(j - 1).tipo == Tipo::Palabra || S(j - 1).tipo == Tipo::Delimitado) &&
                     HaySig(j + 1) && EsSugerenciaTabla(S(j + 1)) && !EsUnaDe(S(j - 1), {"VALUES", "IN"}))
                abre = j;
            if (abre == sig.size()) continue;
            std::size_t cierra = Cierre(abre);
            if (cierra == sig.size() || cierra == abre + 1) continue;
            bool soloSugerencias = true;
            for (std::size_t m = abre + 1; m < cierra; ++m)
                if (!EsSugerenciaTabla(S(m)) && !EsSimbolo(S(m), ",")) soloSugerencias = false;
            if (!soloSugerencias) continue;
            Borrar(sig[j], sig[cierra]);
            j = cierra;
        }
    }

    void Funciones() {
        static const std::string ahora = "(datetime('now','localtime'))";
        for (std::size_t j = 0; j < sig.size(); ++j) {
            const Token& w = S(j);
            if (w.tipo != Tipo::Palabra) continue;
            bool llamada = HaySig(j + 1) && EsSimbolo(S(j + 1), "(");
            bool calificada = j > 0 && EsSimbolo(S(j - 1), ".");
            if (calificada) continue;
            if (EsPalabra(w, "CURRENT_TIMESTAMP") && !llamada) {
                salida[sig[j]] = ahora;
                continue;
            }
            if (!llamada) continue;
            if (EsPalabra(w, "GETDATE")) {
                std::size_t c = Cierre(j + 1);
                if (c == j + 2 && c < sig.size()) {  // getDate() closed, not a bare "getDate("
                    Borrar(sig[j], sig[c]);
                    salida[sig[j]] = ahora;
                }
            } else if (EsPalabra(w, "LEN")) {
                std::size_t c = Cierre(j + 1);
                if (c < sig.size()) {
                    salida[sig[j]] = "length(rtrim";
                    despues[sig[c]] += ")";
                }
            } else if (EsPalabra(w, "ISNULL")) {
                salida[sig[j]] = "ifnull";
            } else if (EsPalabra(w, "SUBSTRING")) {
                salida[sig[j]] = "substr";
            }
        }
    }

    // Last significant token before sig position j, as a token index (for text added after it).
    std::size_t TokenPrevio(std::size_t j) const { return j > 0 ? sig[j - 1] : 0; }

    // Whether the SELECT at j is one member of a UNION / EXCEPT / INTERSECT, and where that
    // member ends: at the compound operator after it or, for the last member, at the ORDER BY
    // of the whole compound, the ")" that closes its group, or the end.
    bool MiembroDeCompuesta(std::size_t j, std::size_t& fin) const {
        const int d = Prof(j);
        bool miembro = false;
        for (std::size_t m = j; m-- > 0;) {
            if (Prof(m) < d) break;
            if (Prof(m) == d && EsUnaDe(S(m), {"UNION", "EXCEPT", "INTERSECT"})) {
                miembro = true;
                break;
            }
        }
        std::size_t grupo = sig.size(), orden = sig.size();
        for (std::size_t m = j + 1; m < sig.size(); ++m) {
            if (Prof(m) < d) {
                grupo = m;
                break;
            }
            if (Prof(m) != d) continue;
            if (EsUnaDe(S(m), {"UNION", "EXCEPT", "INTERSECT"})) {
                fin = m;
                return true;
            }
            if (EsPalabra(S(m), "ORDER") && orden == sig.size()) orden = m;
        }
        fin = orden < grupo ? orden : grupo;
        return miembro;
    }

    void Top() {
        // A parenthesised member of a compound is no query of its own in SQLite: it is read
        // from, "(SELECT ...) UNION ..." becoming "SELECT * FROM (SELECT ...) UNION ...".
        for (std::size_t j = 0; j + 1 < sig.size(); ++j) {
            if (!EsSimbolo(S(j), "(") || !EsPalabra(S(j + 1), "SELECT")) continue;
            bool lugarDeConsulta = j == 0 || EsUnaDe(S(j - 1), {"UNION", "EXCEPT", "INTERSECT"}) ||
                                   (EsPalabra(S(j - 1), "ALL") && j >= 2 && EsPalabra(S(j - 2), "UNION"));
            std::size_t c = Cierre(j);
            bool siguenMiembros = c + 1 < sig.size() && EsUnaDe(S(c + 1), {"UNION", "EXCEPT", "INTERSECT"});
            if (lugarDeConsulta && (j > 0 || siguenMiembros)) antes[sig[j]] += "SELECT * FROM ";
        }
        struct Pendiente { int profundidad; std::string limite; };
        std::vector<Pendiente> pila;
        std::size_t ultimoSig = sig.empty() ? 0 : sig.back();
        for (std::size_t j = 0; j < sig.size(); ++j) {
            const Token& w = S(j);
            std::size_t i = sig[j];
            if (EsSimbolo(w, ")")) {
                while (!pila.empty() && pila.back().profundidad > profundidad[i]) {
                    // the SELECT inside these parentheses ends here
                    limites[TokenPrevio(j)] += " LIMIT " + pila.back().limite;
                    pila.pop_back();
                }
                continue;
            }
            if (!EsPalabra(w, "SELECT")) continue;
            std::size_t k = j + 1;
            if (HaySig(k) && EsUnaDe(S(k), {"DISTINCT", "ALL"})) ++k;
            if (!HaySig(k) || !EsPalabra(S(k), "TOP")) continue;
            std::string n;
            std::size_t fin = k;
            if (HaySig(k + 1) && S(k + 1).tipo == Tipo::Numero) {
                n = std::string(S(k + 1).texto);
                fin = k + 1;
            } else if (HaySig(k + 3) && EsSimbolo(S(k + 1), "(") && S(k + 2).tipo == Tipo::Numero && EsSimbolo(S(k + 3), ")")) {
                n = std::string(S(k + 2).texto);
                fin = k + 3;
            } else {
                Rechazar(HaySig(k + 1) ? S(k + 1).texto : S(k).texto, "TOP with anything but a whole number");
            }
            if (n.find_first_not_of("0123456789") != std::string::npos) Rechazar(n, "TOP with anything but a whole number");
            if (HaySig(fin + 1) && EsPalabra(S(fin + 1), "PERCENT")) Rechazar("PERCENT", "TOP ... PERCENT");
            if (HaySig(fin + 2) && EsPalabra(S(fin + 1), "WITH") && EsPalabra(S(fin + 2), "TIES"))
                Rechazar("TIES", "TOP ... WITH TIES");
            // Remove "TOP n" and the blank after it.
            std::size_t hasta = sig[fin];
            if (hasta + 1 < t.size() && t[hasta + 1].tipo == Tipo::Espacio) ++hasta;
            Borrar(sig[k], hasta);
            std::size_t finMiembro;
            if (MiembroDeCompuesta(j, finMiembro)) {
                // LIMIT would end the whole compound: the member becomes a query read from.
                antes[sig[j]] += "SELECT * FROM (";
                limites[TokenPrevio(finMiembro)] += " LIMIT " + n + ")";
            } else {
                pila.push_back({profundidad[sig[j]], n});
            }
            j = fin;
        }
        while (!pila.empty()) {
            limites[ultimoSig] += " LIMIT " + pila.back().limite;
            pila.pop_back();
        }
    }

    const ColumnaDeclarada* Buscar(const std::vector<ColumnaDeclarada>* cols, std::string_view nombre) const {
        if (!cols) return nullptr;
        for (const auto& c : *cols)
            if (texto::IgualesSinMayusculas(c.nombre, nombre)) return &c;
        return nullptr;
    }

    // Name of the table at sig position j (a.b.c takes c); sets j past it.
    std::string NombreTabla(std::size_t& j) const {
        std::string nombre;
        while (HaySig(j) && (S(j).tipo == Tipo::Palabra || S(j).tipo == Tipo::Delimitado)) {
            nombre = sql::NombreIdentificador(S(j));
            ++j;
            if (HaySig(j) && EsSimbolo(S(j), ".")) ++j;
            else break;
        }
        return nombre;
    }

    // ---- tables and the types of expressions ----

    void ReunirTablas() {
        for (std::size_t j = 0; j < sig.size(); ++j) {
            if (!EsUnaDe(S(j), {"FROM", "JOIN", "UPDATE", "INTO"})) continue;
            const bool lista = EsPalabra(S(j), "FROM");
            std::size_t k = j + 1;
            for (;;) {
                RefTabla r;
                if (HaySig(k) && EsSimbolo(S(k), "(")) {
                    k = Cierre(k) + 1;  // a derived table: its alias names no catalogued columns
                } else {
                    r.nombre = NombreTabla(k);
                    if (r.nombre.empty()) break;
                    if (op.catalogo) r.columnas = op.catalogo->Columnas(r.nombre);
                }
                if (HaySig(k) && EsPalabra(S(k), "AS")) ++k;
                if (HaySig(k) && (S(k).tipo == Tipo::Delimitado || (S(k).tipo == Tipo::Palabra && !Reservada(S(k)))) &&
                    !(HaySig(k + 1) && EsSimbolo(S(k + 1), "(")))
                    r.alias = sql::NombreIdentificador(S(k++));
                tablas.push_back(r);
                if (HaySig(k + 1) && EsPalabra(S(k), "WITH") && EsSimbolo(S(k + 1), "(")) k = Cierre(k + 1) + 1;
                if (HaySig(k) && EsSimbolo(S(k), "(") && k > 0 && !EsSimbolo(S(k - 1), ")")) k = Cierre(k) + 1;  // (NOLOCK)
                if (!lista || !HaySig(k) || !EsSimbolo(S(k), ",")) break;
                ++k;
            }
        }
    }

    // The declared column that the sig range [a, b) names, when it is a plain column reference
    // and the statement's tables tell one type for it.
    const ColumnaDeclarada* Columna(std::size_t a, std::size_t b) const {
        std::vector<std::string> partes;
        for (std::size_t m = a; m < b; ++m) {
            bool nombre = S(m).tipo == Tipo::Palabra || S(m).tipo == Tipo::Delimitado;
            if ((m - a) % 2 == 0 ? !nombre : !EsSimbolo(S(m), ".")) return nullptr;
            if (nombre) partes.push_back(sql::NombreIdentificador(S(m)));
        }
        if (partes.empty() || (b - a) % 2 == 0) return nullptr;
        if (S(a).tipo == Tipo::Palabra && (Reservada(S(a)) || EsPalabra(S(a), "NULL"))) return nullptr;
        const std::string& col = partes.back();
        const ColumnaDeclarada* r = nullptr;
        for (const auto& tb : tablas) {
            if (partes.size() > 1) {
                const std::string& q = partes[partes.size() - 2];
                if (!texto::IgualesSinMayusculas(tb.alias, q) && !texto::IgualesSinMayusculas(tb.nombre, q)) continue;
            }
            const ColumnaDeclarada* c = Buscar(tb.columnas, col);
            if (!c) continue;
            if (r && ValorDeDato(r->dato) != ValorDeDato(c->dato)) return nullptr;  // two tables disagree
            r = c;
        }
        return r;
    }

    // Whether the token at j ends an operand (scanning within one expression).
    bool Limite(std::size_t j) const {
        const Token& k = S(j);
        if (k.tipo == Tipo::Simbolo) return EsSimbolo(k, ",") || EsSimbolo(k, ";") || EsComparacion(k);
        if (k.tipo != Tipo::Palabra) return false;
        if (EsUnaDe(k, {"LEFT", "RIGHT"})) return !(HaySig(j + 1) && EsSimbolo(S(j + 1), "("));
        return Reservada(k) && !EsPalabra(k, "CASE") && !EsPalabra(k, "END");
    }

    // End (exclusive) of the expression that starts at a.
    std::size_t FinExpresion(std::size_t a) const {
        std::size_t m = a;
        while (m < sig.size()) {
            if (EsSimbolo(S(m), "(")) {
                m = Cierre(m) + 1;
                continue;
            }
            if (EsSimbolo(S(m), ")")) break;
            if (EsPalabra(S(m), "CASE")) {
                m = FinCase(m) + 1;
                continue;
            }
            if (EsPalabra(S(m), "END") || Limite(m)) break;
            ++m;
        }
        return std::min(m, sig.size());
    }

    // Start of the expression that ends just before b.
    std::size_t InicioExpresion(std::size_t b) const {
        std::size_t m = b;
        while (m > 0) {
            const Token& k = S(m - 1);
            // The number of TOP n / TOP (n) is no operand.
            if (k.tipo == Tipo::Numero && m >= 2 && EsPalabra(S(m - 2), "TOP")) break;
            if (EsSimbolo(k, ")")) {
                std::size_t o = Apertura(m - 1);
                if (o == sig.size()) break;
                if (o > 0 && EsPalabra(S(o - 1), "TOP")) break;
                m = o;
                if (m > 0 && S(m - 1).tipo == Tipo::Palabra && (!Reservada(S(m - 1)) || EsUnaDe(S(m - 1), {"LEFT", "RIGHT"})))
                    --m;  // a function call
                continue;
            }
            if (EsSimbolo(k, "(")) break;
            if (EsPalabra(k, "END")) {
                std::size_t c = InicioCase(m - 1);
                if (c == sig.size()) break;
                m = c;
                continue;
            }
            if (EsPalabra(k, "CASE") || Limite(m - 1)) break;
            --m;
        }
        return m;
    }

    // Binary + and - at the top level of [a, b): the operand before them has ended.
    std::vector<std::size_t> Sumas(std::size_t a, std::size_t b) const {
        std::vector<std::size_t> r;
        int d = 0, casos = 0;
        bool operando = false;
        for (std::size_t m = a; m < b; ++m) {
            const Token& k = S(m);
            if (EsSimbolo(k, "(")) ++d;
            else if (EsSimbolo(k, ")")) --d;
            else if (EsPalabra(k, "CASE")) ++casos;
            else if (EsPalabra(k, "END")) --casos;
            if (d == 0 && casos == 0 && (EsSimbolo(k, "+") || EsSimbolo(k, "-")) && operando) {
                r.push_back(m);
                operando = false;
                continue;
            }
            operando = !(k.tipo == Tipo::Simbolo && !EsSimbolo(k, ")"));
        }
        return r;
    }

    Valor TipoFuncion(std::size_t a, std::size_t c) const {  // name at a, "(" at a+1, ")" at c
        const Token& f = S(a);
        if (EsUnaDe(f, {"LTRIM", "RTRIM", "UPPER", "LOWER", "SUBSTRING", "SUBSTR", "LEFT", "RIGHT", "REPLACE", "STR",
                        "CHAR", "NCHAR", "SPACE", "REPLICATE", "TRIM", "REVERSE"}))
            return Valor::Texto;
        if (EsUnaDe(f, {"COUNT", "SUM", "AVG", "LEN", "LENGTH", "DATEDIFF", "CHARINDEX", "ABS", "ROUND", "FLOOR",
                        "CEILING", "DATEPART", "YEAR", "MONTH", "DAY", "ASCII"}))
            return Valor::Numero;
        if (EsUnaDe(f, {"GETDATE", "DATEADD"})) return Valor::Fecha;
        if (EsUnaDe(f, {"MAX", "MIN", "ISNULL", "COALESCE", "IFNULL", "NULLIF"})) {
            std::size_t fin = a + 2;
            while (fin < c && !(Prof(fin) == Prof(a + 1) + 1 && EsSimbolo(S(fin), ","))) ++fin;
            return TipoExpresion(a + 2, fin);
        }
        if (EsPalabra(f, "CONVERT") && a + 2 < c) return ValorDeTipoSql(S(a + 2));
        if (EsPalabra(f, "CAST")) {
            for (std::size_t m = c; m-- > a + 2;)
                if (EsPalabra(S(m), "AS") && Prof(m) == Prof(a + 1) + 1) return m + 1 < c ? ValorDeTipoSql(S(m + 1)) : Valor::Desconocido;
        }
        return Valor::Desconocido;
    }

    Valor TipoExpresion(std::size_t a, std::size_t b) const {
        if (a >= b || b > sig.size()) return Valor::Desconocido;
        // Leading signs change no type; skipped here, not one recursion each (a long run of
        // them made this cubic).
        while (b - a > 1 && (EsSimbolo(S(a), "-") || EsSimbolo(S(a), "+"))) ++a;
        if (b - a == 1) {
            if (S(a).tipo == Tipo::Cadena) return Valor::Texto;
            if (S(a).tipo == Tipo::Numero) return Valor::Numero;
            if (EsPalabra(S(a), "CURRENT_TIMESTAMP")) return Valor::Fecha;
        }
        if (const ColumnaDeclarada* c = Columna(a, b)) return ValorDeDato(c->dato);
        if (S(a).tipo == Tipo::Palabra && a + 1 < b && EsSimbolo(S(a + 1), "(") && Cierre(a + 1) == b - 1) return TipoFuncion(a, b - 1);
        if (EsSimbolo(S(a), "(") && Cierre(a) == b - 1) {
            if (a + 1 < b && EsPalabra(S(a + 1), "SELECT")) return Valor::Desconocido;
            return TipoExpresion(a + 1, b - 1);
        }
        auto ops = Sumas(a, b);
        if (!ops.empty()) return TipoCadena(a, b, ops, nullptr);
        int d = 0;
        for (std::size_t m = a; m < b; ++m) {
            if (EsSimbolo(S(m), "(")) ++d;
            else if (EsSimbolo(S(m), ")")) --d;
            else if (d == 0 && (EsSimbolo(S(m), "*") || EsSimbolo(S(m), "/") || EsSimbolo(S(m), "%"))) return Valor::Numero;
        }
        if ((EsSimbolo(S(a), "-") || EsSimbolo(S(a), "+")) && b - a > 1) return TipoExpresion(a + 1, b);
        return Valor::Desconocido;
    }

    // Type of the chain t0 op t1 op t2 ... over [a, b) with the operators at `ops`; with `une`,
    // which of the "+" concatenate. SQL Server adds numbers, joins texts (a text with an
    // unknown operand is taken as text, the unknown being some text expression), converts a
    // text to the number it is added to, and does date arithmetic, which is refused here.
    Valor TipoCadena(std::size_t a, std::size_t b, const std::vector<std::size_t>& ops, std::vector<char>* une) const {
        Valor r = TipoExpresion(a, ops[0]);
        for (std::size_t k = 0; k < ops.size(); ++k) {
            std::size_t fin = k + 1 < ops.size() ? ops[k + 1] : b;
            Valor v = TipoExpresion(ops[k] + 1, fin);
            bool mas = EsSimbolo(S(ops[k]), "+");
            if (une) une->push_back(0);
            if (r == Valor::Fecha || v == Valor::Fecha) Rechazar(S(ops[k]).texto, "date arithmetic with + or -");
            if (mas && (r == Valor::Texto || v == Valor::Texto) && r != Valor::Numero && v != Valor::Numero) {
                if (une) une->back() = 1;
                r = Valor::Texto;
            } else if (r == Valor::Numero || v == Valor::Numero) {
                r = Valor::Numero;
            } else {
                r = Valor::Desconocido;
            }
        }
        return r;
    }

    // A term that SQLite would read differently next to || (which binds tighter than any
    // other operator) goes in parentheses.
    bool Atomico(std::size_t a, std::size_t b) const {
        if (b <= a + 1) return true;  // a missing operand ("'a' +") is the engine's syntax error
        if (Columna(a, b)) return true;
        if (S(a).tipo == Tipo::Palabra && a + 1 < b && EsSimbolo(S(a + 1), "(") && Cierre(a + 1) == b - 1) return true;
        if (EsSimbolo(S(a), "(") && Cierre(a) == b - 1) return true;
        if (EsPalabra(S(a), "CASE") && FinCase(a) == b - 1) return true;
        return false;
    }

    void Concatenaciones() {
        std::vector<char> visto(sig.size(), 0);
        for (std::size_t j = 1; j < sig.size(); ++j) {
            if (visto[j] || !(EsSimbolo(S(j), "+") || EsSimbolo(S(j), "-"))) continue;
            // A sign after an operator is no operator (Sumas never counts it); the operators of
            // its expression are met on their own. Skipped, a run of signs costs no rescans.
            if (S(j - 1).tipo == Tipo::Simbolo && !EsSimbolo(S(j - 1), ")")) continue;
            std::size_t a = InicioExpresion(j), b = FinExpresion(j + 1);
            auto ops = Sumas(a, b);
            if (ops.empty()) continue;
            for (auto o : ops) visto[o] = 1;
            std::vector<char> une;
            TipoCadena(a, b, ops, &une);
            // A "+" that joins, after operators that did not, takes what came before it into
            // parentheses: (a - b) || 'x'.
            bool sumaAntes = false;
            for (std::size_t k = 0; k < ops.size(); ++k) {
                if (!une[k]) {
                    sumaAntes = true;
                    continue;
                }
                salida[sig[ops[k]]] = "||";
                std::size_t fin = k + 1 < ops.size() ? ops[k + 1] : b;
                if (k == 0 && !Atomico(a, ops[0])) antes[sig[a]] += "(", despues[TokenPrevio(ops[0])] += ")";
                if (sumaAntes) antes[sig[a]] += "(", despues[TokenPrevio(ops[k])] += ")";
                if (!Atomico(ops[k] + 1, fin)) antes[sig[ops[k] + 1]] += "(", despues[TokenPrevio(fin)] += ")";
                sumaAntes = false;
            }
        }
    }

    // ---- LIKE ----

    void Like() {
        for (std::size_t j = 0; j + 1 < sig.size(); ++j) {
            if (!EsPalabra(S(j), "LIKE") || S(j + 1).tipo != Tipo::Cadena) continue;
            std::string patron = sql::ContenidoCadena(S(j + 1));
            if (patron.find('[') == std::string::npos) continue;
            if (HaySig(j + 2) && EsPalabra(S(j + 2), "ESCAPE")) Rechazar("ESCAPE", "LIKE with both a [class] and ESCAPE");
            auto glob = PatronGlob(patron);
            if (!glob) Rechazar(S(j + 1).texto, "LIKE with a [class] left open");
            salida[sig[j]] = "GLOB";
            salida[sig[j + 1]] = sql::Citar(*glob);
            enValor[sig[j + 1]] = 1;  // no collation, no date
        }
    }

    // ---- values bound for columns ----

    void MarcarValor(std::size_t desdeSig, std::size_t hastaSig, const ColumnaDeclarada* col) {
        if (desdeSig >= sig.size()) return;
        std::size_t fin = hastaSig < sig.size() ? sig[hastaSig] : t.size();
        // Only a value that is one literal and nothing else is the column's to convert.
        bool literalSolo = hastaSig == desdeSig + 1 && S(desdeSig).tipo == Tipo::Cadena;
        for (std::size_t i = sig[desdeSig]; i < fin; ++i) {
            enValor[i] = 1;
            columnaDe[i] = literalSolo ? col : nullptr;
        }
    }

    // The select lists of INSERT ... SELECT (every member of a compound) against the columns.
    void ListasSelect(std::size_t j, const std::vector<const ColumnaDeclarada*>& destino) {
        const int d = Prof(j);
        for (; j < sig.size(); ++j) {
            if (Prof(j) < d) return;
            if (Prof(j) != d || !EsPalabra(S(j), "SELECT")) continue;
            std::size_t m = j + 1;
            if (HaySig(m) && EsUnaDe(S(m), {"DISTINCT", "ALL"})) ++m;
            if (HaySig(m) && EsPalabra(S(m), "TOP")) {
                ++m;
                if (HaySig(m) && EsSimbolo(S(m), "(")) m = Cierre(m);
                ++m;
            }
            std::size_t n = 0;
            while (HaySig(m)) {
                std::size_t fin = FinExpresion(m);
                std::size_t item = fin;
                // "expr AS alias" / "expr alias"
                while (HaySig(fin) && !EsSimbolo(S(fin), ",") && !EsUnaDe(S(fin), {"FROM", "WHERE", "UNION", "EXCEPT", "INTERSECT", "ORDER", "GROUP"}) &&
                       !EsSimbolo(S(fin), ")"))
                    ++fin;
                MarcarValor(m, item, n < destino.size() ? destino[n] : nullptr);
                ++n;
                if (!HaySig(fin) || !EsSimbolo(S(fin), ",")) break;
                m = fin + 1;
            }
            j = m;
        }
    }

    void ValoresInsert() {
        std::size_t j = 1;
        if (HaySig(j + 1) && EsPalabra(S(j), "OR")) j += 2;  // INSERT OR REPLACE ...
        if (HaySig(j) && EsPalabra(S(j), "INTO")) ++j;
        std::string tabla = NombreTabla(j);
        const std::vector<ColumnaDeclarada>* cols = op.catalogo && !tabla.empty() ? op.catalogo->Columnas(tabla) : nullptr;
        std::vector<const ColumnaDeclarada*> destino;
        if (HaySig(j) && EsSimbolo(S(j), "(") && !(HaySig(j + 1) && EsPalabra(S(j + 1), "SELECT"))) {
            std::size_t c = Cierre(j);
            for (std::size_t m = j + 1; m < c; ++m)
                if (S(m).tipo == Tipo::Palabra || S(m).tipo == Tipo::Delimitado) destino.push_back(Buscar(cols, sql::NombreIdentificador(S(m))));
            j = c + 1;
        } else if (cols) {
            for (const auto& col : *cols)
                if (!col.generada) destino.push_back(&col);
        }
        if (HaySig(j) && EsPalabra(S(j), "SELECT")) {
            ListasSelect(j, destino);
            return;
        }
        if (!HaySig(j) || !EsPalabra(S(j), "VALUES")) return;
        ++j;
        while (HaySig(j) && EsSimbolo(S(j), "(")) {
            std::size_t c = Cierre(j);
            std::size_t ini = j + 1, n = 0;
            int d = 0;
            for (std::size_t m = j + 1; m <= c && m < sig.size(); ++m) {
                if (EsSimbolo(S(m), "(")) ++d;
                if (EsSimbolo(S(m), ")")) --d;
                if ((d == 0 && EsSimbolo(S(m), ",")) || m == c) {
                    MarcarValor(ini, m, n < destino.size() ? destino[n] : nullptr);
                    ++n;
                    ini = m + 1;
                }
            }
            j = c + 1;
            if (HaySig(j) && EsSimbolo(S(j), ",")) ++j;
            else break;
        }
    }

    void ValoresUpdate() {
        std::size_t j = 1;
        std::string tabla = NombreTabla(j);
        const std::vector<ColumnaDeclarada>* cols = op.catalogo && !tabla.empty() ? op.catalogo->Columnas(tabla) : nullptr;
        while (HaySig(j) && !EsPalabra(S(j), "SET")) ++j;
        if (!HaySig(j)) return;
        ++j;
        int base = profundidad[sig[j - 1]];
        while (HaySig(j)) {
            // column [= value]
            std::size_t igual = j;
            while (HaySig(igual) && !EsSimbolo(S(igual), "=")) ++igual;
            if (!HaySig(igual)) return;
            const ColumnaDeclarada* col = nullptr;
            if (igual > j) col = Buscar(cols, sql::NombreIdentificador(S(igual - 1)));
            std::size_t fin = igual + 1;
            while (HaySig(fin)) {
                int d = profundidad[sig[fin]];
                if (d == base && (EsSimbolo(S(fin), ",") || EsUnaDe(S(fin), {"WHERE", "FROM", "ORDER", "LIMIT", "RETURNING"}))) break;
                ++fin;
            }
            MarcarValor(igual + 1, fin, col);
            if (!HaySig(fin) || !EsSimbolo(S(fin), ",")) return;
            j = fin + 1;
        }
    }

    // IXO_CI keeps SQL Server's rules (case and trailing blanks ignored) but no index can serve
    // it, so every lookup by voucher or CAE would read the whole table. A literal of plain ASCII
    // that neither is empty nor ends in a blank compares the same under NOCASE (the collation
    // the schema declares for text columns and their indexes), except against stored values
    // that end in blanks: those no longer equal such a literal.
    std::string Colacion(std::string_view literal) const {
        if (op.colacion != "IXO_CI" || literal.empty() || literal.back() == ' ') return op.colacion;
        for (unsigned char c : literal)
            if (c >= 0x80 || c < 0x20) return op.colacion;
        return "NOCASE";
    }

    // The expression the literal at j is compared with (a comparison, an IN list, BETWEEN), as
    // a sig range; false when it is compared with nothing.
    bool ComparadoCon(std::size_t j, std::size_t& a, std::size_t& b) const {
        if (j > 0 && EsComparacion(S(j - 1)) && FinExpresion(j) == j + 1) {
            b = j - 1;
            a = InicioExpresion(b);
            return a < b;
        }
        if (HaySig(j + 1) && EsComparacion(S(j + 1)) && InicioExpresion(j + 1) == j) {
            a = j + 2;
            b = FinExpresion(a);
            return a < b;
        }
        if (j > 0 && (EsSimbolo(S(j - 1), "(") || EsSimbolo(S(j - 1), ",")) && HaySig(j + 1) &&
            (EsSimbolo(S(j + 1), ")") || EsSimbolo(S(j + 1), ","))) {
            std::size_t o = j - 1;
            while (o > 0 && !EsSimbolo(S(o), "(")) --o;
            if (!EsSimbolo(S(o), "(") || Prof(o) + 1 != Prof(j) || o == 0 || !EsPalabra(S(o - 1), "IN")) return false;
            b = o - 1;
            if (b > 0 && EsPalabra(S(b - 1), "NOT")) --b;
            a = InicioExpresion(b);
            return a < b;
        }
        if (j > 0 && FinExpresion(j) == j + 1) {
            std::size_t k = j - 1;
            if (EsPalabra(S(k), "AND") && k > 0) {
                std::size_t ini = InicioExpresion(k);
                if (ini == 0 || !EsPalabra(S(ini - 1), "BETWEEN")) return false;
                k = ini - 1;
            }
            if (!EsPalabra(S(k), "BETWEEN")) return false;
            b = k;
            if (b > 0 && EsPalabra(S(b - 1), "NOT")) --b;
            a = InicioExpresion(b);
            return a < b;
        }
        return false;
    }

    // CREATE TABLE / ALTER TABLE ... ADD: whether the literal at j is the DEFAULT of a column
    // declared with a date type ("F DATETIME NULL CONSTRAINT DF_F DEFAULT ('01/01/1900')").
    bool DefectoDeColumnaFecha(std::size_t j) const {
        std::size_t k = j;
        if (k > 0 && EsSimbolo(S(k - 1), "(")) --k;
        if (k == 0 || !EsPalabra(S(k - 1), "DEFAULT")) return false;
        const int d = Prof(k - 1);
        std::size_t m = k - 1;
        while (m > 0) {
            const Token& p = S(m - 1);
            if (Prof(m - 1) < d || (Prof(m - 1) == d && (EsSimbolo(p, ",") || EsSimbolo(p, "(") || EsUnaDe(p, {"ADD", "COLUMN"}))))
                break;
            --m;
        }
        // m: the column's name; the next token: its type.
        return m + 1 < k && ValorDeTipoSql(S(m + 1)) == Valor::Fecha;
    }

    void Literales(bool ddl) {
        for (std::size_t j = 0; j < sig.size(); ++j) {
            std::size_t i = sig[j];
            if (t[i].tipo != Tipo::Cadena || salida[i] != t[i].texto) continue;
            std::string contenido = sql::ContenidoCadena(t[i]);
            bool reescribir = t[i].texto.front() != '\'';  // N'...'
            // A date text becomes the stored form only where a date column takes or meets it.
            bool fecha = false;
            if (enValor[i]) {
                fecha = columnaDe[i] && columnaDe[i]->dato == TipoDato::Fecha;
            } else if (!ddl) {
                std::size_t a, b;
                fecha = ComparadoCon(j, a, b) && TipoExpresion(a, b) == Valor::Fecha;
            } else {
                fecha = DefectoDeColumnaFecha(j);
            }
            if (fecha) {
                if (auto iso = FechaIsoDeLiteral(contenido, true)) {
                    contenido = *iso;
                    reescribir = true;
                } else if (!enValor[i] && !ddl) {
                    // SQL Server cannot compare it with a date either; as text it would
                    // silently match nothing. (A value written to a date column meets the
                    // column's own check, 242.)
                    ConversionFallida(t[i].texto);
                }
            }
            if (reescribir) salida[i] = sql::Citar(contenido);
            if (ddl || enValor[i] || op.colacion.empty()) continue;
            bool antesCmp = j > 0 && EsComparacion(S(j - 1));
            bool luego = HaySig(j + 1) && EsComparacion(S(j + 1));
            bool yaTiene = HaySig(j + 1) && EsPalabra(S(j + 1), "COLLATE");
            if ((antesCmp || luego) && !yaTiene) despues[i] += " COLLATE " + Colacion(contenido);
        }
    }
};

}  // namespace

Sentencia TraducirSentencia(std::string_view s, const OpcionesTraduccion& op) {
    Traductor tr(s, op);
    ExigirCerrados(tr.t);
    if (auto v = tr.Verbo()) {
        if (*v != Clase::Otra) return {*v, *v == Clase::Nada ? std::string() : std::string(s)};
    }
    if (tr.sig.empty()) return {Clase::Nada, {}};
    Clase clase = tr.ClaseDeConsulta();
    bool ddl = tr.S(0).tipo == Tipo::Palabra && EsUnaDe(tr.S(0), {"CREATE", "ALTER", "DROP"});
    tr.ReunirTablas();
    tr.QuitarEsquemaDbo();
    tr.NombresConCorchete();
    tr.QuitarSugerencias();
    tr.Funciones();
    tr.Top();
    tr.Like();
    if (!ddl) tr.Concatenaciones();
    if (EsUnaDe(tr.S(0), {"INSERT", "REPLACE"})) tr.ValoresInsert();
    if (EsPalabra(tr.S(0), "UPDATE")) tr.ValoresUpdate();
    tr.Literales(ddl);
    return {clase, tr.Unir()};
}

std::optional<std::string> ConRowid(std::string_view sql) {
    auto t = sql::Tokenizar(sql);
    std::size_t pos = 0, k = 0;
    while (k < t.size() && !Significativo(t[k])) pos += t[k++].texto.size();
    if (k >= t.size() || !EsPalabra(t[k], "SELECT")) return std::nullopt;
    std::size_t j = k + 1;
    while (j < t.size() && !Significativo(t[j])) ++j;
    if (j < t.size() && EsPalabra(t[j], "DISTINCT")) return std::nullopt;
    std::size_t fin = pos + t[k].texto.size();
    return std::string(sql.substr(0, fin)) + " rowid AS ixo_rowid__," + std::string(sql.substr(fin));
}

std::vector<Sentencia> Traducir(std::string_view lote, const OpcionesTraduccion& op) {
    std::vector<Sentencia> r;
    for (const auto& s : DividirLote(lote)) {
        Sentencia x = TraducirSentencia(s, op);
        if (x.clase != Clase::Nada) r.push_back(std::move(x));
    }
    return r;
}

}  // namespace ixo::db::sqlite
