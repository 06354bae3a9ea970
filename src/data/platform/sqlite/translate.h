#pragma once
// SQL Server's forms, as the system writes them, rewritten for SQLite. A pure text step: the
// only outside knowledge is the declared columns of the tables, asked of a Catalogo.
//
// Batches. DividirLote splits a batch into statements at ";" and at line breaks (CR, LF or
// CR LF) that are followed by a word beginning a statement (INSERT, UPDATE, DELETE, BEGIN,
// COMMIT, ROLLBACK, ALTER, CREATE, DROP, SET <session option>, GO, or SELECT when it cannot
// continue the statement before it). Nothing inside literals, names, comments or parentheses
// splits, nor the body of CREATE TRIGGER, nor WITH ... AS (...) from the statement that reads it.
//
// Statements. Outside literals and comments:
//   SELECT TOP n / TOP (n) ...           -> SELECT ... LIMIT n (at the end of that SELECT)
//   WITH (NOLOCK) and other table hints  -> removed, in any spacing and case; (NOLOCK) too
//   getDate(), CURRENT_TIMESTAMP          -> (datetime('now','localtime'))
//   LEN(x)                                -> length(rtrim(x))   (LEN ignores trailing blanks)
//   ISNULL(a,b) / SUBSTRING(s,i,n)        -> ifnull(a,b) / substr(s,i,n)
//   N'text'                               -> 'text'
//   dbo.x, [dbo].x                        -> x
//   [bracketed names]                     -> kept (SQLite reads them)
//   BEGIN TRAN[SACTION], COMMIT / ROLLBACK [TRAN[SACTION]|WORK]  -> transaction verbs (Clase)
//   SET NOCOUNT / DATEFORMAT / XACT_ABORT / ANSI_... , GO            -> nothing to run
//   ALTER TABLE x DISABLE|ENABLE TRIGGER ...                         -> nothing to run (SQLite
//                                                                       cannot switch triggers off)
//   'text' compared with =, <>, <, >, <=, >= -> 'text' COLLATE <colacion>, so comparisons ignore
//                                            letter case and (IXO_CI) trailing blanks, like SQL
//                                            Server's default collation; never in SET values.
//                                            On the embedded provider a plain-ASCII literal that
//                                            is not empty and does not end in a blank gets NOCASE
//                                            instead, so the schema's NOCASE indexes serve the
//                                            lookup; the others keep IXO_CI
//   a + b                                 -> a || b when SQL Server would join texts: both operands
//                                            texts (literals, text columns by the catalogue, text
//                                            functions), or a text and an operand of unknown type;
//                                            a text and a number add as numbers
//   x [NOT] LIKE '<pattern with [..]>'    -> x [NOT] GLOB '<pattern>': % -> *, _ -> ?, each letter
//                                            and class member in both cases (LIKE ignores case)
//   SELECT TOP n in a UNION member        -> SELECT * FROM (SELECT ... LIMIT n) as that member
//   (SELECT ...) UNION ...                -> SELECT * FROM (SELECT ...) UNION ...
//   [a]]b]                                -> "a]b"
// CONVERT is not rewritten: SQLite refuses it as an unknown function.
//
// Refused with SQL Server's syntax error (native 102, SQLState 42000), naming the construct, so
// that nothing runs with another meaning: TOP ... PERCENT, TOP ... WITH TIES, TOP of anything
// but a whole number, date arithmetic with + or -, a LIKE class left open, LIKE with a class and
// ESCAPE. Translation precedes execution: a refused statement runs no part of its batch.
//
// Dates. Date columns (DATE, DATETIME, SMALLDATETIME ...) hold ISO text "YYYY-MM-DD HH:MM:SS".
// A literal is converted only where the catalogue says a date column takes or meets it: a
// comparison (either side), an IN list or BETWEEN bound of a date expression (a date column,
// getdate(), MAX/MIN/ISNULL of one), INSERT VALUES, INSERT ... SELECT (a select item that is a
// literal alone) and UPDATE SET. There it may read DD/MM/YYYY, D/M/YYYY, DD/MM/YY (two-digit years
// as FechaHora::AnioDeDosCifras), each with an optional " hh:mm[:ss]", YYYYMMDD or ISO; '' becomes
// 1900-01-01 00:00:00 as on SQL Server. Everywhere else (text columns, select lists, unknown
// tables) a literal stays as written. Columns are found through the tables and aliases the
// statement names; a name that two of them declare with different kinds is left alone.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/platform/provider.h"

namespace ixo::db::sqlite {

struct ColumnaDeclarada {
    std::string nombre;
    std::string tipo;            // as declared, e.g. "VARCHAR(10)"
    TipoDato dato = TipoDato::Otro;
    int largo = 0;               // CHAR/VARCHAR(n): n
    bool clave = false;          // part of the primary key
    bool admiteNulos = true;
    bool generada = false;       // GENERATED ALWAYS AS (...): never written
};

class Catalogo {
public:
    virtual ~Catalogo() = default;
    // Declared columns of a table or view in order, or null when there is no such object.
    virtual const std::vector<ColumnaDeclarada>* Columnas(std::string_view tabla) = 0;
};

enum class Clase {
    Consulta,   // returns rows
    Accion,     // INSERT, UPDATE, DELETE: counts records affected
    Otra,       // DDL, PRAGMA ...
    Iniciar,    // BEGIN TRANSACTION
    Confirmar,  // COMMIT TRANSACTION
    Deshacer,   // ROLLBACK TRANSACTION
    Nada,       // a statement SQLite has no use for (SET NOCOUNT, DISABLE TRIGGER, GO)
};

struct Sentencia {
    Clase clase = Clase::Nada;
    std::string sql;
    friend bool operator==(const Sentencia&, const Sentencia&) = default;
};

struct OpcionesTraduccion {
    std::string colacion = "NOCASE";  // empty: comparisons are left alone
    Catalogo* catalogo = nullptr;     // null: literals in INSERT/UPDATE values are left alone
};

std::vector<std::string> DividirLote(std::string_view lote);
Sentencia TraducirSentencia(std::string_view sentencia, const OpcionesTraduccion& op);
std::vector<Sentencia> Traducir(std::string_view lote, const OpcionesTraduccion& op);

// The query with the table's rowid asked for first ("SELECT rowid AS ixo_rowid__, ..."), for
// recordsets that write back; std::nullopt when it is no plain SELECT (DISTINCT cannot carry it).
std::optional<std::string> ConRowid(std::string_view consulta);

// ISO text for the content of a date literal (rules above), or std::nullopt when it is not one.
std::optional<std::string> FechaIsoDeLiteral(std::string_view contenido, bool columnaFecha);

}  // namespace ixo::db::sqlite
