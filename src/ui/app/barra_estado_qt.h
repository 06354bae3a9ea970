#pragma once
// The main window's status bar in Qt: seven panels (labels named "sbPanel_<KEY>", the date one
// "sbPanel_FECHA") created on first use and filled by the core's ArmarBarraEstado.
#include <string>
#include <vector>

class QLabel;
class QStatusBar;

namespace ixo::ui {

// Puts the message in the "MENSAJE" panel; the first call also sizes the panels and shows server,
// database, user, cash register, date and version with their tool tips.
void ArmarBarraEstado(QStatusBar* sb, const std::string& Mensaje);

// The panels in order (created when missing).
std::vector<QLabel*> PanelesDe(QStatusBar* sb);

}  // namespace ixo::ui
