// One behaviour suite run against every provider that can run here: the embedded SQLite
// provider and, through the real unixODBC driver manager, the SQLite ODBC driver.
#include "suite.h"

using namespace ixo;
using namespace ixo::db;
using namespace ixo::db::prueba;

namespace {

// One value of the suite's parameter: nombre becomes the suffix of every test name, and odbc
// selects which connection string Cadena builds.
struct Proveedor {
    const char* nombre;
    bool odbc;
};

// gtest appends the returned text to each instantiated test name, so it must be unique per value
// and made only of letters, digits and underscores, as "sqlite" and "odbc_sqlite" are.
std::string NombreProveedor(const ::testing::TestParamInfo<Proveedor>& i) { return i.param.nombre; }

// Each test gets a fresh temporary folder and a connection already open on PRUEBA, with three rows
// in CLIENTES and an empty MOVS.
class Suite : public ::testing::TestWithParam<Proveedor> {
protected:
    // Declared before cnn, so it is destroyed after it, since members are destroyed in reverse
    // order: the connection is gone before its folder is.
    test::CarpetaTemporal tmp;
    Connection cnn;

    // With ODBC the driver gets the full file path, and NoCreat=1 makes a missing file fail
    // instead of being created. Otherwise the string is left to CadenaSqlite. For "PRUEBA" the
    // ODBC form is DRIVER=SQLite3;Database=<tmp>/PRUEBA.sqlite;NoCreat=1;. ClosedConnection
    // compares ConnectionString against a second call, so the result must depend only on base.
    std::string Cadena(const std::string& base) {
        if (GetParam().odbc) return "DRIVER=SQLite3;Database=" + (tmp / (base + ".sqlite")).string() + ";NoCreat=1;";
        return CadenaSqlite(base);
    }

    // Order matters: the variable points at tmp before anything opens, and the file exists before
    // Open runs, because the ODBC string forbids creating it.
    void SetUp() override {
        // The last argument 1 overwrites any value left by an earlier test in the same process.
        setenv("CONSULTAIXO_DATA", tmp.Ruta().c_str(), 1);
        CrearArchivoSqlite(tmp / "PRUEBA.sqlite");
        cnn.Open(Cadena("PRUEBA"));
        // Statements of one batch are separated by CR LF. The declared lengths, Codigo 10 and
        // Nombre 20, are the limits that the overflow cases later exceed.
        Ejecutar(cnn,
                 "CREATE TABLE CLIENTES (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre VARCHAR(20), Alta DATETIME, "
                 "Saldo MONEY, Tasa FLOAT, Activo BIT, Notas TEXT)\r\n"
                 "CREATE TABLE MOVS (Nro INT, Detalle VARCHAR(10))\r\n"
                 "CREATE VIEW V_CLIENTES AS SELECT * FROM CLIENTES");
        // Row A fills every column but Notas, B has a date with a time and a non-ASCII name, and C
        // has only key and name, with the quote doubled. Dates are day/month/year.
        Ejecutar(cnn,
                 "INSERT INTO CLIENTES (Codigo, Nombre, Alta, Saldo, Tasa, Activo, Notas) VALUES "
                 "('A', 'juan', '15/03/2024', 1234.5678, 2.5, 1, NULL)\r\n"
                 "INSERT INTO CLIENTES (Codigo, Nombre, Alta, Saldo) VALUES ('B', 'ñandú', '01/02/2024 10:30', 0.1)\r\n"
                 "INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('C', 'O''Brien')");
    }

    // Runs f, which must fail, and returns the errors collection it left.
    std::vector<DbError> Falla(const std::function<void()>& f) {
        // A result of 0 means f raised nothing, which the next line reports as a failure.
        std::int32_t n = NumeroDeError(f);
        EXPECT_NE(n, 0) << "did not fail";
        // The collection may be empty, because errors of the recordset layer stay out of it. When
        // it is not empty, its first entry must carry the number that was raised. The return
        // copies it into the vector.
        const auto& e = cnn.GetErrors().All();
        if (!e.empty()) {
            EXPECT_EQ(n, e.front().Number);
        }
        return e;
    }
};

}  // namespace

