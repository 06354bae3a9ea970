// The schema as the program meets it: through the embedded provider, with the statements in
// SQL Server's form, dates as 'DD/MM/YYYY' texts, views written through their triggers, and the
// provider's error numbers for what the keys and declared lengths refuse.
#include <gtest/gtest.h>

#include "common/errores.h"
#include "data/platform/connection.h"
#include "empresa_fixture.h"

namespace ixo::test {
namespace {

class EsquemaPorProveedor : public ::testing::Test {
protected:
    void SetUp() override {
        cnn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;Connect Timeout=5;");
    }
    void Ejecutar(const std::string& sql) {
        std::int32_t n = 0;
        cnn.Execute(sql, n);
    }
    // Runs a statement that must fail; returns the native number of the first error.
    std::int32_t Falla(const std::string& sql) {
        std::int32_t n = 0;
        EXPECT_THROW(cnn.Execute(sql, n), ErrorEjecucion) << sql.substr(0, 80);
        return cnn.GetErrors().Empty() ? 0 : cnn.GetErrors().Item(0).NativeError;
    }

    BaseEmpresa base;
    db::Connection cnn;
};

const char* kComprobante =
    "INSERT INTO V_MV_CPTE_ELECTRONICOS (IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, "
    "Tipo_Cpte,Punto_Vta,Cpte_Desde,Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,"
    "Imp_Impuestos_Rni,Imp_OPExentas,Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, VtoCAE) "
    "VALUES ('74123456789012',1,0,'FC','000100000123A',80,'30712345671',1,1,'123','123',121.5,0,100,0,0,0,"
    "'01/01/1900','01/01/1900','01/01/1900','15/03/2024','A','','74123456789012','','25/03/2024')";

TEST_F(EsquemaPorProveedor, ElComprobanteGrabadoPorLaVistaGuardaFechasYClave) {
    Ejecutar(kComprobante);
    EXPECT_EQ(base.Valor("SELECT Fecha_Cpte || '|' || VtoCAE || '|' || Fh_Vto FROM MV_CPTE_ELECTRONICOS"),
              "2024-03-15 00:00:00|2024-03-25 00:00:00|1900-01-01 00:00:00");

    db::Recordset rs;
    rs.Open("select * from v_mv_cpte_electronicos  with(nolock) where idrequerimiento = '74123456789012'", cnn);
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs["Imp_Total"].tipo(), Variant::Tipo::Moneda);
    EXPECT_EQ(rs["Fecha_Cpte"].tipo(), Variant::Tipo::Fecha);
    EXPECT_EQ(rs["SUCURSAL"].Texto() + rs["NUMERO"].Texto() + rs["LETRA"].Texto(), "000100000123A");
}

TEST_F(EsquemaPorProveedor, ElMismoComprobanteDosVecesEsClaveDuplicada) {
    Ejecutar(kComprobante);
    EXPECT_EQ(Falla(kComprobante), db::nativo::ClaveDuplicada);
    EXPECT_EQ(base.Contar("MV_CPTE_ELECTRONICOS"), 1);
}

// A value longer than the view's column is refused as SQL Server refuses it, through the trigger.
TEST_F(EsquemaPorProveedor, UnTextoMasLargoQueLaColumnaSeRechazaTambienPorLaVista) {
    EXPECT_EQ(Falla("INSERT INTO V_TA_Cajas (IDCAJAS,DESCRIPCION) VALUES('12345','CAJA 12345')"), db::nativo::Truncado);
    EXPECT_EQ(base.Contar("TA_CAJAS"), 0);
}

std::string Linea(int secuencia, const std::string& cuenta, const std::string& dh, const std::string& importe) {
    return "INSERT INTO MV_ASIENTOS (Cuenta,Secuencia,MES_OPERATIVO,[numero asiento],Fecha,DETALLE,tc,Sucursal,Numero,"
           "letra,[DEBE-HABER],Importe,Moneda,Cotizacion,CABIMPORTE,Periodo,Tipo_Reg,FechaSubDiario,idcajas,"
           "FechaHora_Grabacion,usuario_logeado,UNegocio,IDMOTIVO) VALUES ('" + cuenta + "'," + std::to_string(secuencia) +
           ",3,7,'15/03/2024','','FC','0001','00000123','A','" + dh + "'," + importe + ",'   1',1,121,'2024','',"
           "'15/03/2024','   1','15/03/24 14:05','OPERADOR','   1','   1')";
}

// The recording's batch: lines joined by CR LF, triggers "disabled" around it, then the lookups
// of the list and of the entry numbering in their own spelling.
TEST_F(EsquemaPorProveedor, ElAsientoDeTresLineasSeGrabaYSeEncuentra) {
    Ejecutar("ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL");
    Ejecutar("\r\n" + Linea(1, "11201001", "D", "121") + "\r\n" + Linea(2, "21201", "H", "21") + "\r\n" +
             Linea(3, "43101", "H", "100"));
    Ejecutar("ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL");
    EXPECT_EQ(base.Valor("SELECT FechaHora_Grabacion FROM MV_ASIENTOS WHERE Secuencia = 1"), "2024-03-15 14:05:00");

    db::Recordset rs;
    rs.Open("select * from MV_ASIENTOS where TC = 'fc' AND SUCURSAL='0001' AND NUMERO='00000123' AND LETRA='A' "
            "AND SECUENCIA=1",
            cnn);
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs["Importe"].tipo(), Variant::Tipo::Moneda);
    rs.Close();
    rs.Open("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WITH(NOLOCK) WHERE MES_OPERATIVO = 3 AND "
            "(TIPO_REG = '\xC3\xBFRS' OR TIPO_REG = '') AND PERIODO = 2024",
            cnn);
    EXPECT_EQ(rs["NRO_ASIENTO"].Texto(), "7");
    rs.Close();

