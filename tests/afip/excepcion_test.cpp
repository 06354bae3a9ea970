// The exception log of the web-service components: four lines per exception, appended to
// "c:\excepcion.txt" on Windows (the application folder elsewhere), or to the temporary folder
// when the log cannot be written. Runs on both systems; the Windows run goes through Wine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "afip/consulta.h"
#include "afip/ws/wsfev1.h"
#include "carpeta_temporal.h"
#include "common/proceso.h"

namespace ixo::afip {
namespace {

namespace fs = std::filesystem;

class Excepcion : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("CONSULTAIXO_APPDIR", dir.Ruta().string().c_str(), 1);
        fs::create_directories(dir / "tmp");
        setenv("temp", "x", 1);  // "temp" set: the folder is the one "tmp" names
        setenv("tmp", (dir / "tmp").string().c_str(), 1);
        // A component that reports a failure without raising it.
        fe.LanzarExcepciones(false);
        fe.Conectar("", "http://wswhomo.afip.gov.ar/wsfev1/service.asmx", "", "", "");
        ASSERT_FALSE(fe.Excepcion().empty());
        bloque = fe.Excepcion() + "\r\n" + fe.Traceback() + "\r\n" + fe.XMLRequest() + "\r\n" + fe.XMLResponse() + "\r\n";
    }
    void TearDown() override {
        unsetenv("CONSULTAIXO_APPDIR");
        unsetenv("temp");
        unsetenv("tmp");
    }
    static std::uintmax_t Tamano(const fs::path& p) {
        std::error_code ec;
        const auto n = fs::file_size(p, ec);
        return ec ? 0 : n;
    }

    test::CarpetaTemporal dir;
    ws::WSFEv1 fe;
    std::string bloque;
};

TEST_F(Excepcion, ALogThatCannotBeWrittenGoesToTheTemporaryFolder) {
    const fs::path ruta = RutaArchivoExcepcion();
    std::error_code ec;
    // A folder where the log should be: opening it for appending fails on every system. An
    // existing log is somebody's: then this case is not staged.
    if (fs::exists(ruta, ec) || !fs::create_directory(ruta, ec)) GTEST_SKIP() << "no se puede preparar " << ruta;
    GuardarExcepcion(fe);
    fs::remove(ruta, ec);
    // One file per user in the shared temporary folder.
    EXPECT_EQ(RutaArchivoExcepcionAlternativa().parent_path(), dir / "tmp");
    EXPECT_EQ(RutaArchivoExcepcionAlternativa().filename().string().rfind("excepcion", 0), 0u);
    EXPECT_EQ(test::LeerBytes(RutaArchivoExcepcionAlternativa()), bloque);
}

TEST_F(Excepcion, FourLinesAreAppendedToTheLogOfThePlatform) {
#ifdef _WIN32
    EXPECT_EQ(RutaArchivoExcepcion(), fs::path("c:\\excepcion.txt"));
#else
    EXPECT_EQ(RutaArchivoExcepcion(), dir / "excepcion.txt");
#endif
    // c:\excepcion.txt may hold earlier lines: only what this test appends is compared.
    const fs::path ruta = RutaArchivoExcepcion();
    const auto antes = Tamano(ruta);
    GuardarExcepcion(fe);
    GuardarExcepcion(fe);
    EXPECT_EQ(test::LeerBytes(ruta).substr(antes), bloque + bloque);
    EXPECT_FALSE(fs::exists(RutaArchivoExcepcionAlternativa()));
}

}  // namespace
}  // namespace ixo::afip