// Each column must come back as its own Variant kind, not as text.
TEST_P(Suite, ValuesComeBackTyped) {
    Recordset rs;
    rs.Open("SELECT * FROM CLIENTES WHERE Codigo = 'A'", cnn, adOpenForwardOnly, adLockReadOnly);
    ASSERT_FALSE(rs.EOF());
    // '15/03/2024' was stored day-first, so it reads as 15 March.
    EXPECT_EQ(rs["Alta"], Variant(FechaHora{2024, 3, 15, 0, 0, 0}));
    EXPECT_EQ(rs["Saldo"], Variant(Moneda::DesdeDiezmilesimos(12345678)));
    EXPECT_EQ(rs["Tasa"], Variant(2.5));
    EXPECT_EQ(rs["Activo"], Variant(1));
    EXPECT_EQ(rs["Nombre"], Variant("juan"));
    EXPECT_TRUE(rs["Notas"].EsNull());
    EXPECT_EQ(rs["Notas"].Texto(), "");  // a Null read as text
    // DefinedSize is the length declared for Nombre, VARCHAR(20).
    EXPECT_EQ(rs.Fields("Nombre").DefinedSize(), 20);

    auto f = Consultar(cnn, "SELECT Alta, Saldo, Nombre FROM CLIENTES WHERE Codigo = 'B'");
    EXPECT_EQ(f[0][0], Variant(FechaHora{2024, 2, 1, 10, 30, 0}));
    EXPECT_EQ(f[0][1], Variant(Moneda::DesdeDiezmilesimos(1000)));
    EXPECT_EQ(f[0][2], Variant("ñandú"));

    // Only the year is compared, so the check does not depend on the moment it runs.
    auto ahora = Consultar(cnn, "select  getDate() as fecha");
    ASSERT_NE(ahora[0][0].SiFecha(), nullptr) << ahora[0][0].Texto();
    EXPECT_EQ(ahora[0][0].SiFecha()->anio, FechaHora::Ahora().anio);
    // MAX over a DATETIME column must still come back as a date, and COUNT as the integer 3.
    EXPECT_EQ(Consultar(cnn, "SELECT MAX(Alta) AS m, COUNT(*) AS n FROM CLIENTES")[0],
              (std::vector<Variant>{FechaHora{2024, 3, 15, 0, 0, 0}, Variant(3)}));
}

TEST_P(Suite, ForwardOnlyNavigation) {
    Recordset vacio;
    vacio.Open("SELECT * FROM MOVS", cnn, adOpenForwardOnly, adLockReadOnly);
    EXPECT_TRUE(vacio.BOF());
    EXPECT_TRUE(vacio.EOF());
    // An empty result reports 0 rows and is at both BOF and EOF at once.
    EXPECT_EQ(vacio.RecordCount(), 0);
    // An empty result still describes its fields; only their values need a current row.
    ASSERT_EQ(vacio.FieldCount(), 2u);
    EXPECT_EQ(vacio.Fields(std::size_t{0}).Name(), "Nro");
    EXPECT_EQ(vacio.Fields("Nro").Type(), 3);
    EXPECT_EQ(vacio.Fields("Detalle").Type(), 129);
    EXPECT_EQ(vacio.Fields("Detalle").DefinedSize(), 10);
    // Reading a value with no current row fails with EofOrBof.
    EXPECT_EQ(NumeroDeError([&] { vacio.Fields("Nro").Value(); }), hr::EofOrBof);

    Recordset rs;
    rs.Open("SELECT Codigo, Nombre FROM CLIENTES ORDER BY Codigo", cnn, adOpenForwardOnly, adLockReadOnly);
    // A forward-only cursor still knows its count: 3, one per row of CLIENTES.
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs.Fields(" nombre ").Value(), Variant("juan"));  // name lookup ignores case and blanks
    EXPECT_EQ(rs.Fields(1).Name(), "Nombre");
    EXPECT_EQ(NumeroDeError([&] { rs.Fields("NoHay"); }), hr::ItemNotFound);
    // An index past the two selected columns fails the same way as an unknown name.
    EXPECT_EQ(NumeroDeError([&] { rs.Fields(7); }), hr::ItemNotFound);
    // Starting on A, two moves land on C, the last row in Codigo order.
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs["Codigo"], Variant("C"));
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF());
    EXPECT_EQ(NumeroDeError([&] { rs.Fields("Codigo").Value(); }), hr::EofOrBof);
    // Moving past EOF fails rather than staying put.
    EXPECT_EQ(NumeroDeError([&] { rs.MoveNext(); }), hr::EofOrBof);
    // MoveFirst still works on a forward-only recordset and returns to A.
    rs.MoveFirst();
    EXPECT_EQ(rs["Codigo"], Variant("A"));
    EXPECT_TRUE(cnn.GetErrors().Empty()) << "errors of the recordset layer stay out of the collection";
    rs.Close();
    EXPECT_EQ(rs.State(), adStateClosed);
    // Once closed, even EOF fails, and so does a second Close.
    EXPECT_EQ(NumeroDeError([&] { rs.EOF(); }), hr::ObjectClosed);
    EXPECT_EQ(NumeroDeError([&] { rs.Close(); }), hr::ObjectClosed);
}

