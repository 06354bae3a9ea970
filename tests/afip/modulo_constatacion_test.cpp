// ConstatarComprobanteElectronico end to end against the simulator's verification service.
#include <gtest/gtest.h>

#include "afip/componentes.h"
#include "afip/configuracion_fe.h"
#include "afip/constatacion.h"
#include "afip/ticket.h"
#include "afip/ws/fabrica.h"
#include "afip/ws/wsaa.h"
#include "modulo_entorno.h"

using namespace ixo;
namespace fs = std::filesystem;

namespace {

// The panel's values, as typed.
struct Datos {
    // The defaults describe a voucher the simulator approves.
    std::string cuit = "20-11111111-2";
    std::int32_t ptoVta = 7;
    std::string tc = "FC", letra = "A";
    std::int32_t numero = 50;
    std::string fecha = "31/05/2024", importe = "1210", cae = "74123456789012";
    std::string tipoDoc = "1", doc = "30-71111111-1";
    // "previo" is a placeholder that the call must overwrite.
    std::string mensaje = "previo";
};

// Every field is passed by reference, so the call can rewrite the panel's values.
bool Constatar(Datos& d) {
    return afip::ConstatarComprobanteElectronico(d.cuit, d.ptoVta, d.tc, d.numero, d.letra, d.fecha, d.importe,
                                                 d.cae, d.tipoDoc, d.doc, d.mensaje);
}

}  // namespace

class Constatacion : public ixo::test::ModuloAfip {
protected:
    // Returns the body of the first ComprobanteConstatar request, or an empty string if none was
    // sent.
    std::string CuerpoConstatar() const {
        for (const auto& p : sim->Pedidos())
            if (p.operacion == "ComprobanteConstatar") return p.cuerpo;
        return {};
    }
};

TEST_F(Constatacion, ApprovedWithTheCallersVariablesRewritten) {
    Datos d;
    EXPECT_TRUE(Constatar(d)) << d.mensaje;
    EXPECT_EQ(d.mensaje, "");
    // The CUIT, the date and the document come back normalized: digits only, and the date as
    // AAAAMMDD.
    EXPECT_EQ(d.cuit, "20111111112");
    EXPECT_EQ(d.fecha, "20240531");
    EXPECT_EQ(d.doc, "30711111111");
    const std::string cuerpo = CuerpoConstatar();
    EXPECT_NE(cuerpo.find("<cdc:CbteModo>CAE</cdc:CbteModo>"), std::string::npos);
    // FC with letter A is sent as CbteTipo 1, and document type "1" as 80.
    EXPECT_NE(cuerpo.find("<cdc:CbteTipo>1</cdc:CbteTipo>"), std::string::npos);
    EXPECT_NE(cuerpo.find("<cdc:DocTipoReceptor>80</cdc:DocTipoReceptor>"), std::string::npos);
}

TEST_F(Constatacion, VerdictsOtherThanApproval) {
    struct Caso {
        const char* que;
        Datos d;
        const char* enElMensaje;
    };
    Datos otroEmisor;  // another issuer's voucher, approved with an observation
    otroEmisor.cuit = "30-71111111-1";
    otroEmisor.ptoVta = 3;
    otroEmisor.letra = "B";
    otroEmisor.numero = 1234;
    otroEmisor.fecha = "06/06/2024";
    otroEmisor.importe = "2420";
    otroEmisor.cae = "71000000000001";
    otroEmisor.doc = "20-11111111-2";
    Datos otroImporte;
    otroImporte.importe = "1500";
    Datos fechaInvalida;
    fechaInvalida.fecha = "31/02/2024";
    const Caso casos[] = {
        {"approved with observations", otroEmisor, "El receptor informado no registra actividad"},
        {"rejected amount", otroImporte, "110"},
        {"a date that is none: the component refuses it", fechaInvalida, "AAAAMMDD"},
    };
    // Each case is taken by value, so Constatar rewrites a copy and the table stays as written.
    for (auto c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_FALSE(Constatar(c.d));
        EXPECT_NE(c.d.mensaje.find(c.enElMensaje), std::string::npos) << c.d.mensaje;
    }
}

// Point of sale and number travel whole: a number above 32767 verifies.
TEST_F(Constatacion, NumbersBeyondSixteenBits) {
    Datos d;
    d.letra = "B";
    d.numero = 40000;
    d.fecha = "05/06/2024";
    // The amount has a comma as decimal separator, and type 99 is sent with document "0".
    d.importe = "1210,50";
    d.cae = "74123456789017";
    d.tipoDoc = "99";  // not a suite code: "other"
    d.doc = "0";
    EXPECT_TRUE(Constatar(d)) << d.mensaje;
    EXPECT_NE(CuerpoConstatar().find("<cdc:CbteNro>40000</cdc:CbteNro>"), std::string::npos);
}

