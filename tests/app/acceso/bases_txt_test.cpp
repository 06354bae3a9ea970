// BASES.TXT: the five-fields-at-a-time reader and the appending writer, on bytes.
#include <gtest/gtest.h>

#include "app/acceso/bases_txt.h"
#include "carpeta_temporal.h"
#include "common/errores.h"

using namespace ixo;
using namespace ixo::acceso;

namespace {

// Each case holds a name for failure messages, the raw file text, and the records expected from
// it, written as field lists.
struct CasoLectura {
    const char* nombre;
    std::string texto;
    std::vector<std::vector<std::string>> registros;  // five fields each
};

// This puts each record into the field order Clave, Base, Usuario, Password, Servidor, so whole
// expected tables can be compared at once.
std::vector<std::vector<std::string>> Campos(const std::vector<ConexionRegistrada>& v) {
    std::vector<std::vector<std::string>> r;
    for (const auto& c : v) r.push_back({c.Clave, c.Base, c.Usuario, c.Password, c.Servidor});
    return r;
}

}  // namespace

// The cases show the reader treating the file as one stream of fields taken five at a time,
// whatever the line ends are. In the blank-line case, the empty line adds one empty field. The
// second record therefore starts with "", and S2 opens a third record padded with four empty
// fields.
TEST(LectorBases, ReadsFiveFieldsAtATime) {
    const CasoLectura casos[] = {
        {"two CR LF records",
         "SRV01 / EMPRESA,EMPRESA,EMPRESA,xQ7,srv01\r\nSRV02 / OTRA,OTRA,OTRA,yZ,srv02:1450\r\n",
         {{"SRV01 / EMPRESA", "EMPRESA", "EMPRESA", "xQ7", "srv01"}, {"SRV02 / OTRA", "OTRA", "OTRA", "yZ", "srv02:1450"}}},
        {"short line borrows from the next",
         "K1,DB1,DB1\r\nP1,S1\r\nK2,DB2,DB2,P2,S2\r\n",
         {{"K1", "DB1", "DB1", "P1", "S1"}, {"K2", "DB2", "DB2", "P2", "S2"}}},
        {"quoted field keeps its commas and blanks",
         "\"SRV,1450 / DB\",DB,DB,P,\" srv,1450 \"\r\n",
         {{"SRV,1450 / DB", "DB", "DB", "P", " srv,1450 "}}},
        {"text after a closing quote is dropped",
         "\"K1\"xx,DB1,L,P,S\r\n",
         {{"K1", "DB1", "L", "P", "S"}}},
        {"blanks before an unquoted field dropped, after it kept",
         "  K1,   DB1 ,L,P,S\r\n",
         {{"K1", "DB1 ", "L", "P", "S"}}},
        {"lone CR between records, as the writer leaves it",
         "K1,DB1,L,P,S1\rK2,DB2,L,P,S2\r\n",
         {{"K1", "DB1", "L", "P", "S1"}, {"K2", "DB2", "L", "P", "S2"}}},
        {"LF-only lines",
         "K1,DB1,L,P,S1\nK2,DB2,L,P,S2\n",
         {{"K1", "DB1", "L", "P", "S1"}, {"K2", "DB2", "L", "P", "S2"}}},
        {"blank line is one empty field and shifts what follows",
         "K1,DB1,L,P,S1\r\n\r\nK2,DB2,L,P,S2\r\n",
         {{"K1", "DB1", "L", "P", "S1"}, {"", "K2", "DB2", "L", "P"}, {"S2", "", "", "", ""}}},
        {"blank key still takes five fields",
         " ,DB0,L,P,S0\r\nK1,DB1,L,P,S1\r\n",
         {{"", "DB0", "L", "P", "S0"}, {"K1", "DB1", "L", "P", "S1"}}},
        {"stray CR inside a line ends the field there",
         "K1,DB\r1,L,P\r\n",
         {{"K1", "DB", "1", "L", "P"}}},
        {"unclosed quote runs to the end of the file",
         "K1,\"DB1,L,P,S\r\n",
         {{"K1", "DB1,L,P,S\r\n", "", "", ""}}},
        {"last record without line end, fields missing at the end read empty",
         "K1,DB1,L",
         {{"K1", "DB1", "L", "", ""}}},
        {"empty file", "", {}},
    };
    // The case name is streamed into the failure message, so a failing row can be identified.
    for (const auto& c : casos) EXPECT_EQ(Campos(LeerConexiones(c.texto)), c.registros) << c.nombre;
}