TEST_P(Suite, UpdatableRecordsetAddsEditsAndDeletes) {
    Recordset rs;
    // The WHERE matches nothing, yet a dynamic optimistic recordset still accepts AddNew.
    rs.Open("SELECT * FROM CLIENTES WHERE Codigo = 'Z'", cnn, adOpenDynamic, adLockOptimistic);
    EXPECT_TRUE(rs.EOF());
    rs.AddNew();
    rs.Fields("Codigo").SetValue("Z");
    rs.Fields("Nombre").SetValue("nuevo");
    rs.Fields("Alta").SetValue("31/12/23");  // the short form FechaHora_Grabacion uses
    rs.Fields("Saldo").SetValue(Moneda::DesdeDiezmilesimos(5));
    // After Update the new row is the current one, so EOF is false.
    rs.Update();
    EXPECT_FALSE(rs.EOF());
    EXPECT_EQ(rs["Alta"], Variant(FechaHora{2023, 12, 31, 0, 0, 0}));
    // Setting a value on the current row starts an edit without any explicit call, and the second
    // Update rewrites the same row.
    rs.Fields("Nombre").SetValue("cambiado");
    rs.Update();
    rs.Close();
    EXPECT_EQ(Consultar(cnn, "SELECT Nombre, Alta, Saldo FROM CLIENTES WHERE Codigo = 'Z'")[0],
              (std::vector<Variant>{Variant("cambiado"), FechaHora{2023, 12, 31, 0, 0, 0}, Moneda::DesdeDiezmilesimos(5)}));

    // A table without a key holding two equal rows: only the current one changes or goes.
    Ejecutar(cnn, "INSERT INTO MOVS VALUES (1, 'x')\r\nINSERT INTO MOVS VALUES (1, 'x')");
    Recordset m;
    // The with(nolock) hint is accepted and has no effect on the result.
    m.Open("select * from MOVS with(nolock)", cnn, adOpenDynamic, adLockOptimistic);
    m.Fields("Detalle").SetValue("y");
    // MoveNext writes the edit of the first copy; Delete then removes only the second. One row (1,
    // 'y') remains.
    m.MoveNext();  // leaving an edited row writes it
    m.Delete();
    m.Close();
    EXPECT_EQ(Consultar(cnn, "SELECT Nro, Detalle FROM MOVS"), (Filas{{Variant(1), Variant("y")}}));

    // A pending edit cannot be closed over; cancelled, it writes nothing.
    Recordset p;
    p.Open("SELECT * FROM CLIENTES WHERE Codigo = 'A'", cnn, adOpenDynamic, adLockOptimistic);
    p.Fields("Nombre").SetValue("no va");
    // The failed Close leaves the recordset open, so CancelUpdate can still run.
    EXPECT_EQ(NumeroDeError([&] { p.Close(); }), hr::NotAllowedInContext);
    p.CancelUpdate();
    // Cancelling restores the value that was read, not the one that was set.
    EXPECT_EQ(p["Nombre"], Variant("juan"));
    p.Close();
    EXPECT_EQ(Consultar(cnn, "SELECT Nombre FROM CLIENTES WHERE Codigo = 'A'")[0][0], Variant("juan"));

    Recordset ro;
    ro.Open("SELECT * FROM CLIENTES", cnn, adOpenForwardOnly, adLockReadOnly);
    // A read-only recordset rejects both SetValue and AddNew with 3251, and the value it read
    // stays.
    EXPECT_EQ(NumeroDeError([&] { ro.Fields("Nombre").SetValue("x"); }), 3251);
    EXPECT_EQ(ro["Nombre"], Variant("juan"));
    EXPECT_EQ(NumeroDeError([&] { ro.AddNew(); }), 3251);
}

