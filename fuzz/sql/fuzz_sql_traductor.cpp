// The SQLite translator on any text: DividirLote, TraducirSentencia, Traducir and ConRowid must
// not crash (refusing a statement with FalloProveedor is an answer), must give valid UTF-8 for
// valid UTF-8, and must leave every quoted literal as it was, in the same order. Exempt, by
// design: a literal that reads as a date may become its ISO text (the date columns hold ISO
// text, and '' bound for a date column becomes 1900-01-01); the pattern of a LIKE with a [class]
// becomes a GLOB pattern; the literals 'now' and 'localtime' that getDate()/CURRENT_TIMESTAMP
// become are new; and a statement SQLite has no use for (Clase::Nada: SET options, GO, DISABLE
// TRIGGER) is dropped whole, literals included. A literal left open loses its trailing blanks
// (see Literales).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "comun.h"
#include "data/platform/sqlite/translate.h"
#include "sql/literales.h"

using namespace ixo::db;
using namespace ixo::db::sqlite;
using ixo::fuzz::Exigir;

namespace {

// Every table has the same columns, so INSERT/UPDATE values meet date and other columns.
class CatalogoFijo : public Catalogo {
public:
    const std::vector<ColumnaDeclarada>* Columnas(std::string_view) override {
        static const std::vector<ColumnaDeclarada> cols = {
            {"ID", "INT", TipoDato::Entero, 0, true, false, false},
            {"NOMBRE", "VARCHAR(10)", TipoDato::Texto, 10, false, true, false},
            {"FECHA", "DATETIME", TipoDato::Fecha, 0, false, true, false},
            {"ALTA", "SMALLDATETIME", TipoDato::Fecha, 0, false, true, false},
            {"IMPORTE", "MONEY", TipoDato::Moneda, 0, false, true, false},
        };
        return &cols;
    }
};

bool CambioDeFecha(const std::string& antes, const std::string& despues) {
    const std::string_view c = ixo::fuzz::Contenido(antes);
    for (bool columnaFecha : {true, false}) {
        auto iso = FechaIsoDeLiteral(c, columnaFecha);
        if (iso && despues == "'" + *iso + "'") return true;
    }
    return false;
}

// Indexes (among the literals) of the literals that follow the word GLOB.
std::set<std::size_t> PatronesGlob(std::string_view sql) {
    std::set<std::size_t> r;
    std::size_t n = 0;
    std::string antes;  // the last word outside literals and comments
    for (const auto& p : ixo::fuzz::Piezas(sql)) {
        if (p.literal()) {
            if (antes == "GLOB") r.insert(n);
            ++n;
            antes.clear();
        } else if (p.clase == ixo::fuzz::Clase::Texto) {
            std::string_view t = p.texto;
            while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n'))
                t.remove_suffix(1);
            const std::size_t b = t.find_last_of(" \t\r\n()");
            antes = std::string(b == std::string_view::npos ? t : t.substr(b + 1));
            for (char& c : antes)
                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
    }
    return r;
}

// The output's literals against the input's, in order, with the exemptions above.
void LiteralesIguales(std::string_view entrada, std::string_view salida, const char* que) {
    const auto a = ixo::fuzz::Literales(entrada, true);
    const auto b = ixo::fuzz::Literales(salida, true);
    const auto glob = PatronesGlob(salida);
    // The output's literals are the input's (each the same or changed as allowed), in order, with
    // pairs 'now','localtime' added. Matched with backtracking: the input may hold a 'now' too.
    std::vector<std::vector<signed char>> memo(a.size() + 1, std::vector<signed char>(b.size() + 1, -1));
    auto encaja = [&](auto&& self, std::size_t i, std::size_t j) -> bool {
        if (j == b.size()) return i == a.size();
        signed char& m = memo[i][j];
        if (m >= 0) return m != 0;
        bool r = i < a.size() && (a[i] == b[j] || CambioDeFecha(a[i], b[j]) || glob.count(j)) && self(self, i + 1, j + 1);
        if (!r && b[j] == "'now'" && j + 1 < b.size() && b[j + 1] == "'localtime'") r = self(self, i, j + 2);
        m = r ? 1 : 0;
        return r;
    };
    if (!encaja(encaja, 0, 0))
        ixo::fuzz::Fallo(que, std::string("entrada: ") + std::string(entrada) + "\nsalida: " + std::string(salida) +
                                  "\nliterales de la entrada:\n" + ixo::fuzz::Unir(a) + "literales de la salida:\n" +
                                  ixo::fuzz::Unir(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CatalogoFijo catalogo;
    const std::string_view t = ixo::fuzz::Texto(data, size);
    const bool utf8 = ixo::fuzz::Utf8Valido(t);

    const std::vector<std::string> partes = DividirLote(t);
    {
        // Splitting never cuts a literal, a comment or a name: the pieces hold the literals of
        // the batch, in order.
        std::vector<std::string> dePartes;
        for (const auto& p : partes)
            for (auto& l : ixo::fuzz::Literales(p, true)) dePartes.push_back(std::move(l));
        const auto delLote = ixo::fuzz::Literales(t, true);
        if (dePartes != delLote)
            ixo::fuzz::Fallo("DividirLote cambió los literales", std::string(t) + "\n--\n" + ixo::fuzz::Unir(delLote) +
                                                                     "--\n" + ixo::fuzz::Unir(dePartes));
    }
    OpcionesTraduccion conCatalogo;
    conCatalogo.catalogo = &catalogo;
    OpcionesTraduccion sinColacion;
    sinColacion.colacion.clear();
    for (const auto& p : partes) {
        if (utf8) Exigir(ixo::fuzz::Utf8Valido(p), "DividirLote: UTF-8 roto", p);
        for (const OpcionesTraduccion* op : {&conCatalogo, &sinColacion}) {
            Sentencia s;
            try {
                s = TraducirSentencia(p, *op);
            } catch (const FalloProveedor&) {
                continue;  // refused as a syntax error: nothing runs
            }
            if (utf8) Exigir(ixo::fuzz::Utf8Valido(s.sql), "TraducirSentencia: UTF-8 roto", s.sql);
            if (s.clase != Clase::Nada) LiteralesIguales(p, s.sql, "TraducirSentencia cambió un literal");
        }
        if (auto r = ConRowid(p)) {
            if (utf8) Exigir(ixo::fuzz::Utf8Valido(*r), "ConRowid: UTF-8 roto", *r);
            LiteralesIguales(p, *r, "ConRowid cambió un literal");
        }
    }
    try {
        for (const Sentencia& s : Traducir(t, conCatalogo))
            if (utf8) Exigir(ixo::fuzz::Utf8Valido(s.sql), "Traducir: UTF-8 roto", s.sql);
    } catch (const FalloProveedor&) {
    }
    return 0;
}
