#pragma once
// The look of a window in Qt: the skin (one of our style sheets, chosen by the "Styles" number),
// the font of the ordinary controls and the flat style. What to do is decided by the core
// (app/arranque/apariencia.h); this layer maps Qt widgets to the control kinds and applies it.
#include <QObject>
#include <QString>
#include <optional>

#include "app/arranque/apariencia.h"

class QWidget;

namespace ixo::ui {

// The skin control of a window: a child object named "SkinFramework1". A window without one
// gets no skin (the access window); the main window places one.
class SkinFramework : public QObject {
    Q_OBJECT
public:
    explicit SkinFramework(QObject* parent);
    // Chooses the style sheet standing for the skin file.
    bool LoadSkin(const ArchivoPiel& piel);
    int ApplyOptions() const { return opciones_; }
    void SetApplyOptions(int opciones) { opciones_ = opciones; }
    // Puts the loaded skin on the window (nothing when none was loaded).
    void ApplyWindow(QWidget* ventana);
    std::optional<Piel> PielCargada() const { return piel_; }

private:
    std::optional<Piel> piel_;
    int opciones_ = 0;
};

// The style sheet of a skin: window, frames, buttons, boxes, lists, tabs and status bar.
QString HojaDeEstilo(Piel piel);

// The control kind a widget stands for; parts inside another control (a combo box's editor, a
// list's viewport) are Otro.
TipoControl TipoDe(const QWidget* w);

// Skin, fonts and flat style for `ventana` and its controls, from the settings file of the OS
// user and the open database. Every step is attempted; nothing is shown.
void AplicarApariencia(QWidget* ventana, bool& Aplanar);

// Makes the access window call AplicarApariencia when it loads.
void InstalarApariencia();

}  // namespace ixo::ui
