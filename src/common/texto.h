#pragma once
// Text helpers with the suite's semantics on UTF-8 strings: positions and lengths count
// characters (code points), comparisons may ignore letter case, files the suite keeps in a
// single-byte code page are Windows-1252 on disk.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ixo::texto {

inline constexpr char CR = '\r';
inline constexpr const char* CRLF = "\r\n";

// Windows-1252 <-> UTF-8. Characters 1252 cannot hold become '?'. Bytes that are not valid
// UTF-8 are taken as Windows-1252 (so a file in either code page reads right).
std::string Utf8A1252(std::string_view utf8);
std::string De1252(std::string_view cp1252);
bool EsUtf8Valido(std::string_view s);
// Decodes the UTF-8 sequence at s[i] into c; its length, 0 when no valid sequence starts there
// (overlong forms and surrogates are not valid).
std::size_t LeerUtf8(std::string_view s, std::size_t i, char32_t& c);
// Appends code point c as UTF-8.
void AgregarUtf8(std::string& out, char32_t c);
// Reads a text file that may be UTF-8 (with or without BOM) or Windows-1252.
std::string DecodificarArchivo(std::string_view bytes);

// Length in characters; Izquierda/Derecha/Medio cut on character boundaries (Medio is 1-based).
std::size_t Largo(std::string_view s);
std::string Izquierda(std::string_view s, std::size_t n);
std::string Derecha(std::string_view s, std::size_t n);
std::string Medio(std::string_view s, std::size_t inicio1, std::size_t n = std::string_view::npos);

// Letter case for ASCII and the Latin-1 letters of Spanish (á, ñ, ü ...).
std::string Mayusculas(std::string_view s);
std::string Minusculas(std::string_view s);
bool IgualesSinMayusculas(std::string_view a, std::string_view b);

// 1-based character position of `buscado` in `s` from character `desde`, 0 when absent
// (like InStr); `sinMayusculas` compares ignoring case.
std::size_t InStr(std::string_view s, std::string_view buscado, bool sinMayusculas = false, std::size_t desde = 1);
bool Contiene(std::string_view s, std::string_view buscado, bool sinMayusculas = false);
std::string Reemplazar(std::string_view s, std::string_view que, std::string_view por, bool sinMayusculas = false);

std::string Recortar(std::string_view s);         // blanks (space only) at both ends, like Trim
std::string RecortarIzq(std::string_view s);
std::string RecortarDer(std::string_view s);
std::vector<std::string> Dividir(std::string_view s, std::string_view separador);

}  // namespace ixo::texto
