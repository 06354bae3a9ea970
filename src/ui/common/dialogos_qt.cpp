/*
 * Implements the suite's dialog interface on Qt widgets. MsgBox turns the packed button-and-icon
 * code into a modal QMessageBox with Spanish captions and maps the button pressed back to the
 * suite's answer code. InputBox wraps QInputDialog, DoEvents runs pending events, and
 * TerminarPrograma ends the process at once. Both boxes are parented to whichever window is active
 * and use the executable's name as title when the given title is empty.
 */
#include "ui/common/dialogos_qt.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

#include "common/proceso.h"

namespace ixo::ui {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

// The suite's boxes break lines on CR alone; Qt wants LF.
QString TextoCaja(const std::string& s) {
    QString t = Q(s);
    // The order matters: CR LF pairs become LF first, so "a\r\nb" gives "a\nb" rather than the two
    // breaks that replacing lone CRs first would leave.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QChar('\r'), QChar('\n'));
    return t;
}
}  // namespace

int DialogosQt::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MsgBox"));
    box.setWindowTitle(titulo.empty() ? Q(proceso::NombreEjecutable()) : Q(titulo));
    box.setText(TextoCaja(texto));
    switch (IconoDe(botones)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Each entry ties a Qt button to the suite's answer and its caption; the '&' marks the
    // mnemonic letter.
    struct B {
        QMessageBox::StandardButton boton;
        int respuesta;
        const char* texto;
    };
    std::vector<B> lista;
    // The order of each list is significant: its first entry becomes the default button and its
    // last the escape button.
    switch (BotonesDe(botones)) {
        case vbOKCancel: lista = {{QMessageBox::Ok, vbOK, "Aceptar"}, {QMessageBox::Cancel, vbCancel, "Cancelar"}}; break;
        case vbAbortRetryIgnore:
            lista = {{QMessageBox::Abort, vbAbort, "&Anular"}, {QMessageBox::Retry, vbRetry, "&Reintentar"},
                     {QMessageBox::Ignore, vbIgnore, "&Omitir"}};
            break;
        case vbYesNoCancel:
            lista = {{QMessageBox::Yes, vbYes, "&Sí"}, {QMessageBox::No, vbNo, "&No"}, {QMessageBox::Cancel, vbCancel, "Cancelar"}};
            break;
        case vbYesNo: lista = {{QMessageBox::Yes, vbYes, "&Sí"}, {QMessageBox::No, vbNo, "&No"}}; break;
        case vbRetryCancel: lista = {{QMessageBox::Retry, vbRetry, "&Reintentar"}, {QMessageBox::Cancel, vbCancel, "Cancelar"}}; break;
        default: lista = {{QMessageBox::Ok, vbOK, "Aceptar"}}; break;
    }
    QMessageBox::StandardButtons todos;
    for (const auto& b : lista) todos |= b.boton;
    box.setStandardButtons(todos);
    // button() returns a button only once setStandardButtons has created it, so the captions have
    // to be set after that call.
    for (const auto& b : lista) box.button(b.boton)->setText(QString::fromUtf8(b.texto));
    box.setDefaultButton(lista.front().boton);
    // Closing the box with Esc or the title bar counts as the cancelling answer.
    box.setEscapeButton(lista.back().boton);
    box.exec();
    // With vbYesNo, pressing Esc or closing the box clicks the escape button No, which the loop
    // maps to vbNo.
    auto pulsado = box.standardButton(box.clickedButton());
    for (const auto& b : lista)
        if (b.boton == pulsado) return b.respuesta;
    // Reached only when the clicked button matches no entry; the answer then comes from the
    // console implementation's rule for a box nobody answered.
    return DialogosConsola::RespuestaSinOperador(botones);
}

std::string DialogosQt::InputBox(const std::string& pregunta, const std::string& titulo, const std::string& porDefecto) {
    bool ok = false;
    QString t = QInputDialog::getText(QApplication::activeWindow(), titulo.empty() ? Q(proceso::NombreEjecutable()) : Q(titulo),
                                      TextoCaja(pregunta), QLineEdit::Normal, Q(porDefecto), &ok);
    // Cancelling and accepting an empty entry both return an empty string.
    return ok ? t.toStdString() : std::string();
}

void DialogosQt::DoEvents() { QCoreApplication::processEvents(); }

// std::_Exit ends the process immediately, without running atexit handlers or destructors of
// static objects.
void DialogosQt::TerminarPrograma(int codigo) { std::_Exit(codigo); }

}  // namespace ixo::ui
