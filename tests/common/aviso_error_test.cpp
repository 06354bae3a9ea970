/*
 * Checks the error warning path. The fixed log-line format is tested first. AvisoError must show a
 * scripted message box, return the operator's answer and append one Windows-1252 line per call to
 * VLERR.LOG in the temporary folder. DialogosGuionados stands in for the message boxes, and
 * EntornoTemporal points the temporary-folder variables at a test folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "carpeta_temporal.h"
#include "common/archivos.h"
#include "common/aviso_error.h"
#include "common/equipo.h"
#include "common/proceso.h"
#include "common/registro_errores.h"
#include "dialogos_guionados.h"

using namespace ixo;

namespace {
// Points "temp"/"tmp" at a test folder for the length of a test.
struct EntornoTemporal {
    // "temp" gets a value naming no folder of the test, while "tmp" and TMPDIR both name the test
    // folder. With conTemp false, "temp" is left unset instead.
    explicit EntornoTemporal(const std::string& carpeta, bool conTemp = true) {
        if (conTemp) setenv("temp", "x", 1); else unsetenv("temp");
        setenv("tmp", carpeta.c_str(), 1);
        setenv("TMPDIR", carpeta.c_str(), 1);
    }
    // Unsets all three rather than restoring any earlier values.
    ~EntornoTemporal() {
        unsetenv("temp");
        unsetenv("tmp");
        unsetenv("TMPDIR");
    }
};

// The log line without its date and time ("MM-DD-YYYY HH:MM:SS" is 19 characters).
std::string SinFecha(const std::string& linea) { return linea.substr(19); }
}  // namespace

TEST(RegistroErrores, LineFormatMatchesTheSuiteByteForByte) {
    FechaHora f{2026, 8, 12, 7, 5, 9};
    // Fields print month first and zero-padded, the blanks around the description are trimmed, and
    // answer 5 is written as "Ignorar".
    EXPECT_EQ(registro::LineaLog(f, "Cfg", registro::MensajeDeError({91, " Variable de objeto no establecida ", ""}), 5),
              "08-12-2026 07:05:09 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (91) Variable de objeto no "
              "establecida Respondió : Ignorar");
    // Without a routine two blanks separate "Rutina:" and "Mensaje"; OK writes no word.
    EXPECT_EQ(SinFecha(registro::LineaLog(f, "", "m", 1)), " Rutina:  Mensaje m Respondió : ");
    // A negative error number keeps its sign inside the parentheses.
    EXPECT_EQ(registro::MensajeDeError({-2147217900, "x", ""}), "Ha ocurrido el Siguiente Error (-2147217900) x");
}

TEST(AvisoError, ShowsAsksAndAppendsOneWindows1252LinePerCall) {
    test::CarpetaTemporal tmp;
    EntornoTemporal env(tmp.Ruta().string());
    test::DialogosGuionados ops;
    // Answers are used in order, one per AvisoError call; the first is paired with the message
    // text it should be shown.
    ops.Responder(vbIgnore, "Ha ocurrido el Siguiente Error (91) Sin conexión").Responder(vbRetry);
    EXPECT_EQ(AvisoError({91, "Sin conexión", "ConsultaIxo"}, -1, "Cfg"), vbIgnore);
    EXPECT_EQ(AvisoError({5, "otra", "Origen"}), vbRetry);
    ASSERT_EQ(ops.Cajas().size(), 2u);
    // Source and routine are joined by " - " only when a routine is given, as the second title
    // shows.
    EXPECT_EQ(ops.Cajas()[0].titulo, "ConsultaIxo - Cfg Aviso al operador!!! - 2 ");
    EXPECT_EQ(ops.Cajas()[0].botones, 18);
    EXPECT_EQ(ops.Cajas()[1].titulo, "Origen Aviso al operador!!! - 2 ");

    const std::string log = test::LeerBytes(tmp / "VLERR.LOG");
    // The end of the first line is located so each line can be checked on its own after its
    // 19-character date.
    const auto fin1 = log.find("\r\n");
    ASSERT_NE(fin1, std::string::npos);
    EXPECT_EQ(log.substr(19, fin1 - 19),
              " Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (91) Sin conexi\xF3n Respondi\xF3 : Ignorar");
    // The second line runs to the end of the file, so this also proves nothing follows its CRLF.
    EXPECT_EQ(log.substr(fin1 + 2 + 19), " Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) otra Respondi\xF3 : Reintentar\r\n");
}

TEST(AvisoError, ErrorZeroShowsNothingAndLeavesAnEmptyLog) {
    test::CarpetaTemporal tmp;
    EntornoTemporal env(tmp.Ruta().string());
    test::DialogosGuionados ops;
    EXPECT_EQ(AvisoError({0, "", ""}, -1, "Cfg"), 0);
    EXPECT_TRUE(ops.Cajas().empty());
    EXPECT_TRUE(std::filesystem::exists(tmp / "VLERR.LOG"));
    EXPECT_EQ(test::LeerBytes(tmp / "VLERR.LOG"), "");
}

TEST(AvisoError, TempFolderOrderAndUnwritableFolder) {
    test::CarpetaTemporal tmp;
    {
        // Without "temp" the helper library's temporary folder is used (here TMPDIR).
        EntornoTemporal env(tmp.Ruta().string(), false);
        // "tmp" names a missing folder, so only TMPDIR can lead to the test folder.
        setenv("tmp", "/nonexistent-folder", 1);
#ifdef _WIN32
        // Windows' variables ignore case ("temp" is "TEMP"): the helper's folder is the user's.
        EXPECT_EQ(CarpetaTemporalAviso(), proceso::CarpetaConBarra(Equipo().CarpetaTemporal()));
        EXPECT_NE(CarpetaTemporalAviso(), "/nonexistent-folder\\");
#else
        EXPECT_EQ(CarpetaTemporalAviso(), proceso::CarpetaConBarra(tmp.Ruta().string()));
#endif
    }
    {
        // A log folder that cannot be written loses the line but still returns the answer.
        EntornoTemporal env("/nonexistent-folder/sub");
        test::DialogosGuionados ops;
        ops.Responder(vbAbort);
        EXPECT_EQ(AvisoError({13, "x", "s"}), vbAbort);
    }
}

TEST(ExisteArchivo, QuotesIgnoredFoldersAndMissingFilesAreNot) {
    test::CarpetaTemporal tmp;
    test::EscribirBytes(tmp / "a b.txt", "x");
    // The quotes around the path are dropped before the check, so a name with a blank is found.
    EXPECT_TRUE(ExisteArchivo("\"" + (tmp / "a b.txt").string() + "\""));
    EXPECT_FALSE(ExisteArchivo((tmp / "nada.txt").string()));
    EXPECT_FALSE(ExisteArchivo(tmp.Ruta().string()));
    EXPECT_FALSE(ExisteArchivo(""));
}
