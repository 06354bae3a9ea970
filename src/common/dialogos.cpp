/*
 * Sends message and input boxes to an installed Dialogos or, when none is set, to a console
 * fallback that writes to standard error and answers without an operator. EstablecerDialogos swaps
 * the implementation and returns the previous one, and dialogos() is read on every call, so a swap
 * takes effect at once.
 */
#include "common/dialogos.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/proceso.h"

#ifndef _WIN32
#include <unistd.h>
#else
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#endif

namespace ixo {

namespace {
DialogosConsola& Consola() {
    static DialogosConsola c;
    return c;
}
Dialogos* gActual = nullptr;

// A box without a title carries the program's name, as on the desktop.
std::string Titulo(const std::string& titulo) { return titulo.empty() ? proceso::NombreEjecutable() : titulo; }
}  // namespace

Dialogos& dialogos() { return gActual ? *gActual : Consola(); }

Dialogos* EstablecerDialogos(Dialogos* d) {
    Dialogos* previo = gActual;
    gActual = d;
    return previo;
}

// Each button set gets a fixed answer: OK for OK only, Abort for Abort/Retry/Ignore, No for
// Yes/No, Cancel for the rest.
int DialogosConsola::RespuestaSinOperador(int botones) {
    switch (BotonesDe(botones)) {
        case vbOKOnly: return vbOK;
        case vbAbortRetryIgnore: return vbAbort;
        case vbYesNo: return vbNo;
        default: return vbCancel;  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
    }
}

int DialogosConsola::MsgBox(const std::string& texto, int botones, const std::string& titulo) {
    // CR LF and a lone CR both end a line.
    std::string t;
    // "a\r\nb\rc" becomes "a\nb\nc": a CR before LF is dropped, and a lone CR turns into LF.
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] != '\r') t += texto[i];
        else if (i + 1 >= texto.size() || texto[i + 1] != '\n') t += '\n';
    }
    std::cerr << '[' << Titulo(titulo) << "] " << t << std::endl;
    return RespuestaSinOperador(botones);
}

std::string DialogosConsola::InputBox(const std::string& pregunta, const std::string& titulo, const std::string&) {
    std::cerr << '[' << Titulo(titulo) << "] " << pregunta << std::endl;
    // Reads only when standard input is not a terminal, as with piped input; an interactive
    // terminal gets an empty answer without waiting.
    if (isatty(fileno(stdin))) return {};
    std::string linea;
    if (!std::getline(std::cin, linea)) return {};
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    return linea;
}

void DialogosConsola::TerminarPrograma(int codigo) {
    std::cout.flush();
    std::cerr.flush();
    // _Exit ends the process at once, running no destructors or atexit handlers, which is why both
    // streams are flushed first.
    std::_Exit(codigo);
}

}  // namespace ixo
