#include "common/generales.h"

#include <array>
#include <cstdint>

#include "common/dialogos.h"
#include "common/proceso.h"
#include "common/texto.h"

namespace ixo {

namespace {

// ---- Codificar / Decodificar -------------------------------------------------------------
//
// A keyed, position-dependent shift over a scrambled 64-symbol alphabet. Characters of the
// alphabet map one-to-one (stored passwords keep their length); any other character is written
// as an escape: '~' + 2 symbols for code points below 4096, '!' + 4 symbols for the rest and
// for bytes that are not UTF-8 (kept exactly). The output is printable ASCII with no blank,
// comma, quote, ';', '#', '=', '|' or bracket, so it survives a VARCHAR column, a Windows-1252
// settings file (trimmed values, comment lines) and the comma-separated connections file.
// This hides a password from a casual reader; it is NOT encryption.
constexpr std::string_view kAlfabeto = "Q7mZp2LxVc9Ka4Rb-Ht0Wf6Ns1Gy8Dj3Ue5IoChBgJkMlAnOqPrSvTwXzYiEdFu.";
constexpr std::string_view kClave = "Quorvix09";
constexpr char kEscapeCorto = '~';
constexpr char kEscapeLargo = '!';
constexpr std::uint32_t kBaseBytesCrudos = 0x110000;  // escaped byte b is kBaseBytesCrudos + b

static_assert(kAlfabeto.size() == 64);

const std::array<int, 256>& Posiciones() {
    static const std::array<int, 256> pos = [] {
        std::array<int, 256> p{};
        p.fill(-1);
        for (std::size_t i = 0; i < kAlfabeto.size(); ++i) p[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<int>(i);
        return p;
    }();
    return pos;
}

int Posicion(char c) { return Posiciones()[static_cast<unsigned char>(c)]; }

// Shift of the i-th character (and of the j-th symbol of its escape).
int Desplazamiento(std::size_t i, int j = 0) {
    auto k = static_cast<unsigned char>(kClave[i % kClave.size()]);
    return static_cast<int>((k + 29 * i + 7 * static_cast<std::size_t>(j) + 11) % 64);
}

char Simbolo(int valor, std::size_t i, int j) { return kAlfabeto[static_cast<std::size_t>((valor + Desplazamiento(i, j)) % 64)]; }
int Valor(char simbolo, std::size_t i, int j) { return ((Posicion(simbolo) - Desplazamiento(i, j)) % 64 + 64) % 64; }

bool EsBlanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string clsGenerales::LimitarTexto(const std::string& texto, int maximo) const {
    if (maximo <= 0) return {};
    return texto::Izquierda(texto, static_cast<std::size_t>(maximo));
}

Moneda clsGenerales::TextoAImporte(const std::string& texto) const {
    if (auto m = Moneda::Parse(texto)) return *m;
    // No amount at all reads as 0; a number too large for the currency type is an overflow,
    // not a silent zero.
    std::size_t i = 0;
    while (i < texto.size() && (texto[i] == ' ' || texto[i] == '\t')) ++i;
    if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) ++i;
    while (i < texto.size() && texto[i] == ' ') ++i;
    while (i < texto.size() && (texto[i] == '.' || texto[i] == ',')) ++i;
    if (i < texto.size() && texto[i] >= '0' && texto[i] <= '9')
        throw ErrorEjecucion(6, "Desbordamiento", "clsGenerales.TextoAImporte");
    return {};
}

std::string clsGenerales::CampoATexto(const Variant& valor) const { return valor.Texto(); }

int clsGenerales::CantidadPalabras(const std::string& texto) const {
    int n = 0;
    bool enPalabra = false;
    for (char c : texto) {
        if (EsBlanco(c)) {
            enPalabra = false;
        } else if (!enPalabra) {
            enPalabra = true;
            ++n;
        }
    }
    return n;
}

std::string clsGenerales::QuitarCaracter(const std::string& texto, const std::string& caracter) const {
    return texto::Reemplazar(texto, caracter, "");
}

std::string clsGenerales::Reemplazar(const std::string& texto, const std::string& que, const std::string& por) const {
    return texto::Reemplazar(texto, que, por);
}

std::string clsGenerales::AlinearDerecha(const std::string& texto, int ancho) const {
    std::size_t largo = texto::Largo(texto);
    if (ancho <= 0 || largo >= static_cast<std::size_t>(ancho)) return texto;
    return std::string(static_cast<std::size_t>(ancho) - largo, ' ') + texto;
}

std::string clsGenerales::Codificar(const std::string& texto) const {
    std::string out;
    out.reserve(texto.size() + texto.size() / 2);
    std::size_t i = 0;  // character index: the key advances per character, not per byte
    for (std::size_t b = 0; b < texto.size(); ++i) {
        char32_t c;
        std::size_t n = ixo::texto::LeerUtf8(texto, b, c);
        if (n == 0) {
            c = kBaseBytesCrudos + static_cast<unsigned char>(texto[b]);
            n = 1;
        }
        b += n;
        if (c < 0x80 && Posicion(static_cast<char>(c)) >= 0) {
            out += Simbolo(Posicion(static_cast<char>(c)), i, 0);
        } else if (c < 64 * 64) {
            out += kEscapeCorto;
            out += Simbolo(static_cast<int>(c / 64), i, 1);
            out += Simbolo(static_cast<int>(c % 64), i, 2);
        } else {
            out += kEscapeLargo;
            for (int j = 0; j < 4; ++j) out += Simbolo(static_cast<int>((c >> (6 * (3 - j))) & 63), i, j + 1);
        }
    }
    return out;
}

std::string clsGenerales::Decodificar(const std::string& texto) const {
    // Text that was never encoded (or was damaged) decodes to something, never to an error:
    // symbols outside the scheme and incomplete escapes are kept as they are.
    std::string out;
    out.reserve(texto.size());
    auto simbolosValidos = [&](std::size_t desde, std::size_t cuantos) {
        if (desde + cuantos > texto.size()) return false;
        for (std::size_t k = desde; k < desde + cuantos; ++k)
            if (Posicion(texto[k]) < 0) return false;
        return true;
    };
    std::size_t i = 0;
    for (std::size_t b = 0; b < texto.size(); ++i) {
        char s = texto[b];
        if (Posicion(s) >= 0) {
            out += kAlfabeto[static_cast<std::size_t>(Valor(s, i, 0))];
            ++b;
        } else if (s == kEscapeCorto && simbolosValidos(b + 1, 2)) {
            ixo::texto::AgregarUtf8(out, static_cast<char32_t>(Valor(texto[b + 1], i, 1) * 64 + Valor(texto[b + 2], i, 2)));
            b += 3;
        } else if (s == kEscapeLargo && simbolosValidos(b + 1, 4)) {
            char32_t c = 0;
            for (int j = 0; j < 4; ++j) c = c * 64 + static_cast<std::uint32_t>(Valor(texto[b + 1 + j], i, j + 1));
            if (c >= kBaseBytesCrudos && c < kBaseBytesCrudos + 256) {
                out += static_cast<char>(c - kBaseBytesCrudos);
            } else if (c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
                ixo::texto::AgregarUtf8(out, c);
            } else {
                out.append(texto, b, 5);
            }
            b += 5;
        } else {
            out += s;
            ++b;
        }
    }
    return out;
}

std::string clsGenerales::CarpetaConBarra(const std::string& carpeta) const {
    // An empty folder stays empty: adding a separator would turn it into the root folder.
    if (carpeta.empty()) return carpeta;
    return proceso::CarpetaConBarra(carpeta);
}

int clsGenerales::MostrarErrorRutina(const DatosError& error, int botones, const std::string& rutina) const {
    if (botones < 0) botones = vbAbortRetryIgnore + vbCritical;
    std::string texto = "Se ha producido un error";
    if (!rutina.empty()) texto += " en la rutina " + rutina;
    texto += ".\n\nNúmero: " + std::to_string(error.Numero);
    texto += "\nDescripción: " + error.Descripcion;
    if (!error.Origen.empty()) texto += "\nOrigen: " + error.Origen;
    switch (BotonesDe(botones)) {
        case vbAbortRetryIgnore:
            texto += "\n\nReintentar repite el paso que falló, Ignorar sigue con el próximo paso y Anular sale de la rutina.";
            break;
        case vbRetryCancel:
            texto += "\n\nReintentar repite el paso que falló y Cancelar sale de la rutina.";
            break;
        default:
            break;
    }
    std::string titulo = rutina.empty() ? std::string("Error") : "Error en " + rutina;
    return dialogos().MsgBox(texto, botones, titulo);
}

void clsGenerales::PrepararVentana(void*, int) const {}
void clsGenerales::UbicarVentana(void*) const {}
int clsGenerales::AjusteInicial(int) const { return 0; }

clsGenerales& Generales() {
    static clsGenerales g;
    return g;
}

}  // namespace ixo
