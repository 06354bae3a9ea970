// Pictures of the product on the demo company: the main window after a range query (recorded and
// missing vouchers, the totals row, the status bar), the verification panel with an approved and
// a rejected answer, and the access window. The demo is made in a temporary folder and the AFIP
// simulator runs in this process; the window goes through the program's real start-up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>

#include "afip/componentes.h"
#include "carpeta_temporal.h"
#include "common/dialogos.h"
#include "common/proceso.h"
#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/esquema/base_sqlite.h"
#include "demo.h"
#include "dialogos_guionados.h"
#include "simulador.h"
#include "ui/access/frm_acceso.h"
#include "ui/access/ventanas_acceso.h"
#include "ui/app/apariencia_qt.h"
#include "ui/query/frm_consulta_ixo_qt.h"
#include "ui/query/lotes_qt.h"
#include "ui_test_support.h"

namespace ixo::test {
namespace {

namespace fs = std::filesystem;

class Capturas : public ::testing::Test {
protected:
    void SetUp() override {
        AsegurarAplicacion();
        demo::OpcionesDemo op;
        op.carpeta = carpeta / "demo";
        demo_ = demo::CrearDemo(op);
        simulador::Configuracion cfg;
        cfg.pki = demo_.carpeta / "pki";
        cfg.fixture = demo_.carpeta / "fixture.json";
        sim_ = std::make_unique<simulador::Simulador>(cfg);
        sim_->Iniciar();
        esquema::BaseSqlite(demo_.carpetaDatos / "DEMO.sqlite")
            .Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = replace(VALOR, '127.0.0.1:18443', ?)",
                      {"127.0.0.1:" + std::to_string(sim_->Puerto())});
        ::setenv("CONSULTAIXO_APPDIR", demo_.carpeta.c_str(), 1);
        ::setenv("CONSULTAIXO_DATA", demo_.carpetaDatos.c_str(), 1);
        DescartarObjetosDatos();
        ReiniciarSesion();
        afip::DescartarComponentes();
        ui::access::Instalar();
        ui::InstalarApariencia();
    }
    void TearDown() override {
        afip::DescartarComponentes();
        sim_.reset();
        DescartarObjetosDatos();
        ReiniciarSesion();
        ::unsetenv("CONSULTAIXO_APPDIR");
        ::unsetenv("CONSULTAIXO_DATA");
    }
    template <class T = QWidget>
    T* Control(QWidget& w, const char* nombre) {
        T* c = w.findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    static void Teclear(ui::FrmConsultaIxo& w, int indice, const char* texto) {
        w.txtFields(indice)->setFocus();
        QTest::keyClicks(w.txtFields(indice), QString::fromLatin1(texto));
        QTest::keyClick(w.txtFields(indice), Qt::Key_Return);
    }
    static int Indice(QComboBox* c, const char* contiene) {
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i).contains(QString::fromUtf8(contiene))) return i;
        ADD_FAILURE() << contiene;
        return -1;
    }

    DialogosGuionados dlg;
    CarpetaTemporal carpeta;
    demo::ResultadoDemo demo_;
    std::unique_ptr<simulador::Simulador> sim_;
};

TEST_F(Capturas, VentanaPrincipalPanelDeConstatacionYAcceso) {
    proceso::EstablecerLineaComandos(demo_.parametros);
    ui::FrmConsultaIxo w;
    w.Cargar();
    w.resize(1280, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // Invoices A 0007-55 to 0007-72: the older ones were recorded by the suite, the rest not.
    Teclear(w, 0, "7");
    Teclear(w, 1, "55");
    Teclear(w, 2, "A");
    Teclear(w, 3, "72");
    QTest::mouseClick(Control<QPushButton>(w, "Command1"), Qt::LeftButton);
    QTreeWidget* lv = w.lvDatos();
    ASSERT_EQ(lv->topLevelItemCount(), 19) << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);
    int rojas = 0, si = 0;
    for (int i = 0; i < 18; ++i) {
        QTreeWidgetItem* f = lv->topLevelItem(i);
        const bool falta = f->text(10) == "NO";
        si += f->text(10) == "SI";
        rojas += falta;
        EXPECT_EQ(f->foreground(4).color() == QColor(255, 0, 0), falta) << f->text(0).toStdString();
    }
    EXPECT_GT(rojas, 0);
    EXPECT_GT(si, 0);
    EXPECT_TRUE(lv->topLevelItem(18)->font(4).bold());
    EXPECT_EQ(lv->topLevelItem(18)->text(2), "TOTAL ***");
    // A missing voucher clicked: its detail fills the "Datos" frame and it can be recorded.
    QTreeWidgetItem* elegido = lv->topLevelItem(15);
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(elegido).center());
    EXPECT_EQ(Control<QLabel>(w, "lbNumero")->text(), elegido->text(0));
    EXPECT_TRUE(Control<QPushButton>(w, "CmdAgregar")->isEnabled());
    QString barra;
    for (QLabel* l : w.statusBar()->findChildren<QLabel*>()) barra += l->text() + "|";
    EXPECT_TRUE(barra.contains("DEMO")) << barra.toStdString();
    GuardarCaptura(&w, "ventana_principal");

    // The verification panel: the other issuer's voucher as AFIP holds it, then with a wrong total.
    QTest::mouseClick(Control<QPushButton>(w, "cmdConstatar"), Qt::LeftButton);
    const std::pair<int, const char*> valores[] = {{8, "20222222223"}, {9, "74159263589793"}, {10, "15/04/2024"},
                                                   {11, "3"},          {12, "1234"},           {13, "24200"},
                                                   {14, "30712345671"}};
    for (const auto& [i, v] : valores) w.txtFields(i)->setText(QString::fromLatin1(v));
    auto* tipos = Control<QComboBox>(w, "cmbTiposCpteConsulta");
    tipos->setCurrentIndex(Indice(tipos, "FACTURA B"));
    Control<QComboBox>(w, "cmbTipoDocReceptor")->setCurrentIndex(0);  // CUIT
    QTest::mouseClick(Control<QPushButton>(w, "cmdConstatarComprobante"), Qt::LeftButton);
    EXPECT_EQ(Control<QLabel>(w, "lblResponse")->text(), QString::fromUtf8("Constatación correcta"));
    GuardarCaptura(&w, "constatacion_verde");
    w.txtFields(13)->setText("30000");
    QTest::mouseClick(Control<QPushButton>(w, "cmdConstatarComprobante"), Qt::LeftButton);
    EXPECT_TRUE(Control<QLabel>(w, "lblResponse")->text().contains("importe total no coincide"))
        << Control<QLabel>(w, "lblResponse")->text().toStdString();
    GuardarCaptura(&w, "constatacion_roja");
    EXPECT_TRUE(dlg.GuionAgotado());
    w.close();

    // The access window with the demo's registered connections.
    ui::frmAcceso acceso;
    acceso.show();
    QApplication::setActiveWindow(&acceso);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&acceso));
    auto* bases = Control<QListWidget>(acceso, "lstBases");
    ASSERT_EQ(bases->count(), 1);
    EXPECT_EQ(bases->item(0)->text(), "SQLITE / DEMO");
    GuardarCaptura(&acceso, "acceso");
}

