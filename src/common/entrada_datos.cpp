/*
 * Implements the keyboard rules of data-entry boxes: which keys accept a field or move between
 * fields, which typed characters a box keeps, and which box carries a given field tag. Focus moves
 * go through the FocoVentana installed with EstablecerFocoVentana and held in a file-level
 * pointer. Without one, PasarAlSiguiente still reports the move, but the focus does not change.
 */
#include "common/entrada_datos.h"

#include "common/texto.h"

namespace ixo {

namespace {

FocoVentana* gFoco = nullptr;

bool EsDigito(int c) { return c >= '0' && c <= '9'; }

bool Contiene(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// Upper case of one code point: ASCII and the Latin-1 letters of Spanish (á, ñ, ü ...).
int AMayuscula(int c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Latin-1 lower-case letters lie 32 above their capitals (0xF1 gives 0xD1). 0xF7 is the
    // division sign, which has no capital, so it is left as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    return c;
}

}  // namespace

FocoVentana* EstablecerFocoVentana(FocoVentana* f) {
    FocoVentana* previo = gFoco;
    gFoco = f;
    return previo;
}

bool clsEntradaDatos::EsTeclaAceptar(int codigoTecla) const {
    return codigoTecla == tecla::Enter || codigoTecla == tecla::Tab || codigoTecla == tecla::Abajo;
}

Movimiento clsEntradaDatos::PasarAlSiguiente(int codigoTecla) const {
    Movimiento m = EsTeclaAceptar(codigoTecla) ? Movimiento::Siguiente
                   : codigoTecla == tecla::Arriba ? Movimiento::Anterior
                                                  : Movimiento::Ninguno;
    if (m != Movimiento::Ninguno && gFoco) gFoco->MoverFoco(m);
    return m;
}

int clsEntradaDatos::FiltrarTecla(const CajaTexto& caja, int caracter) const {
    if (caracter <= 0) return 0;
    if (caracter == tecla::Enter || caracter == '\n') return 0;
    // Control characters pass before the type check, so backspace still works in Entero and Fecha
    // boxes.
    if (caracter < 32 || caracter == 127) return caracter;
    switch (caja.Tipo) {
        case TipoEntrada::Texto:
            return caracter;
        case TipoEntrada::Mayusculas:
            return AMayuscula(caracter);
        case TipoEntrada::Entero:
            return EsDigito(caracter) ? caracter : 0;
        case TipoEntrada::Importe:
            if (EsDigito(caracter) || caracter == ',' || caracter == '.') return caracter;
            // Only one minus is allowed: a second '-' is dropped when the text already has one,
            // wherever the first one sits.
            return caracter == '-' && !Contiene(caja.Texto, '-') ? caracter : 0;
        case TipoEntrada::Fecha:
            return EsDigito(caracter) || caracter == '/' ? caracter : 0;
    }
    return caracter;
}

int clsEntradaDatos::IndiceDeCampo(const std::string& campo, std::span<const CajaTexto> cajas) const {
    const std::string buscado = texto::Recortar(campo);
    if (buscado.empty()) return -1;  // an untagged box is nobody's field
    for (const CajaTexto& c : cajas)
        if (texto::IgualesSinMayusculas(texto::Recortar(c.Tag), buscado)) return c.Indice;
    return -1;
}

clsEntradaDatos& EntradaDatos() {
    static clsEntradaDatos e;
    return e;
}

}  // namespace ixo
