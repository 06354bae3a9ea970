// The parameter string, the server name and the settings-file fallback.
#include <gtest/gtest.h>

#include "app/arranque/parametros.h"
#include "carpeta_temporal.h"
#include "common/generales.h"
#include "common/texto.h"
#include "sesion_prueba.h"

namespace ixo::arranque {
namespace {

// One row of the table: the parameter line given to LeerParametros, the server, database and user
// expected back from it, and the session values DerivarSesion is expected to derive from that
// result.
struct CasoLinea {
    const char* nombre;
    const char* linea;
    // nullptr: the name is absent
    const char* servidor;
    const char* base;
    const char* usuario;
    // session values (the password held before is "previa"; kGuardada: the stored-password
    // hand-off with an empty password)
    const char* usuarioActual;
    // Compared by content with kGuardada. A match means the test expects ClaveGuardada true and an
    // empty ClaveUsuario. Any other text is the exact ClaveUsuario expected.
    const char* clave;
    const char* caja;
    const char* adicional;
};

// Exists only in this table and is never produced by the code under test. A case whose expected
// password was literally this text would be read as the stored-password hand-off.
constexpr const char* kGuardada = "(clave guardada)";

// Lets gtest print a failing parameter by its case name rather than as raw struct bytes.
void PrintTo(const CasoLinea& c, std::ostream* os) { *os << c.nombre; }

// Brackets a present value, so an empty string ("[]") and an absent one ("(ausente)") compare as
// different. Both overloads build the same form, so an optional result can be compared directly
// with a nullable C string.
std::string Texto(const std::optional<std::string>& v) { return v ? "[" + *v + "]" : "(ausente)"; }
std::string Texto(const char* v) { return v ? "[" + std::string(v) + "]" : "(ausente)"; }

// Rules the table pins down. Each "=" inside a value is dropped, so "a=b==c" gives "abc". Values
// are trimmed, and a repeated name keeps its first value. "@Caja" defaults to "1" when absent but
// gives "" when it has no closing ";". A password equal to the database name, ignoring case and
// blanks, or empty with no database, becomes the stored-password hand-off. An absent password
// keeps "previa". The free-text value without ";" takes 19 characters after its name, "=lote de
// prueba num", and then loses the "=", leaving 18. The "ñ" case shows that characters are counted,
// not bytes.
const CasoLinea kCasos[] = {
    {"EjemploCompleto", "@server=SRV01; @dbname= EMPRESA; @usuario= JUAN; @Password= ; @ParametroAdicional=; @Caja=1;quor@",
     "SRV01", "EMPRESA", "JUAN", "JUAN", "", "1", ""},
    {"NombresEnMayusculas", "@SERVER=SRV01; @DBNAME=EMPRESA; @USUARIO=ANA;", "SRV01", "EMPRESA", "ANA", "ANA", "previa",
     "1", ""},
    {"Vacia", "", nullptr, nullptr, nullptr, "", "previa", "1", ""},
    {"SoloBlancos", "   ", nullptr, nullptr, nullptr, "", "previa", "1", ""},
    // "@Usuario" is found inside "@UsuarioLogeado".
    {"UsuarioDentroDeUsuarioLogeado", "@UsuarioLogeado= ANA;", nullptr, nullptr, "Logeado ANA", "ANA", "previa", "1", ""},
    {"UsuarioLogeadoManda", "@Usuario=JUAN; @UsuarioLogeado=ANA;", nullptr, nullptr, "JUAN", "ANA", "previa", "1", ""},
    // The first "@Usuario" is the one inside the blank logged user, so the user is "Logeado".
    {"UsuarioLogeadoEnBlanco", "@UsuarioLogeado= ; @Usuario=JUAN;", nullptr, nullptr, "Logeado", "Logeado", "previa",
     "1", ""},
    {"ClaveConIguales", "@dbname=E; @Password=a=b==c;", nullptr, "E", nullptr, "", "abc", "1", ""},
    {"ClaveIgualALaBase", "@dbname=Empresa; @Password= EMPRESA ;", nullptr, "Empresa", nullptr, "", kGuardada, "1", ""},
    {"ClaveVaciaSinBase", "@Password=;", nullptr, nullptr, nullptr, "", kGuardada, "1", ""},
    // The old marker text is an ordinary password.
    {"MarcaEscritaEsUnaClaveComun", "@dbname=E; @Password=* *;", nullptr, "E", nullptr, "", "* *", "1", ""},
    {"ClaveVaciaConBase", "@dbname=X; @Password=;", nullptr, "X", nullptr, "", "", "1", ""},
    {"CajaAlFinalSinPuntoYComa", "@Caja=5", nullptr, nullptr, nullptr, "", "previa", "", ""},
    {"ClaveAlFinalSinPuntoYComa", "@dbname=X; @Password=abc", nullptr, "X", nullptr, "", "", "1", ""},
    {"NombreRepetidoValeElPrimero", "@Caja=2; @Caja=3;", nullptr, nullptr, nullptr, "", "previa", "2", ""},
    {"BlancosAlrededor", "  @Server =  SRV02  ;@DbName=  E  ;", "SRV02", "E", nullptr, "", "previa", "1", ""},
    // A missing ";" runs the value into the next pair.
    {"FaltaSeparador", "@server=SRV01 @dbname=EMPRESA;", "SRV01 @dbnameEMPRESA", "EMPRESA", nullptr, "", "previa", "1",
     ""},
    {"IgualDentroDelServidor", "@Server=tcp/SRV=01:1433;", "tcp/SRV01:1433", nullptr, nullptr, "", "previa", "1", ""},
    {"ParametroAdicional", "@ParametroAdicional= lote 7 ;@Caja=3;", nullptr, nullptr, nullptr, "", "previa", "3",
     "lote 7"},
    // Without ";" the free text is the 19 characters after its name.
    {"AdicionalSinPuntoYComa", "@ParametroAdicional=lote de prueba numero 7", nullptr, nullptr, nullptr, "", "previa",
     "1", "lote de prueba num"},
    {"AdicionalCortoSinPuntoYComa", "@ParametroAdicional=x", nullptr, nullptr, nullptr, "", "previa", "1", "x"},
    {"AdicionalCuentaCaracteres", "@ParametroAdicional=ñññññññññññññññññññññ", nullptr, nullptr, nullptr, "", "previa",
     "1", "ññññññññññññññññññ"},
    {"UsuarioConAcentos", "@Usuario= Ñandú ;", nullptr, nullptr, "Ñandú", "Ñandú", "previa", "1", ""},
    {"MenuSinEfecto", "@Menu=ventas; @Caja=4;", nullptr, nullptr, nullptr, "", "previa", "4", ""},
    {"MarcaQuorSinEfecto", "quor@@Caja=4;quor@", nullptr, nullptr, nullptr, "", "previa", "4", ""},
};

// Empty fixture, needed only so TEST_P and INSTANTIATE_TEST_SUITE_P have a type to bind the
// CasoLinea parameter to.
class LineaDeParametros : public ::testing::TestWithParam<CasoLinea> {};

// Parses first, then derives the session from the parsed values. Each case therefore checks both
// steps, and a parse error shows up in both sets of expectations.
TEST_P(LineaDeParametros, ValoresYSesion) {
    const CasoLinea& c = GetParam();
    const ParametrosInicio p = LeerParametros(c.linea);
    EXPECT_EQ(Texto(p.Server), Texto(c.servidor));
    EXPECT_EQ(Texto(p.DbName), Texto(c.base));
    EXPECT_EQ(Texto(p.Usuario), Texto(c.usuario));
    // "previa" is the password held before. Cases with no "@Password" expect it back unchanged,
    // which tells "left alone" apart from "cleared".
    const ValoresSesion v = DerivarSesion(p, "previa");
    EXPECT_EQ(v.UsuarioActual, c.usuarioActual);
    // Compared as strings, not pointers, so the kGuardada literal in the table matches even if
    // another copy of the text is used.
    const bool guardada = std::string(c.clave) == kGuardada;
    EXPECT_EQ(v.ClaveGuardada, guardada);
    EXPECT_EQ(v.ClaveUsuario, guardada ? "" : c.clave);
    EXPECT_EQ(v.Caja, c.caja);
    EXPECT_EQ(v.ParametroAdicional, c.adicional);
}

// The generator names each instance after CasoLinea::nombre. Names must therefore stay unique and
// use only letters, digits and underscores, or gtest rejects the instantiation.
INSTANTIATE_TEST_SUITE_P(Casos, LineaDeParametros, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Expected server names: text up to the first "/" is dropped and a trailing ":port" is cut. So
// "a/b/c:1" gives "b/c" and "SRV:" gives "SRV". A backslash instance name is kept whole, and "/"
// alone gives "".
TEST(NombreServidor, PartesDelTexto) {
    const std::pair<const char*, const char*> casos[] = {
        {"tcp/SRV01:1433", "SRV01"}, {"SRV01:1433", "SRV01"}, {"SRV01\\SQL2008", "SRV01\\SQL2008"},
        {"a/b/c:1", "b/c"},          {"SRV:", "SRV"},          {"", ""},
        {"/", ""},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(NombreServidor(entrada), esperado) << entrada;
}

// The Oracle connection string is expected to end with ";" after the password.
TEST(CadenaOracle, TerminaEnPuntoYComa) {
    EXPECT_EQ(CadenaOracle("XE", "ana", "pw"), "Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=ana;Password=pw;");
}

// ---- Settings file ------------------------------------------------------------------------

class ArchivoConfiguracion : public ::testing::Test {
protected:
    // Gives each test its own application folder and the fixed computer "pc07" and user "juan".
    // The settings-file section name is built from these two.
    test::SesionLimpia sesion;
    // Writes raw bytes, not text, so each test controls the file's encoding exactly.
    void Escribir(const std::string& bytes) { test::EscribirBytes(sesion.CarpetaAplicacion() / "ZI000ro.INI", bytes); }
};

// With no settings file, the section name is the computer and user in capitals. The line built
// falls back to fixed defaults, including "@Caja=1" and the trailing "quor@".
TEST_F(ArchivoConfiguracion, SinArchivoUsaLosValoresPorDefecto) {
    EXPECT_EQ(SeccionBaseDeDatos(), "PC07|JUANBaseDeDatos");
    EXPECT_EQ(LineaDesdeArchivoIni(),
              "@server=; @dbname= ; @usuario= Velmora; @Password= tarucho; @ParametroAdicional=; @Caja=1;quor@");
}

// The lower-case section header "[pc07|juanBaseDeDatos]" still matches "PC07|JUAN", so the section
// lookup ignores case.
TEST_F(ArchivoConfiguracion, ValoresCodificadosEnWindows1252) {
    const clsGenerales& g = Generales();
    // Server and database in Windows-1252 ("Ñ" is one byte 0xD1), user and password encoded,
    // every "|" dropped; another computer's section is not read.
    Escribir("[PC08|JUANBaseDeDatos]\r\nServidor=OTRO\r\n"
             "[pc07|juanBaseDeDatos]\r\nServidor=SRV\xD1|01\r\nDbName=EMP|RESA\r\nUsuario=" +
             g.Codificar("ANA|") + "\r\nUserPassWord=" + g.Codificar("s|ecreta") + "\r\n");
    EXPECT_EQ(LineaDesdeArchivoIni(),
              "@server=SRVÑ01; @dbname= EMPRESA; @usuario= ANA; @Password= secreta; @ParametroAdicional=; "
              "@Caja=1;quor@");
    // Round trip: the line built from the file parses back, and the Windows-1252 "Ñ" arrives as
    // the same character in the server text.
    const ParametrosInicio p = LeerParametros(LineaDesdeArchivoIni());
    EXPECT_EQ(p.ServidorTexto(), "SRVÑ01");
    EXPECT_EQ(p.BaseDatos(), "EMPRESA");
}

TEST_F(ArchivoConfiguracion, ArchivoQueNoEsTextoDaLosValoresPorDefecto) {
    // The explicit length 10 is needed because the bytes contain embedded NULs. Without it the
    // string would stop at the first one. Content that is not readable as a settings file falls
    // back to the defaults.
    Escribir(std::string("\x00\xFF\xFE[\x01\x02]\x00=\x9D", 10));
    EXPECT_EQ(LineaDesdeArchivoIni(),
              "@server=; @dbname= ; @usuario= Velmora; @Password= tarucho; @ParametroAdicional=; @Caja=1;quor@");
}

}  // namespace
}  // namespace ixo::arranque
