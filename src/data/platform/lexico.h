#pragma once
// The one tokenizer every rewriter of statements stands on (the synonym filter, the "@Admin_"
// marker, the Oracle dictionary and batch splitter, the SQLite translation): string literals
// (with '' escapes and the N prefix), delimited names ([x] with ]] inside, "x" with "" inside),
// comments (-- to the line end, /* */), words, numbers and symbols. An apostrophe inside a
// comment or a delimited name is no quote. Every byte of the input belongs to exactly one token,
// so joining the tokens gives the text back; a literal, name or comment left open runs to the end.
#include <string>
#include <string_view>
#include <vector>

namespace ixo::db::sql {

enum class Tipo { Espacio, Comentario, Cadena, Delimitado, Palabra, Numero, Simbolo };

struct Token {
    Tipo tipo;
    std::string_view texto;
    bool saltoDeLinea = false;  // Espacio or Comentario containing CR or LF
    bool abierto = false;       // Cadena, Delimitado or /* Comentario without its closing mark
};

std::vector<Token> Tokenizar(std::string_view sql);

bool Significativo(const Token& t);  // not blank, not a comment
// Word token equal to `palabra`, ignoring ASCII case.
bool EsPalabra(const Token& t, std::string_view palabra);
bool EsSimbolo(const Token& t, std::string_view s);
// Content of a string literal without quotes, '' turned into '; N'..' handled.
std::string ContenidoCadena(const Token& t);
// A string literal for `contenido` ('x''y').
std::string Citar(std::string_view contenido);
// Name of a word or delimited token without its brackets or quotes (]] and "" undone).
std::string NombreIdentificador(const Token& t);
std::string MayusculasAscii(std::string_view s);
// A name as a double-quoted identifier ("a]b", with " doubled).
std::string CitarNombreSql(std::string_view nombre);
// The text is one name and nothing else (a table given as a recordset's source).
bool EsNombreSolo(std::string_view sql);
// The table of "SELECT ... FROM <table> [alias] [WITH (...)] [WHERE ...]" when the query reads
// exactly one table; "" otherwise.
std::string TablaUnica(std::string_view sql);

}  // namespace ixo::db::sql
