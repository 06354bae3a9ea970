// The whole start-up on the embedded SQLite database from a parameter string, then a real
// status bar filled with the session.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTextEdit>

#include "app/arranque/arranque.h"
#include "common/generales.h"
#include "common/proceso.h"
#include "data/db_dll.h"
#include "dialogos_guionados.h"
#include "empresa_fixture.h"
#include "sesion_prueba.h"
#include "ui/app/apariencia_qt.h"
#include "ui/app/barra_estado_qt.h"
#include "ui/common/estilo.h"
#include "ui_test_support.h"

namespace ixo::ui {
namespace {

// The fixture builds a company database with one user, whose password is stored through
// Generales().Codificar, and till "   1". Till ids are stored padded to four characters, as the
// later '   7' query shows.
class BarraEstadoQt : public ::testing::Test {
protected:
    BarraEstadoQt() {
        test::AsegurarAplicacion();
        AplicarEstiloBase(*qApp);
        base.AgregarUsuario("ANA", Generales().Codificar("secreta"));
        base.AgregarCaja("   1", "Caja central");
    }
    test::BaseEmpresa base;
    test::SesionLimpia sesion;
    test::DialogosGuionados dlg;
};

TEST_F(BarraEstadoQt, ArranqueCompletoYBarraDeEstado) {
    std::string cadena;
    // The spaces after '=' do not reach the values, which show as "Db: EMPRESA". Till 7 is not in
    // the table, and the start-up adds it with the description "CAJA 7".
    IniciarAplicacion(false, "@server=SQLITE; @dbname= EMPRESA; @usuario= ANA; @Password= secreta; @Caja=7;quor@",
                      cadena, 3);

    QMainWindow w;
    w.setObjectName(QStringLiteral("FrmConsultaIxo"));
    w.setWindowTitle(QStringLiteral("ConsultaIxo"));
    new SkinFramework(&w);
    w.setCentralWidget(new QTextEdit(&w));
    auto* sb = new QStatusBar(&w);
    sb->setObjectName(QStringLiteral("sbStatusBar"));
    w.setStatusBar(sb);
    w.resize(1000, 260);
    w.show();
    QApplication::processEvents();
    bool aplanar = true;
    AplicarApariencia(&w, aplanar);
    // On a bar with no panels this creates seven labels: version, server, database, user, till,
    // date and message. The empty string leaves the message panel blank.
    ArmarBarraEstado(sb, "");

    const std::vector<QLabel*> p = PanelesDe(sb);
    ASSERT_EQ(p.size(), 7u);
    const QString esperados[] = {
        QString::fromStdString("V." + proceso::Version()), QStringLiteral("Srv: SQLITE"), QStringLiteral("Db: EMPRESA"),
        QStringLiteral("Uid: ANA"), QStringLiteral("7 CAJA 7"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
        QString()};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(p[i]->text(), esperados[i]) << i;
    // Panels 1 to 4 carry their text as a tooltip, and the version panel has none.
    for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(p[i]->toolTip(), esperados[i]) << i;
    EXPECT_TRUE(p[0]->toolTip().isEmpty());
    // Widths are shares of the bar's width.
    const int ancho = sb->width();
    // The version's share is too narrow for its text: it grows to fit.
    EXPECT_GE(p[0]->width(), static_cast<int>(std::lround(ancho * 0.05)));
    EXPECT_GE(p[0]->width(), p[0]->sizeHint().width());
    // Each width is the rounded share of the bar's width. For example, a 1000-pixel bar gives 150
    // for the server panel and 100 for the till panel.
    EXPECT_EQ(p[1]->width(), static_cast<int>(std::lround(ancho * 0.15)));
    EXPECT_EQ(p[4]->width(), static_cast<int>(std::lround(ancho * 0.10)));
    EXPECT_EQ(w.width(), 1000);  // the panels never push the window wider
    EXPECT_EQ(base.Valor("SELECT Descripcion FROM TA_CAJAS WHERE IdCajas = '   7'"), "CAJA 7");

    // Later calls change only the message.
    ArmarBarraEstado(sb, "Consulta terminada: 12 comprobantes");
    EXPECT_EQ(p[6]->text(), QStringLiteral("Consulta terminada: 12 comprobantes"));
    EXPECT_EQ(p[3]->text(), QStringLiteral("Uid: ANA"));
    EXPECT_EQ(PanelesDe(sb).size(), 7u);
    EXPECT_EQ(sb->findChildren<QLabel*>().size(), 7);
    QApplication::processEvents();
    test::GuardarCaptura(&w, QStringLiteral("barra_estado"));
    // The start-up raised no scripted message box.
    EXPECT_TRUE(dlg.Cajas().empty());
}

}  // namespace
}  // namespace ixo::ui
