// Settings resolution of the query and the verification against a real company database, the
// document-type lookup, the verification address and the fixed lists.
#include <gtest/gtest.h>

#include "afip/configuracion_fe.h"
#include "afip/constatacion.h"
#include "afip/listas.h"
#include "afip/tipo_documento.h"
#include "modulo_entorno.h"

using namespace ixo;
using namespace ixo::afip;

namespace {

// Bundles ResolverAjustesFE's outcome, the settings it filled in and its message.
struct Resultado {
    bool ok;
    AjustesFE a;
    std::string mensaje;
};

// Each call starts from an empty Resultado; the unit defaults to none.
Resultado Resolver(UsoAjustes uso, const std::string& unidad = "") {
    Resultado r;
    r.ok = ResolverAjustesFE(uso, unidad, r.a, r.mensaje);
    return r;
}

}  // namespace

class Ajustes : public ixo::test::ModuloAfip {
protected:
    // Writes a one-byte file so the resolution's existence checks pass, and returns its path.
    std::string Archivo(const std::string& nombre) {
        const auto p = carpeta / nombre;
        test::EscribirBytes(p, "x");
        return p.string();
    }
    // Ends with "/" so expected paths can be built by appending a file name.
    std::string CarpetaPrograma() const { return Programa().string() + "/"; }
};

TEST_F(Ajustes, AddressesAreRequiredPerUse) {
    // The query needs an invoicing address, so an empty WSFE_URL fails it with kSinModoOperacion.
    Configurar("WSFE_URL", "");
    auto q = Resolver(UsoAjustes::Consulta);
    EXPECT_FALSE(q.ok);
    EXPECT_EQ(q.mensaje, kSinModoOperacion);
    // The verification needs no invoicing address.
    auto v = Resolver(UsoAjustes::Constatacion);
    EXPECT_TRUE(v.ok) << v.mensaje;
    EXPECT_EQ(v.a.UrlWsfe, "");

    // An authentication address of spaces alone counts as missing for both uses, even with
    // WSFE_URL set.
    Configurar("WSAA_URL", "   ");
    Configurar("WSFE_URL", "https://x");
    EXPECT_EQ(Resolver(UsoAjustes::Consulta).mensaje, kSinModoOperacion);
    EXPECT_EQ(Resolver(UsoAjustes::Constatacion).mensaje, kSinModoOperacion);
}

TEST_F(Ajustes, ModeAndAuthorityFollowHomoInTheAuthenticationAddress) {
    const std::string otra = Archivo("otra-ac.crt");
    struct Caso {
        const char* wsaa;
        const char* autoridadConfigurada;
        const char* modo;
        std::string autoridad;
    };
    // Production uses the configured authority, or afip_ca_info.crt in the program folder when
    // none is configured. "HOMO" in any letter case means homologation, and then
    // afip_ca_info_homo.crt is used even when another authority is configured.
    const Caso casos[] = {
        {"https://wsaa.afip.gov.ar/ws/services/LoginCms", "", kModoProduccion, CarpetaPrograma() + "afip_ca_info.crt"},
        {"https://wsaa.afip.gov.ar/ws/services/LoginCms", otra.c_str(), kModoProduccion, otra},
        {"https://WSAAHOMO.afip.gov.ar/ws/services/LoginCms", otra.c_str(), kModoHomologacion,
         CarpetaPrograma() + "afip_ca_info_homo.crt"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.wsaa + std::string(" / ") + c.autoridadConfigurada);
        // The padding is trimmed: the resolved address equals the unpadded text.
        Configurar("WSAA_URL", std::string("  ") + c.wsaa + " ");
        Configurar("rutaCertificadoAutCertificanteFE", c.autoridadConfigurada);
        auto r = Resolver(UsoAjustes::Consulta);
        ASSERT_TRUE(r.ok) << r.mensaje;
        EXPECT_EQ(r.a.UrlWsaa, c.wsaa);
        EXPECT_EQ(r.a.Modo, c.modo);
        EXPECT_EQ(r.a.RutaAutoridad, c.autoridad);
    }
}

