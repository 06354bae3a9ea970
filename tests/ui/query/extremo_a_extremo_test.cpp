// The window against the loopback AFIP simulator over TLS with the real module procedures:
// settings from the company database, ticket from the simulator, FECompConsultar per voucher,
// recording all, querying again, and a verification through WSCDC.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "afip/componentes.h"
#include "afip/ws/fabrica.h"
#include "common/dialogos.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "entorno.h"
#include "ui/query/frm_consulta_ixo_qt.h"
#include "ui_test_support.h"

namespace ixo::test {
namespace {

namespace fs = std::filesystem;

// Each test gets the whole stack: temporary folders, the company database opened on SQLite, the
// loopback simulator, settings pointing at it, and the window shown. The order matters, because
// the database must be open before Configurar writes and the simulator must be started before its
// addresses are read.
class ExtremoAExtremo : public ::testing::Test {
protected:
    void SetUp() override {
        AsegurarAplicacion();
        // The three variables are saved so TearDown can restore them or unset them.
        for (int i = 0; i < 3; ++i)
            if (const char* x = std::getenv(kVariables[i])) guardadas_[i] = x;
        fs::create_directories(carpeta / "tmp");
        fs::create_directories(carpeta / "programa");
        ::setenv("temp", (carpeta / "tmp").c_str(), 1);
        ::setenv("tmp", (carpeta / "tmp").c_str(), 1);
        ::setenv("CONSULTAIXO_APPDIR", (carpeta / "programa").c_str(), 1);
        // AFIP's authority files beside the program: here the simulator's test authority.
        fs::copy_file(PkiDePrueba() / "ac.crt", carpeta / "programa" / "afip_ca_info.crt");
        // Both the production and the homologation authority file are the simulator's authority,
        // so either mode trusts it.
        fs::copy_file(PkiDePrueba() / "ac.crt", carpeta / "programa" / "afip_ca_info_homo.crt");
        DescartarObjetosDatos();
        ReiniciarSesion();
        gTablaConfiguracion = "ta_configuracion";
        gUsuarioActual = "OPERADOR";
        gPeriodo = 2024;
        base.emplace();
        DB().gServidor = "SQLITE";
        // The database name, user and password all take the fixture database's name.
        DB().gDBName = DB().gUsuario = DB().gUserPassWord = base->Nombre();
        DB().OpenServerADODB(false, 3, "", false, false);
        ASSERT_TRUE(DB().gOpenFlag);
        // The component and remembered-ticket caches are process-wide, so they are cleared so a
        // ticket from an earlier simulator is not reused.
        afip::DescartarComponentes();
        afip::ws::OlvidarTicketsRecordados();
        simulador::Configuracion cfg;
        cfg.pki = PkiDePrueba();
        cfg.fixture = FixtureEjemplo();
        sim = std::make_unique<simulador::Simulador>(cfg);
        sim->Iniciar();
        base->Configurar("WSFE_CUIT", "20-11111111-2");
        base->Configurar("RUTA_CRT", RutaPki("contribuyente.crt"));
        base->Configurar("RUTA_ARCHIVOPRIVADA", RutaPki("contribuyente.key"));
        base->Configurar("WSAA_URL", sim->UrlWsaa());
        base->Configurar("WSFE_URL", sim->UrlWsfe());
        // Only the WSCDC address gets "?WSDL" appended.
        base->Configurar("WSCDC_URL", sim->UrlWscdc() + "?WSDL");
        base->AgregarCliente("11201001", "CLIENTE A SA", "30-71111111-1");
        w.emplace();
        w->PrepararControles();
        w->resize(1366, 768);
        w->show();
    }
    void TearDown() override {
        // Teardown runs in reverse: the window first, then the caches, the simulator, the data
        // objects, the database and finally the environment.
        w.reset();
        afip::DescartarComponentes();
        afip::ws::OlvidarTicketsRecordados();
        sim.reset();
        DescartarObjetosDatos();
        ReiniciarSesion();
        base.reset();
        for (int i = 0; i < 3; ++i) {
            if (guardadas_[i]) ::setenv(kVariables[i], guardadas_[i]->c_str(), 1);
            else ::unsetenv(kVariables[i]);
        }
    }
    template <class T = QWidget>
    T* Control(const char* nombre) {
        // Returns null when no child has that name and type.
        return w->findChild<T*>(QString::fromLatin1(nombre));
    }
    // Focusing, typing and pressing Return drives the field the way an operator would, so the
    // field's Return handling runs.
    void Teclear(int indice, const char* texto) {
        w->txtFields(indice)->setFocus();
        QTest::keyClicks(w->txtFields(indice), QString::fromLatin1(texto));
        QTest::keyClick(w->txtFields(indice), Qt::Key_Return);
    }

