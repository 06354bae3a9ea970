/*
 * Drives cJSONScript::Eval, which turns a JSON script into text: the items of a top-level list are
 * written out in order, and each key of a map acts as a command whose name ignores case, while
 * unknown keys become "<%NAME(args)%>" placeholders. Type mismatches raise ErrorEjecucion 13 and
 * runaway text growth raises 14, but unreadable JSON only shows a "Parser Error" box and yields
 * "". Variables set by one Eval remain for the next Eval on the same object. The nesting depth
 * must be back at 0 after every call, including one that raised. DialogosGuionados records each
 * box and supplies the scripted answers.
 */
#include "json/cjsonscript.h"

#include <gtest/gtest.h>

#include <string>

#include "common/errores.h"
#include "dialogos_guionados.h"
#include "json/json.h"

namespace ixo::json {
namespace {

using ixo::test::DialogosGuionados;

// Uses a fresh object on each call, so no variables carry over between cases.
std::string Evaluar(std::string_view guion) {
    cJSONScript s;
    return s.Eval(guion);
}

struct Caso {
    const char* nombre;
    std::string guion;
    std::string esperado;
};

class Evaluacion : public ::testing::TestWithParam<Caso> {};

TEST_P(Evaluacion, Resultado) {
    DialogosGuionados cajas;  // none expected
    EXPECT_EQ(Evaluar(GetParam().guion), GetParam().esperado);
}

// Worked points: "1.50" and "-2e3" print as 1.5 and -2000. return copies its text without running
// it. A placeholder upper-cases its key and joins a map's values with commas, null giving nothing,
// while a list argument gives empty parentheses. switch evaluates its case, matches ignoring case
// and stops at the first hit, so "B" picks "2" over "3". An unmatched switch runs its default list
// into "def". A value set to "" makes get fall back to its default.
INSTANTIATE_TEST_SUITE_P(
    Comandos, Evaluacion,
    ::testing::Values(
        Caso{"textos_y_null", R"(["a", null, "b"])", "anullb"},
        Caso{"valores_dentro_de_listas", R"([[1.50, -2e3, true, false, null, "x"]])", "1.5-2000truefalsenullx"},
        Caso{"return_no_evalua", R"([{"return": "{\"get\": 1}"}])", "{\"get\": 1}"},
        Caso{"comando_sin_importar_mayusculas", R"([{"RETURN": "x", "Return": "y"}])", "xy"},
        Caso{"if_eq_ignora_mayusculas", R"([{"if": {"value1": "abc", "value2": "ABC", "type": "eq", "true": "T", "false": "F"}}])", "T"},
        // Texts compare by character code: "10" sorts before "9".
        Caso{"if_gt_compara_textos", R"([{"if": {"value1": "10", "value2": "9", "type": "gt", "true": "T", "false": "F"}}])", "F"},
        Caso{"if_lt", R"([{"if": {"value1": "10", "value2": "9", "type": "LT", "true": "T", "false": "F"}}])", "T"},
        Caso{"if_gte_iguales", R"([{"if": {"value1": "a", "value2": "a", "type": "gte", "true": "T", "false": "F"}}])", "T"},
        Caso{"if_lte_distinto_caso", R"([{"if": {"value1": "a", "value2": "B", "type": "lte", "true": "T", "false": "F"}}])", "F"},
        Caso{"if_tipo_desconocido_es_falso", R"([{"if": {"value1": "a", "value2": "a", "type": "ne", "true": "T", "false": "F"}}])", "F"},
        Caso{"if_evalua_sus_valores", R"([{"if": {"value1": {"return": "x"}, "value2": ["x"], "type": "eq", "true": [1], "false": "F"}}])", "1"},
        Caso{"marcador_con_mapa", R"([{"cliente": {"a": 1, "b": 2}}])", "<%CLIENTE(1,2)%>"},
        Caso{"marcador_no_evalua", R"([{"campo": {"a": "x", "b": true, "c": null}}])", "<%CAMPO(x,true,)%>"},
        Caso{"marcador_con_texto", R"([{"fecha": "dd/mm"}])", "<%FECHA(dd/mm)%>"},
        Caso{"marcador_con_lista", R"([{"total": [1, 2]}])", "<%TOTAL()%>"},
        Caso{"switch_coincide", R"([{"switch": {"case": {"return": "B"}, "default": "?", "items": [{"case": "a", "return": "1"}, {"case": "b", "return": ["2"]}, {"case": "b", "return": "3"}]}}])", "2"},
        Caso{"switch_sin_coincidencia_da_default", R"([{"switch": {"case": "z", "default": ["d", "ef"], "items": [{"case": "a", "return": "1"}]}}])", "def"},
        Caso{"switch_sin_items", R"([{"switch": {"case": "z", "default": "d"}}])", "d"},
        Caso{"get_con_default", R"([{"get": {"name": "nada", "default": "por defecto"}}])", "por defecto"},
        Caso{"set_y_get", R"([{"set": {"name": "v", "value": ["a", "b"]}}, {"get": {"name": "v"}}])", "ab"},
        Caso{"set_vacio_usa_default", R"([{"set": {"name": "v", "value": ""}}, {"get": {"name": "v", "default": "d"}}])", "d"},
        Caso{"mapa_vacio_arriba", "{}", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(cJSONScript, ErroresDeEvaluacionSeLevantanConNumero13) {
    const char* guiones[] = {
        "[1]",                                    // a number at the top level
        "[true]",                                 // a Boolean at the top level
        R"({"a": "b"})",                          // a top-level map has no numbered items
        R"([{"alert": 5}])",                      // command values that are scalars
        R"([{"x": true}])",
        R"([{"return": null}])",
        R"([{"alert": "hola"}])",                 // a text where an argument map is needed
        R"([{"set": ["name", "v"]}])",            // a list likewise
        R"([{"return": {"a": "b"}}])",
        R"([{"x": {"a": {"b": 1}}}])",            // a placeholder argument holding a map
        R"([{"x": {"a": [1]}}])",
        R"([{"switch": {"case": "a", "items": {"case": "a"}}}])",
    };
    for (const char* g : guiones) {
        DialogosGuionados cajas;
        try {
            Evaluar(g);
            ADD_FAILURE() << "no error for " << g;
        } catch (const ErrorEjecucion& e) {
            EXPECT_EQ(e.Numero(), 13) << g;
        }
    }
}

TEST(cJSONScript, TextoQueSeDuplicaSinFinLevantaError14) {
    // Each step doubles "a": without a bound, 40 steps would ask for a terabyte.
    std::string guion = R"([{"set": {"name": "a", "value": "0123456789abcdef"}})";
    // After k steps "a" holds 16·2^k characters: 16384 after 10 steps and about 17.6 trillion
    // after 40, so the evaluator must stop it with number 14.
    for (int k = 0; k < 40; ++k)
        guion += R"(, {"set": {"name": "a", "value": [{"get": {"name": "a"}}, {"get": {"name": "a"}}]}})";
    guion += "]";
    DialogosGuionados cajas;
    try {
        Evaluar(guion);
        ADD_FAILURE() << "no error";
    } catch (const ErrorEjecucion& e) {
        EXPECT_EQ(e.Numero(), 14);
    }
}

TEST(cJSONScript, CajasDeMensajeYDeEntrada) {
    DialogosGuionados cajas;
    // The alert's message list evaluates to "Hola Ana", the text scripted with its answer, and
    // Escribir("42") is the reply typed into the input box.
    cajas.Responder(vbOK, "Hola Ana").Escribir("42");
    cJSONScript s;
    std::string r = s.Eval(R"([
        {"set": {"name": "quien", "value": "Ana"}},
        {"alert": {"message": ["Hola ", {"get": {"name": "quien"}}], "title": "Saludo"}},
        "edad=", {"input": {"prompt": "Edad?", "title": ["T", 1], "default": "0"}}
    ])");
    // The alert adds nothing to the output, so only the literal and the typed reply remain.
    EXPECT_EQ(r, "edad=42");
    ASSERT_EQ(cajas.Cajas().size(), 2u);
    EXPECT_EQ(cajas.Cajas()[0].titulo, "Saludo");
    EXPECT_EQ(cajas.Cajas()[0].botones, vbInformation);
    EXPECT_EQ(cajas.Cajas()[1].texto, "Edad?");
    // The input title ["T", 1] is evaluated and joined into "T1".
    EXPECT_EQ(cajas.Cajas()[1].titulo, "T1");
}

// Answers every input box with the default it was given.
class AceptaPorDefecto : public DialogosConsola {
public:
    // Installs itself as the dialog handler and keeps the previous one for the destructor to
    // restore, so the override lasts only for the object's scope.
    AceptaPorDefecto() : previo_(EstablecerDialogos(this)) {}
    ~AceptaPorDefecto() override { EstablecerDialogos(previo_); }
    std::string InputBox(const std::string&, const std::string&, const std::string& porDefecto) override {
        return porDefecto;
    }

private:
    Dialogos* previo_;
};

// The default is an if that compares "a" with "A" ignoring case, so InputBox receives "si" and
// hands it back.
TEST(cJSONScript, InputRecibeElDefaultEvaluado) {
    AceptaPorDefecto cajas;
    EXPECT_EQ(Evaluar(R"([{"input": {"prompt": "?", "default": {"if": {"value1": "a", "type": "eq",
                          "value2": "A", "true": "si", "false": "no"}}}}])"),
              "si");
}