TEST_F(Ajustes, FilesAreCheckedInOrderWithTheirMessages) {
    const std::string crt = Archivo("empresa.crt"), key = Archivo("empresa.key");
    const std::string sinCrt = (carpeta / "falta.crt").string(), sinKey = (carpeta / "falta.key").string();
    struct Caso {
        std::string crt, key;
        bool quitarAutoridad;
        std::string mensaje;
    };
    // The certificate is checked before the key: with both missing, only the certificate's message
    // comes. An empty certificate path leaves nothing after "\r\n". With both files present,
    // removing the default authority yields its message.
    const Caso casos[] = {
        {crt, sinKey, false, std::string(kRutaClaveIncorrecta) + "\r\n" + sinKey},
        {sinCrt, sinKey, false, std::string(kRutaCertificadoIncorrecta) + "\r\n" + sinCrt},
        {"", key, false, std::string(kRutaCertificadoIncorrecta) + "\r\n"},
        {crt, key, true, kRutaAutoridadIncorrecta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        Configurar("RUTA_CRT", c.crt);
        Configurar("RUTA_ARCHIVOPRIVADA", c.key);
        // The removal persists for later cases, so the authority case must stay last.
        if (c.quitarAutoridad) std::filesystem::remove(Programa() / "afip_ca_info.crt");
        for (UsoAjustes uso : {UsoAjustes::Consulta, UsoAjustes::Constatacion}) {
            auto r = Resolver(uso);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.mensaje, c.mensaje);
        }
    }
}

TEST_F(Ajustes, CuitAndFilesFromTheBusinessUnitOrTheConfiguration) {
    const std::string crtU = Archivo("unidad.crt"), keyU = Archivo("unidad.key");
    const std::string crtC = ixo::test::RutaPki("contribuyente.crt"), keyC = ixo::test::RutaPki("contribuyente.key");
    // Unit codes are stored padded to four characters. Unit 1 issues vouchers and has a padded,
    // hyphenated CUIT; unit 2 does not issue them; unit 3 issues them but has a blank CUIT. The
    // certificate path of unit 1 is stored with spaces around it.
    base->Ejecutar("INSERT INTO TA_UNIDADNEGOCIO (Codigo, usaixo, Cuit, RUTA_CRT, RUTA_KEY) VALUES "
                   "('   1', 1, ' 30-71111111-1 ', ' " + crtU + " ', '" + keyU + "'), "
                   "('   2', 0, '30-72222222-2', '" + crtU + "', '" + keyU + "'), "
                   "('   3', 1, '  ', '" + crtU + "', '" + keyU + "')");
    Configurar("CUIT", "27-33333333-3");
    struct Caso {
        const char* unidad;
        bool sinWsfeCuit;
        std::string cuit, crt, key;
    };
    // A unit's CUIT comes back digits only ("30711111111"), while the configuration's stays as
    // typed. " 1 " still finds unit 1 once trimmed.
    const Caso casos[] = {
        {"1", false, "30711111111", crtU, keyU},             // issues electronic vouchers: its own
        {" 1 ", false, "30711111111", crtU, keyU},
        {"2", false, "20-11111111-2", crtC, keyC},           // does not: the configuration's
        {"3", false, "20-11111111-2", crtU, keyU},           // no CUIT of its own: files only
        {"3", true, "27-33333333-3", crtU, keyU},            // ... and the last resort CUIT
        {"9", false, "20-11111111-2", crtC, keyC},           // unknown unit
        {"1' OR '1'='1", false, "20-11111111-2", crtC, keyC},  // an apostrophe is data, not SQL
        {"", false, "20-11111111-2", crtC, keyC},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.unidad);
        // Set on every pass because the fifth case empties WSFE_CUIT, which sends the query back
        // to CUIT.
        Configurar("WSFE_CUIT", c.sinWsfeCuit ? "" : "20-11111111-2");
        auto r = Resolver(UsoAjustes::Consulta, c.unidad);
        ASSERT_TRUE(r.ok) << r.mensaje;
        EXPECT_EQ(r.a.Cuit, c.cuit);
        EXPECT_EQ(r.a.RutaCertificado, c.crt);
        EXPECT_EQ(r.a.RutaClavePrivada, c.key);
    }
    // The verification never looks at units: the configuration's CUIT and files.
    auto v = Resolver(UsoAjustes::Constatacion, "1");
    EXPECT_EQ(v.a.Cuit, "20-11111111-2");
    EXPECT_EQ(v.a.RutaCertificado, crtC);
}