    static constexpr const char* kVariables[3] = {"temp", "tmp", "CONSULTAIXO_APPDIR"};
    std::optional<std::string> guardadas_[3];
    DialogosGuionados dlg;
    CarpetaTemporal carpeta;
    std::optional<BaseEmpresa> base;
    std::unique_ptr<simulador::Simulador> sim;
    std::optional<ui::FrmConsultaIxo> w;
};

// Past AFIP's last voucher the window names the missing one and, on Anular, keeps the rows read;
// "Hasta el último autorizado" shows AFIP's last number in the box and stops there.
TEST_F(ExtremoAExtremo, UnComprobanteFaltanteYHastaElUltimoAutorizado) {
    // The fields are point of sale 7, first number 53, letter A and last number 56. The
    // simulator's last voucher is 54, so 55 is the missing one.
    Teclear(0, "7");
    Teclear(1, "53");
    Teclear(2, "A");
    Teclear(3, "56");
    // The scripted answer is taken by the box whose text matches, and GuionAgotado then shows it
    // was used.
    dlg.Responder(vbAbort, "AFIP no tiene el comprobante FC A 0007-00000055");
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    QTreeWidget* lv = w->lvDatos();
    ASSERT_EQ(lv->topLevelItemCount(), 2);
    // The key is the 4-digit point of sale, the 8-digit number and the letter: "0007" + "00000054"
    // + "A".
    EXPECT_EQ(lv->topLevelItem(1)->text(0), "000700000054A");
    EXPECT_TRUE(dlg.GuionAgotado());

    Control<QCheckBox>("chkHastaUltimo1")->setChecked(true);
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    // With the check box on, the last-number box is replaced by AFIP's last number, 54, and the
    // list has both vouchers plus the total row.
    EXPECT_EQ(w->txtFields(3)->text(), "54");
    ASSERT_EQ(lv->topLevelItemCount(), 3) << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);
    EXPECT_EQ(lv->topLevelItem(2)->text(2), "TOTAL ***");
}

TEST_F(ExtremoAExtremo, ConsultarGrabarTodasYVolverAConsultar) {
    Teclear(0, "7");
    Teclear(1, "53");
    Teclear(2, "A");
    Teclear(3, "54");
    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    QTreeWidget* lv = w->lvDatos();
    ASSERT_EQ(lv->topLevelItemCount(), 3) << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);
    EXPECT_EQ(lv->topLevelItem(0)->text(0), "000700000053A");
    EXPECT_EQ(lv->topLevelItem(0)->text(2), "74123456789014");
    EXPECT_EQ(lv->topLevelItem(0)->text(4), "1461.25");
    EXPECT_EQ(lv->topLevelItem(0)->text(9), "*11201001 CLIENTE A SA");
    // Column 10 shows whether the voucher is already recorded: "NO" before cmdTodas and "SI" after
    // it.
    EXPECT_EQ(lv->topLevelItem(0)->text(10), "NO");
    EXPECT_EQ(lv->topLevelItem(2)->text(2), "TOTAL ***");
    GuardarCaptura(&*w, "extremo_consulta");

    // Recording all ends with a "FINALIZADO" box, which is answered with OK.
    dlg.Responder(vbOK, "FINALIZADO");
    QTest::mouseClick(Control<QPushButton>("cmdTodas"), Qt::LeftButton);
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 2);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 7);  // the voucher with four taxes has a taxes line
    EXPECT_EQ(base->Valor("SELECT printf('%.2f', Importe) FROM MV_ASIENTOS WHERE Numero = '00000053' AND "
                          "Secuencia = 1"),
              "1461.25");

    QTest::mouseClick(Control<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(lv->topLevelItemCount(), 3);
    EXPECT_EQ(lv->topLevelItem(0)->text(10), "SI");
    EXPECT_EQ(lv->topLevelItem(1)->text(10), "SI");

    // The verification panel asks WSCDC about voucher 50 as AFIP holds it.
    QTest::mouseClick(Control<QPushButton>("cmdConstatar"), Qt::LeftButton);
    // Fills verification fields 8 to 14. The first one is the configured CUIT without its dashes.
    const std::pair<int, const char*> valores[] = {{8, "20111111112"}, {9, "74123456789012"}, {10, "31/05/2024"},
                                                   {11, "7"},          {12, "50"},             {13, "1210"},
                                                   {14, "30711111111"}};
    for (const auto& [i, v] : valores) w->txtFields(i)->setText(QString::fromLatin1(v));
    Control<QComboBox>("cmbTiposCpteConsulta")->setCurrentIndex(0);  // FACTURA A
    Control<QComboBox>("cmbTipoDocReceptor")->setCurrentIndex(0);    // CUIT
    QTest::mouseClick(Control<QPushButton>("cmdConstatarComprobante"), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>("lblResponse")->text(), "Constatación correcta");
    // Changing the total to 1300 makes WSCDC report a mismatch in the total amount.
    w->txtFields(13)->setText("1300");
    QTest::mouseClick(Control<QPushButton>("cmdConstatarComprobante"), Qt::LeftButton);
    EXPECT_TRUE(Control<QLabel>("lblResponse")->text().contains("importe total no coincide"))
        << Control<QLabel>("lblResponse")->text().toStdString();
    GuardarCaptura(&*w, "extremo_constatacion_roja");
    EXPECT_TRUE(dlg.GuionAgotado());
}

}  // namespace
}  // namespace ixo::test
