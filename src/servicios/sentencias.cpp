/*
 * Builds INSERT and UPDATE texts from name/value pairs and adapts statements for Oracle.
 * AgregarCampo turns a value into a finished literal and appends the pair to the shared gCampos();
 * ArmarInsert or ArmarSentencia then join the pairs into one statement. ArmarSentencia pushes its
 * text onto a statement list such as gSentencias() and empties the pairs unless told to keep them.
 */
#include "servicios/sentencias.h"

#include "common/generales.h"
#include "common/texto.h"
#include "data/db_dll.h"

namespace ixo {

std::vector<CampoValor>& gCampos() {
    // Function-local statics: created on first call and shared by every caller for the whole run.
    static std::vector<CampoValor> campos;
    return campos;
}

std::vector<std::string>& gSentencias() {
    static std::vector<std::string> sentencias;
    return sentencias;
}

std::string DentroDeComillas(const std::string& valor) { return texto::Reemplazar(valor, "'", "''"); }

void AgregarCampo(const std::string& Campo, std::string& Valor, const std::string& Delimitador, bool Nuevo) {
    std::vector<CampoValor>& campos = gCampos();
    if (Nuevo) campos.clear();
    // Apostrophes are stripped, not doubled as DentroDeComillas would do, before the literal is
    // built.
    Valor = Generales().QuitarCaracter(Valor, "'");
    CampoValor par{Campo, {}};
    // Compared after upper-casing, so "null" and "Null" both become the unquoted word Null.
    par.Valor = texto::Mayusculas(Valor) == "NULL" ? "Null" : DB().SQLValue(Variant(Valor), Delimitador).Texto();
    campos.push_back(std::move(par));
}

namespace {
std::string Nombres(const std::vector<CampoValor>& campos) {
    std::string r;
    for (std::size_t i = 0; i < campos.size(); ++i) r += (i ? "," : "") + campos[i].Campo;
    return r;
}
std::string Valores(const std::vector<CampoValor>& campos) {
    std::string r;
    for (std::size_t i = 0; i < campos.size(); ++i) r += (i ? "," : "") + campos[i].Valor;
    return r;
}
}  // namespace

void ArmarInsert(std::string& Sentencia, std::vector<CampoValor>& Campos, bool Limpiar) {
    // Only the lists are appended, so Sentencia must already hold "INSERT INTO table "; pairs
    // {A,'x'} and {B,5} add "(A,B) VALUES ('x',5)".
    Sentencia += "(" + Nombres(Campos) + ")" + " VALUES (" + Valores(Campos) + ")";
    if (Limpiar) Campos.clear();
}

void ArmarSentencia(std::vector<CampoValor>& Campos, std::vector<std::string>& Sentencias, const std::string& Tabla,
                    bool EsUpdate, std::string& Where, bool Conservar) {
    std::string sql;
    if (EsUpdate) {
        std::string asignaciones;
        for (std::size_t i = 0; i < Campos.size(); ++i)
            asignaciones += (i ? "," : "") + Campos[i].Campo + " = " + Campos[i].Valor;
        // Where is completed in place, so the caller's text keeps the added " WHERE ". Example:
        // pair {A,'1'}, Where "ID = 5" and table T give "UPDATE T SET A = '1'  WHERE ID = 5".
        if (!texto::Contiene(Where, "WHERE", true)) Where = " WHERE " + Where;
        sql = "UPDATE " + Tabla + " SET " + asignaciones + " " + Where;
    } else {
        sql = "INSERT INTO " + Tabla + " " + "(" + Nombres(Campos) + ")" + " VALUES (" + Valores(Campos) + ")";
    }
    Sentencias.push_back(std::move(sql));
    if (!Conservar) Campos.clear();
}

std::string AdaptarSentenciaOracle(const std::string& Sentencia) {
    if (!texto::Contiene(DB().gConnString, "oracle", true)) return Sentencia;
    // A single word is taken as a function name; only LEN is translated.
    if (Generales().CantidadPalabras(Sentencia) < 2)
        return texto::Mayusculas(Sentencia) == "LEN" ? "LENGTH" : Sentencia;
    if (!texto::Contiene(Sentencia, "top ", true)) return Sentencia;
    // Byte positions: "top" and "*" are ASCII, so cutting the UTF-8 text there is safe.
    const std::string mayus = texto::Mayusculas(Sentencia);
    const std::size_t corte = mayus.find("TOP");
    const std::string cabeza = Sentencia.substr(0, corte);
    const std::string resto = Sentencia.substr(corte + 3);
    const std::size_t estrella = resto.find('*');
    // Without a "*" there is no column list to cut at: the statement goes as it is.
    if (estrella == std::string::npos) return Sentencia;
    const std::string n = resto.substr(0, estrella);
    const std::string cola = resto.substr(estrella + 1);
    // Example: "SELECT TOP 10 * FROM x" gives "SELECT  *  FROM x WHERE ROWNUM <=  10 ", n keeping
    // the blanks around the number.
    return cabeza + " * " + cola + " WHERE ROWNUM <= " + n;
}

}  // namespace ixo
