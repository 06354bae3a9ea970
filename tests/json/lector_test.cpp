/*
 * Exercises the tolerant JSON reader LectorJson. Most cases go through Leer, which runs JsonRead
 * and folds the result and the accumulated message text into one "form|errors" string, so a table
 * row states both. The rows show unquoted and single-quoted keys, missing commas, comments,
 * parentheses and trailing text being accepted. Faults are reported as appended messages while a
 * partial value is still returned. Further tests call the single steps with a 1-based character
 * position that each step advances, and check the nesting bound, the bound on error text, large
 * documents and per-thread error state.
 */
#include "json/json.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "common/errores.h"
#include "forma.h"

namespace ixo::json {
namespace {

using test::Forma;

// Result of a read as "form|errors" with CR LF shown as "¶", so one cell holds both.
std::string Leer(std::string_view texto) {
    // A fresh reader for each call, because messages accumulate in a reader across calls.
    LectorJson lector;
    auto r = lector.JsonRead(texto);
    std::string errores;
    // Messages end in CR LF; the CR is dropped and the LF shown as "¶", so "Invalid JSON\r\n"
    // becomes "Invalid JSON¶".
    for (char c : lector.JsonErrors()) {
        if (c == '\r') continue;
        errores += c == '\n' ? std::string("¶") : std::string(1, c);
    }
    // An empty result, as for "hola", shows as "nothing", apart from the empty value "~" that
    // Forma gives for a slot left unfilled.
    return (r ? Forma(*r) : std::string("nothing")) + "|" + errores;
}

struct Caso {
    const char* nombre;
    std::string texto;
    std::string esperado;
};

class Lectura : public ::testing::TestWithParam<Caso> {};

TEST_P(Lectura, ResultadoYMensajes) { EXPECT_EQ(Leer(GetParam().texto), GetParam().esperado); }

// Quoted keys lose their blanks, so " a b " becomes "ab", and a colon inside quotes stays in the
// key. Anything after the first complete value is ignored without a message.
INSTANTIATE_TEST_SUITE_P(
    Tolerancia, Lectura,
    ::testing::Values(
        Caso{"blancos_y_comentarios_antes", " \t\r\n// uno\n/* dos\n */ [1]", "[1]|"},
        Caso{"parentesis_como_blancos", "( [ (1) , 2 ] )", "[1,2]|"},
        Caso{"claves_sin_comillas", "{a: 1, b_2 : 'x'}", "{a:1,b_2:\"x\"}|"},
        Caso{"claves_con_comilla_simple", "{'a': 1, \"b\": 2}", "{a:1,b:2}|"},
        Caso{"clave_entre_comillas_pierde_blancos", "{\" a b \": 1}", "{ab:1}|"},
        Caso{"dos_puntos_dentro_de_comillas", "{'a:b': 1}", "{a:b:1}|"},
        Caso{"claves_distinguen_mayusculas", "{a: 1, A: 2}", "{a:1,A:2}|"},
        Caso{"miembro_sin_coma", "{a: 1 b: 2}", "{a:1,b:2}|"},
        Caso{"item_sin_coma", "[1 'x' null]", "[1,\"x\",null]|"},
        Caso{"texto_tras_el_valor_se_ignora", "[1] basura {", "[1]|"},
        Caso{"anidado", "{a: [1, {b: null}], c: true, d: false}", "{a:[1,{b:null}],c:true,d:false}|"},
        Caso{"vacios", "[{}, []]", "[{},[]]|"},
        Caso{"orden_de_insercion", "{z: 1, a: 2, m: 3}", "{z:1,a:2,m:3}|"}),
    [](const auto& info) { return std::string(info.param.nombre); });

INSTANTIATE_TEST_SUITE_P(
    Textos, Lectura,
    ::testing::Values(
        Caso{"escapes_simples", R"(["\"\\\/\'"])", "[\"\"\\/'\"]|"},
        Caso{"escapes_de_control", R"(["\b\f\n\r\t"])", "[\"\b\f\n\r\t\"]|"},
        Caso{"u_cuatro_cifras", R"(["\u0041"])", "[\"A\"]|"},
        Caso{"u_minusculas_y_bmp", R"(["\u00f1\u20AC"])", "[\"ñ€\"]|"},
        // Fewer than four hex digits: the number stops at the first non-digit, yet all four
        // characters after the "u" are consumed (here the closing quote and a blank).
        Caso{"u_dos_cifras_consume_cuatro", "[\"\\u41\" x\"]", "[\"Ax\"]|"},
        Caso{"u_sin_cifras_da_nul", "[\"\\uzzzzA\"]", std::string("[\"\0A\"]|", 7)},
        Caso{"par_sustituto", R"(["\uD83D\uDE00"])", "[\"😀\"]|"},
        Caso{"sustituto_solo", R"(["\uD800x"])", "[\"\xEF\xBF\xBDx\"]|"},
        Caso{"escape_desconocido_deja_el_caracter", R"(["a\qb"])", "[\"aqb\"]|"},
        Caso{"comilla_simple_con_doble_dentro", R"(['di "hola"'])", "[\"di \"hola\"\"]|"},
        Caso{"texto_sin_cerrar_llega_al_final", "[\"abc", "[\"abc\"]|Missing ']': [\"abc¶"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Numbers keep their exact decimal text. A failing number stops the container holding it: a list
// keeps the items before it, the object here comes back empty, and the overflow empties its list.
// Each message quotes text near the failure, as the rows show.
INSTANTIATE_TEST_SUITE_P(
    Numeros, Lectura,
    ::testing::Values(
        Caso{"decimales_exactos", "[0.1, -2.50, 1e3, 12345678901234567890.123456789]",
             "[0.1,-2.5,1000,12345678901234567890.123456789]|"},
        // A number that runs to the very end of the input is the empty value.
        Caso{"lista_sin_cerrar", "[1, 2", "[1,~]|Missing ']': [1, 2¶"},
        Caso{"objeto_sin_cerrar", "{a: 1", "{a:~}|Missing '}': {a: 1¶"},
        Caso{"numero_mal_formado_en_lista", "[1, x]", "[1]|No coinciden los tipos: x]¶"},
        Caso{"numero_mal_formado_en_objeto", "{a: 1.2.3, b: 2}", "{}|No coinciden los tipos: a¶"},
        Caso{"numero_desborda", "[1e30, 2]", "[]|Desbordamiento: , 2]¶"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A bare number at top level is refused like non-JSON, and a repeated key ends the object at its
// first copy. A bad literal still fills its slot (false for a boolean, ~ for null) and reading
// goes on, so messages pile up in order. Positions count characters: in ["é", tru, 1], "tru" is
// character 7 but byte 8. Missing-close messages quote the last 20 characters; a failed item
// quotes the 20 from the failure.
INSTANTIATE_TEST_SUITE_P(
    Mensajes, Lectura,
    ::testing::Values(
        Caso{"no_es_json", "hola", "nothing|Invalid JSON¶"}, Caso{"vacio", "", "nothing|Invalid JSON¶"},
        Caso{"numero_suelto", "  1", "nothing|Invalid JSON¶"},
        Caso{"clave_repetida_corta_el_objeto", "{\"a\": 1, \"a\": 2, \"b\": 3}",
             "{a:1}|Esta clave ya está asociada a un elemento de esta colección: a¶"},
        Caso{"clave_sin_dos_puntos_sigue", "{\"a\" 1}", "{a:1}|Invalid Key at position 6 : a¶"},
        // The position counts characters, not bytes: "é" is one.
        Caso{"booleano_invalido", "[\"é\", tru, 1]", "[\"é\",false,1]|Invalid Boolean at position 7 : tru, 1]¶"},
        Caso{"nulo_invalido", "[nul]", "[~]|Invalid null value at position 2 : nul]¶"},
        Caso{"errores_se_acumulan", "[tru, nul, 1",
             "[false,~,~]|Invalid Boolean at position 2 : tru, nul, 1¶Invalid null value at position 7 : nul, "
             "1¶Missing ']': [tru, nul, 1¶"},
        Caso{"faltante_muestra_los_ultimos_20", "{a: [1, 2, 3, 4, 5, 6, 7, 8, 9]",
             "{a:[1,2,3,4,5,6,7,8,9]}|Missing '}': 3, 4, 5, 6, 7, 8, 9]¶"},
        Caso{"item_fallido_muestra_los_20_siguientes", "[1, .]" + std::string(25, ' '),
             "[1]|No coinciden los tipos: ]" + std::string(19, ' ') + "¶"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Documents in the manner of the public JSON test suites (y_ accepted, n_ refused, i_ either).
INSTANTIATE_TEST_SUITE_P(
    Corpus, Lectura,
    ::testing::Values(
        Caso{"y_object_basic", R"({"asd":"sdf", "dfg":"fgh"})", "{asd:\"sdf\",dfg:\"fgh\"}|"},
        Caso{"y_array_heterogeneous", R"([null, 1, "1", {}])", "[null,1,\"1\",{}]|"},
        Caso{"y_number_negative_exp", "[-1.5E-2]", "[-0.015]|"},
        Caso{"y_string_unicode_escaped", R"(["\u0060\u012a\u12AB"])", "[\"`Īካ\"]|"},
        Caso{"n_structure_lone_open_bracket", "[", "[]|Missing ']': [¶"},
        Caso{"n_array_extra_close", "[1]]", "[1]|"},
        Caso{"n_object_trailing_comma", "{\"a\":1,}", "{a:1,}:~}|Missing '}': {\"a\":1,}¶"},
        Caso{"n_number_hex", "[0x1]", "[0]|No coinciden los tipos: x1]¶"},
        Caso{"n_incomplete_true", "[tr]", "[false]|Invalid Boolean at position 2 : tr]¶"},
        Caso{"n_structure_open_object_close_array", "{]", "{]:~}|Missing '}': {]¶"},
        Caso{"i_number_huge_exp", "[1e99999]", "[]|Desbordamiento: ]¶"},
        Caso{"i_number_very_small", "[1e-99999]", "[0]|"},
        Caso{"i_string_nul", std::string("[\"a\0b\"]", 7), std::string("[\"a\0b\"]|", 8)},
        Caso{"i_string_invalid_utf8", "[\"\xFF\xFE\", tru]",
             "[\"\xFF\xFE\",false]|Invalid Boolean at position 8 : tru]¶"},
        Caso{"n_nul_as_value", std::string("[\0]", 3), std::string("[]|No coinciden los tipos: ") + '\0' + "]¶"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// JsonSkip leaves pos on the first character that is not a blank, comment, parenthesis or lone "/"
// or "*", or one past the end. For "   x" that is 4; for "" it stays 1.
TEST(JsonSkip, BlancosYComentarios) {
    struct {
        std::string texto;
        std::int64_t esperada;
    } casos[] = {
        {"   x", 4},
        {"// c\nx", 6},
        {"/* a\n b */x", 11},
        {"( )x", 4},
        {"/x", 2},  // a lone "/" is skipped
        {"*x", 2},  // so is a lone "*"
        // A single "/" inside a "//" comment ends that comment.
        {"// a / b", 8},
        // A "*" inside a block comment arms the next "*" instead of the "/", so this comment
        // does not end at "*/" and runs to the end of the text.
        {"/* a * b */ x", 14},
        {"", 1},
    };
    LectorJson lector;
    for (const auto& c : casos) {
        std::int64_t pos = 1;
        lector.JsonSkip(c.texto, pos);
        EXPECT_EQ(pos, c.esperada) << c.texto;
    }
}

// JsonReadKey leaves pos on the character after the colon, 5 for "abc:1". Without a colon it still
// returns the key and reports Invalid Key at the position reached. Unclosed quotes end one past
// the text with no message.
TEST(JsonReadKey, FormasDeClave) {
    struct {
        std::string texto;
        std::string clave;
        std::int64_t posicion;
        std::string errores;
    } casos[] = {
        {"abc:1", "abc", 5, ""},
        {"  'a b' :1", "ab", 10, ""},
        {"\"a\" x", "a", 5, "Invalid Key at position 5 : a\r\n"},
        {"\"a", "a", 3, ""},  // the text ends inside the quotes
    };
    for (const auto& c : casos) {
        // A fresh reader per row, since errores is compared whole and messages would otherwise
        // carry over.
        LectorJson lector;
        std::int64_t pos = 1;
        EXPECT_EQ(lector.JsonReadKey(c.texto, pos), c.clave) << c.texto;
        EXPECT_EQ(pos, c.posicion) << c.texto;
        EXPECT_EQ(lector.JsonErrors(), c.errores) << c.texto;
    }
}

TEST(JsonReadSteps, PosicionEnCaracteresYErroresDeLosPasos) {
    LectorJson lector;
    // Position 4 is on the opening quote, counting "ñ" as one character though it takes two bytes.
    // The step leaves pos at 7, just past the closing quote.
    std::int64_t pos = 4;  // "ñ" is one character
    EXPECT_EQ(lector.JsonReadText("ñ, 'x' y", pos), "x");
    EXPECT_EQ(pos, 7);

    // The conversion error leaves the position after the number run.
    pos = 1;
    // The step skips the blank, consumes the run "1-2" and throws, with pos left at 5, on "]".
    EXPECT_THROW(lector.JsonReadNumber(" 1-2]", pos), ErrorEjecucion);
    EXPECT_EQ(pos, 5);

    // A step called where its opening character is not gets its own message.
    pos = 1;
    // On the wrong opening character the object and array steps return an empty collection and
    // append a message quoting the input from there. Both messages stay in the same reader.
    EXPECT_EQ(lector.JsonReadObject("[1]", pos).Count(), 0u);
    pos = 1;
    EXPECT_EQ(lector.JsonReadArray("{a:1}", pos).Count(), 0u);
    EXPECT_EQ(lector.JsonErrors(),
              "Invalid Object at position 1 : [1]\r\n"
              "Invalid Array at position 1 : {a:1}\r\n");
}

// kProfundidadMaxima levels read cleanly. One level more, or a long opening run, must give no
// value and exactly one nesting message rather than recursing until the stack runs out.
TEST(JsonRead, ProfundidadAcotadaSinDesbordarLaPila) {
    const int max = LectorJson::kProfundidadMaxima;
    std::string justo = std::string(max, '[') + std::string(max, ']');
    EXPECT_EQ(Leer(justo).back(), '|') << max << " levels read without messages";

    std::string objetos;
    for (int k = 0; k < 100000; ++k) objetos += "{a:";
    for (const std::string& hondo :
         {std::string(100000, '['), objetos, std::string(max + 1, '[') + std::string(max + 1, ']')}) {
        LectorJson lector;
        EXPECT_FALSE(lector.JsonRead(hondo));
        EXPECT_EQ(lector.JsonErrors().rfind("Nesting level exceeded at position ", 0), 0u) << lector.JsonErrors();
        // The first CR LF being the last two characters proves only one message was written.
        EXPECT_EQ(lector.JsonErrors().find("\r\n"), lector.JsonErrors().size() - 2) << "one message";
    }
    LectorJson lector;
    lector.JsonRead(std::string(100000, '['));
    EXPECT_EQ(lector.JsonErrors(), "Nesting level exceeded at position 257 : " + std::string(20, '[') + "\r\n");
}

// A cut anywhere before the end, including inside strings, numbers, literals and the trailing
// comment, must leave at least one message; the full text reads with none.
TEST(JsonRead, TodoPrefijoTruncadoDaMensaje) {
    const std::string doc = R"({"a": [1, -2.5e3, "x\"y", {"b": null}], 'c': true, d: false /* fin */})";
    for (std::size_t n = 0; n < doc.size(); ++n) {
        LectorJson lector;
        lector.JsonRead(doc.substr(0, n));
        EXPECT_FALSE(lector.JsonErrors().empty()) << "prefix of " << n << ": " << doc.substr(0, n);
    }
    EXPECT_EQ(Leer(doc), "{a:[1,-2500,\"x\"y\",{b:null}],c:true,d:false}|");
}

TEST(JsonRead, MuchosErroresNoCrecenSinLimite) {
    // Every "tru" reports the rest of the input: without a bound the error text would grow with
    // the square of the input.
    std::string texto = "[";
    for (int k = 0; k < 100000; ++k) texto += "tru,";
    texto += "]";
    LectorJson lector;
    auto r = lector.JsonRead(texto);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->SiLista()->Count(), 100000u);
    const std::string& e = lector.JsonErrors();
    // The text is allowed kLimiteErrores plus one message quoting up to the rest of the input plus
    // slack. Once cut, it ends with "...".
    EXPECT_LE(e.size(), LectorJson::kLimiteErrores + texto.size() + 100);
    EXPECT_EQ(e.substr(e.size() - 5), "...\r\n");
    EXPECT_EQ(e.substr(0, 37), "Invalid Boolean at position 2 : tru,t");
}

// 50000 keys check that lookup and duplicate detection hold at size. The late "k7" is refused with
// a message while the first 50000 keys stay; m[12345] indexes by insertion order.
TEST(JsonRead, DocumentoGrandeYObjetoDeMuchasClaves) {
    std::string texto = "{";
    for (int k = 0; k < 50000; ++k) texto += "\"k" + std::to_string(k) + "\": [" + std::to_string(k) + ", \"v\"],";
    texto += "\"k7\": 0}";  // a late duplicate must still be found
    LectorJson lector;
    auto r = lector.JsonRead(texto);
    ASSERT_TRUE(r);
    const Mapa& m = *r->SiMapa();
    EXPECT_EQ(m.Count(), 50000u);
    EXPECT_EQ(Forma(*m.Buscar("k49999")), "[49999,\"v\"]");
    EXPECT_EQ(m[12345].first, "k12345");
    EXPECT_EQ(lector.JsonErrors(), "Esta clave ya está asociada a un elemento de esta colección: k7\r\n");
}

// The free functions JsonRead and JsonErrors must keep messages per thread. Two threads, one
// reading clean text and one failing, must each see only their own messages in every one of 2000
// rounds.
TEST(JsonRead, ElErrorEsDeCadaHilo) {
    auto leer = [](std::string texto, std::string esperado, int* fallos) {
        for (int k = 0; k < 2000; ++k) {
            JsonRead(texto);
            if (JsonErrors() != esperado) ++*fallos;
        }
    };
    int fallosA = 0, fallosB = 0;
    // Each counter is written by one thread only and read after both joins.
    std::thread a(leer, "[1]", "", &fallosA);
    std::thread b(leer, "x", "Invalid JSON\r\n", &fallosB);
    a.join();
    b.join();
    EXPECT_EQ(fallosA, 0);
    EXPECT_EQ(fallosB, 0);
}

}  // namespace
}  // namespace ixo::json