TEST_F(Ajustes, DocumentTypes) {
    // The rows are matched by description, whatever the case or punctuation: 'cuit' gives 80,
    // 'D.N.I.' gives 96 and NULL gives 99.
    base->Ejecutar("INSERT INTO TA_TIPODOCUMENTO (CODIGO, DESCRIPCION) VALUES "
                   "('   5', 'C.I. Extranjera'), ('   6', 'D.N.I.'), ('   7', 'cuit'), ('   8', 'Pasaporte'), "
                   "('   9', 'L_E'), ('  10', 'L.C.'), ('  11', 'C D I'), ('  12', 'Libreta civica'), "
                   "('  13', 'C.U.I.L.'), ('  14', NULL)");
    // Codes 1 to 4 and 80 resolve without a table row ("3" gives 96); unknown, empty and injected
    // codes give 99.
    const std::pair<const char*, int> casos[] = {
        {"1", 80}, {" 2 ", 86}, {"3", 96}, {"4", 89}, {"80", 80}, {" 80 ", 80},
        {"5", 91}, {"   5", 91}, {"6", 96}, {"7", 80}, {"8", 94}, {"9", 89}, {"10", 90}, {"11", 87},
        {"12", 99}, {"13", 86}, {"14", 99},
        {"99", 99}, {"", 99}, {"1'; DROP TABLE TA_TIPODOCUMENTO; --", 99},
    };
    for (const auto& [codigo, esperado] : casos) EXPECT_EQ(CodigoTipoDocumento(codigo), esperado) << codigo;
    // The table still holds its ten rows, so the quoted code was never run as SQL.
    EXPECT_EQ(base->Contar("TA_TIPODOCUMENTO"), 10);
}

TEST_F(Ajustes, VerificationAddressFollowsTheModeUnlessConfigured) {
    Configurar("WSCDC_URL", "");
    // When WSCDC_URL is empty, the mode picks the address and "?WSDL" is included.
    EXPECT_EQ(DireccionWSCDC(kModoHomologacion), "https://wswhomo.afip.gov.ar/WSCDC/service.asmx?WSDL");
    EXPECT_EQ(DireccionWSCDC(kModoProduccion), "https://servicios1.afip.gov.ar/WSCDC/service.asmx?WSDL");
    Configurar("WSCDC_URL", " https://otro/WSCDC/service.asmx ");
    // A configured address is only trimmed; "?WSDL" is not appended to it.
    EXPECT_EQ(DireccionWSCDC(kModoProduccion), "https://otro/WSCDC/service.asmx");
}

TEST(FechaAfip, DatesAsAfipWritesThem) {
    // Day first with "/", "-" or "." as separator, so "5/1/2024" gives 20240105, and a two-digit
    // year 24 becomes 2024. ISO dates and dates already in AAAAMMDD are accepted.
    const std::pair<const char*, const char*> casos[] = {
        {"15/01/2024", "20240115"}, {"5/1/2024", "20240105"}, {"15-01-24", "20240115"},
        {"15.01.2024", "20240115"}, {" 31/12/1999 ", "19991231"}, {"2024-01-15", "20240115"},
        {"20240115", "20240115"},
        // not a date: left as typed, for the service to refuse with its own message
        {"31/02/2024", "31/02/2024"}, {"15/13/2024", "15/13/2024"}, {"hoy", "hoy"}, {"", ""},
        {"1/2/345", "1/2/345"},
    };
    for (const auto& [entrada, esperado] : casos) EXPECT_EQ(FechaAfip(entrada), esperado) << entrada;
}

TEST(ListasFijas, EntriesAndTheirCodesReadBack) {
    const auto tipos = ListaTiposComprobante();
    ASSERT_EQ(tipos.size(), 5u);
    // Each entry carries its code in front, and LeerTipoComprobante reads it back.
    EXPECT_EQ(tipos.front(), "FC   FACTURA");
    const char* codigos[] = {"FC", "NC", "ND", "TK", "TKFC"};
    for (std::size_t i = 0; i < tipos.size(); ++i) EXPECT_EQ(LeerTipoComprobante(tipos[i]), codigos[i]);

    const auto consulta = ListaTiposCpteConsulta();
    ASSERT_EQ(consulta.size(), 9u);
    // The code sits after 100 spaces of padding at the end of the entry.
    EXPECT_EQ(consulta[1], "NOTA DE DÉBITO A" + std::string(100, ' ') + "ND-A");
    // The nine entries run FC, ND, NC for letter A, then for B, then for C.
    const std::pair<const char*, const char*> tipoLetra[] = {{"FC", "A"}, {"ND", "A"}, {"NC", "A"},
                                                             {"FC", "B"}, {"ND", "B"}, {"NC", "B"},
                                                             {"FC", "C"}, {"ND", "C"}, {"NC", "C"}};
    for (std::size_t i = 0; i < consulta.size(); ++i) {
        const auto tl = LeerTipoCpteConsulta(consulta[i]);
        EXPECT_EQ(tl.tipo, tipoLetra[i].first);
        EXPECT_EQ(tl.letra, tipoLetra[i].second);
    }
    // An empty selection gives an empty type.
    EXPECT_EQ(LeerTipoCpteConsulta("").tipo, "");

    const auto docs = ListaTiposDocReceptor();
    ASSERT_EQ(docs.size(), 4u);
    // The four receiver document entries read back as "1" to "4", in order.
    for (std::size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(LeerTipoDocReceptor(docs[i]), std::to_string(i + 1));
}
