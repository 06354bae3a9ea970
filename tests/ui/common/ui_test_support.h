#pragma once
// Shared pieces of the widget tests: one QApplication per test binary (offscreen platform),
// window pictures saved as PNG, and answering a modal box that is about to open.
#include <QString>
#include <functional>

class QWidget;

namespace ixo::test {

// Creates the application object once (with the program's base style).
void AsegurarAplicacion();
// Saves a picture of the window under the build tree's screenshots folder; returns the path.
QString GuardarCaptura(QWidget* w, const QString& nombre);
// Runs `accion` on the first modal widget that appears within the next event-loop turns.
void CuandoAparezcaModal(std::function<void(QWidget*)> accion);

}  // namespace ixo::test
