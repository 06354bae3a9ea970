// Writing through the schema: views that take inserts, the statements the program sends, the
// keys that refuse a second copy, and what the restricted views hide.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "ayuda.h"
#include "common/errores.h"
#include "empresa_fixture.h"

namespace ixo::test {
namespace {

using namespace esquema_ayuda;
using esquema::Dato;

// A value of the column's declared type, distinct per column and per round (k), so that a
// trigger that drops or swaps a column shows up.
Dato ValorDePrueba(const Columna& c, std::size_t i, int k) {
    // The type is compared upper-cased, while the column keeps its declared spelling.
    const std::string tipo = Mayus(c.tipo);
    if (Mayus(c.nombre) == "CONFIDENCIAL") return std::int64_t{0};  // stays visible through SS_ views
    // VARCHAR values are sized to the declared length, so the insert tests triggers rather than
    // length limits.
    if (auto n = LargoDeclarado(tipo)) {
        // A one-character column gets a letter that varies with column and round. For example, i =
        // 2 and k = 1 give 'A' + 9, which is 'J'.
        if (*n == 1) return std::string(1, static_cast<char>('A' + (i + static_cast<std::size_t>(k) * 7) % 26));
        // Longer columns get the round, a "v" and the column index, cut to n. For example, k = 1
        // and i = 12 give "1v12".
        return (std::to_string(k) + "v" + std::to_string(i)).substr(0, static_cast<std::size_t>(*n));
    }
    // For example, round 1 and column 4 give 105, so each column and each round holds a different
    // number.
    if (tipo == "INT" || tipo == "SMALLINT") return std::int64_t(100 * k + static_cast<int>(i) + 1);
    // The flag flips between round 0 and round 1, so an UPDATE trigger that skips it is caught.
    if (tipo == "BIT") return std::int64_t{k == 0 ? 1 : 0};
    // The .25 fraction shows whether the decimal part survives the trigger.
    if (tipo.rfind("DECIMAL", 0) == 0) return 100.0 * k + static_cast<double>(i) + 0.25;
    if (tipo == "DATETIME") {
        char f[32];
        // Month is k + 1 and day is i % 28 + 1, so every date is valid. For example, k = 0 and i =
        // 30 give "2024-01-03 00:00:00".
        std::snprintf(f, sizeof f, "2024-%02d-%02d 00:00:00", k + 1, static_cast<int>(i % 28) + 1);
        return std::string(f);
    }
    // Any other type, such as TEXT, gets a text like "0t5".
    return std::to_string(k) + "t" + std::to_string(i);
}

// Turns an expected value into the text that comprobar compares against.
std::string ComoTexto(const Dato& d) {
    if (auto* n = std::get_if<std::int64_t>(&d)) return std::to_string(*n);
    if (auto* x = std::get_if<double>(&d)) {
        char f[32];
        // Doubles are printed with two decimals, matching TextoDe for DECIMAL columns.
        std::snprintf(f, sizeof f, "%.2f", *x);
        return f;
    }
    if (auto* s = std::get_if<std::string>(&d)) return *s;
    // Any other Dato alternative prints as "NULL", which is what TextoDe gives an absent value.
    return "NULL";
}

// Turns a value read back from the base table into comparable text.
std::string TextoDe(const std::optional<std::string>& v, const Columna& c) {
    if (!v) return "NULL";
    // DECIMAL columns are parsed and reprinted with two decimals, so 100.25 compares equal to
    // ComoTexto's "100.25" however the value was returned.
    if (Mayus(c.tipo).rfind("DECIMAL", 0) == 0) {
        char f[32];
        std::snprintf(f, sizeof f, "%.2f", std::stod(*v));
        return f;
    }
    return *v;
}

// True only when exactly one trigger on the view has "INSTEAD OF <action> " in its SQL. No such
// trigger, or two, gives false.
bool TieneDisparador(esquema::BaseSqlite& b, const std::string& vista, const std::string& accion) {
    return b.Contar("sqlite_master", "type = 'trigger' AND tbl_name = '" + vista + "' AND sql LIKE '%INSTEAD OF " +
                                         accion + " %'") == 1;
}

// Every view with an INSTEAD OF INSERT trigger: every column written through the view lands in
// its base table, an UPDATE through the view rewrites every column, a DELETE removes the row.
TEST(EsquemaEscritura, LasVistasQueAceptanEscriturasLlevanCadaColumnaASuTabla) {
    // Every view found is exercised on the same base, so each base table must be empty again
    // before the next view.
    BaseEmpresa base;
    auto& b = base.Empresa();
    std::set<std::string> probadas;
    // tbl_name of an INSTEAD OF trigger is the view it belongs to, so this lists every view that
    // accepts inserts.
    for (auto& v : b.Filas("SELECT DISTINCT tbl_name FROM sqlite_master WHERE type = 'trigger' "
                           "AND sql LIKE '%INSTEAD OF INSERT%'")) {
        const std::string vista = *v[0];
        SCOPED_TRACE(vista);
        std::smatch m;
        // The view's CREATE statement is taken from sqlite_master.
        const std::string def = *b.Valor("SELECT sql FROM sqlite_master WHERE name = ?", {vista});
        // The first word after FROM in the view's SQL is taken as its base table.
        ASSERT_TRUE(std::regex_search(def, m, std::regex(R"(FROM\s+(\w+))", std::regex::icase)));
        const std::string tabla = m[1];
        // The base table must start empty, so that comprobar's single-row check sees only the row
        // written in this round.
        ASSERT_EQ(b.Contar(tabla), 0);

        // Writable columns: the base table's own, without generated columns and the identity.
        std::vector<Columna> cols;
        for (auto& c : Columnas(b, tabla))
            if (!(Mayus(c.nombre) == "ID" && Mayus(c.tipo) == "INTEGER")) cols.push_back(c);
        // Names are bracketed so that columns such as "numero asiento" and "DEBE-HABER" can be
        // written in the statements.
        std::string lista, marcas, asignaciones, seleccion;
        for (auto& c : cols) {
            const std::string n = "[" + c.nombre + "]";
            lista += (lista.empty() ? "" : ", ") + n;
            marcas += marcas.empty() ? "?" : ", ?";
            asignaciones += (asignaciones.empty() ? "" : ", ") + n + " = ?";
            seleccion += (seleccion.empty() ? "" : ", ") + n;
        }
        // valores(k) gives one value per writable column for round k, in the order of cols.
        auto valores = [&](int k) {
            std::vector<Dato> v;
            for (std::size_t i = 0; i < cols.size(); ++i) v.push_back(ValorDePrueba(cols[i], i, k));
            return v;
        };
        // Reads the base table directly rather than the view, so a column the trigger drops or
        // swaps shows up.
        auto comprobar = [&](int k) {
            auto filas = b.Filas("SELECT " + seleccion + " FROM " + tabla);
            ASSERT_EQ(filas.size(), 1u);
            auto esperado = valores(k);
            for (std::size_t i = 0; i < cols.size(); ++i)
                EXPECT_EQ(TextoDe(filas[0][i], cols[i]), ComoTexto(esperado[i])) << cols[i].nombre << " round " << k;
        };

        // The insert goes through the view with every writable column.
        b.Ejecutar("INSERT INTO " + vista + " (" + lista + ") VALUES (" + marcas + ")", valores(0));
        comprobar(0);
        // The UPDATE has no WHERE, so it rewrites every column of the single row with round 1
        // values. comprobar(1) then catches any column the trigger leaves out.
        if (TieneDisparador(b, vista, "UPDATE")) {
            auto v = valores(1);
            b.Ejecutar("UPDATE " + vista + " SET " + asignaciones, v);
            comprobar(1);
        }
        // A DELETE trigger must empty the base table. Without one, the table is cleared directly
        // so that the check at the top holds for the next view over the same table.
        if (TieneDisparador(b, vista, "DELETE")) {
            b.Ejecutar("DELETE FROM " + vista);
            EXPECT_EQ(b.Contar(tabla), 0);
        } else {
            b.Ejecutar("DELETE FROM " + tabla);
        }
        // Names are stored upper-cased, so "V_TA_Cajas" counts as V_TA_CAJAS in the check below.
        probadas.insert(Mayus(vista));
    }
    // The views the program itself writes to, and the restricted views it may write through.
    for (const char* v : {"V_MV_CPTE_ELECTRONICOS", "V_MV_CPTEACCIONES", "V_TA_CAJAS", "SS_MV_ASIENTOS",
                          "SS_MA_CUENTAS", "SS_V_TA_CAJAS", "V_TA_UNIDADNEGOCIO", "V_TA_INPUT_VENTAS"})
        EXPECT_TRUE(probadas.count(v)) << v << " takes no inserts";
}

// A view column left out of an INSERT reaches the trigger as Null; the base defaults still apply.
TEST(EsquemaEscritura, UnaColumnaOmitidaEnLaVistaTomaElValorPorDefecto) {
    // A fresh base holds only the three rows written here.
    BaseEmpresa base;
    // CONFIDENCIAL is not given, and it must come out as 0 in TA_CAJAS.
    base.Ejecutar("INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   3','CAJA 3')");
    // Periodo and Tipo_Reg are omitted through the restricted view. They must come out as 0 and as
    // an empty text, so the concatenation reads "0||".
    base.Ejecutar("INSERT INTO SS_MV_ASIENTOS (MES_OPERATIVO, Secuencia, [numero asiento]) VALUES (3, 1, 1)");
    // IdComplemento is omitted and must default to 0.
    base.Ejecutar("INSERT INTO V_MV_CPTEACCIONES (TC) VALUES ('')");
    EXPECT_EQ(base.Valor("SELECT CONFIDENCIAL FROM TA_CAJAS"), "0");
    EXPECT_EQ(base.Valor("SELECT Periodo || '|' || Tipo_Reg || '|' FROM MV_ASIENTOS"), "0||");
    EXPECT_EQ(base.Valor("SELECT IdComplemento FROM MV_CPTEACCIONES"), "0");
}

// The statements the program sends, with the SQL Server hints the embedded provider removes
// (WITH(NOLOCK), TOP) already removed, and what each must leave or find.
struct SentenciaDelPrograma {
    // A label for the trace.
    const char* nombre;
    // Statements run before the one under test, to set up the rows it needs.
    std::vector<std::string> preparar;
    // The statement under test. When it is empty, the case checks only the query against the
    // prepared rows.
    std::string sentencia;
    // A query whose first value is compared with esperado.
    std::string consulta;
    // The expected first value, compared through std::optional so that a missing row fails the
    // comparison.
    std::optional<std::string> esperado;
};

// Builds one line of entry 7 of month 3, period 2024, for voucher FC 0001-00000123 A.
std::string LineaAsiento(int secuencia, const std::string& cuenta, const std::string& dh, const std::string& importe) {
    // The first line carries the header columns (CabCuenta, CabNombre, the LIVA_ totals). The
    // later lines carry only the columns of a continuation line.
    if (secuencia == 1)
        return "INSERT INTO MV_ASIENTOS (Fecha,FechaSubDiario,MES_OPERATIVO,Periodo,tc,Sucursal,Numero,letra,"
               "CABIMPORTE,Tipo_Reg,Cuenta,Secuencia,[numero asiento],DETALLE,CabCuenta,CabNombre,CabCUIT,"
               "CabCondIVA,LIVA_TIPO,LIVA_TOTAL,LIVA_IMPNETONGRAV,LIVA_IMPNETOGRAV,LIVA_ImpIVA,LIVA_ImpIVA2,"
               "LIVA_ImpIVA3,LIVA_ImpIVA4,LIVA_ALICIVA,LIVA_IMPIVAREC,LIVA_ALICIVAREC,LIVA_RET_GANANCIAS,"
               "LIVA_RET_IBTOS,LIVA_RET_PERC,[DEBE-HABER],Importe,Moneda,Cotizacion,idcajas,FechaHora_Grabacion,"
               "usuario_logeado,UNegocio,IDMOTIVO) VALUES ('15/03/2024','15/03/2024',3,'2024','FC','0001',"
               "'00000123','A',121,'','" + cuenta + "',1,7,'','" + cuenta + "','ACME SA','30712345671','   1',"
               "'VENTAS',121,0,100,21,0,0,0,21,0,0,0,0,0,'" + dh + "'," + importe + ",'   1',1,'   1',"
               "'15/03/24 14:05','OPERADOR','   1','   1')";
    // For example, LineaAsiento(2, "21201", "H", "21") writes Secuencia 2 with an Importe of 21 on
    // the credit side.
    return "INSERT INTO MV_ASIENTOS (Cuenta,Secuencia,MES_OPERATIVO,[numero asiento],Fecha,DETALLE,tc,Sucursal,"
           "Numero,letra,[DEBE-HABER],Importe,Moneda,Cotizacion,CABIMPORTE,Periodo,Tipo_Reg,FechaSubDiario,idcajas,"
           "FechaHora_Grabacion,usuario_logeado,UNegocio,IDMOTIVO) VALUES ('" + cuenta + "'," +
           std::to_string(secuencia) + ",3,7,'15/03/2024','','FC','0001','00000123','A','" + dh + "'," + importe +
           ",'   1',1,121,'2024','','15/03/2024','   1','15/03/24 14:05','OPERADOR','   1','   1')";
}

// Each statement the program sends must work against the schema, with each case's expected result.
TEST(EsquemaEscritura, LasSentenciasDelProgramaFuncionanSobreElEsquema) {
    // A complete voucher row written through the view, as the program records it.
    const std::string kComprobante =
        "INSERT INTO V_MV_CPTE_ELECTRONICOS (IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, "
        "Nro_Doc, Tipo_Cpte,Punto_Vta,Cpte_Desde,Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,"
        "Imp_Impuestos_Rni,Imp_OPExentas,Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, "
        "VtoCAE) VALUES ('74123456789012',1,0,'FC','000100000123A',80,'30712345671',1,1,'123','123',121,0,100,0,0,"
        "0,'01/01/1900','01/01/1900','01/01/1900','15/03/2024','A','','74123456789012','','25/03/2024')";
    // The program sends the three lines as one batch split by line breaks; the provider runs them
    // one by one, as these separators do.
    const std::string kAsiento = LineaAsiento(1, "11201001", "D", "121") + ";\r\n" +
                                 LineaAsiento(2, "21201", "H", "21") + ";\r\n" + LineaAsiento(3, "43101", "H", "100");
    // Some expectations follow from shared data. The stamp case counts 3 because every line of
    // kAsiento shares the same voucher key. The lookups of 'juan ' and 'JUAN' expect to find
    // 'juan', so those comparisons must ignore trailing blanks and letter case.
    const std::vector<SentenciaDelPrograma> kCasos = {
        {"voucher row: its key comes from IdComprobante",
         {},
         kComprobante,
         "SELECT SUCURSAL || NUMERO || LETRA || '|' || Punto_Vta || '|' || Cpte_Desde FROM MV_CPTE_ELECTRONICOS",
         "000100000123A|1|123"},
        {"voucher found by its CAE as the list does",
         {kComprobante},
         "",
         "select count(*) from v_mv_cpte_electronicos where idrequerimiento = '74123456789012'",
         "1"},
        {"three entry lines, first line found as the list does",
         {},
         kAsiento,
         "select count(*) from MV_ASIENTOS where TC = 'FC' AND SUCURSAL='0001' AND NUMERO='00000123' "
         "AND LETRA='A' AND SECUENCIA=1",
         "1"},
        {"next entry number reads the recorded entry",
         {kAsiento},
         "",
         "SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WHERE MES_OPERATIVO = 3 AND "
         "(TIPO_REG = '\xC3\xBFRS' OR TIPO_REG = '') AND PERIODO = 2024",
         "7"},
        {"existing entry stamped with the CAE",
         {kAsiento},
         "UPDATE MV_ASIENTOS SET NROCAI='74123456789012', FHVTOCAI='25/03/2024' WHERE TC='FC' AND SUCURSAL='0001' "
         "AND NUMERO='00000123' AND LETRA='A' ",
         "SELECT COUNT(*) FROM MV_ASIENTOS WHERE NROCAI = '74123456789012'",
         "3"},
        {"missing cash register created through the administration name",
         {},
         "INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   3','CAJA 3')",
         "SELECT Descripcion FROM V_TA_Cajas WHERE LTRIM(RTRIM(IdCajas)) ='3' ",
         "CAJA 3"},
        {"failed log-in try in the action log",
         {},
         " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER,"
         "Proceso,ProcesoLote,Cuenta) VALUES ('    ','',0,'A','15/03/2024 14:05:07','juan','PC1',"
         "'Intento de inicio de sesion fallido','consultaixo ','','')",
         "SELECT SYSTEMUSER FROM MV_CPTEACCIONES WHERE Tipo_accion = 'A'",
         "Intento de inicio de sesion fallido"},
        {"access row of a user named null",
         {},
         "INSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
         "VALUES ('PC1',Null,'CONSULTAIXO','','15/03/24 14:05',Null)",
         "SELECT COUNT(*) FROM Control_Acceso WHERE Usuario IS NULL",
         "1"},
        {"task lookup sends the user name with a trailing blank",
         {"INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('M01', 'CONSULTAIXO.EXE', 'Consulta de comprobantes')",
          "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('juan', 'M01')"},
         "",
         "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS INNER JOIN "
         "TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'juan ') AND (TA_MENU.Proceso "
         "LIKE '%consultaixo%')",
         "juan"},
        {"configuration key read in the caller's spelling",
         {"INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', 'TITULOCLIENTES', '1120')"},
         "",
         "SELECT VALOR, valoraux FROM ta_configuracion WHERE CLAVE = 'TituloClientes'",
         "1120"},
        {"user found whatever the letter case typed",
         {"INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA, Password) VALUES ('juan', 'QUOR', 'x')"},
         "",
         "SELECT COUNT(*) FROM TA_USUARIOS WHERE NOMBRE = 'JUAN' AND SISTEMA IN ('zi000ro','QUOR')",
         "1"},
        {"marking an account as customer makes the customers table show it",
         {"INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('11201099', 'CLIENTE NUEVO')"},
         "UPDATE MA_CUENTAS SET TIPOVISTA = 'CL' WHERE CODIGO = '11201099' ",
         "SELECT razon_social FROM VT_CLIENTES WHERE CODIGO = '11201099'",
         "CLIENTE NUEVO"},
        {"business unit read by its trimmed code",
         {"INSERT INTO V_TA_UNIDADNEGOCIO (Codigo, usaixo, Cuit) VALUES ('   1', 1, '30-71234567-1')"},
         "",
         "SELECT Cuit FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(Codigo)='1'",
         "30-71234567-1"},
        {"sales posting settings of reason 1",
         {"INSERT INTO V_TA_INPUT_VENTAS (IdMotivoVta, repuestos, DFI_IVARI) VALUES ('   1', '41101', '21202')"},
         "",
         "SELECT repuestos || '|' || DFI_IVARI FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' LIMIT 1",
         "41101|21202"},
    };
    // Each case gets a fresh base, so no case sees rows left by another.
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        BaseEmpresa base;
        for (const auto& p : c.preparar) base.Ejecutar(p);
        // An empty statement means the case only runs its query.
        if (!c.sentencia.empty()) base.Ejecutar(c.sentencia);
        // Only the first column of the first row is compared.
        EXPECT_EQ(base.Valor(c.consulta), c.esperado);
    }
}

// Marking an account that already is a customer, or whose customer row exists, adds nothing.
TEST(EsquemaEscritura, MarcarUnaCuentaComoClienteNoDuplicaElCliente) {
    // One customer created together with its account.
    BaseEmpresa base;
    base.AgregarCliente("11201001", "ACME SA", "30-71234567-1");
    // An account with no customer row yet.
    base.AgregarCuenta("11201002", "OTRA");
    // A customer row already exists for 11201002 before its account is marked.
    base.Ejecutar("INSERT INTO VT_CLIENTES (Codigo, razon_social) VALUES ('11201002', 'OTRA SRL')");
    // Every account is marked as a customer twice. Neither pass may add a second customer row.
    base.Ejecutar("UPDATE MA_CUENTAS SET TIPOVISTA = 'CL'");
    base.Ejecutar("UPDATE MA_CUENTAS SET TIPOVISTA = 'CL'");
    // Only the two customer rows remain.
    EXPECT_EQ(base.Contar("VT_CLIENTES"), 2);
    // The existing name, OTRA SRL, is kept instead of being replaced by the account's description.
    EXPECT_EQ(base.Valor("SELECT razon_social FROM VT_CLIENTES WHERE Codigo = '11201002'"), "OTRA SRL");
}

// A pair of inserts. falla is true when the second insert must be refused as a duplicate.
struct Duplicado {
    const char* nombre;
    std::string primera;
    std::string segunda;
    bool falla;
};

// The same text goes into IdRequerimiento and CAE. The voucher key comes from TC and
// IdComprobante.
std::string Comprobante(const std::string& tc, const std::string& id, const std::string& cae) {
    return "INSERT INTO V_MV_CPTE_ELECTRONICOS (IdRequerimiento, TC, IdComprobante, CAE) VALUES ('" + cae + "', '" +
           tc + "', '" + id + "', '" + cae + "')";
}

// A minimal entry line. The key cases vary period, month, Tipo_Reg, entry number and sequence one
// at a time.
std::string Linea(int periodo, int mes, const std::string& tipoReg, int numero, int secuencia) {
    return "INSERT INTO MV_ASIENTOS (Periodo, MES_OPERATIVO, Tipo_Reg, [numero asiento], Secuencia, Importe) "
           "VALUES (" + std::to_string(periodo) + ", " + std::to_string(mes) + ", '" + tipoReg + "', " +
           std::to_string(numero) + ", " + std::to_string(secuencia) + ", 1)";
}

// A configuration row with a fixed value, so that only group and key vary.
std::string Configuracion(const std::string& grupo, const std::string& clave) {
    return "INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('" + grupo + "', '" + clave + "', 'x')";
}

// The second statement of each pair fails with a duplicate key exactly when the suite's keys say so.
TEST(EsquemaEscritura, LasClavesRechazanSoloLaSegundaCopia) {
    // The cases that expect a refusal include the ones that differ only in letter case ('fc',
    // 'periodo', 'JUAN'). A different point of sale, 0002 in place of 0001, is accepted.
    const std::vector<Duplicado> kCasos = {
        {"same voucher recorded twice", Comprobante("FC", "000100000123A", "1"), Comprobante("FC", "000100000123A", "1"), true},
        {"same voucher key under another CAE", Comprobante("FC", "000100000123A", "1"), Comprobante("FC", "000100000123A", "2"), true},
        {"same voucher key in other letter case", Comprobante("FC", "000100000123A", "1"), Comprobante("fc", "000100000123a", "2"), true},
        {"same number with another letter", Comprobante("FC", "000100000123A", "1"), Comprobante("FC", "000100000123B", "2"), false},
        {"same number of another voucher type", Comprobante("FC", "000100000123A", "1"), Comprobante("NC", "000100000123A", "2"), false},
        {"same number at another point of sale", Comprobante("FC", "000100000123A", "1"), Comprobante("FC", "000200000123A", "2"), false},
        {"entry line written twice", Linea(2024, 3, "", 7, 1), Linea(2024, 3, "", 7, 1), true},
        {"next line of the same entry", Linea(2024, 3, "", 7, 1), Linea(2024, 3, "", 7, 2), false},
        {"same entry number in another month", Linea(2024, 3, "", 7, 1), Linea(2024, 4, "", 7, 1), false},
        {"same entry number in another period", Linea(2024, 3, "", 7, 1), Linea(2025, 3, "", 7, 1), false},
        {"same entry number of another record type", Linea(2024, 3, "", 7, 1), Linea(2024, 3, "AP", 7, 1), false},
        {"cost-centre line written twice",
         "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], SECUENCIA, CCOSTO) VALUES (2024, 3, 8, 1, 'ADM')",
         "INSERT INTO MV_ASIENTOSCCOSTO (PERIODO, MES_OPERATIVO, [NUMERO ASIENTO], SECUENCIA, CCOSTO) VALUES (2024, 3, 8, 1, 'ADM')",
         true},
        {"configuration key twice in its group", Configuracion("DATOS", "PERIODO"), Configuracion("DATOS", "periodo"), true},
        {"configuration key in another group", Configuracion("DATOS", "PERIODO"), Configuracion("OTRO", "PERIODO"), false},
        {"user twice in one system",
         "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('juan', 'QUOR')",
         "INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('JUAN', 'QUOR')", true},
        {"cash register twice through its view",
         "INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   3','CAJA 3')",
         "INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('   3','CAJA 3')", true},
        {"customer twice", "INSERT INTO VT_CLIENTES (Codigo) VALUES ('11201001')",
         "INSERT INTO VT_CLIENTES (Codigo) VALUES ('11201001')", true},
        {"account twice", "INSERT INTO MA_CUENTAS (CODIGO) VALUES ('43101')",
         "INSERT INTO MA_CUENTAS (CODIGO) VALUES ('43101')", true},
    };
    // A fresh base per case, so the first insert is the only row before the second one.
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        BaseEmpresa base;
        base.Ejecutar(c.primera);
        // An accepted second copy must not throw at all.
        if (!c.falla) {
            EXPECT_NO_THROW(base.Ejecutar(c.segunda));
            continue;
        }
        // total_changes() counts every row changed on this connection, including rows changed by
        // triggers.
        const auto antes = base.Valor("SELECT total_changes()");
        try {
            base.Ejecutar(c.segunda);
            ADD_FAILURE() << "second copy accepted";
        } catch (const ErrorEjecucion& e) {
            // The refusal must carry SQLite's UNIQUE constraint message. A failure of any other
            // kind, such as NOT NULL, does not pass.
            EXPECT_NE(e.Datos().Descripcion.find("UNIQUE constraint failed"), std::string::npos) << e.what();
        }
        // An unchanged count shows that the refused statement, triggers included, left no row
        // behind.
        EXPECT_EQ(base.Valor("SELECT total_changes()"), antes) << "the failed statement wrote something";
    }
}

