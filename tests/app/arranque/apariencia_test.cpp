// The look's decisions: settings read per user and database, skins by number, which controls
// take the font and which go flat.
#include <gtest/gtest.h>

#include "app/arranque/apariencia.h"
#include "carpeta_temporal.h"
#include "data/db_dll.h"
#include "sesion_prueba.h"

namespace ixo {
namespace {

// The fixture sets the database name to "Empresa". Sections named for JUAN_EMPRESA are then read,
// so the database part of the section name matches despite the difference in case.
class AparienciaLeida : public ::testing::Test {
protected:
    AparienciaLeida() { DB().gDBName = "Empresa"; }
    // The settings file ZI000RO.INI is written as raw bytes into the session's application folder.
    void Escribir(const std::string& bytes) { test::EscribirBytes(sesion.CarpetaAplicacion() / "ZI000RO.INI", bytes); }
    test::SesionLimpia sesion;
};

TEST_F(AparienciaLeida, SinArchivoValoresPorDefecto) {
    // With no file, the defaults are Segoe UI at 9 points and style 4, which selects the iTunes
    // skin with its Normalitunes.ini.
    const Apariencia a = LeerApariencia();
    EXPECT_EQ(a.Fuente, "Segoe UI");
    EXPECT_EQ(a.Tamano, 9);
    EXPECT_EQ(a.Estilo, 4);
    const ArchivoPiel p = PielDeEstilo(a.Estilo);
    EXPECT_EQ(p.Tipo, Piel::ITunes);
    EXPECT_EQ(p.Ruta, (std::filesystem::path("Styles") / "iTunes").string());
    EXPECT_EQ(p.Ini, "Normalitunes.ini");
}

TEST_F(AparienciaLeida, SeccionesDelUsuarioYLaBase) {
    // Windows-1252 font name ("Ñ" is 0xD1); another database's sections are not read.
    Escribir("[JUAN_OTRAFont]\r\nFont=Arial\r\n"
             "[JUAN_EMPRESAFont]\r\nFont=  Fuente \xD1 \r\n"
             "[JUAN_EMPRESAFontSize]\r\nFontSize= 10.5pt\r\n"
             "[JUAN_EMPRESAStyles]\r\nStyles=2.6\r\n");
    // The font value is trimmed of blanks on both sides and decoded from Windows-1252. "10.5pt" is
    // read up to its leading number, 10.5, and "2.6" gives style 3.
    const Apariencia a = LeerApariencia();
    EXPECT_EQ(a.Fuente, "Fuente Ñ");
    EXPECT_EQ(a.Tamano, 10.5);
    EXPECT_EQ(a.Estilo, 3);
}

TEST_F(AparienciaLeida, EstilosQueNoSonNumeroDePiel) {
    // 0, non-numeric text, a large number, a negative number and 5 all fall outside 1 to 4, and
    // each ends up on the Office2007 skin.
    for (const char* valor : {"0", "texto", "99999", "-1", "5"}) {
        Escribir(std::string("[JUAN_EMPRESAStyles]\r\nStyles=") + valor + "\r\n");
        EXPECT_EQ(PielDeEstilo(LeerApariencia().Estilo).Tipo, Piel::Office2007) << valor;
    }
}

TEST(PielDeEstilo, Tabla) {
    // Numbers 1 to 4 select Vista, Luna, Royale and iTunes, and 0 selects Office2007. Each skin
    // file sits under the Styles folder.
    const std::tuple<int, Piel, const char*> casos[] = {
        {1, Piel::Vista, "Vista.cjstyles"},        {2, Piel::Luna, "WinXP.Luna.cjstyles"},
        {3, Piel::Royale, "WinXP.Royale.cjstyles"}, {4, Piel::ITunes, "iTunes"},
        {0, Piel::Office2007, "Office2007.cjstyles"},
    };
    for (const auto& [n, piel, archivo] : casos) {
        EXPECT_EQ(PielDeEstilo(n).Tipo, piel) << n;
        EXPECT_EQ(PielDeEstilo(n).Ruta, (std::filesystem::path("Styles") / archivo).string()) << n;
    }
}

TEST(DecidirControl, FuentesYAplanado) {
    Apariencia a;
    a.Fuente = "Tahoma";
    a.Tamano = 10;
    struct Caso {
        const char* nombre;
        TipoControl tipo;
        const char* fuente;
        double tamano;
        bool aplanar;
        bool cambiaFuente, sinBorde, plano, grafico;
    };
    // Labels take the font unless it is Marlett, in any case, or the size is above 12: 12 takes it
    // and 14 does not. When flattening, text boxes lose their border, combos become flat, and
    // buttons become flat and graphical. Lists and grids take only the font. Frames and other
    // controls are left alone.
    const Caso casos[] = {
        {"Etiqueta", TipoControl::Label, "Segoe UI", 8, false, true, false, false, false},
        {"EtiquetaMarlett", TipoControl::Label, "marlett", 8, false, false, false, false, false},
        {"Titulo14", TipoControl::Label, "Segoe UI", 14, false, false, false, false, false},
        {"Justo12", TipoControl::Label, "Segoe UI", 12, false, true, false, false, false},
        {"CajaPlana", TipoControl::TextBox, "Segoe UI", 9, true, true, true, false, false},
        {"CajaSinAplanar", TipoControl::TextBox, "Segoe UI", 9, false, true, false, false, false},
        {"ComboPlano", TipoControl::ComboBox, "Segoe UI", 9, true, true, false, true, false},
        {"BotonPlano", TipoControl::CommandButton, "Segoe UI", 9, true, true, false, true, true},
        {"BotonMarlettPlano", TipoControl::CommandButton, "Marlett", 9, true, false, false, true, true},
        {"MarcoIntacto", TipoControl::Frame, "Segoe UI", 9, true, false, false, false, false},
        {"ListaSinAplanar", TipoControl::ListBox, "Segoe UI", 9, true, true, false, false, false},
        {"GrillaConFuente", TipoControl::MSFlexGrid, "Segoe UI", 9, true, true, false, false, false},
        {"OtroIntacto", TipoControl::Otro, "Segoe UI", 9, true, false, false, false, false},
    };
    for (const Caso& c : casos) {
        const CambioControl r = DecidirControl(c.tipo, c.fuente, c.tamano, c.aplanar, a);
        EXPECT_EQ(r.CambiarFuente, c.cambiaFuente) << c.nombre;
        if (r.CambiarFuente) {
            EXPECT_EQ(r.Fuente, "Tahoma") << c.nombre;
            EXPECT_EQ(r.Tamano, 10) << c.nombre;
        }
        EXPECT_EQ(r.SinBorde, c.sinBorde) << c.nombre;
        EXPECT_EQ(r.Plano, c.plano) << c.nombre;
        EXPECT_EQ(r.Grafico, c.grafico) << c.nombre;
    }
    // A size that is no number leaves the size alone.
    a.Tamano = 0;
    // With an apparent size of 0, the decision carries 0 rather than the control's own 9.
    EXPECT_EQ(DecidirControl(TipoControl::Label, "Segoe UI", 9, false, a).Tamano, 0);
    // SoloPiel is true for "frmMDI" and false for the main query form.
    EXPECT_TRUE(SoloPiel("frmMDI"));
    EXPECT_FALSE(SoloPiel("FrmConsultaIxo"));
}

}  // namespace
}  // namespace ixo