    EXPECT_EQ(Falla(Linea(1, "11201001", "D", "121")), db::nativo::ClaveDuplicada);
    Ejecutar("UPDATE MV_ASIENTOS SET NROCAI='74123456789012', FHVTOCAI='25/03/2024' WHERE TC='FC' AND SUCURSAL='0001' "
             "AND NUMERO='00000123' AND LETRA='A' ");
    EXPECT_EQ(base.Contar("MV_ASIENTOS", "FHVTOCAI = '2024-03-25 00:00:00'"), 3);
}

// What a non-administrator's query reads once the synonym filter has pointed it at SS_MV_ASIENTOS.
TEST_F(EsquemaPorProveedor, LaVistaRestringidaSeLeeComoLaTabla) {
    base.AgregarCuenta("99901", "RESERVADA", "", true);
    Ejecutar(Linea(1, "11201001", "D", "121"));
    db::Recordset rs;
    rs.Open("select * from SS_MV_ASIENTOS where TC = 'FC' AND SUCURSAL='0001' AND NUMERO='00000123' AND LETRA='A' "
            "AND SECUENCIA=1",
            cnn);
    EXPECT_FALSE(rs.EOF());
    rs.Close();
    Ejecutar(Linea(2, "99901", "H", "121"));
    rs.Open("select * from SS_MV_ASIENTOS where TC = 'FC'", cnn);
    EXPECT_TRUE(rs.EOF()) << "an entry touching a confidential account is hidden whole";
}

// The task lookup sends the user name with a trailing blank; user and key lookups ignore case.
TEST_F(EsquemaPorProveedor, LasBusquedasIgnoranMayusculasYBlancosFinales) {
    base.Ejecutar("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('M01', 'CONSULTAIXO', 'Consulta')");
    base.Ejecutar("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('Juan', 'M01')");
    base.AgregarUsuario("juan", "x", false, "QUOR");
    base.Configurar("TituloClientes", "1120");
    const char* kConsultas[] = {
        "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) "
        "INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'JUAN ') AND "
        "(TA_MENU.Proceso LIKE '%consultaixo%')",
        "Select * from ta_usuarios  with(nolock)  where Nombre = 'JUAN' AND SISTEMA IN ('zi000ro','QUOR')",
        "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'TituloClientes'",
    };
    for (const char* q : kConsultas) {
        db::Recordset rs;
        rs.Open(q, cnn);
        EXPECT_FALSE(rs.EOF()) << q;
    }
}

// The error row is added through a recordset (GrabaErrorAux): a full description, a long batch.
void AgregarError(db::Connection& cnn, const std::string& fecha) {
    db::Recordset rs;
    rs.Open("select  top 1 * from AUX_ERR  with(nolock) ", cnn, db::adOpenDynamic, db::adLockOptimistic);
    rs.AddNew();
    rs.Fields("Proceso").SetValue(std::string("consultaixo"));
    rs.Fields("fecha").SetValue(fecha);
    rs.Fields("Error").SetValue(std::int64_t{2627});
    rs.Fields("Descripcion").SetValue(std::string(250, 'x'));
    rs.Fields("Sql").SetValue(std::string(4000, 'y'));
    rs.Update();
    rs.Close();
}

TEST_F(EsquemaPorProveedor, LaFilaDeErrorSeAgregaPorRecordset) {
    AgregarError(cnn, "15/03/2024 14:05");
    EXPECT_EQ(base.Valor("SELECT fecha || '|' || Error || '|' || length(Descripcion) || '|' || length(Sql) FROM AUX_ERR"),
              "2024-03-15 14:05:00|2627|250|4000");
}

// Symptom: GrabaErrorAux writes fecha as "dd/mm/yy hh:mm" through the recordset and the provider
// refuses it (conversion out of range, native 242), so the error row is silently lost. Statements
// carrying the same text convert it; the recordset write path does not read two-digit years yet.
// Enable once the platform reads that form.
TEST_F(EsquemaPorProveedor, LaFilaDeErrorAceptaLaFechaConAnioDeDosCifras) {
    AgregarError(cnn, "15/03/24 14:05");
    EXPECT_EQ(base.Valor("SELECT fecha FROM AUX_ERR"), "2024-03-15 14:05:00");
}

// The lookups by document trim the column, as the program writes them for every voucher of a
// query; their plan must use an index, not read every customer or supplier.
TEST_F(EsquemaPorProveedor, LaBusquedaPorDocumentoRecortadoUsaUnIndice) {
    for (const char* tabla : {"VT_CLIENTES", "VT_PROVEEDORES"}) {
        db::Recordset rs;
        rs.Open(std::string("EXPLAIN QUERY PLAN SELECT TOP 1  * FROM ") + tabla +
                    " with(nolock)  WHERE LTRIM(RTRIM(NUMERO_DOCUMENTO)) ='20234567893'",
                cnn);
        std::string plan;
        for (; !rs.EOF(); rs.MoveNext()) plan += rs["detail"].Texto() + "\n";
        EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << tabla << ": " << plan;
    }
}

}  // namespace
}  // namespace ixo::test
