// The text rewriters of DB_Dll, each a table of cases: synonym filter, Oracle dictionary,
// Oracle batch splitter (against a recording connection), literals, names, connection strings.
#include <gtest/gtest.h>

#include <deque>

#include "common/sesion.h"
#include "data/db_dll.h"
#include "data/reescritura.h"

namespace ixo {
namespace {

// Connection string whose provider marks an Oracle connection: ORACLE_Dicc and EjecutarLoteOracle
// only rewrite when gConnString is set to it, and FueraDeOracleNoCambiaNada shows that a SQLOLEDB
// string leaves text as it is.
const char* kOracle = "Provider=OraOLEDB.Oracle.1;Data Source=GESTION;User Id=GESTION;Password=GESTION;";

// Row shape shared by the tables: the name is streamed into each failure message. In
// NombresDeObjetos and TextosDeBusqueda, entrada already holds the function's result, computed
// when the array is built, so their loops only compare.
struct Caso {
    const char* nombre;
    std::string entrada;
    std::string esperado;
};

// ---- SS_TSinonimos -------------------------------------------------------------------------

struct CasoSinonimo {
    const char* nombre;
    // Copied into d.gEsAdmin and the session global gConfidencialidad before each call, so each
    // row fixes both flags and no row depends on the one before it.
    bool admin;
    bool confidencial;
    std::string entrada;
    std::string esperado;
};

// An administrator gets no SS_ names, but @Admin_ marks are still removed in any case. A listed
// table is renamed only between certain neighbours: a name at the start, at the end, before CR LF,
// or after a comma and before a blank stays as written. The synonym is not always the name with
// SS_ in front, as AC_CUENTASDIARIO_CCOSTO becoming SS_AC_CUENTAS_DIARIO_CCOSTO shows. When
// MV_ASIENTOS appears, nothing is renamed unless confidentiality is on. When a mark appears, no
// name in the text is renamed.
TEST(SS_TSinonimos, TablaDeCasos) {
    const CasoSinonimo casos[] = {
        {"cuentas de un operador", false, false, "select * from MA_CUENTAS where x = 1",
         "select * from SS_MA_CUENTAS where x = 1"},
        {"el administrador ve las tablas", true, false, "select * from MA_CUENTAS where x = 1",
         "select * from MA_CUENTAS where x = 1"},
        {"minusculas", false, false, "select * from ma_cuentas where x = 1", "select * from SS_MA_CUENTAS where x = 1"},
        {"cada delimitador", false, false,
         "select MA_CUENTAS.a,MA_CUENTAS.b from (MA_CUENTAS inner join x on (MA_CUENTAS.c = {MA_CUENTAS.d",
         "select SS_MA_CUENTAS.a,SS_MA_CUENTAS.b from (SS_MA_CUENTAS inner join x on (SS_MA_CUENTAS.c = "
         "{SS_MA_CUENTAS.d"},
        {"al principio no", false, false, "MA_CUENTAS x", "MA_CUENTAS x"},
        {"al final no", false, false, "select * from MA_CUENTAS", "select * from MA_CUENTAS"},
        {"antes de un salto de linea no", false, false, "select * from MA_CUENTAS\r\nwhere 1=1",
         "select * from MA_CUENTAS\r\nwhere 1=1"},
        {"coma y blanco no", false, false, "select * from T,MA_CUENTAS where 1=1",
         "select * from T,MA_CUENTAS where 1=1"},
        {"otro nombre que empieza igual", false, false, "select * from MA_CUENTASSUC where 1=1",
         "select * from MA_CUENTASSUC where 1=1"},
        {"con asientos no se toca nada", false, false, "select * from MV_ASIENTOS a, MA_CUENTAS c where 1=1",
         "select * from MV_ASIENTOS a, MA_CUENTAS c where 1=1"},
        {"con asientos y confidencialidad", false, true, "select * from MV_ASIENTOS a, (MA_CUENTAS c)",
         "select * from SS_MV_ASIENTOS a, (SS_MA_CUENTAS c)"},
        {"marca: tablas reales y sin marca", false, false,
         "select * from @Admin_V_TA_Cajas where MA_CUENTAS.x = 1 and y in (select z from MA_CUENTAS )",
         "select * from V_TA_Cajas where MA_CUENTAS.x = 1 and y in (select z from MA_CUENTAS )"},
        {"marca de cuentas en mayusculas", false, false, "select * from @ADMIN_MA_CUENTAS where 1=1",
         "select * from MA_CUENTAS where 1=1"},
        {"administrador pierde la marca", true, false, "insert into @ADMIN_V_TA_Cajas values (1)",
         "insert into V_TA_Cajas values (1)"},
        {"depositos", false, false, "x V_TA_DEPOSITO (V_TA_DEPOSITO  V_TA_DEPOSITO.a,V_TA_DEPOSITO.b",
         "x SS_V_TA_DEPOSITO (SS_V_TA_DEPOSITO  SS_V_TA_DEPOSITO.a,SS_V_TA_DEPOSITO.b"},
        {"familias y cajas", false, false, "from V_TA_FAMILIAS f, V_TA_CAJAS c where 1=1",
         "from SS_V_TA_FAMILIAS f, SS_V_TA_CAJAS c where 1=1"},
        {"cuentas diario y por centro de costo", false, false,
         "from AC_CUENTASDIARIO a join AC_CUENTASDIARIO_CCOSTO b on AC_CUENTASDIARIO_CCOSTO.x = 1",
         "from SS_AC_CUENTASDIARIO a join SS_AC_CUENTAS_DIARIO_CCOSTO b on SS_AC_CUENTAS_DIARIO_CCOSTO.x = 1"},
        // A literal is data: a description naming a table must be stored as written.
        {"dentro de un literal no", false, false, "insert into AUX_ERR values ('from MA_CUENTAS where') ",
         "insert into AUX_ERR values ('from MA_CUENTAS where') "},
        {"literal con comilla doblada", false, false, "select * from MA_CUENTAS where n = 'O'' MA_CUENTAS ' ",
         "select * from SS_MA_CUENTAS where n = 'O'' MA_CUENTAS ' "},
        {"comilla sin cerrar: lo que sigue es literal", false, false, "select * from MA_CUENTAS where n = 'a MA_CUENTAS x",
         "select * from SS_MA_CUENTAS where n = 'a MA_CUENTAS x"},
        // An apostrophe outside a literal opens none: the rest of the statement is still filtered.
        {"apostrofo en un comentario", false, false, "SELECT CODIGO /* it's */ FROM MA_CUENTAS WHERE 1=1",
         "SELECT CODIGO /* it's */ FROM SS_MA_CUENTAS WHERE 1=1"},
        {"apostrofo en un comentario de linea", false, false, "SELECT CODIGO -- it's\r\n FROM MA_CUENTAS WHERE 1=1",
         "SELECT CODIGO -- it's\r\n FROM SS_MA_CUENTAS WHERE 1=1"},
        {"apostrofo en un nombre entre comillas dobles", false, false, "SELECT \"it's\" FROM MA_CUENTAS WHERE 1=1",
         "SELECT \"it's\" FROM SS_MA_CUENTAS WHERE 1=1"},
        {"apostrofo en un nombre entre corchetes", false, false, "SELECT [it's], [a]]b'] FROM MA_CUENTAS WHERE 1=1",
         "SELECT [it's], [a]]b'] FROM SS_MA_CUENTAS WHERE 1=1"},
        {"nombre de tabla en un comentario queda", false, false, "SELECT 1 /* FROM MA_CUENTAS */ FROM T WHERE 1=1",
         "SELECT 1 /* FROM MA_CUENTAS */ FROM T WHERE 1=1"},
        {"marca tras un comentario con apostrofo", true, false, "insert into /* it's */ @Admin_V_TA_Cajas values (1)",
         "insert into /* it's */ V_TA_Cajas values (1)"},
        // Found by fuzzing: the mark's removal joined the two literals into the one literal a'b.
        {"marca entre dos literales no los une", true, false, "insert into T values ('a'@Admin_'b')",
         "insert into T values ('a' 'b')"},
        // ... and joined what was around it into a comment that hid the rest.
        {"marca entre dos guiones no abre un comentario", true, false, "select 5 -@Admin_-1, 'x' from T",
         "select 5 - -1, 'x' from T"},
        {"marca entre / y * no abre un comentario", true, false, "select 6 /@Admin_*2, 'x' from T",
         "select 6 / *2, 'x' from T"},
        {"vacio", false, false, "", ""},
    };
    // One DB_Dll for every row: the loop sets both flags each time, so the order of the rows does
    // not matter.
    DB_Dll d;
    for (const auto& c : casos) {
        d.gEsAdmin = c.admin;
        // gConfidencialidad is a session global, not a member of d; ReiniciarSesion is called
        // after the loop, once the last row has set it.
        gConfidencialidad = c.confidencial;
        EXPECT_EQ(d.SS_TSinonimos(c.entrada), c.esperado) << c.nombre;
    }
    ReiniciarSesion();
}

// ---- ORACLE_Dicc -----------------------------------------------------------------------------

TEST(ORACLE_Dicc, TablaDeCasos) {
    // TOP n is cut from the select list, leaving its blanks. The limit goes to the end as WHERE
    // ROWNUM <= n, or as AND ROWNUM <= n when a WHERE exists, and any ORDER BY or GROUP BY tail is
    // moved after it. Example: "SELECT TOP 5 A FROM T WHERE X = 1 ORDER BY A" loses "TOP 5", keeps
    // the WHERE, cuts " ORDER BY A", adds "AND ROWNUM <= 5" and puts the tail back. The exact
    // blanks are compared, so any change in spacing breaks these rows.
    const Caso casos[] = {
        {"TOP sin WHERE", "SELECT TOP 10 CODIGO FROM MA_CUENTAS", "SELECT  CODIGO FROM MA_CUENTAS  WHERE ROWNUM <= 10  "},
        {"TOP con WHERE y ORDER BY", "SELECT TOP 5 A FROM T WHERE X = 1 ORDER BY A",
         "SELECT  A FROM T WHERE X = 1    AND ROWNUM <= 5  ORDER BY A"},
        {"TOP con GROUP BY", "SELECT TOP 3 A, COUNT(*) FROM T GROUP BY A",
         "SELECT  A, COUNT(*) FROM T    WHERE ROWNUM <= 3  GROUP BY A "},
        {"top en minusculas", "select top 1 * from T", "select  * from T  WHERE ROWNUM <= 1  "},
        {"STOP no es TOP", "SELECT STOP FROM T", "SELECT STOP FROM T"},
        {"LEN solo", "LEN", "LENGTH"},
        {"len solo en minusculas", "len", "LENGTH"},
        {"otra palabra sola", "SUBSTRING(", "SUBSTRING("},
        {"LEN al principio no", "LEN(x) + 1", "LEN(x) + 1"},
        {"LEN con blancos", "SELECT LEN (A), LEN    (B), len(C) FROM T", "SELECT LENGTH(A), LENGTH(B), LENGTH(C) FROM T"},
        {"corchetes", "SELECT [Mi Col] FROM [T] WHERE 1=1", "SELECT \"Mi Col\" FROM \"T\" WHERE 1=1"},
        {"fecha", "SELECT * FROM T WHERE F = '01/02/2024'",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')"},
        {"fecha corta y otro literal", "SELECT * FROM T WHERE F >= '1/2/2024' AND N = 'abc'",
         "SELECT * FROM T WHERE F >= TO_DATE('01/02/2024','DD/MM/YYYY') AND N = 'abc'"},
        {"fecha repetida", "SELECT * FROM T WHERE F BETWEEN '2024-01-31' AND '2024-01-31'",
         "SELECT * FROM T WHERE F BETWEEN TO_DATE('31/01/2024','DD/MM/YYYY') AND TO_DATE('31/01/2024','DD/MM/YYYY')"},
        {"fecha con hora", "UPDATE T SET F = '05/03/2024 10:30'",
         "UPDATE T SET F = TO_DATE('05/03/2024','DD/MM/YYYY')"},
        {"ya escrita para Oracle", "SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')"},
        {"no es fecha", "SELECT * FROM T WHERE F = '32/01/2024' OR G = '20240101'",
         "SELECT * FROM T WHERE F = '32/01/2024' OR G = '20240101'"},
        {"Charindex", "SELECT Charindex('a', B) FROM T", "SELECT InStr('a', B) FROM T"},
        {"CONVERT y estilo 103", "SELECT CONVERT(NVARCHAR, F, 103), CONVERT(INT, X) FROM T",
         "SELECT TO_CHAR( F, 'DD/MM/YYYY'), TO_NUMBER( X) FROM T"},
        {"103 fuera de TO_CHAR", "SELECT A FROM T WHERE B = 103", "SELECT A FROM T WHERE B = 103"},
        // Found by fuzzing: the digits of a name were taken for the style, and the format
        // literal then touched the next literal.
        {"103 dentro de un nombre", "SELECT CONVERT(NVARCHAR, CTA103) FROM T", "SELECT TO_CHAR( CTA103) FROM T"},
        {"103 junto a un literal", "SELECT CONVERT(NVARCHAR, F, 103'x') FROM T",
         "SELECT TO_CHAR( F, 'DD/MM/YYYY' 'x') FROM T"},
        {"cadena vacia despues de WHERE", "UPDATE T SET A = '' WHERE B = '' AND C=''",
         "UPDATE T SET A = '' WHERE B  IS NULL  AND C IS NULL "},
        // Only a real "=" before a real empty literal.
        {"= '' dentro de un literal", "SELECT * FROM T WHERE A = 'x = '''", "SELECT * FROM T WHERE A = 'x = '''"},
        {"<= '' no es =", "SELECT * FROM T WHERE A <= '' AND B = ''", "SELECT * FROM T WHERE A <= '' AND B  IS NULL "},
        {"fecha tras un apostrofo en un comentario", "SELECT * /* it's */ FROM T WHERE F = '01/02/2024'",
         "SELECT * /* it's */ FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')"},
        {"corchete escapado", "SELECT [a]]b] FROM [T]", "SELECT \"a]b\" FROM \"T\""},
        {"fecha con prefijo N", "SELECT * FROM T WHERE F = N'01/02/2024'",
         "SELECT * FROM T WHERE F = TO_DATE('01/02/2024','DD/MM/YYYY')"},
        {"SUBSTRING e ISNULL", "SELECT SUBSTRING(A,1,2), isnull(B,0) FROM T", "SELECT SUBSTR(A,1,2), NVL(B,0) FROM T"},
        // Rewriting a literal would change the data the statement stores.
        {"nada dentro de literales", "INSERT INTO T VALUES ('[x] ISNULL( top 5 LEN (')",
         "INSERT INTO T VALUES ('[x] ISNULL( top 5 LEN (')"},
        // The tail moved after the limit is the statement's own, not its copy inside a literal.
        {"TOP con la cola tambien dentro de un literal", "SELECT TOP 1 'ORDER BY A' FROM T ORDER BY A",
         "SELECT  'ORDER BY A' FROM T    WHERE ROWNUM <= 1  ORDER BY A"},
        {"TOP entre parentesis", "SELECT TOP (2) A FROM T", "SELECT  A FROM T  WHERE ROWNUM <= (2)  "},
        // Anything but a whole number is left for Oracle to refuse: moved, it would carry a
        // piece of a name along.
        {"TOP sin numero", "SELECT TOP [a b] FROM T", "SELECT TOP \"a b\" FROM T"},
    };
    // Date literals, d/m/y or y-m-d, with or without N, become TO_DATE with two-digit day and
    // month, and any time is dropped. Day 32 or eight bare digits are left alone. = '' becomes IS
    // NULL only after WHERE and only for a real =, so SET A = '' and <= '' stay.
    DB_Dll d;
    // Without this connection string ORACLE_Dicc returns its input unchanged.
    d.gConnString = kOracle;
    // The rows also fix the other rewrites. LEN becomes LENGTH when it is the whole text, or when
    // it follows a blank and comes before "(" (blanks before the parenthesis are dropped). [name]
    // becomes "name" with ]] read as one ]. Charindex becomes InStr, SUBSTRING becomes SUBSTR and
    // ISNULL becomes NVL. CONVERT to NVARCHAR becomes TO_CHAR, where a standalone style 103
    // becomes 'DD/MM/YYYY', and CONVERT to INT becomes TO_NUMBER.
    for (const auto& c : casos) EXPECT_EQ(d.ORACLE_Dicc(c.entrada), c.esperado) << c.nombre;
}

// A SQLOLEDB connection skips every rewrite: TOP, LEN and brackets all come back as given.
TEST(ORACLE_Dicc, FueraDeOracleNoCambiaNada) {
    DB_Dll d;
    d.gConnString = "PROVIDER=SQLOLEDB;Server=s;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;";
    EXPECT_EQ(d.ORACLE_Dicc("SELECT TOP 1 LEN(A) FROM [T]"), "SELECT TOP 1 LEN(A) FROM [T]");
    EXPECT_EQ(d.ORACLE_Dicc("LEN"), "LEN");
}

// A bracket without its pair, made a double quote, would open a name swallowing the literals
// after it; it is refused like an open quote.
TEST(ORACLE_Dicc, ComillaOCorcheteSinParejaEsUnErrorDeEjecucion) {
    // Each pair is a statement and a fragment that the error's Descripcion must contain; a lone ]
    // is refused just as an unpaired [ is.
    const std::pair<const char*, const char*> casos[] = {
        {"SELECT * FROM T WHERE A = 'abc", "comilla sin cerrar"},
        {"SELECT A ] FROM T WHERE B = 'x' AND C = 'y'", "corchete sin pareja"},
        {"SELECT [A FROM T WHERE B = 'x'", "corchete sin pareja"},
    };
    DB_Dll d;
    d.gConnString = kOracle;
    for (const auto& [sql, nombra] : casos) {
        // If ORACLE_Dicc returns at all, ADD_FAILURE fails the test; only an ErrorEjecucion is
        // caught, so any other exception also fails it.
        try {
            d.ORACLE_Dicc(sql);
            ADD_FAILURE() << "no error: " << sql;
        } catch (const ErrorEjecucion& e) {
            EXPECT_NE(e.Datos().Descripcion.find(nombra), std::string::npos) << e.Datos().Descripcion;
        }
    }
}

// Static filter applied to single statements: SET NOCOUNT ON and a whole IF NOT EXISTS statement
// come back empty, and a plain INSERT is returned unchanged.
TEST(FiltrarSentenciaOracle, QuitaLoQueOracleNoEntiende) {
    EXPECT_EQ(DB_Dll::FiltrarSentenciaOracle("set nocount on"), "");
    EXPECT_EQ(DB_Dll::FiltrarSentenciaOracle("IF NOT EXISTS (SELECT 1 FROM T) CREATE TABLE T (A INT)"), "");
    EXPECT_EQ(DB_Dll::FiltrarSentenciaOracle("INSERT INTO T VALUES (1)"), "INSERT INTO T VALUES (1)");
}

// ---- EjecutarLoteOracle ----------------------------------------------------------------------

// Records what a batch sends; action statements report one row, anything else no count.
class Grabadora : public ConexionLote {
public:
    // The three transaction calls only record a step, so a test can compare the exact order of
    // BEGIN, EXEC and COMMIT or ROLLBACK.
    void BeginTrans() override { pasos.push_back("BEGIN"); }
    void CommitTrans() override { pasos.push_back("COMMIT"); }
    void RollbackTrans() override { pasos.push_back("ROLLBACK"); }
    // Records "EXEC " plus the text as received, after any rewriting. It returns 1 for text that
    // begins with INSERT, UPDATE, DELETE or lowercase insert, and -1 for anything else, which the
    // batch does not add to its row count.
    std::int32_t Execute(const std::string& sql) override {
        pasos.push_back("EXEC " + sql);
        // Only the front of fallos is checked and then popped, so each entry fails one statement
        // once and entries are matched in order; the retry that follows goes through.
        if (!fallos.empty() && sql.find(fallos.front()) != std::string::npos) {
            fallos.pop_front();
            throw ErrorEjecucion(-2147467259, "ORA-03113: end-of-file on communication channel", "Oracle");
        }
        // rfind with position 0 is a prefix test, so "UPDATE" inside a later part of the text does
        // not count.
        for (const char* accion : {"INSERT", "UPDATE", "DELETE", "insert"})
            if (sql.rfind(accion, 0) == 0) return 1;
        return -1;
    }
    // Tests fill errores before the call to see what the batch leaves in the collection; Execute
    // never adds to it.
    db::Errors& GetErrors() override { return errores; }

    std::vector<std::string> pasos;
    std::deque<std::string> fallos;  // statements (by a piece of their text) that fail once
    db::Errors errores;
};

// Keywords split the batch: BEGIN TRAN or TRANSACTION calls BeginTrans, COMMIT and ROLLBACK end
// the transaction, and INSERT, UPDATE, DELETE, CREATE and DROP each start a statement. Text before
// the first keyword, SET NOCOUNT ON, GO and IF NOT EXISTS pieces are dropped. Keywords inside
// comments, literals, longer names or [names] do not split. Each statement is sent through
// ORACLE_Dicc with its line ends removed. SELECT alone is not a keyword, so "SELECT 1 FROM DUAL"
// sends nothing.
TEST(EjecutarLoteOracle, TablaDeLotes) {
    struct CasoLote {
        const char* nombre;
        std::string lote;
        std::vector<std::string> pasos;
        std::int32_t filas;
    };
    const CasoLote casos[] = {
        {"transaccion de una sentencia", "BEGIN TRANSACTION INSERT INTO T VALUES (1) COMMIT TRANSACTION",
         {"BEGIN", "EXEC INSERT INTO T VALUES (1)", "COMMIT"}, 1},
        {"TRANS y ROLLBACK", "BEGIN TRANS INSERT INTO T VALUES (1) ROLLBACK TRANS",
         {"BEGIN", "EXEC INSERT INTO T VALUES (1)", "ROLLBACK"}, 1},
        {"minusculas", "begin transaction insert into t values (1) commit transaction",
         {"BEGIN", "EXEC insert into t values (1)", "COMMIT"}, 1},
        // CR LF is one line end, as a lone CR is: no line feed is left inside a statement.
        {"lote de SQL Server con GO", "SET NOCOUNT ON\r\nINSERT INTO A VALUES (1)\r\nGO\r\nUPDATE B SET X = 2\r\nDELETE FROM C",
         {"EXEC INSERT INTO A VALUES (1)", "EXEC UPDATE B SET X = 2", "EXEC DELETE FROM C"}, 3},
        {"transaccion con CR LF", "BEGIN TRANSACTION \r\nINSERT INTO T VALUES (1)\r\nCOMMIT TRANSACTION\r\n",
         {"BEGIN", "EXEC INSERT INTO T VALUES (1)", "COMMIT"}, 1},
        {"transaccion con LF", "BEGIN TRANSACTION\nINSERT INTO T VALUES (1)\nCOMMIT TRANSACTION\n",
         {"BEGIN", "EXEC INSERT INTO T VALUES (1)", "COMMIT"}, 1},
        {"palabras en comentarios", "/* DELETE it's */ INSERT INTO T VALUES (1) -- UPDATE x\r\nDELETE FROM U",
         {"EXEC INSERT INTO T VALUES (1)", "EXEC DELETE FROM U"}, 2},
        {"texto antes de la primera palabra", "PRINT 'x' INSERT INTO T VALUES (1)", {"EXEC INSERT INTO T VALUES (1)"}, 1},
        {"palabras dentro de un literal", "INSERT INTO T VALUES ('DELETE ME; UPDATE x COMMIT')",
         {"EXEC INSERT INTO T VALUES ('DELETE ME; UPDATE x COMMIT')"}, 1},
        {"palabras dentro de nombres", "UPDATE T SET LAST_UPDATE = 1, COMMITTED = 0",
         {"EXEC UPDATE T SET LAST_UPDATE = 1, COMMITTED = 0"}, 1},
        {"palabras dentro de un nombre entre corchetes", "UPDATE [T DELETE X] SET A = 'b'",
         {"EXEC UPDATE \"T DELETE X\" SET A = 'b'"}, 1},
        {"IF NOT EXISTS se descarta", "IF NOT EXISTS (SELECT 1 FROM T) INSERT INTO T VALUES (1)",
         {"EXEC INSERT INTO T VALUES (1)"}, 1},
        {"cada sentencia traducida", "UPDATE T SET A = ISNULL(B, 0) WHERE F = '02/01/2024'",
         {"EXEC UPDATE T SET A = NVL(B, 0) WHERE F = TO_DATE('02/01/2024','DD/MM/YYYY')"}, 1},
        {"sin cuenta no suma", "CREATE TABLE X (A INT) DROP TABLE Y", {"EXEC CREATE TABLE X (A INT)", "EXEC DROP TABLE Y"}, 0},
        {"sin palabras clave", "SELECT 1 FROM DUAL", {}, 0},
        {"vacio", "", {}, 0},
    };
    // A fresh DB_Dll and Grabadora for every row, so recorded steps and counts from one row cannot
    // appear in the next.
    for (const auto& c : casos) {
        DB_Dll d;
        d.gConnString = kOracle;
        Grabadora g;
        std::string sql = c.lote;
        std::int32_t filas = 0;
        // filas gains 1 for each statement whose Execute returns 1. CREATE and DROP return -1, so
        // "sin cuenta no suma" runs two statements and stays at 0.
        d.EjecutarLoteOracle(sql, filas, g);
        EXPECT_EQ(g.pasos, c.pasos) << c.nombre;
        EXPECT_EQ(filas, c.filas) << c.nombre;
        // On success the batch uses up the caller's text and leaves it empty.
        EXPECT_EQ(sql, "") << c.nombre;
    }
}

// An open quote or [name] runs to the end of the batch: nothing inside it starts a statement,
// and the dictionary refuses the whole rest; only what came before it is sent.
TEST(EjecutarLoteOracle, LoQueQuedaAbiertoNoSeCortaNiSeEnvia) {
    // The first batch opens a quote in its only statement, so nothing is sent. The second sends
    // "DELETE FROM A", then its [ runs to the end: the INSERT inside is not split off, and the
    // rest is refused with an ErrorEjecucion.
    const std::pair<std::string, std::vector<std::string>> casos[] = {
        {"DELETE FROM T WHERE A = 'x DELETE FROM U", {}},
        {"DELETE FROM A\r\nDELETE FROM [T WHERE X = ''\r\nINSERT INTO U VALUES ('a')", {"EXEC DELETE FROM A"}},
    };
    for (const auto& [lote, pasos] : casos) {
        DB_Dll d;
        d.gConnString = kOracle;
        Grabadora g;
        std::string sql = lote;
        std::int32_t n = 0;
        EXPECT_THROW(d.EjecutarLoteOracle(sql, n, g), ErrorEjecucion) << lote;
        EXPECT_EQ(g.pasos, pasos) << lote;
    }
}

// The entry coded 265929, which the test labels a warning, is cleared after a successful batch
// only when it is the sole entry. With a second entry beside it, both stay, and Count is 2.
TEST(EjecutarLoteOracle, AvisoFinalSoloSeBorraCuandoEsElUnico) {
    DB_Dll d;
    d.gConnString = kOracle;
    std::string sql = "INSERT INTO T VALUES (1)";
    std::int32_t n = 0;
    Grabadora solo;
    solo.errores.Add({265929, "aviso", "", 0, "Oracle"});
    d.EjecutarLoteOracle(sql, n, solo);
    EXPECT_TRUE(solo.errores.Empty());

    // Reset because the first call emptied sql; d is reused, since only the collection matters
    // here.
    sql = "INSERT INTO T VALUES (1)";
    Grabadora dos;
    dos.errores.Add({265929, "aviso", "", 0, "Oracle"});
    dos.errores.Add({-2147217900, "ORA-00900", "", 900, "Oracle"});
    d.EjecutarLoteOracle(sql, n, dos);
    EXPECT_EQ(dos.errores.Count(), 2u);
}

// A failure leaves the text at the failed statement, so retrying the step goes on from there
// instead of running the statements before it a second time.
TEST(EjecutarLoteOracle, TrasUnFalloElTextoEmpiezaEnLaSentenciaFallida) {
    DB_Dll d;
    d.gConnString = kOracle;
    Grabadora g;
    // The second INSERT fails on its first run only; the retry below finds fallos empty.
    g.fallos.push_back("VALUES (2)");
    std::string sql = "BEGIN TRANSACTION INSERT INTO T VALUES (1) INSERT INTO T VALUES (2) COMMIT TRANSACTION";
    std::int32_t n = 0;
    EXPECT_THROW(d.EjecutarLoteOracle(sql, n, g), ErrorEjecucion);
    // The text left behind starts at the failed INSERT. BEGIN is not repeated, and only COMMIT,
    // without TRANSACTION, is kept to close the transaction opened by the first call.
    EXPECT_EQ(sql, "INSERT INTO T VALUES (2) COMMIT");
    d.EjecutarLoteOracle(sql, n, g);
    const std::vector<std::string> pasos = {"BEGIN", "EXEC INSERT INTO T VALUES (1)", "EXEC INSERT INTO T VALUES (2)",
                                            "EXEC INSERT INTO T VALUES (2)", "COMMIT"};
    EXPECT_EQ(g.pasos, pasos);
    // The count is added to, not reset: the first call counted INSERT (1), giving 1, and the
    // failed INSERT (2) added nothing. The retry counted INSERT (2), so n ends at 2.
    EXPECT_EQ(n, 2);
}

// ---- SQLValue and the classifiers --------------------------------------------------------------

TEST(SQLValue, TablaDeLiterales) {
    struct CasoValor {
        const char* nombre;
        Variant valor;
        std::string tipo;
        std::string esperado;
    };
    // With "@" the value becomes a plain number: a decimal comma is read, a dot before it is a
    // thousands mark, -125000 ten-thousandths gives -12.5, and text that is not a number or Null
    // gives 0. With "'" the value is quoted with inner quotes doubled; Null gives NULL and Empty
    // gives ''. With "" the text is returned as is, without quotes, and Null gives NULL.
    const CasoValor casos[] = {
        {"numero con punto", 1234.5, "@", "1234.5"},
        {"texto con coma decimal", "1234,5", "@", "1234.5"},
        {"miles y coma decimal", "1.234,56", "@", "1234.56"},
        {"importe negativo", Moneda::DesdeDiezmilesimos(-125000), "@", "-12.5"},
        // A double goes to the amount as it is, never through "%g" text ("1e-05" read as 1).
        {"doble pequeno", 1e-5, "@", "0"},
        {"doble con decimales", 0.125, "@", "0.125"},
        {"doble grande", 1.5e13, "@", "15000000000000"},
        {"doble con muchas cifras", 123456789.125, "@", "123456789.125"},
        {"entero", 42, "@", "42"},
        {"texto no numerico", "abc", "@", "0"},
        {"Null numerico", Null{}, "@", "0"},
        {"Null texto", Null{}, "'", "NULL"},
        {"Null crudo", Null{}, "", "NULL"},
        {"texto", "abc", "'", "'abc'"},
        {"texto crudo", "abc", "", "abc"},
        {"numero como texto", 12, "'", "'12'"},
        {"Empty como texto", Variant(), "'", "''"},
        // An embedded quote is doubled instead of ending the literal early.
        {"comilla en el texto", "O'Brien", "'", "'O''Brien'"},
        {"intento de inyeccion", "x' OR '1'='1", "'", "'x'' OR ''1''=''1'"},
        {"comilla en texto crudo", "O'Brien", "", "O'Brien"},
    };
    DB_Dll d;
    for (const auto& c : casos) {
        // SQLValue and SQLValue2 must agree on every row.
        EXPECT_EQ(d.SQLValue(c.valor, c.tipo), Variant(c.esperado)) << c.nombre;
        EXPECT_EQ(d.SQLValue2(c.valor, c.tipo), Variant(c.esperado)) << c.nombre;
    }
}

TEST(ClasificadoresDeTipo, TablaDeCodigos) {
    struct CasoTipo {
        Variant codigo;
        bool fecha, texto, numerico, moneda, logico;
    };
    // Every code is also accepted as its decimal text ("135" acts like 135). Each code fits at
    // most one class, and 99 and Empty fit none. ADOComilla gives a quote exactly for the date and
    // text codes.
    const CasoTipo casos[] = {
        {7, true, false, false, false, false},    {"135", true, false, false, false, false},
        {64, true, false, false, false, false},   {8, false, true, false, false, false},
        {"202", false, true, false, false, false}, {130, false, true, false, false, false},
        {3, false, false, true, false, false},    {"131", false, false, true, false, false},
        {6, false, false, false, true, false},    {11, false, false, false, false, true},
        {99, false, false, false, false, false},  {Variant(), false, false, false, false, false},
    };
    for (const auto& c : casos) {
        // Texto of the code labels any failure with the code that caused it.
        const std::string n = c.codigo.Texto();
        EXPECT_EQ(DB_Dll::adodate(c.codigo), c.fecha) << n;
        EXPECT_EQ(DB_Dll::ADOText(c.codigo), c.texto) << n;
        EXPECT_EQ(DB_Dll::ADONumeric(c.codigo), c.numerico) << n;
        EXPECT_EQ(DB_Dll::ADOCurrency(c.codigo), c.moneda) << n;
        EXPECT_EQ(DB_Dll::ADOBoolean(c.codigo), c.logico) << n;
        EXPECT_EQ(DB_Dll::ADOComilla(c.codigo), c.fecha || c.texto ? "'" : "") << n;
    }
}

TEST(NombresDeObjetos, TablaDeCasos) {
    const Caso casos[] = {
        {"AddBrackets con blanco", DB_Dll::AddBrackets("Mi Tabla"), "[Mi Tabla]"},
        {"AddBrackets ya entre corchetes", DB_Dll::AddBrackets("[Mi Tabla]"), "[Mi Tabla]"},
        {"AddBrackets sin blanco", DB_Dll::AddBrackets("MiTabla"), "MiTabla"},
        {"StripBrackets", DB_Dll::StripBrackets("[Mi Tabla]"), "Mi Tabla"},
        {"StripBrackets sin corchetes", DB_Dll::StripBrackets("Mi Tabla"), "Mi Tabla"},
        {"StripBrackets de un corchete solo", DB_Dll::StripBrackets("["), ""},
        {"StripConnect", DB_Dll::StripConnect("CLIENTES ->GESTION"), "CLIENTES"},
        {"StripConnect sin flecha", DB_Dll::StripConnect("CLIENTES"), "CLIENTES"},
        {"StripConnect flecha al principio", DB_Dll::StripConnect("->GESTION"), ""},
        {"StripFileName", DB_Dll::StripFileName("c:\\datos\\base.mdb"), "c:\\datos"},
        {"StripFileName de esta plataforma", DB_Dll::StripFileName("/srv/datos/base.mdb"), "/srv/datos"},
        {"StripFileName sin carpeta", DB_Dll::StripFileName("base.mdb"), ""},
    };
    for (const auto& c : casos) EXPECT_EQ(c.entrada, c.esperado) << c.nombre;
}

// stSTF splits at a dot: false gives the part before it, true the part after. A three-part name
// has its first part dropped both from the result and from the argument, which is passed by
// reference. A name without a dot comes back whole. StripOwner writes its result back too, so a
// second call on "T" still gives "T".
TEST(NombresDeObjetos, stSTFyStripOwnerReescribenElArgumento) {
    std::string n = "owner.table";
    EXPECT_EQ(DB_Dll::stSTF(n, false), "owner");
    EXPECT_EQ(DB_Dll::stSTF(n, true), "table");
    EXPECT_EQ(n, "owner.table");
    n = "db.owner.table";
    EXPECT_EQ(DB_Dll::stSTF(n, false), "owner.table");
    EXPECT_EQ(n, "owner.table");
    n = "table";
    EXPECT_EQ(DB_Dll::stSTF(n, true), "table");
    n = "dbo.T";
    EXPECT_EQ(DB_Dll::StripOwner(n), "T");
    EXPECT_EQ(n, "T");
    EXPECT_EQ(DB_Dll::StripOwner(n), "T");
}

// ---- ArmarConexion ---------------------------------------------------------------------------

TEST(ArmarConexion, TablaDeCadenas) {
    struct CasoCadena {
        const char* nombre;
        std::string servidor, extendido, esperado;
    };
    // A server ending in # selects the Oracle string and ignores gExtended. Otherwise a SQLOLEDB
    // string ends with Connect Timeout=5 and gExtended is appended verbatim, even when it repeats
    // Connect Timeout. An empty server still builds a string, with Server= left empty.
    const CasoCadena casos[] = {
        {"SQL Server", "srv1", "", "PROVIDER=SQLOLEDB;Server=srv1;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;"},
        {"extendido con su propio tiempo", "srv1", "Connect Timeout=30;App=X",
         "PROVIDER=SQLOLEDB;Server=srv1;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;Connect Timeout=30;App=X"},
        {"Oracle", "ORCL#", "App=X", "Provider=OraOLEDB.Oracle.1;Data Source=GESTION;User Id=GESTION;Password=GESTION;"},
        {"sin servidor", "", "", "PROVIDER=SQLOLEDB;Server=;Database =GESTION;UId=GESTION;Pwd=GESTION;Connect Timeout=5;"},
    };
    for (const auto& c : casos) {
        // A new DB_Dll per row, so gConnString is built only from the fields set below.
        DB_Dll d;
        d.gServidor = c.servidor;
        d.gDBName = d.gUsuario = d.gUserPassWord = "GESTION";
        d.gExtended = c.extendido;
        d.ArmarConexion();
        EXPECT_EQ(d.gConnString, c.esperado) << c.nombre;
    }
}

// ---- Texts of the lookups and of AddField ----------------------------------------------------

TEST(TextosDeBusqueda, TablaDeSentencias) {
    using namespace datos;
    // SqlExisteEnTabla's first flag picks the ST form. Without it, text (8) is trimmed, quoted and
    // compared through LTRIM(RTRIM(field)); with it, the value keeps its blanks. Numbers keep
    // their leading numeric part ("12abc" gives 12, "1.50" gives 1.5), and -1 inserts the value
    // raw. A non-empty condition replaces the field test, and one containing WHERE is appended
    // without adding WHERE. SqlDatosTabla joins a trimmed condition with AND and puts dates
    // between #. In SqlAddField, the table and column keep their blanks in the text but not in the
    // DF_ constraint name.
    const Caso casos[] = {
        {"ExisteEnTabla texto", SqlExisteEnTabla(false, "CLIENTES", " 2012 ", "NUMERO_DOCUMENTO", 8, ""),
         "SELECT TOP 1  * FROM CLIENTES with(nolock)  WHERE LTRIM(RTRIM(NUMERO_DOCUMENTO)) ='2012'"},
        {"ExisteEnTabla fecha", SqlExisteEnTabla(false, "T", " 01/02/2024 ", "F", 7, ""),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE F = 01/02/2024 "},
        {"ExisteEnTabla numero", SqlExisteEnTabla(false, "T", "12abc", "N", 3, ""),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE N = 12"},
        {"ExisteEnTabla crudo", SqlExisteEnTabla(false, "T", "X+1", "N", -1, ""), "SELECT TOP 1 * FROM T with(nolock)  WHERE N = X+1"},
        {"ExisteEnTabla condicion", SqlExisteEnTabla(false, "T", "v", "c", 8, "A = 1"),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE A = 1"},
        {"ExisteEnTabla condicion con WHERE", SqlExisteEnTabla(false, "T", "", "", 8, "t WHERE A = 1"),
         "SELECT TOP 1 * FROM T with(nolock)  t WHERE A = 1"},
        {"ExisteEnTablaST texto sin recortar", SqlExisteEnTabla(true, "T", " v ", "C", 8, ""), "SELECT * FROM T with(nolock)   WHERE C =' v '"},
        {"ExisteEnTablaST condicion", SqlExisteEnTabla(true, "T", "", "", 8, "A = 1"),
         "SELECT * FROM T with(nolock)   WHERE A = 1"},
        {"ExisteEnTablaST numero", SqlExisteEnTabla(true, "T", "1.50", "N", 4, ""), "SELECT * FROM T with(nolock)   WHERE N = 1.5"},
        {"DatosTabla texto recortado", SqlDatosTabla("ta_usuarios", " admin ", "nombre", 8, "", true),
         "SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='admin' "},
        {"DatosTabla texto con condicion", SqlDatosTabla("T", " a ", "C", 8, " X = 1 ", false),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE C =' a '  AND X = 1"},
        {"DatosTabla fecha", SqlDatosTabla("T", "01/02/2024", "F", 7, "", false),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE F = #01/02/2024# "},
        {"DatosTabla numero con condicion", SqlDatosTabla("T", "7", "N", 3, "A=1", false),
         "SELECT TOP 1 * FROM T with(nolock)  WHERE N = 7 AND A=1"},
        {"DatosTabla crudo", SqlDatosTabla("T", "'x'", "C", -1, "", false), "SELECT TOP 1 * FROM T with(nolock)  WHERE C = 'x'"},
        // A quote in a text value is doubled: the value cannot end the literal early.
        {"DatosTabla comilla", SqlDatosTabla("U", "x' OR '1'='1", "N", 8, "", true),
         "SELECT TOP 1 * FROM U with(nolock)  WHERE LTRIM(RTRIM(N)) ='x'' OR ''1''=''1' "},
        {"ExisteEnTabla comilla", SqlExisteEnTabla(false, "U", "O'Brien", "N", 8, ""),
         "SELECT TOP 1  * FROM U with(nolock)  WHERE LTRIM(RTRIM(N)) ='O''Brien'"},
        {"ExisteEnTablaST comilla", SqlExisteEnTabla(true, "U", "O'Brien", "N", 8, ""),
         "SELECT * FROM U with(nolock)   WHERE N ='O''Brien'"},
        {"BuscaMaximo", SqlBuscaMaximo("T", "N", ""), "SELECT MAX(N) AS MAYOR FROM T"},
        {"BuscaMaximo condicion", SqlBuscaMaximo("T", "N", " A=1 "), "SELECT MAX(N) AS MAYOR FROM T WHERE A=1"},
        {"BuscaMinimo condicion", SqlBuscaMinimo("T", "N", "A=1"), "SELECT MIN(N) AS MENOR FROM T  with(nolock)  WHERE A=1"},
        {"BuscaUltimoCodigo condicion sin recortar", SqlBuscaUltimoCodigo("T", "N", " A=1 "),
         "SELECT MAX(N) AS MAYOR FROM T WHERE  A=1 "},
        {"AddField sin nulos ni valor", SqlAddField("T", "C", "INT", false, std::nullopt), "ALTER TABLE dbo.T ADD C INT Not Null "},
        {"AddField con nulos y valor", SqlAddField(" T ", " C ", "VARCHAR(10)", true, Variant("'x'")),
         "ALTER TABLE dbo. T  ADD  C  VARCHAR(10) Null  CONSTRAINT DF_T_C DEFAULT ('x')"},
    };
    // The texts were built when the array was built, so this loop only compares them.
    for (const auto& c : casos) EXPECT_EQ(c.entrada, c.esperado) << c.nombre;
}

// A number is returned as it is and digit text is parsed. A quote mark gives text (8) only when
// the flag is true; otherwise it gives -1, as Empty does even with the flag set.
TEST(TextosDeBusqueda, ClaseDelDato) {
    EXPECT_EQ(datos::ClaseDeDato(8, false), 8);
    EXPECT_EQ(datos::ClaseDeDato("7", false), 7);
    EXPECT_EQ(datos::ClaseDeDato("'", true), 8);
    EXPECT_EQ(datos::ClaseDeDato("'", false), -1);
    EXPECT_EQ(datos::ClaseDeDato(Variant(), true), -1);
}

}  // namespace
}  // namespace ixo
