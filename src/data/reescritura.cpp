#include "data/reescritura.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/errores.h"
#include "common/generales.h"
#include "common/texto.h"
#include "common/variant.h"
#include "data/platform/lexico.h"

namespace ixo::datos {

namespace {

constexpr std::size_t npos = std::string_view::npos;

char MayusAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool IgualSinMayus(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (MayusAscii(a[i]) != MayusAscii(b[i])) return false;
    return true;
}

// The patterns are ASCII, so folding only ASCII letters keeps byte offsets exact.
std::size_t BuscarSinMayus(std::string_view s, std::string_view q, std::size_t desde) {
    if (q.empty() || q.size() > s.size()) return npos;
    for (std::size_t i = desde; i + q.size() <= s.size(); ++i)
        if (IgualSinMayus(s.substr(i, q.size()), q)) return i;
    return npos;
}

bool Contiene(std::string_view s, std::string_view q) { return BuscarSinMayus(s, q, 0) != npos; }

std::string Reemplazar(std::string_view s, std::string_view que, std::string_view por) {
    std::string out;
    std::size_t i = 0;
    for (std::size_t p; (p = BuscarSinMayus(s, que, i)) != npos; i = p + que.size()) {
        out.append(s.substr(i, p - i));
        out.append(por);
    }
    out.append(s.substr(i));
    return out;
}

// Pieces of a statement as the shared tokenizer sees it: runs of rewritable text, and the
// pieces no rewriter touches (string literals, comments, double-quoted names). An apostrophe in
// a comment or a name is no quote, so it cannot hide the rest of the statement from a rewrite.
struct Tramo {
    std::size_t ini, fin;
    bool protegido;
    bool literal;  // a string literal
    bool cerrado;  // a literal with its closing quote
};

std::vector<Tramo> Tramos(std::string_view s) {
    std::vector<Tramo> t;
    std::size_t pos = 0, ini = 0;
    for (const db::sql::Token& k : db::sql::Tokenizar(s)) {
        const bool literal = k.tipo == db::sql::Tipo::Cadena;
        const bool protegido = literal || k.tipo == db::sql::Tipo::Comentario ||
                               (k.tipo == db::sql::Tipo::Delimitado && k.texto.front() != '[');
        if (protegido) {
            if (pos > ini) t.push_back({ini, pos, false, false, false});
            t.push_back({pos, pos + k.texto.size(), true, literal, !k.abierto});
            ini = pos + k.texto.size();
        }
        pos += k.texto.size();
    }
    if (ini < s.size()) t.push_back({ini, s.size(), false, false, false});
    return t;
}

bool EsDeIdentificador(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '#' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// `que` at a word start outside literals; with `finDePalabra` it must also end a word.
std::size_t BuscarPalabra(std::string_view s, std::string_view que, std::size_t desde, bool finDePalabra) {
    for (std::size_t p = BuscarFueraDeComillas(s, que, desde); p != npos; p = BuscarFueraDeComillas(s, que, p + 1)) {
        if (p > 0 && EsDeIdentificador(s[p - 1])) continue;
        std::size_t f = p + que.size();
        if (finDePalabra && f < s.size() && EsDeIdentificador(s[f])) continue;
        return p;
    }
    return npos;
}

// A quoted literal Oracle should get as a date: day/month/year (with "/" or "-") or
// year-month-day, optionally followed by a time of day.
bool LeerFecha(std::string_view t, FechaHora& f) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    auto numero = [&](std::size_t& i, int minimo, int maximo, int& out) {
        std::size_t ini = i;
        int v = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && static_cast<int>(i - ini) < maximo) v = v * 10 + (t[i++] - '0');
        out = v;
        return static_cast<int>(i - ini) >= minimo;
    };
    std::size_t i = 0;
    int a, b, c;
    if (!numero(i, 1, 4, a) || i >= t.size() || (t[i] != '/' && t[i] != '-')) return false;
    char sep = t[i++];
    bool anioPrimero = i == 5;
    if (!numero(i, 1, 2, b) || i >= t.size() || t[i] != sep) return false;
    ++i;
    if (anioPrimero) {
        if (!numero(i, 1, 2, c)) return false;
        f = {a, b, c};
    } else {
        std::size_t ini = i;
        if (!numero(i, 4, 4, c) || i - ini != 4 || a > 99) return false;
        f = {c, b, a};
    }
    if (i < t.size()) {
        if (t[i] != ' ') return false;
        ++i;
        if (!numero(i, 1, 2, f.hora) || i >= t.size() || t[i] != ':') return false;
        ++i;
        if (!numero(i, 2, 2, f.minuto)) return false;
        if (i < t.size()) {
            if (t[i] != ':') return false;
            ++i;
            if (!numero(i, 2, 2, f.segundo)) return false;
        }
        if (i != t.size()) return false;
    }
    return f.Valida();
}

struct Regla {
    const char* que;
    const char* por;
};

std::string AplicarReglas(std::string t, std::initializer_list<Regla> reglas) {
    for (const Regla& r : reglas) t = ReemplazarFueraDeComillas(t, r.que, r.por);
    return t;
}

// The five delimiter forms of a restricted view: after a blank or "(", before a blank or ".";
// after "," only before ".".
std::string Sinonimo(std::string t, const std::string& tabla, const std::string& vista) {
    const std::pair<std::string, std::string> formas[] = {
        {" " + tabla + " ", " " + vista + " "}, {"(" + tabla + " ", "(" + vista + " "},
        {" " + tabla + ".", " " + vista + "."}, {"(" + tabla + ".", "(" + vista + "."},
        {"," + tabla + ".", "," + vista + "."},
    };
    for (const auto& [que, por] : formas) t = ReemplazarFueraDeComillas(t, que, por);
    return t;
}

}  // namespace

