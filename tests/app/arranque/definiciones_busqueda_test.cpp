// "consultas.vlm": eleven fixed records of 1202 bytes.
#include <gtest/gtest.h>

#include "app/arranque/definiciones_busqueda.h"
#include "carpeta_temporal.h"
#include "common/definiciones.h"
#include "common/errores.h"

namespace ixo {
namespace {

// The string must be no longer than n; the result is s padded on the right with spaces to exactly
// n bytes.
std::string Relleno(const std::string& s, std::size_t n) { return s + std::string(n - s.size(), ' '); }

class ArchivoDefiniciones : public ::testing::Test {
protected:
    // Points the definitions at a file in a temporary folder, and the destructor clears the path
    // so later tests do not write there.
    ArchivoDefiniciones() { Definiciones().EstablecerArchivoDefiniciones(ruta.string()); }
    ~ArchivoDefiniciones() override { Definiciones().EstablecerArchivoDefiniciones(""); }
    test::CarpetaTemporal carpeta;
    std::filesystem::path ruta = carpeta / "consultas.vlm";
};

// Each 1202-byte record holds a 100-byte name, a 100-byte view, a 500-byte column list starting
// with '|', 500 blanks and CRLF (100+100+500+500+2 = 1202).
TEST_F(ArchivoDefiniciones, OnceRegistrosByteAByte) {
    GrabaDefinicionesBusqueda();
    const std::string b = test::LeerBytes(ruta);
    ASSERT_EQ(b.size(), 13222u);
    const std::pair<const char*, const char*> esperados[] = {
        {"ARTICULOS", "V_MA_ARTICULOS"},        {"CLIENTES", "VT_CLIENTES"},
        {"PROVEEDORES", "VT_PROVEEDORES"},      {"CONTACTOS", "MA_CONTACTOS"},
        {"VENDEDORES", "V_TA_VENDEDORES"},      {"TECNICOS", "V_TA_TECNICOS"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS"}, {"CUENTAS", "MA_CUENTAS"},
        {"TAREAS", "V_TA_Tareas"},              {"UnidadNegocio", "V_TA_UnidadNegocio"},
        {"DEPOSITO", "V_TA_DEPOSITO"},
    };
    for (std::size_t i = 0; i < 11; ++i) {
        const std::string r = b.substr(i * 1202, 1202);
        EXPECT_EQ(r.substr(0, 100), Relleno(esperados[i].first, 100)) << i;
        EXPECT_EQ(r.substr(100, 100), Relleno(esperados[i].second, 100)) << i;
        EXPECT_EQ(r[200], '|') << i;
        EXPECT_EQ(r.substr(700, 500), std::string(500, ' ')) << i;
        EXPECT_EQ(r.substr(1200), "\r\n") << i;
    }
    // Two column lists whole, the longest one included.
    EXPECT_EQ(b.substr(200, 500), Relleno("|DESCRIPCION|IDARTICULO|", 500));
    // Record 3 (CONTACTOS) starts at 3 × 1202 = 3606, so its column list is at 3806.
    EXPECT_EQ(b.substr(3 * 1202 + 200, 500), Relleno("|Nombre_y_Apellido|Domicilio|Localidad|Telefono|", 500));
}

TEST_F(ArchivoDefiniciones, UnArchivoExistenteSeExtiendeDesdeSuUltimoRegistroCompleto) {
    // A leftover half record is overwritten from its start: the file ends with whole records.
    test::EscribirBytes(ruta, std::string(1202, 'x') + "resto");
    GrabaDefinicionesBusqueda();
    const std::string b = test::LeerBytes(ruta);
    ASSERT_EQ(b.size(), 12u * 1202);
    EXPECT_EQ(b.substr(0, 1202), std::string(1202, 'x'));
    EXPECT_EQ(b.substr(1202, 9), "ARTICULOS");
}

TEST_F(ArchivoDefiniciones, CarpetaInexistenteEsErrorDeAcceso) {
    Definiciones().EstablecerArchivoDefiniciones((carpeta / "no" / "existe" / "consultas.vlm").string());
    try {
        GrabaDefinicionesBusqueda();
        FAIL() << "no error";
    } catch (const ErrorEjecucion& e) {
        // When the folder is missing, GrabaDefinicionesBusqueda raises ErrorEjecucion with number
        // 75 rather than a standard exception.
        EXPECT_EQ(e.Numero(), 75);
    }
}

}  // namespace
}  // namespace ixo
