#pragma once
// clsEntradaDatos of the maker's helper library: the keyboard rules of data-entry boxes.
// The boxes themselves live in the Qt layer; the core sees them through CajaTexto (a copy of
// what the rules need) and moves the focus through an installable FocoVentana.
#include <span>
#include <string>

namespace ixo {

// Key codes as the suite numbers them (key-down codes and typed characters alike).
namespace tecla {
inline constexpr int Retroceso = 8;
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Escape = 27;
inline constexpr int Arriba = 38;
inline constexpr int Abajo = 40;
}  // namespace tecla

// What a box accepts as typed characters.
enum class TipoEntrada {
    Texto,       // anything printable
    Mayusculas,  // anything printable, letters turned to upper case
    Entero,      // digits
    Importe,     // digits, "," and "." (decimal comma and thousands dot), one "-"
    Fecha,       // digits and "/"
};

// One text box of an indexed array, as the entry rules see it.
struct CajaTexto {
    int Indice = 0;       // index in the control array (txtFields(Indice))
    std::string Tag;      // field name carried by the box
    std::string Texto;    // current text, UTF-8
    TipoEntrada Tipo = TipoEntrada::Texto;
};

enum class Movimiento { Ninguno, Siguiente, Anterior };

// Moves the keyboard focus in the active window; the Qt layer installs one.
class FocoVentana {
public:
    virtual ~FocoVentana() = default;
    virtual void MoverFoco(Movimiento m) = 0;
};

// Installs f (not owned; nullptr: focus moves have no effect). Returns the previous one.
FocoVentana* EstablecerFocoVentana(FocoVentana* f);

class clsEntradaDatos {
public:
    // Whether the key ends a field's entry: Enter, Tab or the down arrow.
    bool EsTeclaAceptar(int codigoTecla) const;
    // Moves the focus on after an accept key (the up arrow goes back); other keys do nothing.
    // Returns the move made.
    Movimiento PasarAlSiguiente(int codigoTecla) const;
    // The character to keep for a typed character (a Unicode code point), 0 to drop it.
    // Enter (and line feed) are dropped: the key-down handler already acted on them, and a
    // single-line box would only beep. Other control characters (backspace, copy, paste)
    // always pass; printable ones follow the box's TipoEntrada.
    int FiltrarTecla(const CajaTexto& caja, int caracter) const;
    // Index (CajaTexto::Indice) of the box whose tag is `campo`, compared trimmed and without
    // regard to letter case; -1 when no box carries it or the name is blank.
    int IndiceDeCampo(const std::string& campo, std::span<const CajaTexto> cajas) const;
};

// The shared instance of the run, created on first use.
clsEntradaDatos& EntradaDatos();

}  // namespace ixo