std::string ReemplazarFueraDeComillas(std::string_view s, std::string_view que, std::string_view por) {
    if (que.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    // Characters brought together by a replacement must not open a comment: -@Admin_- and
    // /@Admin_* would hide the rest of the line or of the statement. A blank keeps them apart.
    auto separar = [&](char siguiente) {
        if (!out.empty() && ((out.back() == '-' && siguiente == '-') || (out.back() == '/' && siguiente == '*')))
            out += ' ';
    };
    const std::vector<Tramo> tramos = Tramos(s);
    for (std::size_t i = 0; i < tramos.size(); ++i) {
        const Tramo& t = tramos[i];
        if (t.protegido) {
            out.append(s.substr(t.ini, t.fin - t.ini));
            continue;
        }
        const std::size_t antes = out.size();
        std::size_t k = t.ini;
        for (std::size_t p; (p = BuscarSinMayus(s.substr(0, t.fin), que, k)) != npos;) {
            out.append(s.substr(k, p - k));
            if (!por.empty()) {
                separar(por.front());
                out.append(por);
            }
            k = p + que.size();
            if (k < s.size()) separar(s[k]);
        }
        out.append(s.substr(k, t.fin - k));
        // Text taken from between two literals or names must not join them: 'a'@Admin_'b' would
        // become the one literal 'a''b'.
        if (out.size() == antes && i > 0 && i + 1 < tramos.size()) out += ' ';
    }
    return out;
}

std::size_t BuscarFueraDeComillas(std::string_view s, std::string_view que, std::size_t desde) {
    for (const Tramo& t : Tramos(s)) {
        if (t.protegido || t.fin <= desde) continue;
        std::size_t ini = t.ini < desde ? desde : t.ini;
        std::size_t p = BuscarSinMayus(s.substr(0, t.fin), que, ini);
        if (p != npos) return p;
    }
    return npos;
}

std::string AplicarSinonimos(std::string_view sql, bool esAdmin, bool confidencialidad) {
    std::string t(sql);
    if (!esAdmin && (!Contiene(t, "MV_ASIENTOS") || confidencialidad)) {
        t = AplicarReglas(t, {{" MA_CUENTAS ", " SS_MA_CUENTAS "},
                              {"(MA_CUENTAS ", "(SS_MA_CUENTAS "},
                              {" MA_CUENTAS.", " SS_MA_CUENTAS."},
                              {"(MA_CUENTAS.", "(SS_MA_CUENTAS."},
                              {",MA_CUENTAS.", ",SS_MA_CUENTAS."},
                              {"{MA_CUENTAS.", "{SS_MA_CUENTAS."}});
        // A statement marked for the administrator tables keeps the real accounts table.
        if (Contiene(t, "@admin_"))
            t = AplicarReglas(t, {{"@Admin_MA_CUENTAS", "MA_CUENTAS"}, {"SS_MA_CUENTAS", "MA_CUENTAS"}});
        t = Sinonimo(t, "V_TA_DEPOSITO", "SS_V_TA_DEPOSITO");
        t = Sinonimo(t, "MV_ASIENTOS", "SS_MV_ASIENTOS");
        t = Sinonimo(t, "V_TA_FAMILIAS", "SS_V_TA_FAMILIAS");
        t = Sinonimo(t, "V_TA_CAJAS", "SS_V_TA_CAJAS");
        t = Sinonimo(t, "AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO");
        t = Sinonimo(t, "AC_CUENTASDIARIO_CCOSTO", "SS_AC_CUENTAS_DIARIO_CCOSTO");
    }
    return ReemplazarFueraDeComillas(t, "@Admin_", "");
}

std::string TraducirOracle(std::string_view valor) {
    static const clsGenerales generales;
    if (generales.CantidadPalabras(std::string(valor)) < 2)
        return IgualSinMayus(valor, "LEN") ? std::string("LENGTH") : std::string(valor);

    std::string t(valor);

    // 1. TOP n becomes a ROWNUM limit in the WHERE clause, before GROUP BY or ORDER BY. Only
    // for a whole number n with the tail after it: anything else is moved by position, and
    // would carry part of a name or a literal along; Oracle refuses the TOP left as it is.
    if (std::size_t p = BuscarPalabra(t, "top ", 0, false); p != npos) {
        std::string cabeza = t.substr(0, p);
        std::string resto = texto::Recortar(std::string_view(t).substr(p + 3));
        std::size_t blanco = resto.find(' ');
        std::string n = blanco == npos ? resto : resto.substr(0, blanco);
        std::string cuerpo = blanco == npos ? std::string() : resto.substr(blanco + 1);
        std::string cola1, cola2;
        if (std::size_t g = BuscarFueraDeComillas(t, " GROUP BY "); g != npos) cola1 = t.substr(g);
        else if (std::size_t o = BuscarFueraDeComillas(t, "ORDER BY "); o != npos) cola2 = t.substr(o);
        std::string_view cifras = n;
        if (cifras.size() >= 2 && cifras.front() == '(' && cifras.back() == ')') cifras = cifras.substr(1, cifras.size() - 2);
        bool numero = !cifras.empty() && cifras.find_first_not_of("0123456789") == npos;
        // The tail (at most one of the two) is cut from the end of the body.
        const std::string cola = texto::Recortar(cola1.empty() ? cola2 : cola1);
        if (!cola.empty()) {
            if (cuerpo.size() >= cola.size() && cuerpo.ends_with(cola)) cuerpo = cuerpo.substr(0, cuerpo.size() - cola.size()) + " ";
            else numero = false;
        }
        if (numero) {
            std::string limite =
                (BuscarFueraDeComillas(t, " WHERE ") != npos ? " AND ROWNUM <= " : " WHERE ROWNUM <= ") + n;
            t = cabeza + " " + cuerpo + " " + limite + " " + cola1 + " " + cola2;
        }
    }

    // 2.
    t = AplicarReglas(t, {{" LEN(", " LENGTH("},
                          {" LEN (", " LENGTH("},
                          {" LEN  (", " LENGTH("},
                          {" LEN   (", " LENGTH("},
                          {" LEN    (", " LENGTH("}});

    // 3. Bracketed names become double-quoted ones ([a]]b] is "a]b"). A bracket without its
    // pair is refused like an open quote: made a double quote, it would open a name that
    // swallows the rest of the statement, literals included.
    // 4. Quoted dates become TO_DATE(...,'DD/MM/YYYY'); a date already written that way is
    // wrapped twice and unwrapped again below.
    {
        std::string out;
        for (const db::sql::Token& k : db::sql::Tokenizar(t)) {
            const bool corcheteSolo = (k.tipo == db::sql::Tipo::Delimitado && k.texto.front() == '[' && k.abierto) ||
                                      (k.tipo == db::sql::Tipo::Simbolo && k.texto == "]");
            if (corcheteSolo) {
                throw ErrorEjecucion(nro_error::ErrorDeAplicacion,
                                     "La sentencia tiene un corchete sin pareja: " + std::string(k.texto), "DB_Dll");
            } else if (k.tipo == db::sql::Tipo::Delimitado && k.texto.front() == '[') {
                out += db::sql::CitarNombreSql(db::sql::NombreIdentificador(k));
            } else if (k.tipo == db::sql::Tipo::Cadena) {
                if (k.abierto)
                    throw ErrorEjecucion(nro_error::ErrorDeAplicacion,
                                         "La sentencia tiene una comilla sin cerrar: " + std::string(k.texto), "DB_Dll");
                FechaHora f;
                if (LeerFecha(db::sql::ContenidoCadena(k), f)) out += "TO_DATE('" + f.DiaMesAnio() + "','DD/MM/YYYY')";
                else out.append(k.texto);
            } else {
                out.append(k.texto);
            }
        }
        t = std::move(out);
        while (Contiene(t, "TO_DATE(TO_DATE(")) t = Reemplazar(t, "TO_DATE(TO_DATE(", "TO_DATE(");
        t = Reemplazar(t, "'DD/MM/YYYY'),'DD/MM/YYYY')", "'DD/MM/YYYY')");
    }

    // 5, 6.
    t = AplicarReglas(t, {{"Charindex", "InStr"}, {"CONVERT(NVARCHAR,", "TO_CHAR("}, {"CONVERT(INT,", "TO_NUMBER("}});

    // 7. Oracle stores the empty string as NULL: from the first WHERE on, "= ''" and "=''"
    // become " IS NULL ". Only a real "=" before a real empty literal: "<= ''" and a literal
    // that merely holds those characters stay as they are.
    if (std::size_t w = BuscarFueraDeComillas(t, "WHERE "); w != npos) {
        std::string out = t.substr(0, w);
        const auto k = db::sql::Tokenizar(std::string_view(t).substr(w));
        for (std::size_t i = 0; i < k.size(); ++i) {
            if (db::sql::EsSimbolo(k[i], "=")) {
                std::size_t j = i + 1;
                if (j < k.size() && k[j].texto == " ") ++j;
                if (j < k.size() && k[j].tipo == db::sql::Tipo::Cadena && k[j].texto == "''") {
                    out += " IS NULL ";
                    i = j;
                    continue;
                }
            }
            out.append(k[i].texto);
        }
        t = std::move(out);
    }

    // 8. Style 103 of a TO_CHAR conversion is the format 'DD/MM/YYYY'. Only the number 103,
    // not those digits inside a name (CTA103); a quote beside it keeps a blank, or the two
    // literals would read as one.
    for (std::size_t q = BuscarPalabra(t, "103", 0, true); q != npos;) {
        std::size_t par = t.rfind('(', q);
        if (par != std::string::npos && par >= 7 && IgualSinMayus(std::string_view(t).substr(par - 7, 8), "TO_CHAR(")) {
            std::string formato = "'DD/MM/YYYY'";
            if (q > 0 && t[q - 1] == '\'') formato.insert(0, " ");
            if (q + 3 < t.size() && t[q + 3] == '\'') formato += ' ';
            t.replace(q, 3, formato);
            q = BuscarPalabra(t, "103", q + formato.size(), true);
        } else {
            q = BuscarPalabra(t, "103", q + 3, true);
        }
    }

    // 9, 10.
    return AplicarReglas(t, {{"SUBSTRING(", "SUBSTR("}, {"ISNULL(", "NVL("}});
}

std::string NormalizarLoteOracle(std::string_view lote) {
    // Line comments go first: once the line ends are blanks, one would run to the end of the batch.
    std::string sinComentarios;
    for (const db::sql::Token& k : db::sql::Tokenizar(lote))
        if (!(k.tipo == db::sql::Tipo::Comentario && k.texto.starts_with("--"))) sinComentarios.append(k.texto);
    // CR LF before a lone CR: the pair is one line end, and its line feed must not stay behind
    // to end up inside a statement ("SET TRANSACTION \n").
    return AplicarReglas(sinComentarios, {{"SET NOCOUNT ON", ""},
                                          {"SET NOCOUNT OFF", ""},
                                          {" GO ", " "},
                                          {"\r\nGO ", " "},
                                          {"\r\nGO ", " "},
                                          {"\r\nGO\r\n", " "},
                                          {"\r\n", " "},
                                          {"\r", " "},
                                          {"BEGIN TRANSACTION", "SET TRANSACTION"},
                                          {"BEGIN TRANS", "SET TRANSACTION"},
                                          {"COMMIT TRANSACTION", "COMMIT"},
                                          {"COMMIT TRANS", "COMMIT"},
                                          {"ROLLBACK TRANSACTION", "ROLLBACK"},
                                          {"ROLLBACK TRANS", "ROLLBACK"}});
}

const std::vector<std::string>& PalabrasLoteOracle() {
    static const std::vector<std::string> palabras = {"INSERT ", "DELETE ", "UPDATE ",   "CREATE ",
                                                      "DROP ",   "ALTER ",  "SET TRANSACTION", "COMMIT",
                                                      "ROLLBACK", "IF NOT EXIST", "IF EXIST", "GRANT "};
    return palabras;
}

std::size_t BuscarPalabraLote(std::string_view texto, std::size_t desde) {
    // A keyword inside a [name] splits nothing either (a name left open runs to the end).
    std::vector<std::pair<std::size_t, std::size_t>> nombres;
    std::size_t pos = 0;
    for (const db::sql::Token& k : db::sql::Tokenizar(texto)) {
        if (k.tipo == db::sql::Tipo::Delimitado) nombres.emplace_back(pos, pos + k.texto.size());
        pos += k.texto.size();
    }
    auto enNombre = [&](std::size_t p) {
        for (const auto& [a, b] : nombres)
            if (p >= a && p < b) return true;
        return false;
    };
    std::size_t mejor = npos;
    for (const std::string& k : PalabrasLoteOracle()) {
        // "COMMIT" must not start "COMMITTED"; "IF EXIST" is meant to start "IF EXISTS".
        bool fin = k == "SET TRANSACTION" || k == "COMMIT" || k == "ROLLBACK";
        std::size_t p = BuscarPalabra(texto, k, desde, fin);
        while (p != npos && p < mejor && enNombre(p)) p = BuscarPalabra(texto, k, p + 1, fin);
        if (p < mejor) mejor = p;
    }
    return mejor;
}

std::string FiltrarSentenciaOracle(std::string_view sql) {
    if (Contiene(sql, "SET NOCOUNT") || Contiene(sql, "IF NOT EXIST")) return {};
    return std::string(sql);
}

int ClaseDeDato(const Variant& tipo, bool aceptaComilla) {
    if (const std::string* s = tipo.SiTexto()) {
        if (aceptaComilla && *s == "'") return 8;
        std::string r = texto::Recortar(*s);
        if (r.empty() || r.size() > 6 || r.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(r);
    }
    if (tipo.EsNumero()) return static_cast<int>(tipo.Entero());
    return -1;
}

namespace {
bool EsNumerica(int clase) { return clase == 3 || clase == 4 || clase == 5; }
// A text value goes between quotes: a quote inside it is doubled, so a name like O'Brien is
// found and a value cannot close the literal and add conditions of its own.
std::string Literal(const std::string& v) { return texto::Reemplazar(v, "'", "''"); }
}  // namespace

std::string SqlExisteEnTabla(bool sinLimite, const std::string& T, const std::string& V, const std::string& C,
                             int clase, const std::string& condicion) {
    if (!condicion.empty())
        return (sinLimite ? "SELECT * FROM " + T + " with(nolock)  " : "SELECT TOP 1 * FROM " + T + " with(nolock) ") +
               (Contiene(condicion, " WHERE ") ? " " : " WHERE ") + condicion;
    if (clase == 8)
        return sinLimite ? "SELECT * FROM " + T + " with(nolock)   WHERE " + C + " ='" + Literal(V) + "'"
                         : "SELECT TOP 1  * FROM " + T + " with(nolock)  WHERE LTRIM(RTRIM(" + C + ")) ='" +
                               Literal(texto::Recortar(V)) + "'";
    const std::string prefijo =
        sinLimite ? "SELECT * FROM " + T + " with(nolock)   WHERE " : "SELECT TOP 1 * FROM " + T + " with(nolock)  WHERE ";
    if (clase == 7) return prefijo + C + " = " + texto::Recortar(V) + " ";
    if (EsNumerica(clase)) return prefijo + C + " = " + TextoNumerico(V);
    return prefijo + C + " = " + V;
}

std::string SqlDatosTabla(const std::string& T, const std::string& V, const std::string& C, int clase,
                          const std::string& condicion, bool usaTrim) {
    const std::string cond = texto::Recortar(condicion);
    const std::string y = cond.empty() ? "" : " AND ";
    const std::string P = "SELECT TOP 1 * FROM " + T + " with(nolock)  WHERE ";
    if (clase == 8 && usaTrim) return P + "LTRIM(RTRIM(" + C + ")) ='" + Literal(texto::Recortar(V)) + "' " + y + cond;
    if (clase == 8) return P + C + " ='" + Literal(V) + "' " + y + cond;
    if (clase == 7) return P + C + " = #" + texto::Recortar(V) + "# " + y + cond;
    if (EsNumerica(clase)) return P + C + " = " + TextoNumerico(V) + y + cond;
    return P + C + " = " + V + y + cond;
}

std::string SqlBuscaMaximo(const std::string& tabla, const std::string& campo, const std::string& condicion) {
    std::string sql = "SELECT MAX(" + campo + ") AS MAYOR FROM " + tabla;
    if (!texto::Recortar(condicion).empty()) sql += " WHERE " + texto::Recortar(condicion);
    return sql;
}

std::string SqlBuscaMinimo(const std::string& tabla, const std::string& campo, const std::string& condicion) {
    std::string sql = "SELECT MIN(" + campo + ") AS MENOR FROM " + tabla + "  with(nolock) ";
    if (!texto::Recortar(condicion).empty()) sql += " WHERE " + texto::Recortar(condicion);
    return sql;
}

std::string SqlBuscaUltimoCodigo(const std::string& tabla, const std::string& campo, const std::string& condicion) {
    std::string sql = "SELECT MAX(" + campo + ") AS MAYOR FROM " + tabla;
    if (!texto::Recortar(condicion).empty()) sql += " WHERE " + condicion;
    return sql;
}

std::string SqlAddField(const std::string& tabla, const std::string& campo, const std::string& tipo,
                        bool permiteNulos, const std::optional<Variant>& valorDefault) {
    std::string sql = "ALTER TABLE dbo." + tabla + " ADD " + campo + " " + tipo + (permiteNulos ? " Null " : " Not Null ");
    if (valorDefault)
        sql += " CONSTRAINT DF_" + texto::Recortar(tabla) + "_" + texto::Recortar(campo) + " DEFAULT (" +
               valorDefault->Texto() + ")";
    return sql;
}

double ValorNumerico(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    std::string num;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) num += t[i++];
    std::size_t digitos = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { num += t[i++]; ++digitos; }
    if (i < t.size() && t[i] == '.') {
        num += t[i++];
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { num += t[i++]; ++digitos; }
    }
    if (digitos == 0) return 0.0;
    if (i + 1 < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        std::size_t j = i + 1;
        std::string exp = "e";
        if (t[j] == '-' || t[j] == '+') exp += t[j++];
        std::size_t ini = j;
        while (j < t.size() && t[j] >= '0' && t[j] <= '9') exp += t[j++];
        if (j > ini) num += exp;
    }
    double v = std::strtod(num.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

std::string TextoNumerico(std::string_view texto) { return Variant(ValorNumerico(texto)).Texto(); }

}  // namespace ixo::datos
