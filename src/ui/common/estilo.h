#pragma once
// The program's base look: Fusion style, a light palette and a readable font, so the windows
// look alike on every platform.
class QApplication;

namespace ixo::ui {

void AplicarEstiloBase(QApplication& app);

}  // namespace ixo::ui