TEST_P(Suite, FailedWriteThroughARecordsetReportsAndKeepsTheEdit) {
    Recordset rs;
    rs.Open("SELECT * FROM CLIENTES WHERE Codigo = 'B'", cnn, adOpenDynamic, adLockOptimistic);
    rs.Fields("Codigo").SetValue("A");  // duplicate key
    // Changing B's key to A collides with the existing row, so Update fails with a duplicate-key
    // native error.
    auto e = Falla([&] { rs.Update(); });
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].NativeError, nativo::ClaveDuplicada);
    // The edit is still pending after the failure, so it is cancelled first, because Close over a
    // pending edit fails.
    rs.CancelUpdate();
    rs.Close();
    // B is still there, so the failed write changed nothing.
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE Codigo = 'B'"), 1);
}

TEST_P(Suite, EngineErrorsCarrySqlServerNumbersAndWriteNothing) {
    // Each case gives the expected Number, SQLState and NativeError of the first error, and the
    // size of the collection.
    struct C {
        const char* nombre;
        const char* sql;
        std::int32_t numero;
        const char* estado;
        std::int32_t nativo;
        std::size_t items;
    };
    const C casos[] = {
        {"duplicate_key", "INSERT INTO CLIENTES (Codigo) VALUES ('A')", hr::IntegrityViolation, "23000", 2627, 2},
        {"null_in_not_null", "INSERT INTO CLIENTES (Codigo) VALUES (NULL)", hr::IntegrityViolation, "23000", 515, 2},
        {"text_too_long", "INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('Z', 'un nombre de más de veinte')", hr::DataOverflow, "22001", 8152, 2},
        {"too_long_on_update", "UPDATE CLIENTES SET Codigo = 'ABCDEFGHIJK' WHERE Codigo = 'A'", hr::DataOverflow, "22001", 8152, 2},
        {"not_a_date", "INSERT INTO CLIENTES (Codigo, Alta) VALUES ('Z', '31/02/2024')", -2147217913, "22007", 242, 2},
        {"no_such_table", "SELECT * FROM NO_EXISTE", hr::TableNotFound, "42S02", 208, 1},
        {"no_such_table_insert", "INSERT INTO NO_EXISTE VALUES (1)", hr::TableNotFound, "42S02", 208, 1},
        {"no_such_column", "SELECT NoHay FROM CLIENTES", hr::SyntaxError, "42S22", 207, 1},
        {"syntax", "SELEC * FROM CLIENTES", hr::SyntaxError, "42000", 102, 1},
        {"syntax_in_a_batch_runs_nothing", "INSERT INTO MOVS VALUES (1, 'a')\r\nINSERT INTO MOVS VALUS (2, 'b')", hr::SyntaxError, "42000", 102, 1},
        {"empty_statement", "  \r\n ", -2147217908, "42000", 0, 1},
    };
    // Every case runs on the same connection, so each must write nothing. If text_too_long had
    // inserted Z, not_a_date would meet a duplicate key instead.
    for (const auto& c : casos) {
        auto e = Falla([&] { Ejecutar(cnn, c.sql); });
        // ASSERT stops the test before e[1] is read when the count differs.
        ASSERT_EQ(e.size(), c.items) << c.nombre;
        EXPECT_EQ(e[0].Number, c.numero) << c.nombre;
        EXPECT_EQ(e[0].SQLState, c.estado) << c.nombre;
        EXPECT_EQ(e[0].NativeError, c.nativo) << c.nombre;
        EXPECT_FALSE(e[0].Description.empty()) << c.nombre;
        if (c.items == 2) {
            EXPECT_EQ(e[1].NativeError, 3621) << c.nombre;
        }
    }
    Recordset sinTexto;
    // Blank text through Recordset.Open fails like the empty statement sent through Ejecutar.
    auto e = Falla([&] { sinTexto.Open(" ", cnn); });
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Number, -2147217908);
    Recordset accion;  // a statement without rows runs and leaves the recordset closed
    // An UPDATE that matches nothing still runs, and the recordset stays closed because there are
    // no rows.
    accion.Open("UPDATE CLIENTES SET Tasa = 1 WHERE Codigo = 'Q'", cnn);
    EXPECT_EQ(accion.State(), adStateClosed);

    EXPECT_EQ(Contar(cnn, "CLIENTES"), 3);
    EXPECT_EQ(Contar(cnn, "MOVS"), 0);
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE Codigo = 'A'"), 1);

    // Success leaves the collection as it was; Open clears it.
    Ejecutar(cnn, "DELETE FROM MOVS");
    // The collection still holds the errors of the failures above: a success does not clear it.
    EXPECT_FALSE(cnn.GetErrors().Empty());
    cnn.Close();
    cnn.Open(Cadena("PRUEBA"));
    EXPECT_TRUE(cnn.GetErrors().Empty());
}

