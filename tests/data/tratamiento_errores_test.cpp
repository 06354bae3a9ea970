// TratamientoErrores: the question, the answer, and the error log written byte for byte.
#include <gtest/gtest.h>

#include <regex>

#include "carpeta_temporal.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"

namespace ixo {
namespace {

using test::CarpetaTemporal;
using test::DialogosGuionados;
using test::LeerBytes;

// "MM-DD-YYYY HH:MM:SS" at the start of a log line.
const std::regex kSello(R"(^(\d\d)-(\d\d)-(\d{4}) (\d\d):(\d\d):(\d\d))");

TEST(TratamientoErrores, PreguntaYLineaDelLog) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    dlg.Responder(vbRetry);
    DB_Dll d;
    d.ArchivoErrores(Variant((dir / "VLERR.LOG").string()));
    const FechaHora antes = FechaHora::Ahora();
    EXPECT_EQ(d.TratamientoErrores({-2147217865, "  Tabla inexistente ", "SQLite"}, -1, "CierraRecordset"), vbRetry);

    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].texto, "Ha ocurrido el Siguiente Error (-2147217865) Tabla inexistente");
    EXPECT_EQ(dlg.Cajas()[0].titulo, "SQLite - CierraRecordset Aviso al operador!!! - 5 ");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbAbortRetryIgnore + vbCritical);

    const std::string log = LeerBytes(dir / "VLERR.LOG");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, kSello)) << log;
    EXPECT_EQ(std::stoi(m[1]), antes.mes);
    EXPECT_EQ(std::stoi(m[2]), antes.dia);
    EXPECT_EQ(std::stoi(m[3]), antes.anio);
    // 19 is the length of "MM-DD-YYYY HH:MM:SS", so the rest of the line is compared byte for
    // byte, CRLF included.
    EXPECT_EQ(log.substr(19),
              " Rutina: - CierraRecordset Mensaje Ha ocurrido el Siguiente Error (-2147217865) Tabla inexistente "
              "Respondi\xF3 : Reintentar\r\n");
}

// With no routine the title has no " - routine" part. Buttons that are passed explicitly reach the
// box unchanged, and vbOK has no word of its own in the log.
TEST(TratamientoErrores, SinRutinaYConBotonAceptar) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    dlg.Responder(vbOK);
    DB_Dll d;
    d.gLogErr = (dir / "errores.log").string();
    EXPECT_EQ(d.TratamientoErrores({5, "Llamada no v\xC3\xA1lida", "ConsultaIxo"}, vbOKOnly), vbOK);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "ConsultaIxo Aviso al operador!!! - 5 ");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbOKOnly);
    // Two blanks between "Rutina:" and "Mensaje", nothing after the answer's label; the
    // accented letter in single-byte form.
    EXPECT_EQ(LeerBytes(dir / "errores.log").substr(19),
              " Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) Llamada no v\xE1lida Respondi\xF3 : \r\n");
}

// Five answers are queued and five calls are made, and each call appends one CRLF-ended line whose
// tail names its answer.
TEST(TratamientoErrores, PalabraDeCadaRespuestaUnaLineaPorLlamada) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    const std::pair<int, std::string> respuestas[] = {
        {vbAbort, "Abortar"}, {vbIgnore, "Ignorar"}, {vbCancel, "Cancelar"}, {vbYes, "S\xED"}, {vbNo, "No"}};
    for (const auto& r : respuestas) dlg.Responder(r.first);
    DB_Dll d;
    d.gLogErr = (dir / "VLERR.LOG").string();
    for (const auto& r : respuestas) EXPECT_EQ(d.TratamientoErrores({1, "x", ""}, vbYesNoCancel, "R"), r.first);
    const std::string log = LeerBytes(dir / "VLERR.LOG");
    std::size_t inicio = 0;
    for (const auto& r : respuestas) {
        std::size_t fin = log.find("\r\n", inicio);
        ASSERT_NE(fin, std::string::npos);
        const std::string linea = log.substr(inicio, fin - inicio);
        // 12 is the byte length of the label: eight letters, one single-byte accented letter, and
        // " : ".
        EXPECT_EQ(linea.substr(linea.size() - r.second.size() - 12), "Respondi\xF3 : " + r.second);
        inicio = fin + 2;
    }
    // Ending exactly at the log's size proves there are five lines and nothing after the last
    // CRLF.
    EXPECT_EQ(inicio, log.size());
}

// Error number 0 returns 0 at once, with no box, and the log file is not even created.
TEST(TratamientoErrores, ErrorCeroNoPreguntaNiEscribe) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    DB_Dll d;
    d.gLogErr = (dir / "VLERR.LOG").string();
    EXPECT_EQ(d.TratamientoErrores({0, "nada", "x"}, -1, "R"), 0);
    EXPECT_TRUE(dlg.Cajas().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "VLERR.LOG"));
}

// With no file set, ArchivoErrores reads back empty and the path falls back to VLERR.LOG in the
// folder named by CONSULTAIXO_APPDIR.
TEST(TratamientoErrores, ArchivoPorDefectoEnLaCarpetaDelPrograma) {
    CarpetaTemporal dir;
    ::setenv("CONSULTAIXO_APPDIR", dir.Ruta().c_str(), 1);
    DialogosGuionados dlg;
    dlg.Responder(vbIgnore);
    DB_Dll d;
    EXPECT_EQ(d.ArchivoErrores(), "");
    EXPECT_EQ(d.RutaLogErrores(), (dir.Ruta() / "VLERR.LOG").string());
    // Buttons and routine are left at their defaults, and only the creation of the file is
    // checked.
    d.TratamientoErrores({7, "Memoria insuficiente", ""});
    EXPECT_TRUE(std::filesystem::exists(dir / "VLERR.LOG"));
    ::unsetenv("CONSULTAIXO_APPDIR");
}

// The log is secondary: the operator's answer still comes back when it cannot be written.
TEST(TratamientoErrores, LogInalcanzableSeIgnora) {
    // One answer is queued per call, and neither log path can be written, yet each call still
    // returns its own answer.
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    dlg.Responder(vbRetry).Responder(vbAbort);
    DB_Dll d;
    d.gLogErr = (dir / "no" / "existe" / "VLERR.LOG").string();
    EXPECT_EQ(d.TratamientoErrores({1, "x", ""}), vbRetry);
    d.gLogErr = dir.Ruta().string();  // a folder, not a file
    EXPECT_EQ(d.TratamientoErrores({1, "x", ""}), vbAbort);
    // The missing folders of the first path are not created.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

}  // namespace
}  // namespace ixo