// A missing closing bracket returns "" and shows one box titled "Parser Error" with the
// exclamation icon.
TEST(cJSONScript, ErrorDeLecturaVaALaCajaParserError) {
    DialogosGuionados cajas;
    cajas.Responder(vbOK, "Missing ']': [{\"return\": \"x\"}");
    EXPECT_EQ(Evaluar(R"([{"return": "x"})"), "");
    ASSERT_EQ(cajas.Cajas().size(), 1u);
    EXPECT_EQ(cajas.Cajas()[0].titulo, "Parser Error");
    EXPECT_EQ(cajas.Cajas()[0].botones, vbExclamation);

    cajas.Responder(vbOK, "Invalid JSON");
    EXPECT_EQ(Evaluar("no es json"), "");
    // JsonErrors holds only this parse's message, ending in CRLF; the earlier "Missing ']'" text
    // is not in it.
    EXPECT_EQ(JsonErrors(), "Invalid JSON\r\n");
}

// Variable "a" from the first Eval is read by the second. Case "x" matches item "X" ignoring case,
// and the default's set still runs, which gives "1d" and two variables.
TEST(cJSONScript, VariablesDuranEntreEvalYDefaultSiempreSeEvalua) {
    DialogosGuionados cajas;
    cJSONScript s;
    EXPECT_EQ(s.Eval(R"([{"set": {"name": "a", "value": "1"}}])"), "");
    // The default of a switch runs even when a case matches: its "set" leaves a trace.
    EXPECT_EQ(s.Eval(R"([{"switch": {"case": "x", "default": {"set": {"name": "b", "value": "d"}},
                                      "items": [{"case": "X", "return": {"get": {"name": "a"}}}]}},
                          {"get": {"name": "b"}}])"),
              "1d");
    EXPECT_EQ(s.Variables().size(), 2u);
}

