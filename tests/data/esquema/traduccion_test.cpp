// Statements in SQL Server's form run on the embedded store through the provider's translation.
// Each case's rows are written out by hand, as SQL Server gives them: the translation may change
// the text but never the data a statement stores or the rows it returns. A form the translation
// cannot carry over is refused with SQL Server's syntax error (native 102) and runs nothing.
#include <gtest/gtest.h>

#include <optional>

#include "common/errores.h"
#include "data/platform/connection.h"
#include "empresa_fixture.h"

namespace ixo::test {
namespace {

// A table with a text column that holds date-like texts beside a date column, a destination
// for INSERT ... SELECT, and a few rows of the company schema for the program's own statements.
void Sembrar(BaseEmpresa& base) {
    // Every case checks rows against this exact seed, so a change here changes the expected rows.
    // Row 2 keeps a date-shaped text in TXT and row 4 a bracket in TXT, so text and LIKE cases can
    // tell a text from a date. Row 5 has NULL F and N. The first two entry rows share entry number
    // 41 and voucher 00000123, the next two differ only in Tipo_Reg, so the numbering case's MAX
    // ignores entry 77.
    base.Ejecutar(
        "CREATE TABLE PRUEBA (ID INT PRIMARY KEY, TXT VARCHAR(20) COLLATE NOCASE, F DATETIME, N MONEY);"
        "CREATE TABLE DESTINO (ID INT, TXT VARCHAR(20) COLLATE NOCASE, F DATETIME);"
        "INSERT INTO PRUEBA VALUES (1, 'ACME', '2024-03-01 00:00:00', 10), (2, '15/04/2024', '2024-04-15 00:00:00', 20),"
        " (3, 'CAJA chica', '2024-04-15 10:30:00', 30.5), (4, '[C]AJA', '2023-12-31 00:00:00', 40), (5, 'caja [x]', NULL, NULL);"
        "INSERT INTO MV_ASIENTOS (Fecha, MES_OPERATIVO, Periodo, tc, Sucursal, Numero, letra, Tipo_Reg, Cuenta, Secuencia,"
        " [numero asiento], [DEBE-HABER], Importe) VALUES"
        " ('2024-03-15 00:00:00', 3, 2024, 'FC', '0001', '00000123', 'A', '', '11201001', 1, 41, 'D', 121),"
        " ('2024-03-15 00:00:00', 3, 2024, 'FC', '0001', '00000123', 'A', '', '21201', 2, 41, 'H', 21),"
        " ('2024-03-20 00:00:00', 3, 2024, 'FC', '0001', '00000124', 'A', 'ÿRS', '11201001', 1, 42, 'D', 50),"
        " ('2024-03-20 00:00:00', 3, 2024, 'FC', '0001', '00000125', 'A', 'OTRO', '11201001', 1, 77, 'D', 50);");
    // A configuration value under an upper-case key; the configuration case reads it back with a
    // lower-case key, so it only passes if the key lookup ignores case.
    base.Configurar("WSFE_URL", "https://wswhomo.afip.gov.ar/wsfev1/service.asmx");
    // The document is stored with a blank on each side; the customer lookup only finds this row by
    // trimming the column.
    base.AgregarCliente("11201001", "ACME SA", " 30712345671 ");
}

// One statement and the rows it must give.
struct Caso {
    // Passed to SCOPED_TRACE, so a failing case is named in the report.
    const char* nombre;
    // Sent through the provider, so it goes through the translation.
    std::string sentencia;
    // Empty: the statement's own rows. Otherwise a query read straight from SQLite afterwards,
    // with no translation in between.
    std::string control;
    // Compared as a whole vector, so row order and count both count; cases with more than one row
    // give an ORDER BY or rely on UNION ALL's branch order.
    std::vector<std::string> filas;  // the values of a row joined by "|", NULL as "NULL"
};

// Reads what is left of an open recordset, one string per row, through the provider's typed
// values, so dates come back as the provider renders them. A recordset that is not open, as after
// a statement that returns no rows, gives an empty vector rather than an error.
std::vector<std::string> FilasDeRecordset(db::Recordset& rs) {
    std::vector<std::string> r;
    while (rs.State() == db::adStateOpen && !rs.EOF()) {
        std::string f;
        for (std::size_t i = 0; i < rs.FieldCount(); ++i) {
            const Variant& v = rs.Fields(i).Value();
            // No separator before the first field; a NULL field becomes "NULL" so it is told apart
            // from an empty text.
            f += (i ? "|" : "") + (v.EsNull() ? std::string("NULL") : v.Texto());
        }
        r.push_back(f);
        rs.MoveNext();
    }
    return r;
}

// Reads through the fixture, bypassing the provider's translation, so stored values are seen as
// SQLite holds them, such as '2024-04-15 00:00:00' for a date.
std::vector<std::string> FilasDirectas(BaseEmpresa& base, const std::string& sql) {
    std::vector<std::string> r;
    for (const auto& fila : base.Filas(sql)) {
        std::string f;
        // Absent optionals become "NULL", matching the marker in FilasDeRecordset.
        for (std::size_t i = 0; i < fila.size(); ++i) f += (i ? "|" : "") + fila[i].value_or("NULL");
        r.push_back(f);
    }
    return r;
}

// The same connection string the provider fixture in the schema tests opens.
const char* kCadena = "PROVIDER=SQLOLEDB;Server=SQLITE;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;Connect Timeout=5;";

// A query reads the shared database; a write gets a fresh one.
void Correr(const Caso& c, BaseEmpresa& compartida) {
    SCOPED_TRACE(c.nombre);
    // A write case gets a base of its own, seeded anew, so its changes never reach the shared base
    // or a later case. The base is made and seeded before the connection below is opened.
    std::optional<BaseEmpresa> propia;
    if (!c.control.empty()) Sembrar(propia.emplace());
    BaseEmpresa& base = propia ? *propia : compartida;
    db::Connection cnn;
    cnn.Open(kCadena);
    std::vector<std::string> filas;
    try {
        // An empty control means the case is a query and its own rows are compared; otherwise the
        // statement is executed and the control query is read directly.
        if (c.control.empty()) {
            db::Recordset rs;
            rs.Open(c.sentencia, cnn);
            filas = FilasDeRecordset(rs);
        } else {
            std::int32_t n = 0;
            cnn.Execute(c.sentencia, n);
            filas = FilasDirectas(base, c.control);
        }
    } catch (const ErrorEjecucion&) {
        // The first provider error's description is reported, or "?" if the collection is empty.
        // Returning skips the row comparison, so a failing statement counts as one failure, not
        // two.
        ADD_FAILURE() << (cnn.GetErrors().Empty() ? std::string("?") : cnn.GetErrors().Item(0).Description) << "\n"
                      << c.sentencia;
        return;
    }
    EXPECT_EQ(filas, c.filas) << c.sentencia;
}

TEST(TraduccionEnLaBase, CadaSentenciaDaLasFilasDeSqlServer) {
    // Worked case: LIKE '_[a-c]%' tests each TXT's second character without regard to case. 'ACME'
    // has C, '15/04/2024' has 5, 'CAJA chica' has A, '[C]AJA' has C and 'caja [x]' has a, which
    // gives 1, 3, 4, 5. Likewise 'fecha vacia es 1900' counts 0 because no seeded F equals the
    // date an empty text stands for.
    const Caso casos[] = {
        // Date texts meet a date column as dates, in every form SQL Server reads.
        {"fecha dd/mm/aaaa", "SELECT ID FROM PRUEBA WHERE F = '01/03/2024'", "", {"1"}},
        {"fecha ISO", "SELECT ID FROM PRUEBA WHERE F = '2024-03-01'", "", {"1"}},
        {"fecha aaaammdd", "SELECT ID FROM PRUEBA WHERE F = '20240301'", "", {"1"}},
        {"fecha a la izquierda", "SELECT ID FROM PRUEBA WHERE '31/12/2023' = F", "", {"4"}},
        {"fecha y hora con milesimas", "SELECT ID FROM PRUEBA WHERE F = '15/04/2024 10:30:00.000'", "", {"3"}},
        {"fecha vacia es 1900", "SELECT COUNT(*) FROM PRUEBA WHERE F = ''", "", {"0"}},
        {"fecha con alias", "SELECT p.ID FROM PRUEBA p WHERE p.F >= '15/04/2024' ORDER BY p.ID", "", {"2", "3"}},
        {"fechas en IN", "SELECT ID FROM PRUEBA WHERE F IN ('01/03/2024', '31/12/2023') ORDER BY ID", "", {"1", "4"}},
        {"fechas en NOT IN", "SELECT ID FROM PRUEBA WHERE F NOT IN ('01/03/2024', '31/12/2023') ORDER BY ID", "", {"2", "3"}},
        {"BETWEEN de fechas", "SELECT ID FROM PRUEBA WHERE F BETWEEN '01/04/2024' AND '15/04/2024 23:59' ORDER BY ID", "",
         {"2", "3"}},
        // ... and stay texts everywhere else.
        {"texto con forma de fecha", "SELECT ID FROM PRUEBA WHERE TXT = '15/04/2024'", "", {"2"}},
        {"texto con forma de fecha en IN", "SELECT ID FROM PRUEBA WHERE TXT IN ('15/04/2024')", "", {"2"}},
        {"fecha en la lista del SELECT", "SELECT '15/04/2024' AS T", "", {"15/04/2024"}},
        // TOP belongs to its own SELECT.
        {"TOP en la segunda rama de UNION",
         "SELECT ID FROM PRUEBA WHERE ID = 1 UNION ALL SELECT TOP 2 ID FROM PRUEBA WHERE ID IN (2, 3) ORDER BY ID", "",
         {"1", "2", "3"}},
        {"TOP en la primera rama de UNION", "SELECT TOP 1 ID FROM PRUEBA WHERE ID = 4 UNION ALL SELECT ID FROM PRUEBA WHERE ID = 5",
         "", {"4", "5"}},
        {"TOP en una subconsulta", "SELECT ID FROM PRUEBA WHERE N = (SELECT TOP 1 N FROM PRUEBA ORDER BY N DESC)", "", {"4"}},
        {"ramas entre parentesis",
         "(SELECT TOP 1 ID FROM PRUEBA ORDER BY ID) UNION ALL (SELECT TOP 1 ID FROM PRUEBA ORDER BY ID DESC)", "",
         {"1", "5"}},
        {"WITH y un salto de linea", "WITH x AS (SELECT ID FROM PRUEBA WHERE ID < 3)\r\nSELECT * FROM x ORDER BY ID", "",
         {"1", "2"}},
        {"corchete escapado", "SELECT TXT AS [a]]b] FROM PRUEBA WHERE ID = 1", "", {"ACME"}},
        // + joins texts, adds numbers, and adds a number to a text that holds one.
        {"texto mas texto", "SELECT 'A' + 'B'", "", {"AB"}},
        {"columna de texto mas literales", "SELECT TXT + '-' + TXT FROM PRUEBA WHERE ID = 1", "", {"ACME-ACME"}},
        {"texto mas funcion de texto", "SELECT LTRIM('  x') + RTRIM('y  ') + 'z'", "", {"xyz"}},
        {"concatenacion comparada", "SELECT ID FROM PRUEBA WHERE TXT = 'AC' + 'ME'", "", {"1"}},
        {"numero mas numero", "SELECT N + 1 FROM PRUEBA WHERE ID = 1", "", {"11"}},
        {"texto numerico mas numero", "SELECT '1' + 1", "", {"2"}},
        // LIKE's classes, letter case ignored as SQL Server's collation ignores it.
        {"LIKE con clase", "SELECT ID FROM PRUEBA WHERE TXT LIKE '[C]AJA%' ORDER BY ID", "", {"3", "5"}},
        {"LIKE con clase negada", "SELECT ID FROM PRUEBA WHERE TXT LIKE '[^C]%' ORDER BY ID", "", {"1", "2", "4"}},
        {"LIKE con rango y comodin", "SELECT ID FROM PRUEBA WHERE TXT LIKE '_[a-c]%' ORDER BY ID", "", {"1", "3", "4", "5"}},
        {"LIKE de un corchete", "SELECT ID FROM PRUEBA WHERE TXT LIKE '[[]C]%'", "", {"4"}},
        {"NOT LIKE con clase", "SELECT ID FROM PRUEBA WHERE TXT NOT LIKE '[ac]%' ORDER BY ID", "", {"2", "4"}},
        {"LIKE sin clase", "SELECT ID FROM PRUEBA WHERE TXT LIKE 'caja%' ORDER BY ID", "", {"3", "5"}},
        // Writes: a date text is converted only for a date column.
        {"INSERT SELECT en texto y fecha", "INSERT INTO DESTINO (ID, TXT, F) SELECT 2, '15/04/2024', '15/04/2024'",
         "SELECT ID, TXT, F FROM DESTINO", {"2|15/04/2024|2024-04-15 00:00:00"}},
        {"INSERT SELECT de una tabla", "INSERT INTO DESTINO SELECT ID, TXT, '01/02/2024' FROM PRUEBA WHERE ID = 2",
         "SELECT ID, TXT, F FROM DESTINO", {"2|15/04/2024|2024-02-01 00:00:00"}},
        {"INSERT VALUES", "INSERT INTO DESTINO VALUES (3, '01/02/2024', '01/02/2024')", "SELECT ID, TXT, F FROM DESTINO",
         {"3|01/02/2024|2024-02-01 00:00:00"}},
        {"UPDATE por un texto con forma de fecha", "UPDATE PRUEBA SET N = 99 WHERE TXT = '15/04/2024'",
         "SELECT ID FROM PRUEBA WHERE N = 99", {"2"}},
        {"UPDATE SET de fecha y de texto", "UPDATE PRUEBA SET F = '20240102', TXT = '02/01/2024' WHERE ID = 1",
         "SELECT TXT, F FROM PRUEBA WHERE ID = 1", {"02/01/2024|2024-01-02 00:00:00"}},
        {"DELETE por fecha", "DELETE FROM PRUEBA WHERE F < '01/01/2024'", "SELECT ID FROM PRUEBA ORDER BY ID",
         {"1", "2", "3", "5"}},
        {"UPDATE con concatenacion", "UPDATE PRUEBA SET TXT = TXT + ' SA' WHERE ID = 1", "SELECT TXT FROM PRUEBA WHERE ID = 1",
         {"ACME SA"}},

        // The program's own statements.
        // The range query's check reads every column; these are the ones that tell the row.
        {"rango: existe el comprobante",
         "select Secuencia, Cuenta, Fecha from MV_ASIENTOS where TC = 'FC' AND SUCURSAL='0001' AND NUMERO='00000123' "
         "AND LETRA='a' AND SECUENCIA=1",
         "", {"1|11201001|15/03/2024"}},
        {"rango: existe el comprobante electronico", "select * from v_mv_cpte_electronicos where idrequerimiento = '1'", "", {}},
        {"numeracion: ultimo asiento",
         "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WITH(NOLOCK) WHERE MES_OPERATIVO = 3 AND "
         "(TIPO_REG = 'ÿRS' OR TIPO_REG = '') AND PERIODO = 2024",
         "", {"42"}},
        {"busqueda: cliente por documento recortado",
         "SELECT TOP 1  Codigo, razon_social FROM VT_CLIENTES with(nolock)  WHERE LTRIM(RTRIM(NUMERO_DOCUMENTO)) ='30712345671'",
         "", {"11201001|ACME SA"}},
        {"busqueda: maximo", "SELECT MAX(Importe) AS MAYOR FROM MV_ASIENTOS WHERE tc = 'FC' AND Fecha = '20/03/2024'", "",
         {"50"}},
        {"configuracion: valor de una clave", "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'wsfe_url'",
         "", {"https://wswhomo.afip.gov.ar/wsfev1/service.asmx|"}},
        {"configuracion: alta",
         "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'FECHA_CIERRE', '31/12/2024')",
         "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'FECHA_CIERRE'", {"31/12/2024"}},
        {"grabacion: comprobante electronico",
         "INSERT INTO V_MV_CPTE_ELECTRONICOS (IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, "
         "Tipo_Cpte,Punto_Vta,Cpte_Desde,Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,"
         "Imp_Impuestos_Rni,Imp_OPExentas,Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, VtoCAE) "
         "VALUES ('74123456789012',1,0,'FC','000100000126A',80,'30712345671',1,1,'126','126',121.5,0,100,0,0,0,"
         "'01/01/1900','01/01/1900','01/01/1900','15/03/2024','A','','74123456789012','','25/03/2024')",
         "SELECT IdComprobante, Fecha_Cpte, VtoCAE, Motivo FROM MV_CPTE_ELECTRONICOS",
         {"000100000126A|2024-03-15 00:00:00|2024-03-25 00:00:00|"}},
        {"grabacion: lineas del asiento en un lote",
         "\r\nINSERT INTO MV_ASIENTOS (Cuenta,Secuencia,MES_OPERATIVO,[numero asiento],Fecha,DETALLE,tc,Sucursal,Numero,letra,"
         "[DEBE-HABER],Importe,Periodo,Tipo_Reg,FechaSubDiario,FechaHora_Grabacion,usuario_logeado) VALUES ('11201001',1,3,43,"
         "'26/03/2024','','FC','0001','00000126','A','D',121.5,'2024','','26/03/2024','26/03/2024 10:20:30','JUAN')"
         "\r\nINSERT INTO MV_ASIENTOS (Cuenta,Secuencia,MES_OPERATIVO,[numero asiento],Fecha,DETALLE,tc,Sucursal,Numero,letra,"
         "[DEBE-HABER],Importe,Periodo,Tipo_Reg,FechaSubDiario,FechaHora_Grabacion,usuario_logeado) VALUES ('21201',2,3,43,"
         "'26/03/2024','','FC','0001','00000126','A','H',21.5,'2024','','26/03/2024','26/03/2024 10:20:30','JUAN')",
         "SELECT Secuencia, Fecha, FechaHora_Grabacion, DETALLE, Importe FROM MV_ASIENTOS WHERE [numero asiento] = 43 ORDER BY 1",
         {"1|2024-03-26 00:00:00|2024-03-26 10:20:30||121.5", "2|2024-03-26 00:00:00|2024-03-26 10:20:30||21.5"}},
        {"grabacion: sello del CAE",
         "UPDATE MV_ASIENTOS SET NROCAI='74123456789012', FHVTOCAI='25/03/2024' WHERE TC='FC' AND SUCURSAL='0001' AND "
         "NUMERO='00000123' AND LETRA='A' ",
         "SELECT Secuencia, NROCAI, FHVTOCAI FROM MV_ASIENTOS WHERE NROCAI IS NOT NULL ORDER BY 1",
         {"1|74123456789012|2024-03-25 00:00:00", "2|74123456789012|2024-03-25 00:00:00"}},
    };
    // Seeded once for every query case; write cases never touch it, because Correr gives each of
    // them its own base.
    BaseEmpresa lectura;
    Sembrar(lectura);
    // Cases run in array order, and a failing case does not stop the cases after it.
    for (const auto& c : casos) Correr(c, lectura);
}

// A text that is no date, compared with a date column, fails as on SQL Server instead of
// matching nothing.
TEST(TraduccionEnLaBase, UnTextoQueNoEsFechaComparadoConUnaFechaEsErrorDeConversion) {
    // A single base serves all three statements, so the final count also shows that the refused
    // DELETE removed nothing.
    BaseEmpresa base;
    Sembrar(base);
    db::Connection cnn;
    cnn.Open(kCadena);
    // One text that is no date at all, one date-shaped text naming a day that does not exist, and
    // a BETWEEN whose lower bound alone is not a date. Each one must be refused.
    for (const char* sql : {"SELECT ID FROM PRUEBA WHERE F = 'ACME'", "SELECT ID FROM PRUEBA WHERE F IN ('31/02/2024')",
                            "DELETE FROM PRUEBA WHERE F BETWEEN 'x' AND '01/01/2030'"}) {
        std::int32_t n = 0;
        EXPECT_THROW(cnn.Execute(sql, n), ErrorEjecucion) << sql;
        // ASSERT stops the test here, so the Item(0) read below never runs on an empty collection.
        ASSERT_FALSE(cnn.GetErrors().Empty());
        // SQL Server's conversion-failure number; 102 is kept for refusals of syntax.
        EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, 241) << sql;
    }
    // All five seeded rows remain after every refusal.
    EXPECT_EQ(base.Contar("PRUEBA"), 5);
}

// Each refusal must carry the provider's syntax error, both as native 102 and as its result code,
// and a description that names the refused construct. It must also leave the data as seeded.
TEST(TraduccionEnLaBase, LoQueNoSeTraduceSeRechazaComoErrorDeSintaxisYNoCorreNada) {
    struct Rechazo {
        std::string sentencia;
        // Matched as a substring of the description, not as the whole text.
        std::string nombra;  // the construct the description names
    };
    const Rechazo casos[] = {
        {"SELECT TOP 10 PERCENT ID FROM PRUEBA", "TOP ... PERCENT"},
        {"SELECT TOP 1 WITH TIES ID FROM PRUEBA ORDER BY N", "TOP ... WITH TIES"},
        {"SELECT TOP (@n) ID FROM PRUEBA", "TOP with anything but a whole number"},
        {"SELECT ID FROM PRUEBA WHERE TXT LIKE '[C%'", "LIKE with a [class] left open"},
        {"SELECT ID FROM PRUEBA WHERE TXT LIKE '[C]!%' ESCAPE '!'", "LIKE with both a [class] and ESCAPE"},
        {"SELECT F + 1 FROM PRUEBA", "date arithmetic"},
        {"UPDATE PRUEBA SET F = F - 1", "date arithmetic"},
        // A refusal anywhere in a batch runs none of it.
        {"INSERT INTO DESTINO VALUES (9, 'x', '01/01/2024')\r\nSELECT TOP 5 PERCENT * FROM PRUEBA", "TOP ... PERCENT"},
    };
    BaseEmpresa base;
    Sembrar(base);
    db::Connection cnn;
    cnn.Open(kCadena);
    for (const auto& c : casos) {
        std::int32_t n = 0;
        EXPECT_THROW(cnn.Execute(c.sentencia, n), ErrorEjecucion) << c.sentencia;
        ASSERT_FALSE(cnn.GetErrors().Empty()) << c.sentencia;
        // Copied out of the collection, so the checks below still read this error whatever the
        // later calls do.
        const db::DbError e = cnn.GetErrors().Item(0);
        EXPECT_EQ(e.NativeError, 102) << c.sentencia;
        EXPECT_EQ(e.Number, db::hr::SyntaxError) << c.sentencia;
        EXPECT_NE(e.Description.find(c.nombra), std::string::npos) << e.Description;
        // DESTINO stays empty even for the batch whose INSERT comes before the refused SELECT, so
        // a batch is refused as a whole before any of it runs.
        EXPECT_EQ(base.Contar("DESTINO"), 0) << c.sentencia;
        // Read without translation; row 1's date is still the seeded one after 'UPDATE PRUEBA SET
        // F = F - 1' is refused.
        EXPECT_EQ(FilasDirectas(base, "SELECT F FROM PRUEBA WHERE ID = 1"), std::vector<std::string>{"2024-03-01 00:00:00"});
    }
}

}  // namespace
}  // namespace ixo::test
