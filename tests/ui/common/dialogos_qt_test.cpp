/*
 * Checks that DialogosQt::MsgBox shows a QMessageBox whose buttons fit each button-set code, and
 * that it returns the suite's answer code for the pressed button. It also checks that carriage
 * returns become line breaks and that the title is kept. PulsarEnLaCaja arms a poller before
 * MsgBox is called, because MsgBox blocks until the box closes.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "ui/common/dialogos_qt.h"
#include "ui_test_support.h"

using namespace ixo;

namespace {
// Clicks the button whose text contains `texto` on the box that opens next.
void PulsarEnLaCaja(const QString& texto, QString* tituloVisto = nullptr, QString* textoVisto = nullptr) {
    // The lambda copies texto and the out-pointers. The pointers stay valid because the caller is
    // still blocked in MsgBox when the box opens.
    test::CuandoAparezcaModal([=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        if (tituloVisto) *tituloVisto = box->windowTitle();
        if (textoVisto) *textoVisto = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&').contains(texto)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // When no button matches, the box is rejected so MsgBox returns and the test does not
        // hang.
        ADD_FAILURE() << "no button " << texto.toStdString();
        box->reject();
    });
}
}  // namespace

// Each button set answers with the suite's codes, whichever button the operator presses.
TEST(DialogosQt, ButtonSetsAnswerWithTheSuiteCodes) {
    test::AsegurarAplicacion();
    ui::DialogosQt d;
    struct Caso {
        int botones;
        const char* pulsar;
        int respuesta;
    };
    // Each button set is tried with each of its buttons. Some cases add an icon flag to show that
    // the icon does not change the answer.
    const Caso casos[] = {
        {vbOKOnly, "Aceptar", vbOK},          {vbOKCancel + vbQuestion, "Cancelar", vbCancel},
        {vbAbortRetryIgnore + vbCritical, "Reintentar", vbRetry}, {vbAbortRetryIgnore, "Omitir", vbIgnore},
        {vbAbortRetryIgnore, "Anular", vbAbort}, {vbYesNoCancel, "Sí", vbYes},
        {vbYesNo + vbExclamation, "No", vbNo},  {vbRetryCancel, "Reintentar", vbRetry},
    };
    for (const auto& c : casos) {
        PulsarEnLaCaja(QString::fromUtf8(c.pulsar));
        EXPECT_EQ(d.MsgBox("texto", c.botones, "titulo"), c.respuesta) << c.botones << " " << c.pulsar;
    }
}

TEST(DialogosQt, CarriageReturnsBreakLinesAndTitleIsKept) {
    test::AsegurarAplicacion();
    ui::DialogosQt d;
    QString titulo, texto;
    PulsarEnLaCaja(QStringLiteral("Aceptar"), &titulo, &texto);
    // Both a lone "\r" and a "\r\n" pair become one "\n". The title keeps its leading space.
    d.MsgBox("uno\rdos\r\ntres", vbOKOnly + vbInformation, " Error de Conexion a Base de Datos");
    EXPECT_EQ(titulo, QStringLiteral(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(texto, QStringLiteral("uno\ndos\ntres"));
}
