// Recording vouchers as the main window does, one voucher per iteration: the electronic-voucher
// INSERT of 26 values, the existence reads, the entry lookup through an updatable recordset,
// the triggers "disabled" and the three entry lines as one CR LF batch. The goal: 500 vouchers
// in well under a minute on the embedded store (a few milliseconds each).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/esquema/esquema.h"
#include "data/platform/connection.h"

using namespace ixo::db;

namespace {

// One folder per process id, emptied and recreated, so each benchmark starts from an empty
// database; both benchmarks in this program reuse the same path.
std::filesystem::path CarpetaNueva() {
    auto p = std::filesystem::temp_directory_path() / ("ixo-bench-db-" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// Left-pads with zeros to ancho characters: Num(7, 8) is 00000007.
std::string Num(int n, int ancho) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(ancho) - s.size(), '0') + s;
}

// The 14-character value "7412" + Num(n, 10) is both IdRequerimiento and CAE, and n is both ends
// of the voucher range, so n = 5 gives 74120000000005 and voucher 0001-00000005 A; n must differ
// on each call to keep vouchers apart.
std::string InsertComprobante(int n) {
    std::string cae = "7412" + Num(n, 10);
    return "INSERT INTO V_MV_CPTE_ELECTRONICOS (IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, "
           "Tipo_Cpte,Punto_Vta,Cpte_Desde,Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,"
           "Imp_Impuestos_Rni,Imp_OPExentas,Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, VtoCAE) "
           "VALUES ('" + cae + "',1,0,'FC','0001" + Num(n, 8) + "A',80,'20123456786',1,1,'" + std::to_string(n) + "','" +
           std::to_string(n) + "',121,0,100,0,0,0,'01/01/1900','01/01/1900','01/01/1900','15/03/2024','A','','" + cae +
           "','','25/03/2024')";
}

// One entry line of voucher n; secuencia orders the three lines and n also serves as the entry
// number.
std::string LineaAsiento(int n, int secuencia, const char* cuenta, const char* dh, const char* importe) {
    return "INSERT INTO MV_ASIENTOS (Fecha,FechaSubDiario,MES_OPERATIVO,Periodo,tc,Sucursal,Numero,letra,CABIMPORTE,Tipo_Reg,"
           "Cuenta,Secuencia,[numero asiento],DETALLE,CabCuenta,CabNombre,CabCUIT,CabCondIVA,LIVA_TIPO,LIVA_TOTAL,"
           "LIVA_IMPNETONGRAV,LIVA_IMPNETOGRAV,LIVA_ImpIVA,LIVA_ImpIVA2,LIVA_ImpIVA3,LIVA_ImpIVA4,LIVA_ALICIVA,LIVA_IMPIVAREC,"
           "LIVA_ALICIVAREC,LIVA_RET_GANANCIAS,LIVA_RET_IBTOS,LIVA_RET_PERC,[DEBE-HABER],Importe,Moneda,Cotizacion,idcajas,"
           "FechaHora_Grabacion,usuario_logeado,UNegocio,IDMOTIVO) VALUES ('15/03/2024','15/03/2024',3,'2024','FC','0001','" +
           Num(n, 8) + "','A',121,'','" + cuenta + "'," + std::to_string(secuencia) + "," + std::to_string(n) +
           ",'','112010001','CONSUMIDOR FINAL','','   3','VENTAS',121,0,100,21,0,0,0,21,0,0,0,0,0,'" + dh + "'," + importe +
           ",'   1',1,'   1','15/03/24 10:30','OPERADOR','   1','   1')";
}

void GrabarComprobante(Connection& cnn, int n) {
    std::int32_t ra = 0;
    cnn.Execute(InsertComprobante(n), ra);
    Recordset existe;
    // Looks the voucher up by the key just inserted; the rows are never read, only the query is
    // paid for.
    existe.Open("select * from v_mv_cpte_electronicos where idrequerimiento = '7412" + Num(n, 10) + "'", cnn);
    existe.Close();
    Recordset asiento;
    // Opened dynamic with optimistic locking and closed without edits, so only the cost of opening
    // an updatable recordset is measured.
    asiento.Open("SELECT * FROM MV_ASIENTOS WHERE TC='FC' AND SUCURSAL='0001' AND NUMERO='" + Num(n, 8) + "' AND LETRA='A' ", cnn,
                 adOpenDynamic, adLockOptimistic);
    asiento.Close();
    Recordset maximo;
    maximo.Open("SELECT MAX([NUMERO ASIENTO]) AS [NRO_ASIENTO] FROM MV_ASIENTOS WITH(NOLOCK) WHERE MES_OPERATIVO = 3 AND "
                "(TIPO_REG = '\xC3\xBFRS' OR TIPO_REG = '') AND PERIODO = 2024",
                cnn);
    maximo.Close();
    // Debit 121 against credits 21 and 100, so the entry balances; the batch starts with CR LF and
    // separates each INSERT with it, sent in one Execute call.
    std::string lote = "\r\n" + LineaAsiento(n, 1, "112010001", "D", "121") + "\r\n" + LineaAsiento(n, 2, "21201", "H", "21") +
                       "\r\n" + LineaAsiento(n, 3, "43101", "H", "100");
    // The batch runs between disabling and re-enabling the triggers, in that order.
    cnn.Execute("ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL", ra);
    cnn.Execute(lote, ra);
    cnn.Execute("ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL", ra);
    // Any error collected by the connection aborts the program, so a failing insert is never timed
    // as a success.
    if (!cnn.GetErrors().Empty()) std::abort();
}

void Grabar(benchmark::State& state, bool odbc) {
    auto carpeta = CarpetaNueva();
    ixo::esquema::CrearBaseEmpresa(carpeta / "EMPRESA.sqlite");
    setenv("CONSULTAIXO_DATA", carpeta.c_str(), 1);
    Connection cnn;
    // Both strings reach the same EMPRESA.sqlite: the ODBC one names the file, the other names
    // only database EMPRESA, after CONSULTAIXO_DATA was set to the folder.
    cnn.Open(odbc ? "DRIVER=SQLite3;Database=" + (carpeta / "EMPRESA.sqlite").string() + ";NoCreat=1;"
                  : "PROVIDER=SQLOLEDB;Server=SQLITE;Database =EMPRESA;UId=EMPRESA;Pwd=EMPRESA;Connect Timeout=5;");
    int n = 0;
    // n starts at 1 and grows every iteration, so every voucher, CAE and entry number is new
    // within the run.
    for (auto _ : state) GrabarComprobante(cnn, ++n);
    state.counters["comprobantes"] = n;
    cnn.Close();
    std::filesystem::remove_all(carpeta);
}

void BM_GrabarComprobante_Sqlite(benchmark::State& s) { Grabar(s, false); }
void BM_GrabarComprobante_OdbcSqlite(benchmark::State& s) { Grabar(s, true); }

}  // namespace

BENCHMARK(BM_GrabarComprobante_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_GrabarComprobante_OdbcSqlite)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK_MAIN();