TEST_P(Suite, BatchesFollowSqlServerRules) {
    // A duplicate key ends only its statement.
    Falla([&] {
        // Leading CR LF is ignored. The duplicate key stops only the second INSERT, so rows 1 and
        // 3 are kept and MOVS counts 2.
        Ejecutar(cnn, "\r\nINSERT INTO MOVS VALUES (1, 'a')\r\nINSERT INTO CLIENTES (Codigo) VALUES ('A')\r\nINSERT INTO MOVS VALUES (3, 'c')");
    });
    EXPECT_EQ(Contar(cnn, "MOVS"), 2);
    // A missing table ends the batch there.
    Falla([&] { Ejecutar(cnn, "INSERT INTO MOVS VALUES (4, 'd')\rINSERT INTO NO_EXISTE VALUES (1)\rINSERT INTO MOVS VALUES (5, 'e')"); });
    EXPECT_EQ(Contar(cnn, "MOVS"), 3);
    // A failure inside the batch's transaction leaves it open for the caller's ROLLBACK.
    Falla([&] { Ejecutar(cnn, "BEGIN TRANSACTION \r\r\rINSERT INTO MOVS VALUES (6, 'f')\rINSERT INTO CLIENTES (Codigo) VALUES ('A')\r"); });
    EXPECT_EQ(cnn.GetErrors().Item(0).NativeError, nativo::ClaveDuplicada);
    Ejecutar(cnn, "ROLLBACK TRANSACTION");
    EXPECT_EQ(Contar(cnn, "MOVS WHERE Nro = 6"), 0);
    Ejecutar(cnn, "BEGIN TRANSACTION \r\r\rINSERT INTO MOVS VALUES (7, 'g')\r");
    Ejecutar(cnn, "COMMIT TRANSACTION");
    EXPECT_EQ(Contar(cnn, "MOVS WHERE Nro = 7"), 1);

    // MOVS now holds 1, 3, 4 and 7, so the UPDATE affects 4 rows.
    EXPECT_EQ(Ejecutar(cnn, "UPDATE MOVS SET Detalle = 'z'"), 4);
    // The first DELETE removes row 1 and the second removes 3, 4 and 7. The result, 3, is the last
    // statement's count, not the 4 rows removed in all.
    EXPECT_EQ(Ejecutar(cnn, "SET NOCOUNT ON\r\nDELETE FROM MOVS WHERE Nro = 1\r\nDELETE FROM MOVS WHERE Nro > 2"), 3);
    // A statement that affects no rows reports -1.
    EXPECT_EQ(Ejecutar(cnn, "ALTER TABLE MOVS DISABLE TRIGGER ALL"), -1);
    std::int32_t n = 0;
    // A row-returning statement yields a recordset, and the affected count comes back as -1.
    auto rs = cnn.Execute("SELECT COUNT(*) AS n FROM MOVS", n);
    ASSERT_TRUE(rs);
    EXPECT_EQ(n, -1);
    EXPECT_EQ((*rs)["n"], Variant(0));
}

