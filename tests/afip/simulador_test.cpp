// The simulator's own inputs: fault switches, fixture files and its command line.
#include <gtest/gtest.h>

#include <sstream>

#include "carpeta_temporal.h"
#include "entorno.h"

using namespace ixo::simulador;

// Each valid switch is a service, an optional "/operation", a colon and a fault type; the service
// is matched ignoring case and stored lower-cased ("WSCDC:drop" gives "wscdc"), while the
// operation and the type keep their case.
TEST(Simulador, FaultSwitches) {
    struct Caso {
        const char* texto;
        const char* servicio;
        const char* operacion;
        const char* tipo;
    };
    const Caso validos[] = {
        {"wsfe:http500", "wsfe", "", "http500"},
        {"WSCDC:drop", "wscdc", "", "drop"},
        {"wsfe/FECompConsultar:malformed", "wsfe", "FECompConsultar", "malformed"},
        {"wsaa:coe.alreadyAuthenticated", "wsaa", "", "coe.alreadyAuthenticated"},
    };
    for (const auto& c : validos) {
        const Falla f = LeerFalla(c.texto);
        EXPECT_EQ(f.servicio, c.servicio) << c.texto;
        EXPECT_EQ(f.operacion, c.operacion) << c.texto;
        EXPECT_EQ(f.tipo, c.tipo) << c.texto;
    }
    // Refused with std::invalid_argument: no colon, an empty type, an empty service, an unknown
    // service, an unknown type, and a coe code under wsfe even though wsaa accepts
    // "coe.alreadyAuthenticated".
    for (const char* malo : {"wsfe", "wsfe:", ":drop", "wsxx:drop", "wsfe:lento", "wsfe:coe.notAuthorized"})
        EXPECT_THROW(LeerFalla(malo), std::invalid_argument) << malo;
}

TEST(Simulador, FixtureErrorsNameTheFileAndTheVoucher) {
    ixo::test::CarpetaTemporal dir;
    struct Caso {
        const char* contenido;
        const char* enError;
    };
    const Caso casos[] = {
        {"{", "no es JSON válido"},
        {"{\"comprobantes\": []}", "falta \"cuit\""},
        {"{\"cuit\": \"20111111112\", \"comprobantes\": [{\"CbteTipo\": 1, \"PtoVta\": 7}]}",
         "comprobante 0: falta \"CbteNro\""},
    };
    for (const auto& c : casos) {
        // The same file name is rewritten for every case, so each constructor reads only the
        // current content.
        ixo::test::EscribirBytes(dir / "f.json", c.contenido);
        Configuracion cfg;
        cfg.pki = ixo::test::PkiDePrueba();
        cfg.fixture = dir / "f.json";
        try {
            // The constructor must throw for every fixture here; reaching ADD_FAILURE means a bad
            // fixture was accepted.
            Simulador s(cfg);
            ADD_FAILURE() << c.contenido;
        } catch (const std::runtime_error& e) {
            // The message must give both the problem and the file, and it locates a voucher by its
            // index in the list, so the first voucher reads "comprobante 0".
            EXPECT_NE(std::string(e.what()).find(c.enError), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("f.json"), std::string::npos) << e.what();
        }
    }
}

TEST(Simulador, CommandLineRejectsWrongUsage) {
    // The cases are a flag with no value, a non-numeric port, an invalid fault switch and an
    // unknown flag.
    for (std::vector<std::string> args : {std::vector<std::string>{"--puerto"}, {"--puerto", "x"}, {"--falla", "wsfe"},
                                          {"--otra"}}) {
        std::ostringstream out, err;
        // Wrong usage returns exit code 2, writes nothing to out and puts the usage line on err.
        EXPECT_EQ(EjecutarLineaComandos(args, out, err), 2) << args[0];
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str().find("uso: ixo-simulador"), std::string::npos);
    }
}
