/*
 * Tests Trampa, which runs steps one after another and asks a handler what to do when a step
 * throws. Also tests how a dialog answer maps to that action.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/errores.h"

using namespace ixo;

namespace {
void Falla(int numero) { throw ErrorEjecucion(numero, "falla " + std::to_string(numero), "prueba"); }
}  // namespace

// One table covers the three answers of an error question: retry, go on, leave.
TEST(Trampa, RetryGoOnOrLeave) {
    struct Caso {
        std::vector<AccionTrampa> respuestas;
        std::vector<int> pasosHechos;
        bool salio;
    };
    // Reintentar runs the failed step again, and Continuar skips to the next step. Salir runs no
    // further steps and makes Salio true.
    const Caso casos[] = {
        {{AccionTrampa::Reintentar}, {1, 2, 3}, false},  // second try of step 2 succeeds
        {{AccionTrampa::Continuar}, {1, 3}, false},
        {{AccionTrampa::Salir}, {1}, true},
    };
    for (const auto& c : casos) {
        std::size_t llamadas = 0;
        Trampa t([&](const DatosError& e) {
            EXPECT_EQ(e.Numero, 13);
            // The error is also available through Err() while the handler runs.
            EXPECT_EQ(Err().Numero, 13);
            return c.respuestas.at(llamadas++);
        });
        std::vector<int> hechos;
        int intentos2 = 0;
        t.Paso([&] { hechos.push_back(1); });
        t.Paso([&] {
            // Fails only on the first attempt, so a retry succeeds.
            if (intentos2++ == 0) Falla(13);
            hechos.push_back(2);
        });
        t.Paso([&] { hechos.push_back(3); });
        EXPECT_EQ(hechos, c.pasosHechos);
        EXPECT_EQ(t.Salio(), c.salio);
        EXPECT_EQ(llamadas, c.respuestas.size());
    }
}

TEST(Trampa, StandardExceptionsBecomeRunTimeErrorsAndProgramEndPassesThrough) {
    Trampa t([](const DatosError& e) {
        EXPECT_EQ(e.Numero, nro_error::SubindiceFueraDeRango);
        return AccionTrampa::Continuar;
    });
    // A std::out_of_range from at() reaches the handler as SubindiceFueraDeRango, and Paso returns
    // false even after Continuar.
    EXPECT_FALSE(t.Paso([] { (void)std::vector<int>{}.at(3); }));
    // ProgramaTerminado is not handled but rethrown to the caller.
    EXPECT_THROW(t.Paso([] { throw ProgramaTerminado{}; }), ProgramaTerminado);
}

TEST(Trampa, AnswersMapToActions) {
    EXPECT_EQ(AccionPorRespuesta(4), AccionTrampa::Reintentar);
    EXPECT_EQ(AccionPorRespuesta(5), AccionTrampa::Continuar);
    for (int r : {0, 1, 2, 3, 6, 7}) EXPECT_EQ(AccionPorRespuesta(r), AccionTrampa::Salir) << r;
}
