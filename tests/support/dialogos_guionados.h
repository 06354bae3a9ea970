#pragma once
// Scripted operator for tests: every box shown is recorded, answers come from a queue, and a
// box the script did not expect fails the test. TerminarPrograma throws ProgramaTerminado so a
// test can observe the end of the program.
#include <deque>
#include <string>
#include <vector>

#include "common/dialogos.h"

namespace ixo::test {

struct CajaMostrada {
    enum class Tipo { Mensaje, Entrada } tipo;
    std::string texto;
    int botones = 0;
    std::string titulo;
};

class DialogosGuionados : public Dialogos {
public:
    // Installs itself as the program's dialogs; the previous ones come back on destruction.
    DialogosGuionados();
    ~DialogosGuionados() override;

    // Queue the answer of the next message box; `contiene` (when given) must occur in its text.
    DialogosGuionados& Responder(int respuesta, std::string contiene = {});
    // Queue the text typed in the next input box.
    DialogosGuionados& Escribir(std::string texto);

    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
    std::string InputBox(const std::string& pregunta, const std::string& titulo, const std::string& porDefecto) override;
    void DoEvents() override { ++eventos; }
    [[noreturn]] void TerminarPrograma(int codigo) override;

    const std::vector<CajaMostrada>& Cajas() const { return cajas_; }
    bool GuionAgotado() const { return respuestas_.empty() && entradas_.empty(); }
    int eventos = 0;
    bool terminado = false;

private:
    struct Respuesta {
        int valor;
        std::string contiene;
    };
    std::deque<Respuesta> respuestas_;
    std::deque<std::string> entradas_;
    std::vector<CajaMostrada> cajas_;
    Dialogos* previo_;
};

}  // namespace ixo::test
