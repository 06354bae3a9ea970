// Protected Jet files: a rejected password ("3031") is retried with the stored password or
// one the operator types, a bounded number of times. The desktop-database driver on this
// platform never asks for passwords, so a stand-in driver rejects every password but one and
// opens a real embedded database when it gets it.
#include <gtest/gtest.h>

#include "base_prueba.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::BasePrueba;
using test::DialogosGuionados;

class JetConClave : public DB_Dll {
public:
    explicit JetConClave(const BasePrueba& base) : base_(base) {}
    std::vector<std::string> cadenas;

protected:
    void AbrirArchivoLocal(const std::string& cadena) override {
        cadenas.push_back(cadena);
        if (cadena.find("Database Password=buena;") != std::string::npos) {
            gCnn().Open(base_.Cadena());
            return;
        }
        gCnn().GetErrors().Replace({{-2147217843, "Not a valid password.", "3031", 0, "Microsoft JET Database Engine"}});
        throw ErrorEjecucion(-2147217843, "Not a valid password.", "Microsoft JET Database Engine");
    }

private:
    const BasePrueba& base_;
};

const char* kJet = "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =c:\\datos\\base.mdb;User ID=Admin;Password=;";

TEST(OpenLocalADODBConClave, ElOperadorEscribeLaClave) {
    BasePrueba base;
    DialogosGuionados dlg;
    dlg.Escribir("mala").Escribir("buena");
    JetConClave d(base);
    d.gProveedor = DB_Dll::pJETOLEDB40();
    d.gDBName = "c:\\datos\\base.mdb";
    d.gUsuario = "Admin";
    d.OpenLocalADODB("", "User ID", "Password");
    ASSERT_EQ(d.cadenas.size(), 3u);
    EXPECT_EQ(d.cadenas[0], kJet);
    // One password clause at a time, never the old wrong one beside the new.
    EXPECT_EQ(d.cadenas[1], std::string(kJet) + " Jet OLEDB:Database Password=mala;");
    EXPECT_EQ(d.cadenas[2], std::string(kJet) + " Jet OLEDB:Database Password=buena;");
    EXPECT_EQ(d.gConnString, d.cadenas[2]);
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
    ASSERT_EQ(dlg.Cajas().size(), 2u);
    EXPECT_EQ(dlg.Cajas()[0].texto, "ingrese el password:");
    EXPECT_EQ(dlg.Cajas()[0].titulo, "Password Access");
}

TEST(OpenLocalADODBConClave, ConLaClaveGuardadaNoPregunta) {
    BasePrueba base;
    DialogosGuionados dlg;
    JetConClave d(base);
    d.gIgnoraPassWord = true;
    d.gDBName = "x.mdb";
    d.gUserPassWord = "buena";
    d.OpenLocalADODB("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =x.mdb;", "User ID", "Password");
    ASSERT_EQ(d.cadenas.size(), 2u);
    EXPECT_EQ(d.cadenas[1], "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =x.mdb;Jet OLEDB:Database Password=buena;");
    EXPECT_EQ(d.gCnn().State(), db::adStateOpen);
    EXPECT_TRUE(dlg.Cajas().empty());
}

// A wrong stored password never becomes right and the operator may keep typing wrong ones:
// after three password attempts the failure is reported like any other and the call ends.
TEST(OpenLocalADODBConClave, LosIntentosDeClaveTerminan) {
    for (bool guardada : {true, false}) {
        BasePrueba base;
        DialogosGuionados dlg;
        if (!guardada) dlg.Escribir("uno").Escribir("dos").Escribir("tres");
        dlg.Responder(vbOK, "-2147217843  Not a valid password.");
        JetConClave d(base);
        d.gIgnoraPassWord = guardada;
        d.gDBName = "x.mdb";
        d.gUserPassWord = "mala";
        d.OpenLocalADODB("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =x.mdb;", "User ID", "Password");
        EXPECT_EQ(d.cadenas.size(), 4u) << guardada;
        EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
        EXPECT_EQ(d.gConnString, "");
        EXPECT_EQ(dlg.Cajas().back().botones, vbCritical);
    }
}

}  // namespace
}  // namespace ixo
