/*
 * Runs EjecutarComandoJson against in-memory streams. "eval" reads the script, answers input boxes
 * from the following lines in order, prints the result plus a newline, and echoes boxes as
 * "[title] text" on the error stream. "check" prints parse messages, one per line. Exit code 0
 * means success, 1 means an error and 2 means bad usage.
 */
#include "json/comando_json.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ixo::json {
namespace {

struct Salida {
    int codigo;
    std::string salida, errores;
};

Salida Correr(std::vector<std::string> args, const std::string& entrada) {
    std::istringstream in(entrada);
    std::ostringstream out, err;
    int codigo = EjecutarComandoJson(args, in, out, err);
    return {codigo, out.str(), err.str()};
}

// The script ends where its JSON closes, so the trailing remark is skipped and later lines answer
// the inputs. The CR of "Juan" is dropped, and the alert's CRLF prints as one newline.
TEST(ComandoJson, EvalLeeLasEntradasDeLasLineasTrasElGuion) {
    auto r = Correr({"eval"},
                    "[{\"alert\": {\"message\": \"hola\\r\\nmundo\", \"title\": \"Aviso\"}},\n"
                    " {\"input\": {\"prompt\": \"Nombre?\", \"title\": \"T\"}}, \" y \",\n"
                    " {\"input\": {\"prompt\": \"Otro?\"}}]  // fin del guion\n"
                    "Juan\r\n"
                    "Ana\n");
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.salida, "Juan y Ana\n");
    EXPECT_EQ(r.errores, "[Aviso] hola\nmundo\n[T] Nombre?\n[] Otro?\n");
}

// Input with a UTF-8 byte order mark and single-byte Windows-1252 input print the same text.
TEST(ComandoJson, EntradaConMarcaDeOrdenOEnWindows1252) {
    EXPECT_EQ(Correr({"eval"}, "\xEF\xBB\xBF[\"a\xC3\xB1o\"]").salida, "año\n");
    EXPECT_EQ(Correr({"eval"}, "[\"a\xF1o\"]").salida, "año\n");
}

TEST(ComandoJson, EvalConErrores) {
    auto lectura = Correr({"eval"}, "[1, 2");
    EXPECT_EQ(lectura.codigo, 1);
    EXPECT_EQ(lectura.salida, "");
    EXPECT_EQ(lectura.errores, "[Parser Error] Missing ']': [1, 2\n");

    auto evaluacion = Correr({"eval"}, "[{\"alert\": 5}]");
    EXPECT_EQ(evaluacion.codigo, 1);
    EXPECT_EQ(evaluacion.errores.rfind("Error 13: No coinciden los tipos", 0), 0u) << evaluacion.errores;
}

TEST(ComandoJson, CheckYUso) {
    EXPECT_EQ(Correr({"check"}, "{a: [1, 2]}").codigo, 0);
    EXPECT_EQ(Correr({"check"}, "{a: [1, 2]}").salida, "");
    auto mal = Correr({"check"}, "[tru, 1");
    EXPECT_EQ(mal.codigo, 1);
    EXPECT_EQ(mal.salida, "Invalid Boolean at position 2 : tru, 1\nMissing ']': [tru, 1\n");
    // No command, an unknown command or an extra argument each give exit code 2.
    EXPECT_EQ(Correr({}, "").codigo, 2);
    EXPECT_EQ(Correr({"otro"}, "").codigo, 2);
    EXPECT_EQ(Correr({"check", "de_mas"}, "").codigo, 2);
}

}  // namespace
}  // namespace ixo::json
