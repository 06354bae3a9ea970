#pragma once
// The text rewriters of the data-access class, as pure functions from text to text: the
// synonym filter that points a non-administrator's statements at the restricted "SS_" views,
// the SQL Server to Oracle dictionary, and the Oracle batch splitter. DB_Dll's members call
// these with the object's state.
//
// Every search ignores letter case and every replacement replaces all occurrences. Rewrites
// apply only outside quoted literals ('...', with '' as an embedded quote), comments and
// double-quoted names, as the shared tokenizer (data/platform/lexico.h) reads them: a customer
// name or an error text stored by a statement must reach the database exactly as written, a
// keyword inside a literal must not split a batch, and an apostrophe in a comment or a name
// opens no literal that would hide the rest of the statement.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/variant.h"

namespace ixo::datos {

// Case-insensitive replacement of every occurrence of `que` outside quoted literals, comments
// and double-quoted names. An unbalanced quote opens a literal that runs to the end of the text.
std::string ReemplazarFueraDeComillas(std::string_view s, std::string_view que, std::string_view por);
// 0-based byte offset of the first occurrence of `que` at or after `desde` outside quoted
// literals (case-insensitive), npos when none.
std::size_t BuscarFueraDeComillas(std::string_view s, std::string_view que, std::size_t desde = 0);

// The synonym filter (SS_TSinonimos) for a user that is or is not an administrator and the
// session's confidentiality setting.
std::string AplicarSinonimos(std::string_view sql, bool esAdmin, bool confidencialidad);

// The SQL Server to Oracle dictionary (ORACLE_Dicc) for a text known to go to Oracle.
// Throws ErrorEjecucion when a quote is left open (the date-literal step cannot pair it).
std::string TraducirOracle(std::string_view valor);

// Step 1 of the Oracle batch run: SET NOCOUNT removed, GO separators and line ends turned
// into blanks, the SQL Server transaction statements turned into Oracle's.
std::string NormalizarLoteOracle(std::string_view lote);
// The keywords that start a statement of a batch, in the order they are tried.
const std::vector<std::string>& PalabrasLoteOracle();
// Byte offset of the earliest batch keyword at or after `desde` (a keyword counts at the
// start of a word and outside quoted literals), npos when none.
std::size_t BuscarPalabraLote(std::string_view texto, std::size_t desde = 0);
// FiltrarSentenciaOracle: statements Oracle cannot run become empty.
std::string FiltrarSentenciaOracle(std::string_view sql);

// ---- Texts of the lookups and the schema helpers (blank counts are part of them) ----
// The kind of a lookup value: 8 text, 7 date, 3/4/5 numbers, -1 raw (anything else or
// missing); with `aceptaComilla` the text "'" also means text.
int ClaseDeDato(const Variant& tipo, bool aceptaComilla);
// ExisteEnTabla (sinLimite false) and ExisteEnTablaST (sinLimite true).
std::string SqlExisteEnTabla(bool sinLimite, const std::string& tabla, const std::string& valor,
                             const std::string& campo, int clase, const std::string& condicion);
std::string SqlDatosTabla(const std::string& tabla, const std::string& valor, const std::string& campo, int clase,
                          const std::string& condicion, bool usaTrim);
std::string SqlBuscaMaximo(const std::string& tabla, const std::string& campo, const std::string& condicion);
std::string SqlBuscaMinimo(const std::string& tabla, const std::string& campo, const std::string& condicion);
std::string SqlBuscaUltimoCodigo(const std::string& tabla, const std::string& campo, const std::string& condicion);
// AddField's ALTER TABLE; the default clause is there exactly when a default is given.
std::string SqlAddField(const std::string& tabla, const std::string& campo, const std::string& tipo,
                        bool permiteNulos, const std::optional<Variant>& valorDefault);

// The numeric value of a text as the suite reads it (leading blanks, sign, digits and a
// decimal point; whatever follows is ignored; no number is 0), and that value written back
// as text ("12abc" gives "12", "1.50" gives "1.5").
double ValorNumerico(std::string_view texto);
std::string TextoNumerico(std::string_view texto);

}  // namespace ixo::datos