TEST_F(Constatacion, SettingsAndComponentMessagesNeverCallTheService) {
    Configurar("RUTA_ARCHIVOPRIVADA", (carpeta / "no-esta.key").string());
    Datos d;
    EXPECT_FALSE(Constatar(d));
    // A missing key file is reported with its path before any component is created.
    EXPECT_EQ(d.mensaje, std::string(afip::kRutaClaveIncorrecta) + "\r\n" + (carpeta / "no-esta.key").string());
    Configurar("RUTA_ARCHIVOPRIVADA", test::RutaPki("contribuyente.key"));

    for (const auto& [nombre, mensaje] : {std::pair{"WSAA", afip::kSinWSAA}, std::pair{"WSCDC", afip::kSinWSCDC}}) {
        // Cached components are discarded so that the replaced creator is actually asked.
        afip::DescartarComponentes();
        afip::ws::EstablecerCreador(nombre, [] { return nullptr; });
        Datos e;
        EXPECT_FALSE(Constatar(e));
        EXPECT_EQ(e.mensaje, mensaje);
        // An empty creator restores the default for the next iteration and later tests.
        afip::ws::EstablecerCreador(nombre, {});
    }
    // None of these failures reached the simulator.
    EXPECT_EQ(sim->Pedidos().size(), 0u);
}

TEST_F(Constatacion, ATicketFailureIsShownUnderAviso) {
    sim->FijarFallas({simulador::LeerFalla("wsaa:coe.notAuthorized")});
    dlg.Responder(vbOK, "wscdc");
    Datos d;
    EXPECT_FALSE(Constatar(d));
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Aviso");
    EXPECT_EQ(dlg.Cajas()[0].botones, vbCritical);
    // The login failed, so no verification request was sent.
    EXPECT_EQ(Pedidos(*sim, "wscdc"), 0);
}

TEST_F(Constatacion, AnUnusableServiceAddressEndsTheProgram) {
    Configurar("WSCDC_URL", "http://sin-tls/WSCDC/service.asmx");
    dlg.Responder(vbOK, "https://");
    Datos d;
    // The address has no TLS: one critical box is shown, then ProgramaTerminado ends the run.
    EXPECT_THROW(Constatar(d), ProgramaTerminado);
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_NE(dlg.Cajas()[0].titulo.find("https://"), std::string::npos);  // Excepcion as the title
    EXPECT_EQ(dlg.Cajas()[0].botones, vbCritical);
}

TEST_F(Constatacion, ServiceFaultsGiveTheTraceback) {
    for (const char* falla : {"wscdc/ComprobanteConstatar:http500", "wscdc/ComprobanteConstatar:drop"}) {
        SCOPED_TRACE(falla);
        sim->FijarFallas({simulador::LeerFalla(falla)});
        Datos d;
        EXPECT_FALSE(Constatar(d));
        // Both an HTTP 500 and a dropped connection produce a message naming the operation.
        EXPECT_NE(d.mensaje.find("Operación: WSCDC.ComprobanteConstatar"), std::string::npos) << d.mensaje;
    }
}

// The verification's ticket outlives the run: after a restart AFIP would refuse a new one for
// hours, so the next verification uses the cached ticket instead of asking.
TEST_F(Constatacion, ItsTicketIsCachedAcrossRuns) {
    Datos d;
    ASSERT_TRUE(Constatar(d)) << d.mensaje;
    // The cache file is named by the issuing CUIT in digits and the service, and sits in the
    // program folder.
    const auto cache = Programa() / "20111111112_WSCDC.xml";
    ASSERT_TRUE(fs::exists(cache));
    EXPECT_EQ(test::Permisos(cache), 0660u);
    EXPECT_EQ(Logins(), 1);

    // Discarding components and remembered tickets stands for a new run; with one login still
    // counted, the cached file was used.
    afip::DescartarComponentes();
    afip::ws::OlvidarTicketsRecordados();
    Datos e;
    EXPECT_TRUE(Constatar(e)) << e.mensaje;
    EXPECT_EQ(Logins(), 1);

    // A ticket AFIP rejects is renewed and the voucher verified again.
    const std::string viejo = test::LeerBytes(cache);
    // The restarted simulator does not accept the cached ticket, so a new login follows and the
    // cache file is rewritten.
    Reiniciar(ConfiguracionBase());
    Datos f;
    EXPECT_TRUE(Constatar(f)) << f.mensaje;
    EXPECT_EQ(Logins(), 1);
    EXPECT_NE(test::LeerBytes(cache), viejo);
}
