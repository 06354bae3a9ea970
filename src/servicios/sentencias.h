#pragma once
// Statement helpers: the shared column list that AgregarCampo fills and ArmarInsert /
// ArmarSentencia turn into INSERT or UPDATE texts, the shared statement list the transaction
// runner executes, and the Oracle adaptation of a "top" query.
#include <string>
#include <vector>

namespace ixo {

// One column of the list: its name as given and its value as a finished SQL literal.
struct CampoValor {
    std::string Campo;
    std::string Valor;
};

// The module-level lists of the run.
std::vector<CampoValor>& gCampos();
std::vector<std::string>& gSentencias();

// Adds Campo to gCampos() (Nuevo: the list starts again). Apostrophes are removed from Valor (the
// caller's text changes too); "NULL" in any case becomes the word Null, anything else the
// literal that SQLValue of DB() makes with Delimitador ("'" text, "@" number).
void AgregarCampo(const std::string& Campo, std::string& Valor, const std::string& Delimitador, bool Nuevo = false);

// Sentencia + "(names) VALUES (values)"; Limpiar empties Campos afterwards.
void ArmarInsert(std::string& Sentencia, std::vector<CampoValor>& Campos, bool Limpiar = true);
// Appends "UPDATE Tabla SET a = x,b = y  WHERE ..." (Where completed with " WHERE " when it has
// none) or "INSERT INTO Tabla (names) VALUES (values)" to Sentencias; Campos is emptied unless
// Conservar.
void ArmarSentencia(std::vector<CampoValor>& Campos, std::vector<std::string>& Sentencias, const std::string& Tabla,
                    bool EsUpdate, std::string& Where, bool Conservar = false);

// On an Oracle connection of DB(): "LEN" alone becomes "LENGTH", and "SELECT TOP n * FROM x"
// becomes "SELECT * FROM x WHERE ROWNUM <= n". A "top " with no "*" after it cannot be cut that
// way and is returned unchanged; any other statement too.
std::string AdaptarSentenciaOracle(const std::string& Sentencia);

// The content of a text literal: quotes doubled, so a value can never end the literal early.
std::string DentroDeComillas(const std::string& valor);

}  // namespace ixo