// A fresh base per test holds some confidential and some ordinary rows in each table that has a
// restricted view.
class EsquemaRestringido : public ::testing::Test {
protected:
    // Two entries of March: entry 1 on ordinary accounts, entry 2 touching the confidential 99901.
    void SetUp() override {
        // The fourth argument, given as true only for 99901, marks that account as confidential.
        base.AgregarCuenta("11201001", "ACME SA", "CL");
        base.AgregarCuenta("43101", "VENTAS");
        base.AgregarCuenta("99901", "RESERVADA", "", true);
        // Four lines in total: entries 1 and 2, each with sequences 1 and 2.
        base.Ejecutar(Linea(2024, 3, "", 1, 1) + ";" + Linea(2024, 3, "", 1, 2) + ";" + Linea(2024, 3, "", 2, 1) + ";" +
                      Linea(2024, 3, "", 2, 2));
        // Every line gets an ordinary account, 11201001 on sequence 1 and 43101 on sequence 2, and
        // TC 'FC'.
        base.Ejecutar("UPDATE MV_ASIENTOS SET Cuenta = CASE WHEN Secuencia = 1 THEN '11201001' ELSE '43101' END, "
                      "tc = 'FC'");
        // Only the second line of entry 2 is moved to the confidential account.
        base.Ejecutar("UPDATE MV_ASIENTOS SET Cuenta = '99901' WHERE [numero asiento] = 2 AND Secuencia = 2");
        base.AgregarCaja("   1", "CAJA 1");
        // The true argument marks register 2 as confidential.
        base.AgregarCaja("   2", "CAJA GERENCIA", true);
        // In each table, id '   2' or account 99901 is the confidential row, and id '   1' or
        // account 43101 is the visible one.
        base.Ejecutar("INSERT INTO TA_DEPOSITO (IdDeposito, CONFIDENCIAL) VALUES ('   1', 0), ('   2', 1);"
                      "INSERT INTO TA_FAMILIAS (IdFamilia, CONFIDENCIAL) VALUES ('   1', 0), ('   2', 1);"
                      "INSERT INTO AC_CUENTASDIARIO (CUENTA, FECHA) VALUES ('43101', '2024-03-15'), ('99901', '2024-03-15');"
                      "INSERT INTO AC_CUENTASDIARIO_CCOSTO (CUENTA, FECHA, CCOSTO) VALUES ('43101', '2024-03-15', 'ADM'),"
                      " ('99901', '2024-03-15', 'ADM')");
    }
    // Google Test builds the fixture again for each test, so each test starts from this same data.
    BaseEmpresa base;
};

