#pragma once
// What the core asks of the desktop: modal message boxes, input boxes, letting pending window
// events run, and ending the program at once. The GUI installs a Qt implementation, the
// headless tool the console one, and tests a scripted one.
#include <string>

namespace ixo {

// Button sets and icons of a message box (added together), and the answers.
enum BotonesMsg : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
};
enum RespuestaMsg : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

inline int BotonesDe(int codigo) { return codigo & 0x0F; }
inline int IconoDe(int codigo) { return codigo & 0x70; }

class Dialogos {
public:
    virtual ~Dialogos() = default;
    // Shows a modal box and returns the answer (1..7). An empty title means the program's name.
    virtual int MsgBox(const std::string& texto, int botones = vbOKOnly, const std::string& titulo = {}) = 0;
    // Asks for one line of text; cancelling gives "".
    virtual std::string InputBox(const std::string& pregunta, const std::string& titulo = {},
                                 const std::string& porDefecto = {}) = 0;
    // Lets pending window events run (repaint, clicks on a stop button).
    virtual void DoEvents() = 0;
    // Ends the process at once, without clean-up. Never returns.
    [[noreturn]] virtual void TerminarPrograma(int codigo = 0) = 0;
};

// The dialogs in force; the console implementation until another is installed.
Dialogos& dialogos();
// Installs d (not owned; nullptr goes back to the console). Returns the previous one.
Dialogos* EstablecerDialogos(Dialogos* d);

// Headless behaviour: every box goes to standard error as "[title] text" (an empty title is the
// program's name, proceso::NombreEjecutable) and is answered with
// the choice that leaves or cancels; an input box reads a line from standard input when it is
// not a terminal.
class DialogosConsola : public Dialogos {
public:
    int MsgBox(const std::string& texto, int botones, const std::string& titulo) override;
    std::string InputBox(const std::string& pregunta, const std::string& titulo, const std::string& porDefecto) override;
    void DoEvents() override {}
    [[noreturn]] void TerminarPrograma(int codigo) override;
    // The answer a nobody-there console gives to a button set.
    static int RespuestaSinOperador(int botones);
};

}  // namespace ixo