// Only an existing last line that holds text but has no line end gets a lone CR in front of the
// new line. An empty file, CR LF, a bare LF, a lone CR or a blank-only last line all get the line
// alone.
TEST(TextoAAgregar, LineEndDependsOnTheFilesLastLine) {
    const ConexionRegistrada r{"SRV01 / EMPRESA", "EMPRESA", "EMPRESA", "Pw9", "srv01"};
    // Every appended record ends in CR LF.
    const std::string linea = "SRV01 / EMPRESA,EMPRESA,EMPRESA,Pw9,srv01\r\n";
    const struct {
        const char* nombre;
        std::string actual;
        std::string agregado;
    } casos[] = {
        {"empty file", "", linea},
        {"ends with CR LF", "K,D,D,P,S\r\n", linea},
        {"last line has no end", "K,D,D,P,S", "\r" + linea},
        {"last line holds only blanks", "K,D,D,P,S\r\n   ", linea},
        // A lone CR after a bare LF would read as an empty field and shift every later record.
        {"ends with a bare LF", "K,D,D,P,S\n", linea},
        {"ends with a lone CR", "K,D,D,P,S\r", linea},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoAAgregar(c.actual, r), c.agregado) << c.nombre;
}

// LineaConexion trims each field and quotes any field that contains a comma. A field with a double
// quote or a line break cannot be read back, so it is refused with ErrorEjecucion.
TEST(LineaConexion, TrimsFieldsQuotesCommasAndRefusesWhatCannotBeReadBack) {
    EXPECT_EQ(LineaConexion({" SRV01 / EMPRESA ", " EMPRESA", "EMPRESA ", "Pw", " srv01 "}),
              "SRV01 / EMPRESA,EMPRESA,EMPRESA,Pw,srv01");
    // SQL Server's "server,port" would otherwise become two fields.
    const ConexionRegistrada conComa{"SRV01,1450 / EMPRESA", "EMPRESA", "EMPRESA", "Pw", "srv01,1450"};
    EXPECT_EQ(LineaConexion(conComa), "\"SRV01,1450 / EMPRESA\",EMPRESA,EMPRESA,Pw,\"srv01,1450\"");
    // This is a round trip: the quoted line, read back through LeerConexiones, gives the key and
    // server with their commas intact.
    auto leido = LeerConexiones(LineaConexion(conComa) + "\r\n");
    ASSERT_EQ(leido.size(), 1u);
    EXPECT_EQ(leido[0].Clave, conComa.Clave);
    EXPECT_EQ(leido[0].Servidor, conComa.Servidor);

    for (const char* malo : {"EMP\"RESA", "EMP\r\nRESA"})
        EXPECT_THROW(LineaConexion({"K", malo, "L", "P", "S"}), ErrorEjecucion) << malo;
}

// AgregarRegistro creates a missing file and writes Windows-1252 bytes, so the UTF-8 "Ñ" lands as
// the single byte 0xD1.
TEST(AgregarRegistro, AppendsWindows1252BytesAndCreatesTheFile) {
    test::CarpetaTemporal dir;
    const auto ruta = dir / "BASES.TXT";
    AgregarRegistro(ruta, {"SRV01 / CAÑADA", "CAÑADA", "CAÑADA", "Pw", "srv01"});
    EXPECT_EQ(test::LeerBytes(ruta), "SRV01 / CA\xD1" "ADA,CA\xD1" "ADA,CA\xD1" "ADA,Pw,srv01\r\n");

    // A file someone left without a final line end gets the lone CR first.
    test::EscribirBytes(ruta, "K1,D1,D1,P1,S1");
    // The existing last line has no line end, so the writer puts a lone CR before the new record
    // rather than changing the earlier bytes.
    AgregarRegistro(ruta, {"K2", "D2", "D2", "P2", "S2"});
    EXPECT_EQ(test::LeerBytes(ruta), "K1,D1,D1,P1,S1\rK2,D2,D2,P2,S2\r\n");
    // Read back in Windows-1252 and UTF-8 alike.
    test::EscribirBytes(dir / "B2.TXT", "K,CA\xD1" "ADA,L,P,S\r\n");
    // LeerArchivoBases turns Windows-1252 bytes into UTF-8 text before LeerConexiones parses it.
    EXPECT_EQ(LeerConexiones(LeerArchivoBases(dir / "B2.TXT"))[0].Base, "CAÑADA");
}

TEST(AgregarRegistro, RefusedRecordLeavesTheFileUntouched) {
    test::CarpetaTemporal dir;
    const auto ruta = dir / "BASES.TXT";
    test::EscribirBytes(ruta, "K1,D1,D1,P1,S1");
    // The double quote in the base name is refused before the file is opened for appending, so its
    // bytes stay exactly as they were.
    EXPECT_THROW(AgregarRegistro(ruta, {"K2", "D\"2", "D2", "P2", "S2"}), ErrorEjecucion);
    EXPECT_EQ(test::LeerBytes(ruta), "K1,D1,D1,P1,S1");
}