// Each restricted view must hide its confidential rows and nothing else.
TEST_F(EsquemaRestringido, CadaVistaOcultaLoConfidencial) {
    struct Caso {
        const char* vista;
        // A condition that every visible row must satisfy.
        const char* visible;  // the rows that must remain, as a condition
        // The number of rows that must stay visible.
        std::int64_t filas;
    };
    const Caso kCasos[] = {
        {"SS_MA_CUENTAS", "CODIGO IN ('11201001', '43101')", 2},
        {"SS_MV_ASIENTOS", "[numero asiento] = 1", 2},  // entry 2 hidden whole, also its ordinary line
        {"SS_V_TA_CAJAS", "IdCajas = '   1'", 1},
        {"SS_V_TA_DEPOSITO", "IdDeposito = '   1'", 1},
        {"SS_V_TA_FAMILIAS", "IdFamilia = '   1'", 1},
        {"SS_AC_CUENTASDIARIO", "CUENTA = '43101'", 1},
        {"SS_AC_CUENTAS_DIARIO_CCOSTO", "CUENTA = '43101'", 1},
    };
    for (const auto& c : kCasos) {
        SCOPED_TRACE(c.vista);
        // The total number of rows the view shows.
        EXPECT_EQ(base.Contar(c.vista), c.filas);
        // Since this count equals the total, every shown row satisfies the condition, and there
        // are exactly filas of them.
        EXPECT_EQ(base.Contar(c.vista, c.visible), c.filas);
    }
}

// The stamp of an existing entry, sent to the restricted view, reaches only what the view shows.
TEST_F(EsquemaRestringido, UnaActualizacionPorLaVistaSoloAlcanzaLoVisible) {
    // TC = 'FC' matches all four lines, but the view shows only entry 1.
    base.Ejecutar("UPDATE SS_MV_ASIENTOS SET NROCAI='74123456789012', FHVTOCAI='25/03/2024' WHERE TC='FC'");
    // Only entry 1's two lines are stamped.
    EXPECT_EQ(base.Contar("MV_ASIENTOS", "NROCAI = '74123456789012'"), 2);
    // Both lines of entry 2 keep NROCAI empty.
    EXPECT_EQ(base.Contar("MV_ASIENTOS", "NROCAI IS NULL AND [numero asiento] = 2"), 2);
    // A DELETE with no condition through the restricted view removes only the register the view
    // shows.
    base.Ejecutar("DELETE FROM SS_V_TA_CAJAS");
    EXPECT_EQ(base.Contar("TA_CAJAS"), 1) << "the confidential register must survive";
}

}  // namespace
}  // namespace ixo::test
