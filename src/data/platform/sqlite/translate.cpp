#include "data/platform/sqlite/translate.h"

#include <cstdio>
#include <initializer_list>

#include "common/texto.h"
#include "data/platform/lexico.h"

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
    if (la == 2) f.anio += f.anio < 50 ? 2000 : 1900;
    if (!Hora(s, finFecha, f) || !f.Valida()) return std::nullopt;
    return f;
}

}  // namespace

std::optional<std::string> FechaIsoDeLiteral(std::string_view c, bool columnaFecha) {
    if (auto f = DiaMesAnio(c, columnaFecha)) return f->Iso();
    if (!columnaFecha) return std::nullopt;
    if (c.empty()) return std::string("1900-01-01 00:00:00");
    if (c.find('/') == std::string_view::npos)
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

struct Traductor {
    const OpcionesTraduccion& op;
    std::vector<Token> t;
    std::vector<std::size_t> sig;
    std::vector<std::string> salida;     // replacement text per token
    std::vector<std::string> despues;    // text added after a token
    std::vector<std::string> limites;    // LIMIT clauses, after everything else added to a token
    std::vector<int> profundidad;        // parenthesis depth before each token
    // Column a token's literal is bound for (INSERT values / UPDATE SET), and whether it is in such
    // a value at all.
    std::vector<const ColumnaDeclarada*> columnaDe;
    std::vector<char> enValor;

    explicit Traductor(std::string_view s, const OpcionesTraduccion& o) : op(o), t(sql::Tokenizar(s)) {
        sig = Significativos(t);
        salida.reserve(t.size());
        for (auto& x : t) salida.emplace_back(x.texto);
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

    // Position (in sig) of the ")" matching the "(" at sig position j, or sig.size().
    std::size_t Cierre(std::size_t j) const {
        int d = 0;
        for (std::size_t m = j; m < sig.size(); ++m) {
            if (EsSimbolo(S(m), "(")) ++d;
            else if (EsSimbolo(S(m), ")") && --d == 0) return m;
        }
        return sig.size();
    }

    void Borrar(std::size_t desdeTok, std::size_t hastaTok) {  // token indices, inclusive
        for (std::size_t i = desdeTok; i <= hastaTok && i < t.size(); ++i) salida[i].clear();
    }

    std::string Unir() const {
        std::string r;
        for (std::size_t i = 0; i < t.size(); ++i) r += salida[i] + despues[i] + limites[i];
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
        if (EsUnaDe(w0, {"SELECT", "WITH", "VALUES", "PRAGMA", "EXPLAIN"})) return Clase::Consulta;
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
                if (c == j + 2) {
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

    void Top() {
        struct Pendiente { int profundidad; std::string limite; };
        std::vector<Pendiente> pila;
        std::size_t ultimoSig = sig.empty() ? 0 : sig.back();
        for (std::size_t j = 0; j < sig.size(); ++j) {
            const Token& w = S(j);
            std::size_t i = sig[j];
            if (EsSimbolo(w, ")")) {
                while (!pila.empty() && pila.back().profundidad > profundidad[i]) {
                    // the SELECT inside these parentheses ends here
                    std::size_t previo = i;
                    while (previo > 0 && !Significativo(t[previo - 1])) --previo;
                    limites[previo > 0 ? previo - 1 : 0] += " LIMIT " + pila.back().limite;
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
                continue;
            }
            if (HaySig(fin + 1) && EsUnaDe(S(fin + 1), {"PERCENT", "WITH"})) continue;  // not SQLite's to express
            // Remove "TOP n" and the blank after it.
            std::size_t hasta = sig[fin];
            if (hasta + 1 < t.size() && t[hasta + 1].tipo == Tipo::Espacio) ++hasta;
            Borrar(sig[k], hasta);
            pila.push_back({profundidad[sig[j]], n});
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

    void MarcarValor(std::size_t desdeSig, std::size_t hastaSig, const ColumnaDeclarada* col) {
        if (desdeSig >= sig.size()) return;
        std::size_t fin = hastaSig < sig.size() ? sig[hastaSig] : t.size();
        for (std::size_t i = sig[desdeSig]; i < fin; ++i) {
            enValor[i] = 1;
            columnaDe[i] = col;
        }
    }

    void ValoresInsert() {
        std::size_t j = 1;
        if (HaySig(j + 1) && EsPalabra(S(j), "OR")) j += 2;  // INSERT OR REPLACE ...
        if (HaySig(j) && EsPalabra(S(j), "INTO")) ++j;
        std::string tabla = NombreTabla(j);
        const std::vector<ColumnaDeclarada>* cols = op.catalogo && !tabla.empty() ? op.catalogo->Columnas(tabla) : nullptr;
        std::vector<const ColumnaDeclarada*> destino;
        if (HaySig(j) && EsSimbolo(S(j), "(")) {
            std::size_t c = Cierre(j);
            for (std::size_t m = j + 1; m < c; ++m)
                if (S(m).tipo == Tipo::Palabra || S(m).tipo == Tipo::Delimitado) destino.push_back(Buscar(cols, sql::NombreIdentificador(S(m))));
            j = c + 1;
        } else if (cols) {
            for (const auto& col : *cols) destino.push_back(&col);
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

    void Literales(bool ddl) {
        for (std::size_t j = 0; j < sig.size(); ++j) {
            std::size_t i = sig[j];
            if (t[i].tipo != Tipo::Cadena) continue;
            std::string contenido = sql::ContenidoCadena(t[i]);
            bool reescribir = t[i].texto.front() != '\'';  // N'...'
            if (enValor[i]) {
                const ColumnaDeclarada* col = columnaDe[i];
                if (col && col->dato == TipoDato::Fecha)
                    if (auto iso = FechaIsoDeLiteral(contenido, true)) contenido = *iso, reescribir = true;
            } else if (auto iso = FechaIsoDeLiteral(contenido, false)) {
                contenido = *iso;
                reescribir = true;
            }
            if (reescribir) salida[i] = sql::Citar(contenido);
            if (ddl || enValor[i] || op.colacion.empty()) continue;
            bool antes = j > 0 && EsComparacion(S(j - 1));
            bool luego = HaySig(j + 1) && EsComparacion(S(j + 1));
            bool yaTiene = HaySig(j + 1) && EsPalabra(S(j + 1), "COLLATE");
            if ((antes || luego) && !yaTiene) despues[i] += " COLLATE " + Colacion(contenido);
        }
    }
};

}  // namespace

Sentencia TraducirSentencia(std::string_view s, const OpcionesTraduccion& op) {
    Traductor tr(s, op);
    if (auto v = tr.Verbo()) {
        if (*v != Clase::Otra) return {*v, *v == Clase::Nada ? std::string() : std::string(s)};
    }
    if (tr.sig.empty()) return {Clase::Nada, {}};
    Clase clase = tr.ClaseDeConsulta();
    bool ddl = tr.S(0).tipo == Tipo::Palabra && EsUnaDe(tr.S(0), {"CREATE", "ALTER", "DROP"});
    tr.QuitarEsquemaDbo();
    tr.QuitarSugerencias();
    tr.Funciones();
    tr.Top();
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
