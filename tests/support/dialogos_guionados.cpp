/*
 * Implements the scripted operator. The constructor installs the object through EstablecerDialogos
 * and keeps the dialogs it replaced, and the destructor puts them back. The destructor also fails
 * the test if queued answers or inputs were never used. MsgBox and InputBox first record the box
 * in cajas_ and then take the front of their own queue, so Cajas() lists every box, expected or
 * not.
 */
#include "dialogos_guionados.h"

#include <gtest/gtest.h>

#include "common/errores.h"

namespace ixo::test {

DialogosGuionados::DialogosGuionados() : previo_(EstablecerDialogos(this)) {}
DialogosGuionados::~DialogosGuionados() {
    EstablecerDialogos(previo_);
    EXPECT_TRUE(respuestas_.empty()) << respuestas_.size() << " scripted answer(s) never asked for";
    EXPECT_TRUE(entradas_.empty()) << entradas_.size() << " scripted input(s) never asked for";
}

DialogosGuionados& DialogosGuionados::Responder(int respuesta, std::string contiene) {
    respuestas_.push_back({respuesta, std::move(contiene)});
    return *this;
}

DialogosGuionados& DialogosGuionados::Escribir(std::string texto) {
    entradas_.push_back(std::move(texto));
    return *this;
}

int DialogosGuionados::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
    cajas_.push_back({CajaMostrada::Tipo::Mensaje, texto, botones, titulo});
    if (respuestas_.empty()) {
        ADD_FAILURE() << "unexpected message box [" << titulo << "] " << texto;
        // An unexpected box fails the test but still returns the console's no-operator answer for
        // those buttons, so the code under test can go on.
        return DialogosConsola::RespuestaSinOperador(botones);
    }
    Respuesta r = respuestas_.front();
    respuestas_.pop_front();
    // An empty expected fragment means the box's text is not checked.
    if (!r.contiene.empty()) {
        EXPECT_NE(texto.find(r.contiene), std::string::npos)
            << "message box [" << titulo << "] " << texto << " does not contain \"" << r.contiene << '"';
    }
    return r.valor;
}

std::string DialogosGuionados::InputBox(const std::string& pregunta, const std::string& titulo, const std::string&) {
    cajas_.push_back({CajaMostrada::Tipo::Entrada, pregunta, 0, titulo});
    if (entradas_.empty()) {
        ADD_FAILURE() << "unexpected input box [" << titulo << "] " << pregunta;
        return {};
    }
    std::string t = entradas_.front();
    entradas_.pop_front();
    return t;
}

// terminado is set before the throw, so a test that catches ProgramaTerminado can check both.
void DialogosGuionados::TerminarPrograma(int codigo) {
    terminado = true;
    throw ProgramaTerminado{codigo};
}

}  // namespace ixo::test
