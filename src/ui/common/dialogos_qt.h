#pragma once
// Operator dialogs on Qt: modal message boxes with the suite's button and icon codes, input
// boxes, letting pending events run, and ending the process at once.
#include "common/dialogos.h"

namespace ixo::ui {

class DialogosQt : public Dialogos {
public:
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
    std::string InputBox(const std::string& pregunta, const std::string& titulo, const std::string& porDefecto) override;
    void DoEvents() override;
    [[noreturn]] void TerminarPrograma(int codigo) override;
};

}  // namespace ixo::ui
