// The SQL Server -> SQLite rewriting and the batch splitter, as tables of cases.
#include <gtest/gtest.h>

#include <map>

#include "data/platform/sqlite/translate.h"

using namespace ixo::db;
using namespace ixo::db::sqlite;

namespace ixo::db::sqlite {
// Google Test finds PrintTo by argument-dependent lookup, so it has to sit in the Sentencia's own
// namespace. A failing comparison of Sentencia vectors then prints each one as its class number, a
// colon and its SQL instead of raw bytes.
void PrintTo(const Sentencia& s, std::ostream* os) { *os << static_cast<int>(s.clase) << ":" << s.sql; }
}  // namespace ixo::db::sqlite

namespace {

// Two tables the way the company schema declares them.
class CatalogoFijo : public Catalogo {
public:
    // Each column gets its declared type text and the kind that TipoDeDeclaracion derives from
    // that text. TipoDeDeclaracion also writes the declared length into c.largo through the
    // pointer, so nombre, tipo, dato and largo are all filled as a real catalogue would fill them.
    CatalogoFijo() {
        auto col = [](const char* n, const char* t) {
            ColumnaDeclarada c;
            c.nombre = n;
            c.tipo = t;
            c.dato = TipoDeDeclaracion(t, &c.largo);
            return c;
        };
        // Keys are stored upper-case because Columnas upper-cases the name it is asked for, which
        // is why "mv_asientos" in insert_brackets_and_case finds this entry. Fecha (DATETIME) and
        // FHVTOCAI (SMALLDATETIME) are the date columns here. NROCAI, Numero and TC are text, so
        // in the UPDATE case '01/02/2024' stays as it is for NROCAI but becomes ISO for FHVTOCAI.
        tablas_["MV_ASIENTOS"] = {col("Fecha", "DATETIME"), col("Numero", "VARCHAR(8)"), col("NROCAI", "VARCHAR(14)"),
                                  col("FHVTOCAI", "SMALLDATETIME"), col("TC", "VARCHAR(4)")};
        // One DATE column and one text column. dates_only_against_a_date_column converts the
        // literal compared with f and leaves the one compared with txt alone.
        // insert_without_column_list maps its values to f and txt by position.
        tablas_["T"] = {col("f", "DATE"), col("txt", "VARCHAR(10)")};
    }
    // Returns nullptr for a table it does not know, and the translator then converts no dates at
    // all (date_of_an_unknown_table_stays, insert_unknown_table_untouched). The returned pointer
    // points into the map, whose nodes never move, so it stays valid while the catalogue lives.
    const std::vector<ColumnaDeclarada>* Columnas(std::string_view t) override {
        std::string k(t);
        // The cast to unsigned char keeps std::toupper defined for bytes above 127, such as those
        // of UTF-8 names.
        for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto it = tablas_.find(k);
        return it == tablas_.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::vector<ColumnaDeclarada>> tablas_;
};

// One row of a table-driven case. nombre is streamed into the failure message so a mismatch names
// its case.
struct Caso {
    const char* nombre;
    const char* entrada;
    const char* esperado;
};

}  // namespace

// Each input goes through TraducirSentencia with the fixed catalogue, and its SQL must match
// exactly, including the blanks a removed hint leaves behind. A literal compared with something
// gets COLLATE NOCASE when it is plain, non-empty ASCII with no trailing blank; otherwise it gets
// the configured collation. TOP n becomes LIMIT n at the end of its own SELECT. + becomes || only
// when a text operand is involved.
TEST(TraducirSentencia, SqlServerFormsBecomeSqlite) {
    const Caso casos[] = {
        {"top_n_goes_to_the_end", "SELECT TOP 1 * FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' ",
         "SELECT * FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' COLLATE NOCASE LIMIT 1 "},
        {"top_in_parentheses", "select  top (5) a from t order by a", "select  a from t order by a LIMIT 5"},
        {"top_with_hint_and_two_blanks", "SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(C)) ='x'",
         "SELECT * FROM T   WHERE LTRIM(RTRIM(C)) ='x' COLLATE NOCASE LIMIT 1"},
        {"top_in_a_subquery_closes_there", "SELECT a FROM t WHERE b = (SELECT TOP 1 c FROM u ORDER BY c) AND d = 1",
         "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY c LIMIT 1) AND d = 1"},
        {"top_before_a_trailing_comment", "SELECT TOP 2 a FROM t -- last", "SELECT a FROM t LIMIT 2 -- last"},
        {"nolock_spaced_upper", "SELECT * FROM T WITH (NOLOCK) WHERE a = 1", "SELECT * FROM T  WHERE a = 1"},
        {"nolock_inner_blanks", "SELECT * FROM T with( nolock )", "SELECT * FROM T "},
        {"nolock_without_with", "SELECT * FROM T (NOLOCK) x", "SELECT * FROM T  x"},
        {"several_hints", "SELECT * FROM T WITH (NOLOCK, ROWLOCK)", "SELECT * FROM T "},
        {"hints_inside_literals_and_comments_stay", "SELECT 'with(nolock) TOP 1 getdate()' /* with(nolock) */ FROM T",
         "SELECT 'with(nolock) TOP 1 getdate()' /* with(nolock) */ FROM T"},
        {"getdate", "select  getDate() as fecha", "select  (datetime('now','localtime')) as fecha"},
        {"current_timestamp", "SELECT CURRENT_TIMESTAMP", "SELECT (datetime('now','localtime'))"},
        {"len_ignores_trailing_blanks", "SELECT LEN(nombre) FROM T WHERE LEN (x) > 2",
         "SELECT length(rtrim(nombre)) FROM T WHERE length(rtrim (x)) > 2"},
        {"isnull_and_substring", "SELECT ISNULL(a, 0), SUBSTRING(b, 1, 2) FROM T", "SELECT ifnull(a, 0), substr(b, 1, 2) FROM T"},
        {"isnull_operator_stays", "SELECT a FROM T WHERE a ISNULL", "SELECT a FROM T WHERE a ISNULL"},
        {"substring_in_a_condition", "SELECT MAX(x) AS MAYOR FROM V WHERE substring(ltrim(idarticulo),1,1)<>'0'",
         "SELECT MAX(x) AS MAYOR FROM V WHERE substr(ltrim(idarticulo),1,1)<>'0' COLLATE NOCASE"},
        {"dbo_prefix", "ALTER TABLE dbo.T ADD C VARCHAR(10) Null ", "ALTER TABLE T ADD C VARCHAR(10) Null "},
        {"bracketed_dbo", "SELECT * FROM [dbo].[T]", "SELECT * FROM [T]"},
        {"national_literal", "SELECT * FROM T WHERE a = N'ñandú'", "SELECT * FROM T WHERE a = 'ñandú' COLLATE IXO_CI"},
        {"brackets_kept_literal_compared", "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WITH(NOLOCK) WHERE (TIPO_REG = 'ÿRS' OR TIPO_REG = '')",
         "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS  WHERE (TIPO_REG = 'ÿRS' COLLATE IXO_CI OR TIPO_REG = '' COLLATE IXO_CI)"},
        {"literal_on_the_left", "SELECT * FROM T WHERE 'x' = a", "SELECT * FROM T WHERE 'x' COLLATE NOCASE = a"},
        {"explicit_collate_kept", "SELECT * FROM T WHERE a = 'x' COLLATE BINARY", "SELECT * FROM T WHERE a = 'x' COLLATE BINARY"},
        {"like_left_alone", "SELECT * FROM T WHERE a LIKE '%x%'", "SELECT * FROM T WHERE a LIKE '%x%'"},
        {"dates_only_against_a_date_column", "SELECT * FROM T WHERE f >= '01/02/2024' AND txt < '01/03/2024 10:30'",
         "SELECT * FROM T WHERE f >= '2024-02-01 00:00:00' COLLATE NOCASE AND txt < '01/03/2024 10:30' COLLATE NOCASE"},
        {"date_of_an_unknown_table_stays", "SELECT * FROM X WHERE Fecha >= '01/02/2024'",
         "SELECT * FROM X WHERE Fecha >= '01/02/2024' COLLATE NOCASE"},
        {"short_date_in_where_stays", "SELECT * FROM X WHERE c = '1/2/2024'", "SELECT * FROM X WHERE c = '1/2/2024' COLLATE NOCASE"},
        {"insert_converts_only_date_columns", "INSERT INTO MV_ASIENTOS (Fecha, Numero) VALUES ('15/03/2024', '15/03/2024')",
         "INSERT INTO MV_ASIENTOS (Fecha, Numero) VALUES ('2024-03-15 00:00:00', '15/03/2024')"},
        {"insert_brackets_and_case", "INSERT INTO mv_asientos ([fecha],[NUMERO]) VALUES ('1/2/2024','x')",
         "INSERT INTO mv_asientos ([fecha],[NUMERO]) VALUES ('2024-02-01 00:00:00','x')"},
        {"insert_without_column_list", "INSERT INTO T VALUES ('12/08/26 14:30', '12/08/26')",
         "INSERT INTO T VALUES ('2026-08-12 14:30:00', '12/08/26')"},
        {"insert_empty_date_is_1900", "INSERT INTO T (txt, f) VALUES ('', '')", "INSERT INTO T (txt, f) VALUES ('', '1900-01-01 00:00:00')"},
        {"insert_unknown_table_untouched", "INSERT INTO Z (f) VALUES ('01/02/2024')", "INSERT INTO Z (f) VALUES ('01/02/2024')"},
        {"insert_several_rows", "INSERT INTO T (f) VALUES ('01/02/2024'), ('20240301')",
         "INSERT INTO T (f) VALUES ('2024-02-01 00:00:00'), ('2024-03-01 00:00:00')"},
        {"update_set_by_column_where_always",
         "UPDATE MV_ASIENTOS SET NROCAI='01/02/2024', FHVTOCAI='31/12/2024' WHERE TC='FC' AND Fecha = '01/02/2024' ",
         "UPDATE MV_ASIENTOS SET NROCAI='01/02/2024', FHVTOCAI='2024-12-31 00:00:00' WHERE TC='FC' COLLATE NOCASE AND Fecha = '2024-02-01 00:00:00' COLLATE NOCASE "},
        {"invalid_date_left_for_the_check", "INSERT INTO T (f) VALUES ('31/02/2024')", "INSERT INTO T (f) VALUES ('31/02/2024')"},
        {"date_default_of_a_date_column", "ALTER TABLE dbo.T ADD g DATETIME Null  CONSTRAINT DF_T_g DEFAULT ('01/01/1900')",
         "ALTER TABLE T ADD g DATETIME Null  CONSTRAINT DF_T_g DEFAULT ('1900-01-01 00:00:00')"},
        {"text_default_stays", "CREATE TABLE Q (a VARCHAR(10) DEFAULT '01/01/1900', d DATE DEFAULT '2/1/2024')",
         "CREATE TABLE Q (a VARCHAR(10) DEFAULT '01/01/1900', d DATE DEFAULT '2024-01-02 00:00:00')"},
        {"ddl_gets_no_collation", "CREATE TABLE Q (a VARCHAR(3) DEFAULT 'x' CHECK (a <> 'z'), d DATETIME DEFAULT (getdate()))",
         "CREATE TABLE Q (a VARCHAR(3) DEFAULT 'x' CHECK (a <> 'z'), d DATETIME DEFAULT ((datetime('now','localtime'))))"},
        // Only plain ASCII that is neither empty nor blank-ended may use the NOCASE indexes.
        {"blank_ended_or_empty_literal_keeps_ixo_ci", "SELECT * FROM TA_TAREAS WHERE USUARIO = 'JUAN ' OR USUARIO <> ''",
         "SELECT * FROM TA_TAREAS WHERE USUARIO = 'JUAN ' COLLATE IXO_CI OR USUARIO <> '' COLLATE IXO_CI"},
        {"tab_keeps_ixo_ci", "SELECT * FROM T WHERE a = 'x\ty'", "SELECT * FROM T WHERE a = 'x\ty' COLLATE IXO_CI"},
        {"n_literal_after_a_literal_stays_apart", "SELECT ''N'x' FROM T", "SELECT '' 'x' FROM T"},
        {"getdate_without_its_parenthesis_left_for_the_engine", "select getDate(", "select getDate("},
        {"trailing_plus_left_for_the_engine", "SELECT txt + 'a' +", "SELECT txt || 'a' ||"},
        // Dates by the catalogue: the column met, through an alias, in IN and BETWEEN.
        {"date_through_an_alias", "SELECT * FROM MV_ASIENTOS a WHERE a.Fecha = '20240301' AND a.TC = '01/03/2024'",
         "SELECT * FROM MV_ASIENTOS a WHERE a.Fecha = '2024-03-01 00:00:00' COLLATE NOCASE AND a.TC = '01/03/2024' COLLATE NOCASE"},
        {"dates_in_in_and_between", "SELECT * FROM T WHERE f IN ('1/2/2024', '2024-02-02') OR f NOT BETWEEN '01/01/2024' AND '31/01/2024'",
         "SELECT * FROM T WHERE f IN ('2024-02-01 00:00:00', '2024-02-02 00:00:00') OR f NOT BETWEEN '2024-01-01 00:00:00' AND '2024-01-31 00:00:00'"},
        {"insert_select_by_position", "INSERT INTO T (txt, f) SELECT '01/02/2024', '01/02/2024'",
         "INSERT INTO T (txt, f) SELECT '01/02/2024', '2024-02-01 00:00:00'"},
        // TOP of a UNION member, parenthesised members, an escaped bracket.
        {"top_in_a_union_member", "SELECT TOP 1 a FROM t UNION ALL SELECT b FROM u ORDER BY 1",
         "SELECT * FROM (SELECT a FROM t LIMIT 1) UNION ALL SELECT b FROM u ORDER BY 1"},
        {"top_in_the_last_member_before_the_order", "SELECT a FROM t UNION SELECT TOP 2 b FROM u ORDER BY 1",
         "SELECT a FROM t UNION SELECT * FROM (SELECT b FROM u LIMIT 2) ORDER BY 1"},
        {"parenthesised_members", "(SELECT a FROM t) UNION (SELECT b FROM u)",
         "SELECT * FROM (SELECT a FROM t) UNION SELECT * FROM (SELECT b FROM u)"},
        {"escaped_bracket", "SELECT [a]]b] FROM [T]", "SELECT \"a]b\" FROM [T]"},
        // + by the operands' types; || binds tighter than anything, so compound terms get parentheses.
        {"texts_join", "SELECT 'A' + txt + LTRIM(x) FROM T", "SELECT 'A' || txt || LTRIM(x) FROM T"},
        {"numbers_add_and_a_text_adds_to_a_number", "SELECT 1 + 2, Numero + 1 FROM MV_ASIENTOS", "SELECT 1 + 2, Numero + 1 FROM MV_ASIENTOS"},
        {"case_joins_as_one_term", "SELECT txt + CASE WHEN 1 = 1 THEN 'x' END FROM T",
         "SELECT txt || CASE WHEN 1 = 1 THEN 'x' END FROM T"},
        {"what_came_before_goes_in_parentheses", "SELECT a - b + 'x' FROM T", "SELECT (a - b) || 'x' FROM T"},
        // LIKE classes become GLOB classes in both letter cases.
        {"like_class", "SELECT * FROM T WHERE txt NOT LIKE '[C]aja_%*'",
         "SELECT * FROM T WHERE txt NOT GLOB '[Cc][aA][jJ][aA]?*[*]'"},
        {"like_range_and_negation", "SELECT * FROM T WHERE txt LIKE '[^a-c0-9]%'",
         "SELECT * FROM T WHERE txt GLOB '[^a-c0-9A-C]*'"},
    };
    CatalogoFijo cat;
    OpcionesTraduccion op;
    // IXO_CI is the collation that appears after national, non-ASCII, empty, blank-ended or
    // tab-holding literals, for example in national_literal and tab_keeps_ixo_ci.
    op.colacion = "IXO_CI";
    op.catalogo = &cat;
    // Only the rewritten SQL is checked here; how each statement is classed is tested separately.
    for (const auto& c : casos) EXPECT_EQ(TraducirSentencia(c.entrada, op).sql, c.esperado) << c.nombre;
}

TEST(TraducirSentencia, TransactionVerbsAndSessionStatements) {
    struct C {
        const char* entrada;
        Clase clase;
    };
    const C casos[] = {
        {"BEGIN TRANSACTION ", Clase::Iniciar},  {"begin tran", Clase::Iniciar},        {"BEGIN", Clase::Iniciar},
        {"COMMIT TRANSACTION", Clase::Confirmar}, {"Commit Tran", Clase::Confirmar},     {"COMMIT WORK", Clase::Confirmar},
        {"END", Clase::Confirmar},               {"ROLLBACK TRANSACTION", Clase::Deshacer}, {"ROLLBACK TRAN", Clase::Deshacer},
        {"ROLLBACK TO sp1", Clase::Otra},        {"SET NOCOUNT ON", Clase::Nada},        {"set dateformat dmy", Clase::Nada},
        {"SET XACT_ABORT OFF", Clase::Nada},     {"ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL", Clase::Nada},
        {"alter table dbo.MV_ASIENTOS enable trigger all", Clase::Nada}, {"GO", Clase::Nada},
        {"SELECT 1", Clase::Consulta},           {"PRAGMA table_info(T)", Clase::Consulta}, {"INSERT INTO T VALUES (1)", Clase::Accion},
        {"delete from T", Clase::Accion},        {"CREATE TABLE X (a INT)", Clase::Otra}, {"  -- nothing  ", Clase::Nada},
    };
    // The {} value-initialises OpcionesTraduccion, so there is no catalogue and no collation.
    for (const auto& c : casos) EXPECT_EQ(TraducirSentencia(c.entrada, {}).clase, c.clase) << c.entrada;
}

// Whatever the translation adds after a literal, name or comment left open would land inside
// it (a closing quote, a COLLATE): refused as SQL Server does, before anything runs.
TEST(TraducirSentencia, WhatIsLeftOpenIsRefusedAsSqlServerDoes) {
    // nativo is the native number expected in the single error record, and descripcion is text
    // that must appear somewhere in its Description.
    struct C {
        const char* entrada;
        std::int32_t nativo;
        const char* descripcion;
    };
    // 105 is used for an unclosed quote or bracket and 113 for an unclosed block comment. In the
    // first case the text quoted in the message is what follows the N-prefixed opening quote.
    const C casos[] = {
        {"SELECT ifnull(a,N' 0), substr(b, 1, 2) FROM T", 105, "Unclosed quotation mark after the character string ' 0), substr"},
        {"SELECT * FROM T WHERE txt = 'abc", 105, "Unclosed quotation mark after the character string 'abc'."},
        {"SELECT [txt FROM T", 105, "Unclosed quotation mark after the character string 'txt FROM T'."},
        {"SELECT txt FROM T /* WHERE txt = 'a'", 113, "Missing end comment mark '*/'."},
        {"BEGIN TRANSACTION 'x", 105, "Unclosed quotation mark"},
    };
    CatalogoFijo cat;
    OpcionesTraduccion op;
    op.catalogo = &cat;
    for (const auto& c : casos) {
        // Any translation that returns counts as a failure. ADD_FAILURE does not stop the loop, so
        // every remaining case still runs.
        try {
            TraducirSentencia(c.entrada, op);
            ADD_FAILURE() << "translated: " << c.entrada;
        } catch (const FalloProveedor& f) {
            // ASSERT_EQ returns from the whole test, not just this iteration, so after a wrong
            // record count the later cases go unchecked.
            ASSERT_EQ(f.Errores().size(), 1u);
            EXPECT_EQ(f.Errores()[0].NativeError, c.nativo) << c.entrada;
            // Both native numbers arrive under the same HRESULT-style number, hr::SyntaxError.
            EXPECT_EQ(f.Errores()[0].Number, hr::SyntaxError) << c.entrada;
            // find checks for a substring, so these cases only pin the start of the message; the
            // part that quotes the rest of the statement can differ.
            EXPECT_NE(f.Errores()[0].Description.find(c.descripcion), std::string::npos) << f.Errores()[0].Description;
        }
    }
    // Closed ones, and a line comment running to the end, are no fault.
    EXPECT_NO_THROW(TraducirSentencia("SELECT [a]]b], 'it''s' FROM T /* x */ -- y", op));
}

// Found by fuzzing: a long run of signs took cubic time (seconds for a few hundred).
TEST(TraducirSentencia, ALongRunOfSignsIsTypedInOnePass) {
    // Four thousand + signs that all act as unary signs in front of the literal 'b'.
    const std::string signos(4000, '+');
    // The + after a text literal becomes ||. The whole run of signs plus 'b' is one compound
    // operand, so it is wrapped in a single pair of parentheses. This input only finishes quickly
    // if the operands are typed in a single pass.
    EXPECT_EQ(TraducirSentencia("SELECT 'a' + " + signos + "'b'", {}).sql, "SELECT 'a' || (" + signos + "'b')");
    // With numbers on both sides nothing is text, so the SQL comes back unchanged.
    EXPECT_EQ(TraducirSentencia("SELECT 1 + " + signos + "2", {}).sql, "SELECT 1 + " + signos + "2");
}

// Statements split at semicolons and at line breaks (CRLF, LF or a lone CR) when the next line
// starts a new statement. Lines that continue the current one stay joined: SELECT after INSERT,
// SET and WHERE after UPDATE, ON DELETE, the SELECT after UNION or after a WITH. Separators inside
// literals and inside a trigger's BEGIN...END never split. Parts are trimmed, and empty parts are
// dropped, so a blank batch yields an empty vector.
TEST(DividirLote, StatementsSplitAtSemicolonsAndAtLineBreaksBeforeAStatement) {
    struct C {
        const char* nombre;
        const char* lote;
        std::vector<std::string> partes;
    };
    const C casos[] = {
        {"entry_lines_after_crlf", "\r\nINSERT INTO A VALUES (1)\r\nINSERT INTO A VALUES (2)\r\nINSERT INTO A VALUES (3)",
         {"INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)", "INSERT INTO A VALUES (3)"}},
        {"transaction_batch_with_lone_crs", "BEGIN TRANSACTION \r\r\rINSERT INTO A VALUES (1)\rINSERT INTO A VALUES (2)\r",
         {"BEGIN TRANSACTION", "INSERT INTO A VALUES (1)", "INSERT INTO A VALUES (2)"}},
        {"semicolons", "DELETE FROM A; DELETE FROM B;", {"DELETE FROM A", "DELETE FROM B"}},
        {"insert_select_over_two_lines", "INSERT INTO A (x)\nSELECT x FROM B", {"INSERT INTO A (x)\nSELECT x FROM B"}},
        {"update_over_three_lines", "UPDATE T\nSET a = 1\nWHERE b = 2", {"UPDATE T\nSET a = 1\nWHERE b = 2"}},
        {"select_list_over_lines", "SELECT a,\nb\nFROM T", {"SELECT a,\nb\nFROM T"}},
        {"union_keeps_its_second_select", "SELECT 1 UNION\nSELECT 2", {"SELECT 1 UNION\nSELECT 2"}},
        {"subquery_on_its_own_line", "SELECT x FROM T WHERE a IN\n(SELECT b FROM U)", {"SELECT x FROM T WHERE a IN\n(SELECT b FROM U)"}},
        {"on_delete_is_no_statement", "ALTER TABLE X ADD CONSTRAINT f FOREIGN KEY (a) REFERENCES Y(b)\nON DELETE CASCADE",
         {"ALTER TABLE X ADD CONSTRAINT f FOREIGN KEY (a) REFERENCES Y(b)\nON DELETE CASCADE"}},
        {"separators_inside_a_literal", "INSERT INTO T VALUES ('a;b\nINSERT')", {"INSERT INTO T VALUES ('a;b\nINSERT')"}},
        {"trigger_body_stays_whole",
         "CREATE TRIGGER tr AFTER INSERT ON T\nBEGIN\n UPDATE U SET n = CASE WHEN n > 0 THEN n END;\n INSERT INTO L VALUES (1);\nEND;\nSELECT 1",
         {"CREATE TRIGGER tr AFTER INSERT ON T\nBEGIN\n UPDATE U SET n = CASE WHEN n > 0 THEN n END;\n INSERT INTO L VALUES (1);\nEND", "SELECT 1"}},
        {"set_nocount_then_select", "SET NOCOUNT ON\r\nSELECT 1", {"SET NOCOUNT ON", "SELECT 1"}},
        {"go_lines", "SELECT 1\nGO\nSELECT 2", {"SELECT 1", "GO", "SELECT 2"}},
        {"with_then_its_select_on_the_next_line", "WITH x AS (SELECT 1 AS a)\r\nSELECT a FROM x\r\nSELECT 2",
         {"WITH x AS (SELECT 1 AS a)\r\nSELECT a FROM x", "SELECT 2"}},
        {"blank_batch", " \r\n ; ", {}},
    };
    // The parts are compared as a whole vector of strings, so order, count and trimming all
    // matter.
    for (const auto& c : casos) EXPECT_EQ(DividirLote(c.lote), c.partes) << c.nombre;
}

TEST(Traducir, BatchKeepsOnlyWhatSqliteRuns) {
    // The batch uses lone CRs. SET NOCOUNT ON and DISABLE TRIGGER translate to Nada and are
    // dropped, and the blank after BEGIN TRANSACTION is trimmed away.
    auto r = Traducir("SET NOCOUNT ON\rBEGIN TRANSACTION \r\rINSERT INTO T VALUES (1)\rALTER TABLE T DISABLE TRIGGER ALL\rCOMMIT TRANSACTION\r", {});
    std::vector<Sentencia> esperado = {{Clase::Iniciar, "BEGIN TRANSACTION"}, {Clase::Accion, "INSERT INTO T VALUES (1)"},
                                       {Clase::Confirmar, "COMMIT TRANSACTION"}};
    // This comparison uses Sentencia's equality, and failures print through the PrintTo defined
    // above.
    EXPECT_EQ(r, esperado);
}

// columnaFecha says whether the literal sits against a known date column. Without one, only
// dd/mm/yyyy is accepted, optionally followed by hh:mm or hh:mm:ss. With one, d/m/yyyy, two-digit
// years, yyyymmdd and ISO dates are accepted too, and '' becomes 1900-01-01. Two-digit years map
// 26 to 2026 and 75 to 1975. An impossible date (31/02), an impossible hour (25:00), trailing text
// or a non-date all give nullopt, while 29/02/2024 in a leap year is accepted.
TEST(FechaIsoDeLiteral, DateFormsByPlace) {
    struct C {
        const char* literal;
        bool columnaFecha;
        std::optional<std::string> iso;
    };
    const C casos[] = {
        {"01/02/2024", false, "2024-02-01 00:00:00"},
        {"01/02/2024 10:30", false, "2024-02-01 10:30:00"},
        {"01/02/2024 10:30:15", true, "2024-02-01 10:30:15"},
        {"1/2/2024", false, std::nullopt},
        {"1/2/2024", true, "2024-02-01 00:00:00"},
        {"12/08/26 14:30", true, "2026-08-12 14:30:00"},
        {"12/08/75", true, "1975-08-12 00:00:00"},
        {"12/08/26", false, std::nullopt},
        {"31/02/2024", true, std::nullopt},
        {"29/02/2024", false, "2024-02-29 00:00:00"},
        {"", true, "1900-01-01 00:00:00"},
        {"", false, std::nullopt},
        {"20240201", true, "2024-02-01 00:00:00"},
        {"20240201", false, std::nullopt},
        {"2024-02-01", true, "2024-02-01 00:00:00"},
        {"01/02/2024x", false, std::nullopt},
        {"01/02/2024 25:00", true, std::nullopt},
        {"ACME", true, std::nullopt},
    };
    // Comparing optionals checks both whether a value is present and the ISO text itself.
    for (const auto& c : casos) EXPECT_EQ(FechaIsoDeLiteral(c.literal, c.columnaFecha), c.iso) << c.literal << " " << c.columnaFecha;
}