TEST_P(Suite, TransactionsNestAndRollBack) {
    cnn.BeginTrans();
    Ejecutar(cnn, "INSERT INTO MOVS VALUES (1, 'a')");
    Ejecutar(cnn, "BEGIN TRANSACTION");
    Ejecutar(cnn, "INSERT INTO MOVS VALUES (2, 'b')");
    // Only the level drops; the rollback on the next line undoes both inserts.
    Ejecutar(cnn, "COMMIT TRANSACTION");  // inner level: nothing is committed yet
    cnn.RollbackTrans();
    EXPECT_EQ(Contar(cnn, "MOVS"), 0);

    cnn.BeginTrans();
    Ejecutar(cnn, "INSERT INTO MOVS VALUES (3, 'c')");
    cnn.CommitTrans();
    EXPECT_EQ(Contar(cnn, "MOVS"), 1);

    // With no transaction open, CommitTrans fails with native 3902 and a ROLLBACK statement with
    // 3903.
    auto e = Falla([&] { cnn.CommitTrans(); });
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].NativeError, 3902);
    e = Falla([&] { Ejecutar(cnn, "ROLLBACK TRANSACTION"); });
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e[0].NativeError, 3903);
}

TEST_P(Suite, SchemaRowsets) {
    auto tablas = cnn.OpenSchema(adSchemaTables);
    std::vector<std::string> vistas;
    while (!tablas->EOF()) {
        vistas.push_back((*tablas)["TABLE_NAME"].Texto() + ":" + (*tablas)["TABLE_TYPE"].Texto());
        tablas->MoveNext();
    }
    // The rowset lists tables and views sorted by name, with a view typed VIEW.
    EXPECT_EQ(vistas, (std::vector<std::string>{"CLIENTES:TABLE", "MOVS:TABLE", "V_CLIENTES:VIEW"}));

    // The restrictions are catalog, schema, table and column. An empty Variant leaves one open,
    // and names match regardless of case. Columns come back in declaration order.
    auto columnas = cnn.OpenSchema(adSchemaColumns, {Variant("prueba"), Variant(), Variant("clientes"), Variant()});
    std::vector<std::string> nombres;
    while (!columnas->EOF()) {
        nombres.push_back((*columnas)["COLUMN_NAME"].Texto());
        columnas->MoveNext();
    }
    EXPECT_EQ(nombres, (std::vector<std::string>{"Codigo", "Nombre", "Alta", "Saldo", "Tasa", "Activo", "Notas"}));

    // The column restriction also ignores case: detalle finds Detalle, second in MOVS, with length
    // 10.
    auto una = cnn.OpenSchema(adSchemaColumns, {Variant(), Variant(), Variant("MOVS"), Variant("detalle")});
    ASSERT_FALSE(una->EOF());
    EXPECT_EQ((*una)["CHARACTER_MAXIMUM_LENGTH"], Variant(10));
    EXPECT_EQ((*una)["ORDINAL_POSITION"], Variant(2));

    // An unknown table, another catalog and an empty table name each give an empty rowset, not an
    // error.
    for (auto r : {std::vector<Variant>{Variant(), Variant(), Variant("NO_EXISTE"), Variant()},
                   std::vector<Variant>{Variant("OTRA_BASE"), Variant(), Variant("CLIENTES"), Variant()},
                   std::vector<Variant>{Variant(), Variant(), Variant(""), Variant()}}) {
        auto x = cnn.OpenSchema(adSchemaColumns, r);
        EXPECT_TRUE(x->BOF() && x->EOF());
    }
    // An unknown schema kind fails with 3251, the number read-only writes gave above.
    EXPECT_EQ(NumeroDeError([&] { cnn.OpenSchema(99); }), 3251);
}