// Wraps centro in n brackets on each side: Anidadas(2, "x") gives "[[x]]".
std::string Anidadas(int n, std::string centro) { return std::string(n, '[') + centro + std::string(n, ']'); }

TEST(cJSONScript, LimiteDeAnidamiento) {
    DialogosGuionados cajas;
    cJSONScript s;
    // Fifty nested lists: the 42nd level answers in place of its content, once.
    EXPECT_EQ(s.Eval(Anidadas(50, "\"x\"")), "ERROR: Nesting level exceeded.");
    // Depth is back at 0 even though evaluation stopped partway down.
    EXPECT_EQ(s.Profundidad(), 0);
    // Forty-one levels still reach the content; the next Eval starts from depth 0 again.
    EXPECT_EQ(s.Eval(Anidadas(41, "\"x\"")), "x");
    EXPECT_EQ(s.Eval(Anidadas(42, "\"x\"")), "ERROR: Nesting level exceeded.");
}

TEST(cJSONScript, UnErrorNoDejaLaProfundidadSumada) {
    // Regression: a call that raised used to leave its levels counted, so every later Eval on
    // the same object started deeper and soon answered only the nesting error.
    DialogosGuionados cajas;
    cJSONScript s;
    for (int k = 0; k < 5; ++k) EXPECT_THROW(s.Eval(Anidadas(30, R"({"alert": 5})")), ErrorEjecucion);
    EXPECT_EQ(s.Profundidad(), 0);
    EXPECT_EQ(s.Eval(Anidadas(41, "\"x\"")), "x");
}

}  // namespace
}  // namespace ixo::json
