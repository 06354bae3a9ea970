/*
 * Registering itself on construction routes the program's dialogs here: MsgBox answers vbOK,
 * InputBox returns its default with "x" appended (default "" gives "x"), and TerminarPrograma
 * throws ProgramaTerminado carrying the exit code.
 */
#pragma once
// Boxes for fuzzing: nothing shown, fixed answers.
#include "common/dialogos.h"

namespace ixo::json::fuzz {

class DialogosMudos : public Dialogos {
public:
    DialogosMudos() { EstablecerDialogos(this); }
    int MsgBox(const std::string&, int, const std::string&) override { return vbOK; }
    std::string InputBox(const std::string&, const std::string&, const std::string& d) override { return d + "x"; }
    void DoEvents() override {}
    [[noreturn]] void TerminarPrograma(int codigo) override { throw ProgramaTerminado{codigo}; }
};

}  // namespace ixo::json::fuzz
