/*
 * Tests how filter text is split into file-dialog entries, and how clsDialogoArchivo reports a
 * chosen or cancelled file through whatever SelectorArchivos is installed.
 */
#include <gtest/gtest.h>

#include "common/dialogo_archivo.h"

using namespace ixo;

TEST(DialogoArchivo, FilterTextIntoEntries) {
    struct Caso {
        const char* filtro;
        std::vector<FiltroArchivo> esperado;
    };
    // Pairs are separated by "|", and patterns are split at ";" with their blanks trimmed.
    // Descriptions keep their blanks, a lone description gets "*.*", a trailing "|" adds nothing
    // and empty text gives no entries.
    const Caso casos[] = {
        {"Base de Datos de Microsoft Access |*.MDB", {{"Base de Datos de Microsoft Access ", {"*.MDB"}}}},
        {"Bases|*.mdb; *.accdb|Todos|*.*", {{"Bases", {"*.mdb", "*.accdb"}}, {"Todos", {"*.*"}}}},
        {"Solo descripcion", {{"Solo descripcion", {"*.*"}}}},
        {"|*.txt", {{"", {"*.txt"}}}},
        {"a|b|", {{"a", {"b"}}}},
        {"", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(LeerFiltro(c.filtro), c.esperado) << c.filtro;
}

TEST(DialogoArchivo, ChosenFileOrCancelledStatus) {
    // Records what the dialog passes in and returns the scripted answer, where nullopt stands for
    // cancelling.
    struct Selector : SelectorArchivos {
        std::optional<std::string> respuesta;
        std::string titulo, inicial;
        std::vector<FiltroArchivo> filtros;
        std::optional<std::string> ElegirArchivoParaAbrir(const std::string& t, const std::vector<FiltroArchivo>& f,
                                                          const std::string& i) override {
            titulo = t;
            filtros = f;
            inicial = i;
            return respuesta;
        }
    } selector;

    clsDialogoArchivo dlg;
    dlg.EstablecerTitulo("Buscar Base de Datos");
    dlg.EstablecerFiltro("Base de Datos de Microsoft Access |*.MDB");
    // Nothing installed (headless): cancelled.
    EXPECT_FALSE(dlg.MostrarAbrir());
    EXPECT_NE(dlg.Estado(), 0);
    EXPECT_EQ(dlg.Archivo(), "");

    // Installing returns the previous selector so it can be put back at the end.
    SelectorArchivos* previo = EstablecerSelectorArchivos(&selector);
    selector.respuesta = "/datos/empresa.mdb";
    EXPECT_TRUE(dlg.MostrarAbrir());
    EXPECT_EQ(dlg.Estado(), 0);
    EXPECT_EQ(dlg.Archivo(), "/datos/empresa.mdb");
    EXPECT_EQ(selector.titulo, "Buscar Base de Datos");
    EXPECT_EQ(selector.filtros, LeerFiltro("Base de Datos de Microsoft Access |*.MDB"));

    // Cancelling later: non-zero status, the previous choice is what the dialog started from.
    selector.respuesta = std::nullopt;
    EXPECT_FALSE(dlg.MostrarAbrir());
    EXPECT_EQ(dlg.Estado(), clsDialogoArchivo::kCancelado);
    // The last chosen file is offered as the starting point of the next dialog.
    EXPECT_EQ(selector.inicial, "/datos/empresa.mdb");
    EstablecerSelectorArchivos(previo);
}
