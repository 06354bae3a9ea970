// Recording one voucher: the electronic-voucher row, then either the sales entry under the next
// free number or the CAE stamped on the entry that already exists, all in one transaction.
#include "app/consulta/grabacion.h"

#include <cstdint>
#include <optional>
#include <string>

#include "app/consulta/formato.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "servicios/configuracion.h"
#include "servicios/fechas.h"
#include "servicios/sentencias.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;

namespace {

// The voucher's key and dates as the company tables write them.
struct Claves {
    std::string TC, S, N, L;  // type, point of sale "0000", number "00000000", letter
    std::string PV, NUM;      // point of sale and number without leading zeros
    std::string F, V;         // voucher date and CAE expiry, DD/MM/YYYY
    FechaHora fecha;
    std::string mes;          // month of the voucher date, 1 to 12
    std::string Donde() const {
        return " WHERE TC=" + Literal(TC) + " AND SUCURSAL=" + Literal(S) + " AND NUMERO=" + Literal(N) +
               " AND LETRA=" + Literal(L) + " ";
    }
};

struct Cliente {
    std::string Cuenta, Nombre, Cuit, CondIva;
};

// The entry's accounts: sales and VAT from the sales posting settings, other taxes from the
// configuration, each with its default when the company has not set it.
struct CuentasVentas {
    std::string Ventas = "43101", Iva = "21201", Tributos = "21202";
};

// The amounts the entry books, in pesos: Total = Neto + NoGravadoExento + Iva + Tributos to the
// cent, so the entry balances and the VAT book adds up.
struct ImportesAsiento {
    Moneda Total, Neto, NoGravadoExento, Iva, Tributos;
    Moneda Ventas() const { return Neto + NoGravadoExento; }  // the sales line
};

std::string DiaMesAnio(const std::string& aaaammdd) {
    return texto::Medio(aaaammdd, 7, 2) + "/" + texto::Medio(aaaammdd, 5, 2) + "/" + texto::Medio(aaaammdd, 1, 4);
}

Claves ClavesDe(const Comprobante& c) {
    Claves k;
    k.TC = c.Tc;
    k.S = Ceros(c.PtoVta, 4);
    k.N = Ceros(c.Numero, 8);
    k.L = c.Letra;
    k.PV = std::to_string(c.PtoVta);
    k.NUM = std::to_string(c.Numero);
    k.F = DiaMesAnio(c.Fecha);
    k.V = DiaMesAnio(c.Vencimiento);
    const auto f = FechaHora::Parse(k.F);
    if (!f || !f->Valida()) throw ErrorEjecucion(nro_error::TipoNoCoincide, "No coinciden los tipos");
    k.fecha = *f;
    k.mes = std::to_string(f->mes);
    return k;
}

// AFIP's exchange rate ("872.5", at most six decimals) in millionths; nothing when it is not a
// positive number.
std::optional<std::int64_t> CotizacionMillonesimas(std::string t) {
    t = Recortar(t);
    std::int64_t entero = 0, fraccion = 0;
    int decimales = 0;
    bool punto = false, digitos = false;
    for (char c : t) {
        if (c == '.' || c == ',') {
            if (punto) return std::nullopt;
            punto = true;
        } else if (c >= '0' && c <= '9') {
            digitos = true;
            if (!punto) {
                if (entero > 1'000'000'000) return std::nullopt;
                entero = entero * 10 + (c - '0');
            } else if (decimales < 6) {
                fraccion = fraccion * 10 + (c - '0');
                ++decimales;
            } else if (c != '0') {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    for (; decimales < 6; ++decimales) fraccion *= 10;
    const std::int64_t r = entero * 1'000'000 + fraccion;
    if (!digitos || r <= 0) return std::nullopt;
    return r;
}

// An amount of the voucher's currency in pesos at that rate, rounded to the cent (halves away
// from zero). The product of two 64-bit fixed-point numbers needs 128 bits to stay exact.
Moneda EnPesos(Moneda m, std::int64_t millonesimas) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef __int128 Entero128;
    const Entero128 p = static_cast<Entero128>(m.Diezmilesimos()) * millonesimas;  // 1e-10 units
    const Entero128 kCentavo = 100'000'000;                                        // 1e-10 -> 1e-2
    const Entero128 c = (p >= 0 ? p + kCentavo / 2 : p - kCentavo / 2) / kCentavo;
    if (c > INT64_MAX / 100 || c < INT64_MIN / 100) throw ErrorEjecucion(6, "Desbordamiento");
    return Moneda::DesdeDiezmilesimos(static_cast<std::int64_t>(c) * 100);
#else
    const long double c = std::round(static_cast<long double>(m.Diezmilesimos()) * millonesimas / 1e8L);
    if (c > static_cast<long double>(INT64_MAX / 100) || c < static_cast<long double>(INT64_MIN / 100))
        throw ErrorEjecucion(6, "Desbordamiento");
    return Moneda::DesdeDiezmilesimos(static_cast<std::int64_t>(c) * 100);
#endif
}

// AFIP states the amounts in the voucher's currency, and the electronic-voucher row keeps them
// so. The entry is in pesos (currency "   1" at rate 1): a voucher in another currency is booked
// at the rate AFIP authorised it with. Nothing when that rate is missing.
//
// The total, the VAT, the other taxes and the non-taxed plus exempt amounts are converted on
// their own; the net is what is left of the total, so any rounding difference of the conversion
// lands on the sales line and the entry still balances. AFIP checks that a voucher's total is the
// sum of its parts, so in pesos the net is exactly AFIP's.
std::optional<ImportesAsiento> ImportesEnPesos(const Comprobante& c) {
    ImportesAsiento r{c.Total, {}, c.NoGravado + c.Exento, c.Iva, c.Tributos};
    if (!c.EnPesos()) {
        const auto cotizacion = CotizacionMillonesimas(c.Cotizacion);
        if (!cotizacion) return std::nullopt;
        r.Total = EnPesos(c.Total, *cotizacion);
        r.NoGravadoExento = EnPesos(r.NoGravadoExento, *cotizacion);
        r.Iva = EnPesos(c.Iva, *cotizacion);
        r.Tributos = EnPesos(c.Tributos, *cotizacion);
    }
    r.Neto = r.Total - r.NoGravadoExento - r.Iva - r.Tributos;
    return r;
}

std::string Numero(Moneda m) { return m.Texto(4); }

std::string SentenciaCpteElectronico(const Comprobante& c, const Claves& k) {
    return "INSERT INTO V_MV_CPTE_ELECTRONICOS "
           "(IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, Tipo_Cpte,Punto_Vta,Cpte_Desde,"
           "Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,Imp_Impuestos_Rni,Imp_OPExentas,"
           "Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, VtoCAE) "
           "VALUES (" +
           Literal(c.Cae) + ",1,0," + Literal(k.TC) + "," + Literal(c.Clave) + "," + std::to_string(c.DocTipo) + "," +
           Literal(c.DocNro) + "," + std::to_string(c.TipoAfip) + "," + k.PV + "," + Literal(k.NUM) + "," +
           Literal(k.NUM) + "," + Numero(c.Total) + "," + Numero(c.NoGravado) + "," + Numero(c.Neto) + "," +
           Numero(c.Tributos) + ",0," +
           Numero(c.Exento) + ",'01/01/1900','01/01/1900','01/01/1900'," + Literal(k.F) + ",'A',''," + Literal(c.Cae) +
           ",''," + Literal(k.V) + ")";
}

CuentasVentas LeerCuentasVentas() {
    CuentasVentas r;
    db::Recordset rs;
    AbrirParaGrabar("SELECT TOP 1 * FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' ", rs);
    if (!rs.EOF()) {
        if (std::string v = Generales().CampoATexto(rs.Fields("repuestos")); !v.empty()) r.Ventas = v;
        if (std::string v = Generales().CampoATexto(rs.Fields("DFI_IVARI")); !v.empty()) r.Iva = v;
    }
    DB().CierraRecordset(rs);
    // Perceptions and other taxes collected on sales are owed to their tax office.
    if (std::string v = Recortar(Cfg("CuentaTributosVentas")); !v.empty()) r.Tributos = v;
    return r;
}

bool EsConsumidorFinal(const std::string& d) {
    return d == "1" || d == "0" || texto::Izquierda(d, 5) == "99999" || texto::Largo(d) < 4;
}

// The customer of the voucher's document. One that is not found leaves everything empty and the
// entry is still written.
Cliente BuscarCliente(const std::string& d) {
    Cliente r;
    if (EsConsumidorFinal(d)) {
        r.Nombre = "CONSUMIDOR FINAL";
        r.CondIva = "   3";
        r.Cuenta = Recortar(Cfg("CuentaConsunmidorFinal"));
        if (r.Cuenta.empty()) r.Cuenta = "112010001";
        return r;
    }
    // The CUIT may be stored with dashes after its second and tenth digits.
    const std::size_t largo = texto::Largo(d);
    const std::string conGuiones =
        texto::Izquierda(d, 2) + "-" + texto::Medio(d, 3, largo > 3 ? largo - 3 : 0) + "-" + texto::Derecha(d, 1);
    db::Recordset rs;
    AbrirParaGrabar("SELECT * FROM VT_CLIENTES WHERE (LTRIM(RTRIM(NUMERO_DOCUMENTO))=" + Literal(d) +
                        " or LTRIM(RTRIM(NUMERO_DOCUMENTO))=" + Literal(conGuiones) + ")",
                    rs);
    if (!rs.EOF()) {
        clsGenerales& g = Generales();
        r.Cuit = d;
        r.Nombre = g.CampoATexto(rs.Fields("razon_social"));
        r.CondIva = g.CampoATexto(rs.Fields("iva"));
        r.Cuenta = g.CampoATexto(rs.Fields("Codigo"));
    }
    DB().CierraRecordset(rs);
    return r;
}

// The columns every line shares.
struct ComunesAsiento {
    std::string fecha, mes, periodo, numero, ahora, uno, caja, total;
};

void Campo(const char* nombre, std::string valor, const char* delimitador) { AgregarCampo(nombre, valor, delimitador); }

// The columns every line ends with: cash register, when and by whom, business unit, reason.
void CamposDeGrabacion(const ComunesAsiento& x) {
    Campo("idcajas", x.caja, "'");
    Campo("FechaHora_Grabacion", x.ahora, "'");
    Campo("usuario_logeado", gUsuarioActual, "'");
    Campo("UNegocio", x.uno, "'");
    Campo("IDMOTIVO", x.uno, "'");
}

std::string Insertar() {
    std::string s = "INSERT INTO MV_ASIENTOS ";
    ArmarInsert(s, gCampos());
    return s;
}

std::string LineaCliente(const Claves& k, const ComunesAsiento& x, const ImportesAsiento& a, Moneda alicuota,
                         const Cliente& cli, bool credito) {
    auto sg = [&](Moneda m) { return Numero(credito ? -m : m); };
    gCampos().clear();
    Campo("Fecha", x.fecha, "'");
    Campo("FechaSubDiario", x.fecha, "'");
    Campo("MES_OPERATIVO", x.mes, "@");
    Campo("Periodo", x.periodo, "'");
    Campo("tc", k.TC, "'");
    Campo("Sucursal", k.S, "'");
    Campo("Numero", k.N, "'");
    Campo("letra", k.L, "'");
    Campo("CABIMPORTE", x.total, "@");
    Campo("Tipo_Reg", "", "'");
    Campo("Cuenta", Recortar(cli.Cuenta), "'");
    Campo("Secuencia", "1", "@");
    Campo("[numero asiento]", x.numero, "@");
    Campo("DETALLE", "", "'");
    Campo("CabCuenta", cli.Cuenta, "'");
    Campo("CabNombre", cli.Nombre, "'");
    Campo("CabCUIT", cli.Cuit, "'");
    Campo("CabCondIVA", cli.CondIva, "'");
    Campo("LIVA_TIPO", "VENTAS", "'");
    Campo("LIVA_TOTAL", sg(a.Total), "@");
    Campo("LIVA_IMPNETONGRAV", sg(a.NoGravadoExento), "@");
    Campo("LIVA_IMPNETOGRAV", sg(a.Neto), "@");
    Campo("LIVA_ImpIVA", sg(a.Iva), "@");
    Campo("LIVA_ImpIVA2", "0", "@");
    Campo("LIVA_ImpIVA3", "0", "@");
    Campo("LIVA_ImpIVA4", "0", "@");
    Campo("LIVA_ALICIVA", alicuota.Texto(2), "@");
    for (const char* col : {"LIVA_IMPIVAREC", "LIVA_ALICIVAREC", "LIVA_RET_GANANCIAS", "LIVA_RET_IBTOS"})
        Campo(col, "0", "@");
    Campo("LIVA_RET_PERC", sg(a.Tributos), "@");
    Campo("[DEBE-HABER]", credito ? "H" : "D", "'");
    Campo("Importe", x.total, "@");
    Campo("Moneda", x.uno, "'");
    Campo("Cotizacion", "1", "@");
    CamposDeGrabacion(x);
    return Insertar();
}

// A line on the side opposite to the customer's.
std::string LineaContrapartida(int secuencia, const std::string& cuenta, Moneda importe, const Claves& k,
                               const ComunesAsiento& x, bool credito) {
    gCampos().clear();
    Campo("Cuenta", cuenta, "'");
    Campo("Secuencia", std::to_string(secuencia), "@");
    Campo("MES_OPERATIVO", x.mes, "@");
    Campo("[numero asiento]", x.numero, "@");
    Campo("Fecha", x.fecha, "'");
    Campo("DETALLE", "", "'");
    Campo("tc", k.TC, "'");
    Campo("Sucursal", k.S, "'");
    Campo("Numero", k.N, "'");
    Campo("letra", k.L, "'");
    Campo("[DEBE-HABER]", credito ? "D" : "H", "'");
    Campo("Importe", Numero(importe), "@");
    Campo("Moneda", x.uno, "'");
    Campo("Cotizacion", "1", "@");
    Campo("CABIMPORTE", x.total, "@");
    Campo("Periodo", x.periodo, "'");
    Campo("Tipo_Reg", "", "'");
    Campo("FechaSubDiario", x.fecha, "'");
    CamposDeGrabacion(x);
    return Insertar();
}

// The entry's lines, each preceded by CR LF, as one batch.
std::string LoteAsiento(const Comprobante& c, const Claves& k, const ImportesAsiento& a, const Cliente& cli,
                        const CuentasVentas& cuentas, std::int32_t E) {
    clsGenerales& g = Generales();
    const bool credito = texto::IgualesSinMayusculas(k.TC, "NC");
    ComunesAsiento x;
    x.fecha = k.fecha.DiaMesAnio();
    x.mes = k.mes;
    x.periodo = std::to_string(gPeriodo);
    x.numero = std::to_string(E);
    x.ahora = FormatearFecha(FechaHora::Ahora(), FormatoFechaHora());
    x.uno = g.AlinearDerecha("1", 4);
    x.caja = g.AlinearDerecha(Recortar(gCaja), 4);
    x.total = a.Total.Texto(2);
    std::string lote = texto::CRLF + LineaCliente(k, x, a, c.AlicuotaPrincipal(), cli, credito);
    // Each line's amount follows its role, whatever its account's number. The VAT and sales lines
    // are always written; the taxes line only when the voucher has other taxes.
    lote += texto::CRLF + LineaContrapartida(2, cuentas.Iva, a.Iva, k, x, credito);
    lote += texto::CRLF + LineaContrapartida(3, cuentas.Ventas, a.Ventas(), k, x, credito);
    if (a.Tributos != Moneda{}) lote += texto::CRLF + LineaContrapartida(4, cuentas.Tributos, a.Tributos, k, x, credito);
    return lote;
}

// Whether the last write left errors, and the first one.
bool HuboError(std::string& descripcion, std::int32_t* nativo = nullptr) {
    db::Errors& e = DB().gCnn().GetErrors();
    if (e.Empty()) return false;
    descripcion = e.Item(0).Description;
    if (nativo) *nativo = e.Item(0).NativeError;
    return true;
}

void Ejecutar(const std::string& sql) {
    std::string s = sql;
    DB().EjecutaConsultaSQL(s);
}

// Runs a write with a clean errors collection, so that what it holds afterwards is this
// statement's (a successful statement leaves the collection as it was).
void EjecutarEscritura(const std::string& sql) {
    DB().gCnn().GetErrors().Clear();
    Ejecutar(sql);
}

std::int64_t ContarLineas(const std::string& sql) {
    db::Recordset rs;
    std::string s = sql;
    DB().AbrirRecordset(s, rs);
    const std::int64_t n = rs.State() == db::adStateOpen && !rs.EOF() ? rs.Fields("N").Value().Entero() : -1;
    DB().CierraRecordset(rs);
    return n;
}

// The recording's transaction: rolled back when the scope is left without Confirmar. It
// remembers the session it began on: statements that ran after a reopening of the connection
// were not part of it, and committing then would confirm something else.
class Transaccion {
public:
    Transaccion() {
        db::Connection& cnn = DB().gCnn();
        cnn.GetErrors().Clear();
        cnn.BeginTrans();
        sesion_ = cnn.SessionId();
        abierta_ = true;
    }
    ~Transaccion() { Deshacer(); }
    // Still the transaction this object began, on the session it began on.
    bool Vigente() const {
        const db::Connection& cnn = DB().gCnn();
        return abierta_ && cnn.SessionId() == sesion_ && cnn.TransactionLevel() > 0;
    }
    void Confirmar() {
        abierta_ = false;
        DB().gCnn().CommitTrans();
    }
    void Deshacer() {
        if (!abierta_) return;
        abierta_ = false;
        // Quiet when the link is gone: the server ended the transaction with the session.
        if (DB().gCnn().SessionId() != sesion_) return;
        try {
            DB().gCnn().RollbackTrans();
        } catch (const ErrorEjecucion&) {
        }
    }

private:
    bool abierta_ = false;
    std::uint64_t sesion_ = 0;
};

// Whether the link to the database was lost (the first error of the collection says so).
bool ConexionPerdida() {
    const db::Errors& e = DB().gCnn().GetErrors();
    return !e.Empty() && e.Item(0).NativeError == db::nativo::RedCaida;
}

std::string NoGrabadoPorConexion(const Comprobante& c) {
    return "No se grabó el comprobante " + c.Clave +
           ": se perdió la conexión con la base de datos y no quedó nada grabado de él. Vuelva a grabarlo cuando "
           "la conexión se restablezca.";
}

ResultadoGrabacion Fallo(Transaccion& t, const Comprobante& c, const std::string& descripcion) {
    t.Deshacer();
    // After a lost link every later step fails too: the operator gets one message that says
    // what happened, not the last statement's.
    dialogos().MsgBox(ConexionPerdida() ? NoGrabadoPorConexion(c) : descripcion, vbOKOnly, "");
    return ResultadoGrabacion::Error;
}

bool EsSqlServer() { return texto::Contiene(DB().gCnn().Dbms(), "SQL Server", true); }

// Entry numbers are taken as "highest used plus one", so two workstations numbering the same
// period and month at once would take the same number, and the suite's MV_ASIENTOS has no
// unique key on it to refuse the second. The number is therefore taken under a lock that
// serialises numbering per period and month until the recording commits or rolls back:
//  - SQLite: the transaction began IMMEDIATE and holds the database's write lock already.
//  - SQL Server: an application lock owned by the transaction (sp_getapplock). It serialises
//    only this numbering, for this period and month, and takes no lock on MV_ASIENTOS itself:
//    UPDLOCK, HOLDLOCK on the maximum's read would take key-range locks on the table that the
//    suite's other programs also write (blocking them, and deadlock-prone without an index on
//    exactly these columns). The wait is the command time-out.
// Other programs that number entries without this lock are caught afterwards by the check that
// the number is the voucher's alone.
std::string BloqueoNumeracion(const std::string& mes, const std::string& periodo) {
    const int ms = (gTimeOut > 0 ? gTimeOut : 45) * 1000;
    return "DECLARE @r INT; EXEC @r = sp_getapplock @Resource = 'ConsultaIxo.MV_ASIENTOS." + periodo + "." + mes +
           "', @LockMode = 'Exclusive', @LockOwner = 'Transaction', @LockTimeout = " + std::to_string(ms) +
           "; IF @r < 0 RAISERROR('Lock request time out period exceeded.', 16, 1)";
}

// Whether the voucher's CAE is recorded (after a commit whose answer was lost).
bool CaeGrabado(const std::string& cae) {
    return HayFila("SELECT IdRequerimiento FROM V_MV_CPTE_ELECTRONICOS WHERE IdRequerimiento = " + Literal(cae));
}

// Commits the voucher's transaction and tells the outcome: `exito` only when the commit went
// through; an error only when nothing of the voucher was written.
ResultadoGrabacion Confirmar(Transaccion& t, const Comprobante& c, ResultadoGrabacion exito) {
    if (!t.Vigente())
        return Fallo(t, c,
                     "No se grabó el comprobante " + c.Clave +
                         ": la conexión con la base de datos se restableció durante la grabación y su transacción ya no "
                         "estaba abierta.");
    try {
        t.Confirmar();
        return exito;
    } catch (const ErrorEjecucion& e) {
        if (!ConexionPerdida()) {
            t.Deshacer();
            dialogos().MsgBox("No se grabó el comprobante " + c.Clave + ": " + e.Datos().Descripcion, vbOKOnly, "");
            return ResultadoGrabacion::Error;
        }
        // The link dropped while committing: the server may have committed or not. Once the
        // connection is back, the database itself says which.
        if (DB().ReintentaConectar()) {
            if (CaeGrabado(c.Cae)) return exito;
            dialogos().MsgBox(NoGrabadoPorConexion(c), vbOKOnly, "");
            return ResultadoGrabacion::Error;
        }
        dialogos().MsgBox("Se perdió la conexión con la base de datos mientras se confirmaba la grabación del comprobante " +
                              c.Clave + ". Consulte el rango de nuevo para saber si quedó grabado.",
                          vbOKOnly, "");
        return ResultadoGrabacion::Error;
    }
}

}  // namespace

ResultadoGrabacion GrabarComprobante(const Comprobante& c, const NumeradorAsientos& numerador) {
    try {
        const Claves k = ClavesDe(c);
        const auto importes = ImportesEnPesos(c);
        if (!importes) {
            dialogos().MsgBox("No se grabó el comprobante " + c.Clave + ": está en moneda " +
                                  texto::Mayusculas(Recortar(c.MonedaId)) + " y AFIP no informó su cotización.",
                              vbOKOnly, "");
            return ResultadoGrabacion::Error;
        }
        const std::string insertCpte = SentenciaCpteElectronico(c, k);
        // Settings and the customer are read before the transaction: they are not what it
        // protects, and every statement left out of it shortens the time it holds the lock that
        // other workstations wait for.
        const CuentasVentas cuentas = LeerCuentasVentas();
        const Cliente cliente = BuscarCliente(c.DocNro);
        const int lineas = importes->Tributos != Moneda{} ? 4 : 3;
        const std::string periodo = std::to_string(gPeriodo);

        // The voucher's row and its entry are one unit: every statement below runs in one
        // transaction, and any failure undoes all of it. When the entry number turns out to be
        // taken by another writer, the whole voucher is tried again.
        constexpr int kIntentos = 5;
        for (int intento = 1;; ++intento) {
            Transaccion t;
            std::string error;
            // Another workstation may have recorded the same voucher since it was listed: then
            // there is nothing to do, and that is no failure.
            if (CaeGrabado(c.Cae)) {
                t.Deshacer();
                return ResultadoGrabacion::YaExiste;
            }
            if (ConexionPerdida()) return Fallo(t, c, error);
            EjecutarEscritura(insertCpte);
            std::int32_t nativoCpte = 0;
            if (HuboError(error, &nativoCpte)) {
                // Recorded by another workstation between the check and the insert (a server
                // that does not serialise the two): the same outcome as found before.
                if (nativoCpte == db::nativo::ClaveDuplicada) {
                    t.Deshacer();
                    if (CaeGrabado(c.Cae)) return ResultadoGrabacion::YaExiste;
                }
                return Fallo(t, c, error);
            }

            if (HayFila("SELECT * FROM MV_ASIENTOS" + k.Donde(), db::adOpenDynamic, db::adLockOptimistic, true)) {
                EjecutarEscritura("UPDATE MV_ASIENTOS SET NROCAI=" + Literal(c.Cae) + ", FHVTOCAI=" + Literal(k.V) +
                                  k.Donde());
                if (HuboError(error)) return Fallo(t, c, error);
                return Confirmar(t, c, ResultadoGrabacion::Sellado);
            }

            if (EsSqlServer()) {
                EjecutarEscritura(BloqueoNumeracion(k.mes, periodo));
                if (HuboError(error)) return Fallo(t, c, error);
            }
            const std::int32_t E = numerador ? numerador(k.mes, periodo) : ProximoNumeroAsiento(k.mes, periodo, "");
            // 0 means the numbering failed and the operator was told: an entry numbered 0 would be
            // recorded as if nothing had happened.
            if (E == 0) return Fallo(t, c, "No se grabó el comprobante " + c.Clave + ": no se obtuvo el número de asiento.");

            const std::string lote = LoteAsiento(c, k, *importes, cliente, cuentas, E);
            // The triggers are switched off and on inside the transaction, so a rollback (or a
            // lost session) leaves them as they were.
            Ejecutar("ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL");
            EjecutarEscritura(lote);
            std::int32_t nativo = 0;
            const bool fallaLote = HuboError(error, &nativo);
            if (!ConexionPerdida()) {
                const db::Errors guardados = DB().gCnn().GetErrors();
                Ejecutar("ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL");
                if (fallaLote) DB().gCnn().GetErrors().Replace(guardados.All());
            }
            if (fallaLote) {
                if (nativo == db::nativo::ClaveDuplicada && intento < kIntentos) continue;
                return Fallo(t, c, error);
            }
            const std::string asiento = " AND [NUMERO ASIENTO] = " + std::to_string(E) + " AND MES_OPERATIVO = " + k.mes +
                                        " AND PERIODO = " + periodo;
            // The data-access layer drops a truncation error on its own: without this count a
            // refused entry line would leave the voucher recorded with an incomplete entry.
            const std::int64_t propias = ContarLineas("SELECT COUNT(*) AS N FROM MV_ASIENTOS" + k.Donde() + asiento);
            if (ConexionPerdida()) return Fallo(t, c, error);
            if (propias != lineas)
                return Fallo(t, c,
                             "No se pudo grabar el asiento del comprobante " + c.Clave +
                                 ". No se grabó nada; revise los datos del cliente y de las cuentas.");
            // A program that numbers entries without the numbering lock may have taken the same
            // number meanwhile: the number must be this voucher's alone.
            const std::int64_t todas =
                ContarLineas("SELECT COUNT(*) AS N FROM MV_ASIENTOS WITH(NOLOCK) WHERE 1 = 1" + asiento);
            if (ConexionPerdida()) return Fallo(t, c, error);
            if (todas != propias) {
                t.Deshacer();
                if (intento < kIntentos) continue;
                dialogos().MsgBox("No se grabó el comprobante " + c.Clave + ": el número de asiento " + std::to_string(E) +
                                      " lo tomó otro puesto al mismo tiempo, varias veces seguidas.",
                                  vbOKOnly, "");
                return ResultadoGrabacion::Error;
            }
            return Confirmar(t, c, ResultadoGrabacion::Grabado);
        }
    } catch (const ErrorEjecucion& e) {
        // The transaction was rolled back on the way out.
        if (ConexionPerdida()) {
            dialogos().MsgBox(NoGrabadoPorConexion(c), vbOKOnly, "");
            return ResultadoGrabacion::Error;
        }
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "CmdAgregar_Click");
        return ResultadoGrabacion::Error;
    }
}

}  // namespace ixo::consulta