TEST_F(Capturas, ConstatacionDeUnLoteYConciliacionDeEmitidos) {
    proceso::EstablecerLineaComandos(demo_.parametros);
    ui::FrmConsultaIxo w;
    w.Cargar();
    w.resize(1280, 720);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdConstatarLote")->isEnabled());
    // A file that is no export: the operator reads which columns it lacks, and nothing is asked of AFIP.
    const fs::path ajeno = carpeta / "ajeno.csv";
    EscribirBytes(ajeno, "Nombre;Apellido\nJuan;Pérez\n");
    dlg.Responder(vbOK, "faltan las columnas \"Fecha de Emisión\"");
    EXPECT_EQ(w.ConstatarLote(QString::fromStdString(ajeno.string())), nullptr);
    EXPECT_TRUE(dlg.GuionAgotado());

    // The demo's received vouchers: approved, approved with an observation, observed, two rejected.
    auto* dc = qobject_cast<ui::DlgConstatacionLote*>(
        w.ConstatarLote(QString::fromStdString((demo_.carpeta / "mis-comprobantes" / "recibidos-nuevo.csv").string())));
    ASSERT_NE(dc, nullptr) << (dlg.Cajas().empty() ? "" : dlg.Cajas().back().texto);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dc));
    QTreeWidget* lista = dc->Lista();
    ASSERT_EQ(lista->topLevelItemCount(), 6);
    const QColor verde(192, 255, 192), ambar(255, 224, 160), rojo(255, 192, 192);
    const QColor esperados[] = {verde, ambar, ambar, verde, rojo, rojo};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(lista->topLevelItem(i)->background(10).color(), esperados[i]) << i;
    EXPECT_EQ(lista->topLevelItem(1)->text(10), "A");  // approved, amber for its observation
    EXPECT_TRUE(dc->Totales()->text().contains("Rechazados (R): 2")) << dc->Totales()->text().toStdString();
    const fs::path csv = carpeta / "constatados.csv";
    EXPECT_TRUE(dc->Exportar(QString::fromStdString(csv.string())));
    EXPECT_TRUE(fs::file_size(csv) > 0);
    GuardarCaptura(dc, "constatacion_lote");
    dc->close();

    // The demo's issued vouchers against the company database; recording the missing ones.
    auto* dr = qobject_cast<ui::DlgConciliacion*>(
        w.ConciliarEmitidos(QString::fromStdString((demo_.carpeta / "mis-comprobantes" / "emitidos-anterior.csv").string())));
    ASSERT_NE(dr, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dr));
    EXPECT_EQ(dr->Pestanas()->tabText(0), QString::fromUtf8("Solo en AFIP (3)"));
    EXPECT_EQ(dr->Pestanas()->tabText(1), QString::fromUtf8("Solo en la base (1)"));
    EXPECT_EQ(dr->Pestanas()->tabText(2), QString::fromUtf8("Importes distintos (1)"));
    EXPECT_EQ(dr->Lista(lotes::ListaConciliacion::SoloAfip)->topLevelItemCount(), 4);  // and its totals row
    GuardarCaptura(dr, "conciliacion");
    dlg.Responder(vbYes);  // "¿Continúa?"
    dlg.Responder(vbOK);   // how many were recorded
    QTest::mouseClick(dr->BotonGrabar(), Qt::LeftButton);
    EXPECT_EQ(dr->Pestanas()->tabText(0), QString::fromUtf8("Solo en AFIP (0)"));
    EXPECT_FALSE(dr->BotonGrabar()->isEnabled());
    EXPECT_TRUE(dlg.GuionAgotado());
    dr->close();
    w.close();
}

}  // namespace
}  // namespace ixo::test
