#pragma once
// clsGenerales of the maker's helper library: general text, amount and error-question helpers.
#include <concepts>
#include <string>

#include "common/errores.h"
#include "common/variant.h"

namespace ixo {

class clsGenerales {
public:
    // Text that fits a column of `maximo` characters (cut on the right; 0 or less gives "").
    std::string LimitarTexto(const std::string& texto, int maximo) const;
    // Exact currency amount from "1234,5", "1234.5", "1.234,56" or a leading number followed by
    // text; no number gives 0. A number beyond the currency range raises run-time error 6
    // "Desbordamiento" instead of reading as 0.
    Moneda TextoAImporte(const std::string& texto) const;
    // Text of a field or any value; Null and Empty give "".
    std::string CampoATexto(const Variant& valor) const;
    // The same for a database field (anything with a Value() giving a Variant).
    template <class Campo>
        requires requires(const Campo& c) { { c.Value() } -> std::convertible_to<const Variant&>; }
    std::string CampoATexto(const Campo& campo) const { return CampoATexto(campo.Value()); }
    // Words separated by runs of blanks, tabs or line breaks.
    int CantidadPalabras(const std::string& texto) const;
    // Every occurrence of `caracter` removed (an empty one removes nothing).
    std::string QuitarCaracter(const std::string& texto, const std::string& caracter) const;
    // Every occurrence replaced, letter case respected.
    std::string Reemplazar(const std::string& texto, const std::string& que, const std::string& por) const;
    // Right-aligned and padded on the left with blanks ("1", 4 gives "   1"); longer text unchanged.
    std::string AlinearDerecha(const std::string& texto, int ancho) const;
    // Reversible obfuscation of stored passwords: it hides them from a casual reader and is
    // NOT encryption. A keyed, position-dependent shift over a scrambled alphabet of letters,
    // digits, '-' and '.', which map one-to-one; other characters become '~' + 2 or '!' + 4
    // symbols. The result is printable ASCII without blanks, commas, quotes, ';', '#', '=',
    // '|' or brackets, so it survives VARCHAR columns, settings files and BASES.TXT.
    // Decodificar(Codificar(t)) == t for any text, bytes that are not UTF-8 included; text
    // that was never encoded decodes to something without failing.
    std::string Codificar(const std::string& texto) const;
    std::string Decodificar(const std::string& texto) const;
    // The folder ending in the platform's separator; an empty folder stays empty.
    std::string CarpetaConBarra(const std::string& carpeta) const;
    // Puts the error to the operator and returns the answer: 4 repeat the failed statement,
    // 5 go on with the next one, other: leave the routine. Buttons default to
    // Abort/Retry/Ignore with the critical icon (18). Title "Error en <rutina>" ("Error"
    // without one); text "Se ha producido un error en la rutina <rutina>." then the lines
    // "Número: ", "Descripción: ", "Origen: " (when known) and what each button does.
    int MostrarErrorRutina(const DatosError& error, int botones = -1, const std::string& rutina = {}) const;
    // Window operations: nothing to do in the core (the Qt layer styles its own windows).
    void PrepararVentana(void* ventana, int modo = 0) const;
    void UbicarVentana(void* ventana) const;
    int AjusteInicial(int modo = 0) const;
};

// The shared instance of the run, created on first use.
clsGenerales& Generales();

}  // namespace ixo
