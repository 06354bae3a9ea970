#pragma once
// The look of the windows and the main window's status bar, decided without a window system:
// the Qt layer (ui/app) asks these functions what to do to each control and panel.
//
// Settings file "zi000ro.ini", section "<OS USER>_<DATABASE>" + key name (both upper case), e.g.
// "JUAN_EMPRESAFont": "Font" (default "Segoe UI"), "FontSize" ("9"), "Styles" ("4", the skin).
#include <string>
#include <vector>

namespace ixo {

struct Apariencia {
    std::string Fuente = "Segoe UI";  // font of ordinary controls
    double Tamano = 9;                // its size in points (leading number of "FontSize")
    int Estilo = 4;                   // skin number
};

// The settings of the OS user and DB().gDBName; defaults for whatever is missing.
Apariencia LeerApariencia();

// The skins. The commercial skin files do not ship with this system: each number stands for
// one of our own style sheets of the same spirit.
enum class Piel { Vista, Luna, Royale, ITunes, Office2007 };

struct ArchivoPiel {
    Piel Tipo;
    std::string Ruta;  // relative to the application folder, e.g. "Styles/Vista.cjstyles"
    std::string Ini;   // second argument of LoadSkin ("Normalitunes.ini" for iTunes)
};

// 1 Vista, 2 Luna, 3 Royale, 4 iTunes, anything else Office 2007.
ArchivoPiel PielDeEstilo(int estilo);

// The kinds of controls the look knows about.
enum class TipoControl {
    CommandButton, Label, TextBox, CheckBox, OptionButton, ComboBox, ListBox, SSTab, ListView, MSFlexGrid,
    Frame, Otro,
};

// What happens to one control.
struct CambioControl {
    bool CambiarFuente = false;
    std::string Fuente;
    double Tamano = 0;         // 0: the size stays (a size that is not a positive number)
    bool SinBorde = false;     // text box: border style 0
    bool Plano = false;        // combo box and button: flat appearance
    bool Grafico = false;      // button: graphical style
};

// Ordinary controls get the font unless theirs is "Marlett" (symbol glyphs) or above 12
// points; with Aplanar text boxes lose their border, combo boxes and buttons go flat.
CambioControl DecidirControl(TipoControl tipo, const std::string& fuenteActual, double tamanoActual, bool Aplanar,
                             const Apariencia& a);

// A window named "FRMMdi" (ignoring case) gets only the skin.
bool SoloPiel(const std::string& nombreVentana);

// ---- Status bar -----------------------------------------------------------------------------

struct PanelEstado {
    std::string Key;
    double Porcion = 0;      // share of the bar's width
    double Width = 0;        // set by ArmarBarraEstado
    std::string Text;
    std::string ToolTipText;
    bool EsFecha = false;    // shows the current date by itself
};

struct BarraEstado {
    double Width = 0;  // the bar's width
    std::vector<PanelEstado> Panels;
    PanelEstado* Panel(const std::string& key);
};

// The seven panels: VERSION 5 %, SERVER 15 %, BASEDEDATOS 15 %, USUARIO 15 %, CAJA 10 %,
// the date 10 % and MENSAJE 30 %, all empty.
BarraEstado BarraEstadoNueva();

// Puts the message in MENSAJE; the first time (SERVER still empty) also sizes the panels and
// fills server, database, user, cash register (created in "@Admin_V_TA_Cajas" when unknown)
// and version, with tool tips. Every step is attempted; nothing is shown.
void ArmarBarraEstado(BarraEstado& sb, const std::string& Mensaje);

// The statement that creates an unknown cash register ("   3", "CAJA 3").
std::string SentenciaCajaNueva(const std::string& caja);

}  // namespace ixo
