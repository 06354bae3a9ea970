/*
 * Checks how INI text is parsed and looked up, both directly with BuscarClaveIni on a string and
 * through ArchivoIni reading files from disk. The file tests point CONSULTAIXO_APPDIR at a fresh
 * temporary folder, so a bare file name resolves there. For each table row they rewrite the file
 * and read it again. Every row expects either a value or the caller's default.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "carpeta_temporal.h"
#include "common/archivo_ini.h"

using namespace ixo;

namespace {

// Points the application folder at a test folder for the life of the object.
class CarpetaAplicacionDePrueba {
public:
    // Saves the current value before overriding it, so the destructor can put it back, or remove
    // the variable if it had none.
    explicit CarpetaAplicacionDePrueba(const std::filesystem::path& p) {
        // Copied into a string at once, because the pointer getenv returns may not survive the
        // setenv just below.
        if (const char* v = std::getenv("CONSULTAIXO_APPDIR")) previa_ = v;
        setenv("CONSULTAIXO_APPDIR", p.c_str(), 1);
    }
    ~CarpetaAplicacionDePrueba() {
        if (previa_) setenv("CONSULTAIXO_APPDIR", previa_->c_str(), 1);
        else unsetenv("CONSULTAIXO_APPDIR");
    }

private:
    std::optional<std::string> previa_;
};

// Each line exercises one parsing rule. The section appears twice, in different case, and an
// unterminated "[Otra" header ends the text, so lookups can show which copy wins and how far a
// section reaches.
const char* const kIni =
    "; comentario con clave=valor\n"
    "# otro comentario\n"
    "Suelta=antes de toda seccion\n"
    "[PC07|JUANBaseDeDatos]\n"
    "  Servidor = SRV01  \n"
    "DbName=EMPRESA\n"
    "Usuario=abc=def\n"
    "linea rota sin igual\n"
    "=sin clave\n"
    "Vacia=\n"
    "Comillas=\" con blancos \"\n"
    "Punto;Coma=a;b # no es comentario\n"
    "[pc07|juanbasededatos]\n"
    "DbName=SEGUNDA\n"
    "Otra=solo en la repetida\n"
    "[Otra\n"
    "DbName=OTRA\n";

}  // namespace

TEST(BuscarClaveIni, LookupRules) {
    struct Caso {
        const char* seccion;
        const char* clave;
        std::optional<std::string> esperado;
    };
    const Caso casos[] = {
        {"PC07|JUANBaseDeDatos", "Servidor", "SRV01"},            // trimmed
        {"pc07|juanBASEDEDATOS", "DBNAME", "EMPRESA"},            // names ignore case; first section wins
        {"PC07|JUANBaseDeDatos", "Usuario", "abc=def"},           // split at the first "="
        {"PC07|JUANBaseDeDatos", "Vacia", ""},                    // present and empty is not absent
        {"PC07|JUANBaseDeDatos", "Comillas", " con blancos "},
        {"PC07|JUANBaseDeDatos", "Punto;Coma", "a;b # no es comentario"},
        {"PC07|JUANBaseDeDatos", "linea rota sin igual", std::nullopt},
        {"PC07|JUANBaseDeDatos", "", std::nullopt},
        {"PC07|JUANBaseDeDatos", "Otra", std::nullopt},           // only the first section of a name
        {"PC07|JUANBaseDeDatos", "Falta", std::nullopt},
        {"Otra", "DbName", "OTRA"},                               // header without "]"
        {"Otra", "Servidor", std::nullopt},                       // keys do not leak between sections
        {"", "Suelta", std::nullopt},
        {"NoExiste", "DbName", std::nullopt},
    };
    // The section and key go into the failure message so a failing row can be told apart from the
    // others.
    for (const auto& c : casos)
        EXPECT_EQ(BuscarClaveIni(kIni, c.seccion, c.clave), c.esperado) << c.seccion << " / " << c.clave;
}

TEST(ArchivoIni, ReadsEveryLineEndingAndEncoding) {
    test::CarpetaTemporal tmp;
    CarpetaAplicacionDePrueba app(tmp.Ruta());
    // The same settings in the forms Windows editors leave behind.
    const std::string utf8 = "[PCÑ|JOSÉ]\r\nCarpeta=C:\\Año\r\nFont=Segoe UI\r\n";
    // Built from the single-byte text: an FF FE mark, then each byte followed by a zero byte as
    // its little-endian 16-bit unit.
    std::string utf16le = "\xFF\xFE";
    for (unsigned char c : std::string("[PC\xD1|JOS\xC9]\r\nCarpeta=C:\\A\xF1o\r\nFont=Segoe UI\r\n")) {
        utf16le += static_cast<char>(c);
        utf16le += '\0';
    }
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    const Caso casos[] = {
        {"CR LF, UTF-8", utf8},
        {"LF", "[PCÑ|JOSÉ]\nCarpeta=C:\\Año\nFont=Segoe UI"},
        {"lone CR", "[PCÑ|JOSÉ]\rCarpeta=C:\\Año\rFont=Segoe UI\r"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"Windows-1252", "[PC\xD1|JOS\xC9]\r\nCarpeta=C:\\A\xF1o\r\nFont=Segoe UI\r\n"},
        {"1252 and UTF-8 lines mixed", "[PCÑ|JOSÉ]\r\nCarpeta=C:\\A\xF1o\r\nFont=Segoe UI\r\n"},
        {"UTF-16 LE with BOM", utf16le},
    };
    // Every encoding must yield the same UTF-8 values. The section is asked for in different case
    // from the file's, so case folding has to work on non-ASCII letters after decoding.
    for (const auto& c : casos) {
        // Overwrites the same file each round, and each lookup builds a new ArchivoIni, so nothing
        // read in an earlier round can carry over.
        test::EscribirBytes(tmp / "ZI000ro.INI", c.bytes);
        EXPECT_EQ(ArchivoIni().LeerClave("ZI000ro.INI", "pcñ|josé", "Carpeta", "?"), "C:\\Año") << c.nombre;
        EXPECT_EQ(ArchivoIni().LeerClave("ZI000ro.INI", "PCÑ|JOSÉ", "Font", "?"), "Segoe UI") << c.nombre;
    }
}

TEST(ArchivoIni, FindsTheFileByNameWithoutRegardToCase) {
    test::CarpetaTemporal tmp;
    CarpetaAplicacionDePrueba app(tmp.Ruta());
    test::EscribirBytes(tmp / "ZI000ro.INI", "[S]\r\nK=app\r\n");
    std::filesystem::create_directories(tmp / "otra");
    test::EscribirBytes(tmp / "otra" / "Zi000RO.ini", "[S]\r\nK=otra\r\n");
    std::filesystem::create_directories(tmp / "dir.ini");  // a folder with the file's name is no file

    // The name asked for is lower-case while the file written is "ZI000ro.INI", so the application
    // folder is searched without regard to case.
    EXPECT_EQ(ArchivoIni().LeerClave("zi000ro.ini", "S", "K", "def"), "app");
    // A full path skips the application folder, and its last part also differs in case from the
    // file actually written.
    EXPECT_EQ(ArchivoIni().LeerClave((tmp / "otra" / "ZI000RO.INI").string(), "S", "K", "def"), "otra");
    EXPECT_EQ(ArchivoIni().LeerClave("falta.ini", "S", "K", "def"), "def");
    EXPECT_EQ(ArchivoIni().LeerClave("dir.ini", "S", "K", "def"), "def");
    EXPECT_EQ(ArchivoIni().LeerClave("", "S", "K", "def"), "def");
}

TEST(ArchivoIni, BrokenFilesGiveTheDefaultOrWhatIsReadable) {
    test::CarpetaTemporal tmp;
    CarpetaAplicacionDePrueba app(tmp.Ruta());
    struct Caso {
        const char* nombre;
        std::string bytes;
        const char* esperado;
    };
    const Caso casos[] = {
        {"empty file", "", "def"},
        {"binary garbage", std::string("\0\xFF[\x80\x81=\xFE\xFE\n]]]==\r\0", 16), "def"},
        {"lone UTF-16 BOM byte pair and an odd byte", "\xFF\xFE[", "def"},
        {"truncated UTF-8 sequence in a value", "[S]\nK=ab\xC3\n", "ab\xC3\x83"},  // read as 1252
        {"readable key after broken lines", "[S\n\xFF\xFF\n===\n[\nK=ok\n", "def"},
        {"readable key after broken lines in its section", "[S]\n\xFF\xFF\n===\nK=ok\n", "ok"},
    };
    for (const auto& c : casos) {
        test::EscribirBytes(tmp / "roto.ini", c.bytes);
        EXPECT_EQ(ArchivoIni().LeerClave("roto.ini", "S", "K", "def"), c.esperado) << c.nombre;
    }
}
