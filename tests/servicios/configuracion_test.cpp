// The configuration store on real company and statistics databases.
#include <gtest/gtest.h>

#include "base_servicios.h"
#include "common/dialogos.h"
#include "common/sesion.h"
#include "servicios/configuracion.h"
#include "data/db_dll.h"

namespace ixo {
namespace {

using Configuracion = test::BaseServicios;

TEST_F(Configuracion, LecturaDeClaves) {
    base->Configurar("PERIODO", "2024", "DATOS", "aux");
    base->Configurar("THEME", "  ");
    base->Configurar("TITULOCLIENTES", " 1.1.03 ", "OTRO");
    base->Configurar("NULA", "x");
    base->Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = NULL, valoraux = NULL WHERE CLAVE = 'NULA'");
    struct Caso {
        const char* clave;
        const char* grupo;
        const char* valor;
        const char* aux;
    } casos[] = {
        {"PERIODO", "DATOS", "2024", "aux"},
        {"  periodo ", "datos", "2024", "aux"},       // key trimmed, group and key in any case
        {"NO_EXISTE", "DATOS", " ", ""},              // missing: one blank
        {"THEME", "DATOS", "1", ""},                  // blank theme
        {"theme", "OTRO", "1", ""},                   // missing theme
        {"TITULOCLIENTES", "DATOS", " 1.1.03 ", ""},  // DATOS finds the key in any group
        {"TITULOCLIENTES", "OTRO", " 1.1.03 ", ""},
        {"PERIODO", "OTRO", " ", ""},                 // another group: only its own rows
        {"NULA", "DATOS", "", ""},                    // Null reads as ""
    };
    for (const auto& c : casos) {
        std::string aux = "previo";
        EXPECT_EQ(Cfg(c.clave, aux, c.grupo), c.valor) << c.clave << " / " << c.grupo;
        EXPECT_EQ(aux, c.aux) << c.clave << " / " << c.grupo;
    }
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Configuracion, TablaDeConfiguracionEnBlancoTomaElNombreFijo) {
    base->Configurar("PERIODO", "2024");
    gTablaConfiguracion = "  ";
    EXPECT_EQ(Cfg("PERIODO"), "2024");
    EXPECT_EQ(gTablaConfiguracion, "TA_CONFIGURACION");
}

TEST_F(Configuracion, SinConexionNoConsulta) {
    base->Configurar("PERIODO", "2024");
    // A fresh DB object: never opened, no connection string. A query would fail and ask.
    DescartarObjetosDatos();
    std::string aux = "previo";
    EXPECT_EQ(Cfg("PERIODO", aux), "");
    EXPECT_EQ(Cfg("THEME"), "");
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Configuracion, ClavesYValoresConComillas) {
    // A quote in the key must not end the literal: the key is found, not a syntax error.
    GrabaDfg("O'BRIEN", "d'Artagnan");
    EXPECT_EQ(base->Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = ?", {std::string("O'BRIEN")}),
              "d'Artagnan");
    EXPECT_EQ(Cfg("o'brien"), "d'Artagnan");
    EXPECT_EQ(Cfg("x' OR '1'='1"), " ");
    std::string aux;
    EXPECT_EQ(Cfg("O'BRIEN", aux, "it's"), " ");
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Configuracion, GrabaDfgAgregaYModifica) {
    GrabaDfg("  nueva clave ", Variant("  valor  "), " aux ", true, "DATOS", true);
    ASSERT_EQ(base->Contar("TA_CONFIGURACION"), 1);
    auto filas = base->Filas("SELECT GRUPO, CLAVE, VALOR, valoraux, PoliticaNegocio FROM TA_CONFIGURACION");
    EXPECT_EQ(filas[0][0], "DATOS");
    EXPECT_EQ(filas[0][1], "NUEVA CLAVE");
    EXPECT_EQ(filas[0][2], "valor");
    EXPECT_EQ(filas[0][3], "aux");
    EXPECT_EQ(filas[0][4], "1");

    // Rewriting: empty ValorAux leaves valoraux alone; without Recortar the blanks stay; a
    // number is written as its text.
    GrabaDfg("NUEVA CLAVE", Variant(" 12 "), "", false, "DATOS", false);
    GrabaDfg("COLOR", Variant(255));
    EXPECT_EQ(base->Contar("TA_CONFIGURACION"), 2);
    EXPECT_EQ(Cfg("nueva clave"), " 12 ");
    std::string aux;
    Cfg("NUEVA CLAVE", aux);
    EXPECT_EQ(aux, "aux");
    EXPECT_EQ(Cfg("COLOR"), "255");
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST_F(Configuracion, GrabaDfgPorGrupo) {
    base->Configurar("CLAVE", "a", "G1");
    base->Configurar("CLAVE", "b", "G2");
    // Another group: only its row; a group with no row gets a row of its own.
    GrabaDfg("CLAVE", "nuevo", "", false, "G2");
    GrabaDfg("CLAVE", "tercero", "", false, "G3");
    EXPECT_EQ(base->Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'G1'"), "a");
    EXPECT_EQ(base->Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'G2'"), "nuevo");
    EXPECT_EQ(base->Valor("SELECT VALOR FROM TA_CONFIGURACION WHERE GRUPO = 'G3'"), "tercero");
    // DATOS takes the key's first row whatever its group, and moves it to DATOS.
    GrabaDfg("CLAVE", "todos");
    EXPECT_EQ(base->Contar("TA_CONFIGURACION", "VALOR = 'todos' AND GRUPO = 'DATOS'"), 1);
    EXPECT_EQ(base->Contar("TA_CONFIGURACION"), 3);
}

TEST_F(Configuracion, GrabaDfgEliminar) {
    base->Configurar("BORRAR", "x");
    base->Configurar("QUEDA", "y");
    GrabaDfg("BORRAR", "z", "", false, "DATOS", true, true);
    EXPECT_EQ(base->Contar("TA_CONFIGURACION", "CLAVE = 'BORRAR'"), 0);
    EXPECT_EQ(base->Contar("TA_CONFIGURACION"), 1);
    // Eliminar on a missing key adds it (there was nothing to delete).
    GrabaDfg("FALTA", "z", "", false, "DATOS", true, true);
    EXPECT_EQ(base->Contar("TA_CONFIGURACION", "CLAVE = 'FALTA'"), 1);
}

TEST_F(Configuracion, GrabaDfgQueNoPuedeEscribirDejaLaTablaComoEstaba) {
    base->Configurar("LARGA", "antes");
    // VALOR holds 1000 characters: the update fails and is skipped without a word.
    GrabaDfg("LARGA", std::string(1200, 'x'));
    GrabaDfg("OTRA", std::string(1200, 'x'));
    EXPECT_EQ(Cfg("LARGA"), "antes");
    EXPECT_EQ(base->Contar("TA_CONFIGURACION"), 1);
    EXPECT_TRUE(dlg.Cajas().empty());
    // The connection is still usable afterwards.
    GrabaDfg("OTRA", "corta");
    EXPECT_EQ(Cfg("OTRA"), "corta");
}

TEST_F(Configuracion, EstadisticasIgnoranElGrupo) {
    base->ConfigurarEstadisticas("TIMEOUT", "90", "BaseDeDatos");
    std::string aux = "x";
    EXPECT_EQ(CfgVL(" timeout", aux), "90");
    EXPECT_EQ(aux, "");
    EXPECT_EQ(CfgVL("NO_EXISTE"), " ");
    // The company database is another table.
    EXPECT_EQ(Cfg("TIMEOUT"), " ");

    // Found whatever its group; the group is only written. valoraux always trimmed.
    GrabaCfgVL("TimeOut", 0, "  a  ", false, "OTRO", false);
    GrabaCfgVL("NUEVA", "v");
    auto filas = base->Estadisticas().Filas("SELECT GRUPO, CLAVE, VALOR, valoraux FROM TA_CONFIGURACION ORDER BY CLAVE");
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0], (esquema::Fila{"DATOS", "NUEVA", "v", std::nullopt}));
    EXPECT_EQ(filas[1], (esquema::Fila{"OTRO", "TIMEOUT", "0", "a"}));
    EXPECT_TRUE(dlg.Cajas().empty());
}

// Without the table: the data layer asks first (its own question), then the reader's trap.
// Cfg leaves on Reintentar; CfgVL repeats the step; Ignorar goes on to the "no row" result.
TEST_F(Configuracion, TablaFaltanteYRespuestasDelOperador) {
    base->Ejecutar("DROP TABLE TA_CONFIGURACION");
    base->Estadisticas().Ejecutar("DROP TABLE TA_CONFIGURACION");
    struct Caso {
        bool estadisticas;
        std::vector<int> respuestas;  // to the trap's boxes, after the data layer's
        const char* resultado;
    } casos[] = {
        {false, {vbAbort}, ""},
        {false, {vbRetry}, ""},
        {false, {vbIgnore}, " "},
        {true, {vbAbort}, ""},
        {true, {vbRetry, vbAbort}, ""},
        {true, {vbIgnore}, " "},
    };
    for (const auto& c : casos) {
        test::DialogosGuionados guion;
        guion.Responder(vbIgnore, "AbrirRecordset");
        for (int r : c.respuestas) guion.Responder(r, "Ha ocurrido el Siguiente Error (");
        std::string aux = "x";
        const std::string r = c.estadisticas ? CfgVL("PERIODO", aux) : Cfg("PERIODO", aux);
        EXPECT_EQ(r, c.resultado) << c.estadisticas << " " << c.respuestas.front();
        ASSERT_EQ(guion.Cajas().size(), 1 + c.respuestas.size());
        EXPECT_TRUE(guion.GuionAgotado());
        const std::string rutina = c.estadisticas ? "CfgVL" : "Cfg";
        EXPECT_NE(guion.Cajas()[1].titulo.find(" - " + rutina + " Aviso al operador!!! - 2 "), std::string::npos)
            << guion.Cajas()[1].titulo;
        EXPECT_EQ(guion.Cajas()[1].botones, vbAbortRetryIgnore + vbCritical);
    }
    EXPECT_NE(LogAviso().find(" Rutina: - CfgVL Mensaje Ha ocurrido el Siguiente Error ("), std::string::npos);
}

}  // namespace
}  // namespace ixo
