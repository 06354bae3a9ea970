#pragma once
// clsGenerales of the maker's helper library: general text, amount and error-question helpers.
#include <string>

#include "common/errores.h"
#include "common/variant.h"

namespace ixo {

class clsGenerales {
public:
    // Text that fits a column of `maximo` characters (cut on the right).
    std::string LimitarTexto(const std::string& texto, int maximo) const;
    // Exact currency amount from "1234,5", "1234.5", "1.234,56" or a leading number followed by
    // text; no number gives 0.
    Moneda TextoAImporte(const std::string& texto) const;
    // Text of a field or any value; Null and Empty give "".
    std::string CampoATexto(const Variant& valor) const;
    int CantidadPalabras(const std::string& texto) const;
    std::string QuitarCaracter(const std::string& texto, const std::string& caracter) const;
    std::string Reemplazar(const std::string& texto, const std::string& que, const std::string& por) const;
    // Right-aligned and padded on the left with blanks ("1", 4 gives "   1"); longer text unchanged.
    std::string AlinearDerecha(const std::string& texto, int ancho) const;
    // Reversible obfuscation of stored passwords (not encryption).
    std::string Codificar(const std::string& texto) const;
    std::string Decodificar(const std::string& texto) const;
    // The folder ending in the platform's separator.
    std::string CarpetaConBarra(const std::string& carpeta) const;
    // Puts the error to the operator and returns the answer: 4 repeat the failed statement,
    // 5 go on with the next one, other: leave the routine. Buttons default to
    // Abort/Retry/Ignore with the critical icon.
    int MostrarErrorRutina(const DatosError& error, int botones = -1, const std::string& rutina = {}) const;
    // Window operations: nothing to do in the core (the Qt layer styles its own windows).
    void PrepararVentana(void* ventana, int modo = 0) const;
    void UbicarVentana(void* ventana) const;
    int AjusteInicial(int modo = 0) const;
};

// The shared instance of the run, created on first use.
clsGenerales& Generales();

}  // namespace ixo