TEST_P(Suite, DatesAndTextCompareLikeSqlServer) {
    // The text '15/03/2024' compares equal to the stored date of A, and the February range matches
    // only B, at 10:30.
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE Alta = '15/03/2024'"), 1);
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE Alta >= '01/02/2024' AND Alta < '01/03/2024'"), 1);
    EXPECT_EQ(Contar(cnn, "CLIENTES WHERE Nombre = 'JUAN'"), 1);
    EXPECT_EQ(Contar(cnn, "CLIENTES with(nolock)  WHERE LTRIM(RTRIM(Nombre)) ='Juan'"), 1);
    EXPECT_EQ(Consultar(cnn, "SELECT TOP 1 Codigo FROM CLIENTES ORDER BY Codigo DESC")[0][0], Variant("C"));
    // LEN ignores trailing blanks: 'ab  ' gives 2.
    EXPECT_EQ(Consultar(cnn, "SELECT LEN('ab  ') AS n")[0][0], Variant(2));
    // The time part is kept, so C reads back as 08:15.
    Ejecutar(cnn, "UPDATE CLIENTES SET Alta = '20/05/2024 08:15' WHERE Codigo = 'C'");
    EXPECT_EQ(Consultar(cnn, "SELECT Alta FROM CLIENTES WHERE Codigo = 'C'")[0][0], Variant(FechaHora{2024, 5, 20, 8, 15, 0}));
}

TEST_P(Suite, ClosedConnection) {
    Connection otra;
    // A connection never opened fails with ObjectClosed on Execute but with ConnectionUnusable
    // when a Recordset opens on it.
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(otra, "SELECT 1"); }), hr::ObjectClosed);
    Recordset rs;
    EXPECT_EQ(NumeroDeError([&] { rs.Open("SELECT 1", otra); }), hr::ConnectionUnusable);
    EXPECT_EQ(NumeroDeError([&] { otra.Close(); }), hr::ObjectClosed);
    EXPECT_EQ(NumeroDeError([&] { otra.BeginTrans(); }), hr::ObjectClosed);
    EXPECT_EQ(otra.State(), adStateClosed);

    // Opening an already open connection fails, and the connection stays open with its original
    // string.
    EXPECT_EQ(NumeroDeError([&] { cnn.Open(Cadena("PRUEBA")); }), hr::ObjectOpen);
    EXPECT_TRUE(cnn.GetErrors().Empty()) << "3705 leaves the collection empty";
    EXPECT_EQ(cnn.State(), adStateOpen);
    EXPECT_EQ(cnn.ConnectionString(), Cadena("PRUEBA"));
    // Both providers report the same Dbms.
    EXPECT_EQ(cnn.Dbms(), "SQLite");
    cnn.Close();
    // After Close, the connection fails like one that was never opened.
    EXPECT_EQ(NumeroDeError([&] { Ejecutar(cnn, "SELECT 1"); }), hr::ObjectClosed);
}

// Each TEST_P runs once per value listed here. The ODBC value exists only when IXO_CON_ODBC is
// defined.
INSTANTIATE_TEST_SUITE_P(Proveedores, Suite,
                         ::testing::Values(Proveedor{"sqlite", false}
#ifdef IXO_CON_ODBC
                                           ,
                                           Proveedor{"odbc_sqlite", true}
#endif
                                           ),
                         NombreProveedor);
