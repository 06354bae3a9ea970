// Jet database files through the desktop-database driver: the file dialog when the file is
// missing, the message for other failures.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "carpeta_temporal.h"
#include "common/dialogo_archivo.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"

namespace ixo {
namespace {

using test::CarpetaTemporal;
using test::DialogosGuionados;

// The operator's choices in the open-file dialog; std::nullopt cancels.
class SelectorGuionado : public SelectorArchivos {
public:
    SelectorGuionado() : previo_(EstablecerSelectorArchivos(this)) {}
    ~SelectorGuionado() override {
        EstablecerSelectorArchivos(previo_);
        EXPECT_TRUE(respuestas.empty()) << respuestas.size() << " scripted file choice(s) never asked for";
    }
    std::optional<std::string> ElegirArchivoParaAbrir(const std::string& titulo, const std::vector<FiltroArchivo>& f,
                                                      const std::string&) override {
        titulos.push_back(titulo);
        filtros = f;
        if (respuestas.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto r = respuestas.front();
        respuestas.pop_front();
        return r;
    }
    std::deque<std::optional<std::string>> respuestas;
    std::vector<std::string> titulos;
    std::vector<FiltroArchivo> filtros;

private:
    SelectorArchivos* previo_;
};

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

// A missing file or folder sends the operator to the dialog again, until a choice opens or
// the operator cancels.
TEST(OpenLocalADODB, ArchivoInexistentePideOtro) {
    CarpetaTemporal dir;
    DialogosGuionados dlg;
    SelectorGuionado selector;
    const std::string otra = (dir / "otra.mdb").string();
    selector.respuestas = {otra, (dir / "no" / "hay" / "carpeta.mdb").string(), std::nullopt};
    DB_Dll d;
    d.gProveedor = DB_Dll::pJETOLEDB35();
    d.gDBName = (dir / "no_esta.mdb").string();
    d.OpenLocalADODB("", "User ID", "Password");
    EXPECT_EQ(selector.titulos.size(), 3u);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
    EXPECT_TRUE(dlg.Cajas().empty());
}

TEST(OpenLocalADODB, OtroErrorSeMuestraConSuNumero) {
    DialogosGuionados dlg;
    dlg.Responder(vbOK, "3706  ");
    DB_Dll d;
    d.gDBName = "base.mdb";
    d.OpenLocalADODB("PROVIDER=Nadie;Data Source=base.mdb;", "User ID", "Password");
    ASSERT_EQ(dlg.Cajas().size(), 1u);
    EXPECT_EQ(dlg.Cajas()[0].botones, vbCritical);
    EXPECT_EQ(d.gCnn().State(), db::adStateClosed);
}

}  // namespace
}  // namespace ixo
