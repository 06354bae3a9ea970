// Jet database files through the desktop-database ODBC driver: the file dialog when the file
// is missing, unreachable or not a database, and the message for other failures.
#include <gtest/gtest.h>

#include "carpeta_temporal.h"
#include "data/db_dll.h"
#include "ventanas_guionadas.h"

namespace ixo {
namespace {

using test::CarpetaTemporal;
using test::DialogosGuionados;
using test::SelectorGuionado;

TEST(OpenLocalADODB, SinArchivoSeBuscaYCancelarNoAbre) {
    DialogosGuionados dlg;
    SelectorGuionado selector;
    selector.respuestas.push_back(std::nullopt);
    DB_Dll d;
    d.gProveedor = DB_Dll::pJETOLEDB40();
    d.OpenLocalADODB("", "User ID", "Password");
    ASSERT_EQ(selector.titulos, std::vector<std::string>{"Buscar Base de Datos"});
    ASSERT_EQ(selector.filtros.size(), 1u);
    EXPECT_EQ(selector.filtros[0].Descripcion, "Base de Datos de Microsoft Access ");
    EXPECT_EQ(selector.filtros[0].Patrones, std::vector<std::string>{"*.MDB"});
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
    EXPECT_EQ(d.gCnn().ConnectionString(), "");
}

// A missing file (3024), a missing folder (3044) and a file the driver cannot open (3051)
// each send the operator to the dialog again, until the operator cancels.
TEST(OpenLocalADODB, ArchivoQueNoSirvePideOtro) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    SelectorGuionado selector;
    test::EscribirBytes(dir / "basura.mdb", "esto no es una base de datos");
    selector.respuestas = {(dir / "otra.mdb").string(), (dir / "no" / "hay" / "carpeta.mdb").string(),
                           (dir / "basura.mdb").string(), std::nullopt};
    DB_Dll d;
    d.gProveedor = DB_Dll::pJETOLEDB35();
    d.gDBName = (dir / "no_esta.mdb").string();
    d.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(selector.titulos.size(), 4u);
    EXPECT_EQ(d.gDBName, (dir / "basura.mdb").string());
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST(OpenLocalADODB, OtroErrorSeMuestraConSuNumero) {
    DialogosGuionados dlg;
    dlg.Responder(vbOK, "3706  Provider cannot be found");
    DB_Dll d;
    d.gDBName = "base.mdb";
    d.OpenLocalADODB("PROVIDER=Nadie;Data Source=base.mdb;", "User ID", "Password");
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].botones, vbCritical);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
}

}  // namespace
}  // namespace ixo
