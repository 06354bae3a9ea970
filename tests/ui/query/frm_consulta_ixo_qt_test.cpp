// The Qt main window on the offscreen platform: typing a range, querying, reading the list,
// recording one and all vouchers, querying again, the verification panel and stopping a run.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "base_consulta.h"
#include "common/dialogos.h"
#include "ui/query/frm_consulta_ixo_qt.h"
#include "ui_test_support.h"

namespace ixo::test {
namespace {

// Each test gets a fresh window shown at 1366x768 over the BaseConsulta fixture, whose base, afip
// and dlg members the tests drive.
class Ventana : public BaseConsulta {
protected:
    void SetUp() override {
        // A QApplication must exist before any widget is built; the window is constructed only
        // after BaseConsulta::SetUp.
        AsegurarAplicacion();
        BaseConsulta::SetUp();
        w.emplace();
        w->PrepararControles();
        w->resize(1366, 768);
        w->show();
        // Keyboard and mouse simulation need a mapped window, so the test stops here if it is
        // never exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*w));
    }
    void TearDown() override {
        // The window is destroyed before BaseConsulta tears down, the reverse of SetUp.
        w.reset();
        BaseConsulta::TearDown();
    }
    template <class T = QWidget>
    T* Control(const char* nombre) {
        auto* c = w->findChild<T*>(QString::fromLatin1(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    QString Etiqueta(const char* nombre) { return Control<QLabel>(nombre)->text(); }
    // Selecting all first makes the typed text replace what the box held; Return is the accept key
    // the window reacts to, e.g. "7" in box 0 becomes "0007".
    void Teclear(int indice, const char* texto) {
        auto* c = w->txtFields(indice);
        c->setFocus();
        c->selectAll();
        QTest::keyClicks(c, QString::fromUtf8(texto));
        QTest::keyClick(c, Qt::Key_Return);
    }
    void Clic(const char* boton) { QTest::mouseClick(Control<QPushButton>(boton), Qt::LeftButton); }
    // Clicks the centre of the row on the viewport, so selection goes through the window's own
    // mouse handling.
    void ClicFila(int fila) {
        QTreeWidget* lv = w->lvDatos();
        const QRect r = lv->visualItemRect(lv->topLevelItem(fila));
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Held in an optional so TearDown can end the window's lifetime at a chosen point.
    std::optional<ui::FrmConsultaIxo> w;
};

TEST_F(Ventana, ControlesYListas) {
    EXPECT_EQ(w->windowTitle(), "Consultar Facturas Electronicas");
    QTreeWidget* lv = w->lvDatos();
    ASSERT_EQ(lv->columnCount(), 17);
    // Every header must match consulta::TitulosColumnas in order.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(lv->headerItem()->text(i).toStdString(), consulta::TitulosColumnas()[i]);
    EXPECT_EQ(Control<QComboBox>("cbotc")->currentText(), "FC   FACTURA");
    EXPECT_EQ(Control<QComboBox>("cboTc1")->count(), 5);
    EXPECT_EQ(Control<QComboBox>("cmbTiposCpteConsulta")->count(), 9);
    // -1 means no voucher type is chosen until the user picks one.
    EXPECT_EQ(Control<QComboBox>("cmbTiposCpteConsulta")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>("cmbTipoDocReceptor")->count(), 4);
    EXPECT_FALSE(Control("FramConstCpte")->isVisible());
    EXPECT_EQ(Etiqueta("lblproceso"), "...");
    EXPECT_EQ(Control<QPushButton>("Command1")->text(), "Consultar Comprobante");
    EXPECT_EQ(w->txtFields(0)->property("tag").toString(), "sucursal");
    EXPECT_EQ(w->txtFields(0)->maxLength(), 4);
    EXPECT_EQ(w->txtFields(14)->property("tag").toString(), "c_docreceptor");
}

// Three vouchers 53 to 55 of type 6 at point of sale 7, each total 121 with VAT 21; 55 gets a
// document number that matches no customer.
TEST_F(Ventana, ConsultarGrabarYVolverAConsultar) {
    base->AgregarCliente("11201001", "ACME SA", "30-71234567-1");
    for (int n = 53; n <= 55; ++n)
        afip->Agregar(6, Cpte(7, n, 6, "710000000000" + std::to_string(n), "121", "100", "21"));
    afip->cptes[{6, 7, 55}].DocNro = "20123";  // no such customer

    Teclear(0, "7");
    EXPECT_EQ(w->txtFields(0)->text(), "0007");
    EXPECT_TRUE(w->txtFields(1)->hasFocus());  // the accept key moved on
    // Only digits reach the box, and the number is padded to eight: "5x3" ends as "00000053".
    Teclear(1, "5x3");                          // the letter never reaches the box
    EXPECT_EQ(w->txtFields(1)->text(), "00000053");
    Teclear(2, "b");
    EXPECT_EQ(w->txtFields(2)->text(), "B");
    Teclear(3, "55");
    Clic("Command1");

    QTreeWidget* lv = w->lvDatos();
    // Three vouchers plus the totals row.
    ASSERT_EQ(lv->topLevelItemCount(), 4);
    // The key joins point of sale, number and letter.
    EXPECT_EQ(lv->topLevelItem(0)->text(0), "000700000053B");
    EXPECT_EQ(lv->topLevelItem(0)->text(9), "*11201001 ACME SA");
    EXPECT_EQ(lv->topLevelItem(0)->text(10), "NO");
    // Red marks a voucher not yet recorded, as column 10 "NO" says.
    EXPECT_EQ(lv->topLevelItem(0)->foreground(5).color(), QColor(255, 0, 0));
    QTreeWidgetItem* total = lv->topLevelItem(3);
    EXPECT_EQ(total->text(2), "TOTAL ***");
    // Three totals of 121 give 363 and three VAT amounts of 21 give 63.
    EXPECT_EQ(total->text(4), "363");
    EXPECT_EQ(total->text(6), "63");
    EXPECT_TRUE(total->font(4).bold());
    EXPECT_EQ(Etiqueta("lblproceso"), "FINALIZADO.");
    GuardarCaptura(&*w, "consulta_lista");

    ClicFila(0);
    EXPECT_EQ(Etiqueta("lbNumero"), "000700000053B");
    EXPECT_EQ(Etiqueta("lbCAE"), "71000000000053");
    EXPECT_EQ(Etiqueta("lblcliente"), "11201001 ACME SA");
    ASSERT_TRUE(Control<QPushButton>("CmdAgregar")->isEnabled());
    // Recording one voucher writes one electronic row and three entry lines for its number, then
    // disables the button.
    Clic("CmdAgregar");
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 1);
    EXPECT_EQ(base->Contar("MV_ASIENTOS", "Numero = '00000053'"), 3);
    EXPECT_FALSE(Control<QPushButton>("CmdAgregar")->isEnabled());

    ClicFila(3);  // the totals row empties the detail
    EXPECT_EQ(Etiqueta("lbCAE"), "");

    // The scripted OK answers the message that closes the run of cmdTodas.
    dlg.Responder(vbOK, "FINALIZADO");
    Clic("cmdTodas");
    // All three end up recorded, 55 included, with three entry lines each.
    EXPECT_EQ(base->Contar("MV_CPTE_ELECTRONICOS"), 3);
    EXPECT_EQ(base->Contar("MV_ASIENTOS"), 9);

    Clic("Command1");
    ASSERT_EQ(lv->topLevelItemCount(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lv->topLevelItem(i)->text(10), "SI") << i;
        EXPECT_NE(lv->topLevelItem(i)->foreground(0).color(), QColor(255, 0, 0)) << i;
    }
    // Every scripted answer must have been used.
    EXPECT_TRUE(dlg.GuionAgotado());
}

TEST_F(Ventana, ConstatacionVerdeYRoja) {
    Clic("cmdConstatar");
    ASSERT_TRUE(Control("FramConstCpte")->isVisible());
    // Index 3 of the type list reaches the simulator as FC, letter B.
    Control<QComboBox>("cmbTiposCpteConsulta")->setCurrentIndex(3);
    Control<QComboBox>("cmbTipoDocReceptor")->setCurrentIndex(0);
    Clic("cmdConstatarComprobante");
    ASSERT_EQ(afip->constataciones.size(), 1u);
    EXPECT_EQ(afip->constataciones[0].tc, "FC");
    EXPECT_EQ(afip->constataciones[0].letra, "B");
    EXPECT_EQ(Etiqueta("lblResponse"), "Constatación correcta");
    EXPECT_EQ(Control("PicResponse")->palette().color(QPalette::Window), QColor(192, 255, 192));
    GuardarCaptura(&*w, "constatacion_verde");

    // The simulator now rejects, and its message is shown verbatim on a red panel.
    afip->respuestaConstatar = false;
    afip->mensajeConstatar = "Obs 10: El importe informado no coincide con el autorizado";
    Clic("cmdConstatarComprobante");
    EXPECT_EQ(Etiqueta("lblResponse"), "Obs 10: El importe informado no coincide con el autorizado");
    EXPECT_EQ(Control("PicResponse")->palette().color(QPalette::Window), QColor(255, 192, 192));
    GuardarCaptura(&*w, "constatacion_roja");

    // The close label hides the panel.
    QTest::mouseClick(Control("lblcerrarconn"), Qt::LeftButton);
    EXPECT_FALSE(Control("FramConstCpte")->isVisible());
}

TEST_F(Ventana, EscDetieneUnaConsultaLarga) {
    for (int n = 1; n <= 20; ++n) afip->Agregar(6, Cpte(7, n, 6, "7100000000" + std::to_string(n), "1", "1", "0"));
    bool botonBloqueado = true;
    // The hook runs inside the query loop, so Esc arrives while the run is still going, at the
    // fourth request.
    afip->alConsultar = [&](int numero) {
        if (numero != 4) return;
        // The operator clicks "Consultar" again (ignored while the run goes on) and presses Esc.
        botonBloqueado = !Control<QPushButton>("Command1")->isEnabled() && Control<QPushButton>("cmdDetener")->isEnabled();
        QTest::keyClick(&*w, Qt::Key_Escape);
    };
    Teclear(0, "7");
    Teclear(1, "1");
    Teclear(2, "B");
    Teclear(3, "20");
    Clic("Command1");
    EXPECT_TRUE(botonBloqueado);
    // Four requests and four rows: the run stopped without reaching the other sixteen.
    EXPECT_EQ(afip->pedidos.size(), 4u);
    EXPECT_EQ(w->lvDatos()->topLevelItemCount(), 4);
    EXPECT_EQ(Etiqueta("lblproceso"), "DETENIDO");
    EXPECT_TRUE(Control<QPushButton>("Command1")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("cmdDetener")->isEnabled());
}

}  // namespace
}  // namespace ixo::test
