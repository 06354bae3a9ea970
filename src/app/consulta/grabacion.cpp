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
    Campo("idcajas", x.caja, "'");
    Campo("FechaHora_Grabacion", x.ahora, "'");
    Campo("usuario_logeado", gUsuarioActual, "'");
    Campo("UNegocio", x.uno, "'");
    Campo("IDMOTIVO", x.uno, "'");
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
    Campo("idcajas", x.caja, "'");
    Campo("FechaHora_Grabacion", x.ahora, "'");
    Campo("usuario_logeado", gUsuarioActual, "'");
    Campo("UNegocio", x.uno, "'");
    Campo("IDMOTIVO", x.uno, "'");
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

// The recording's transaction: rolled back when the scope is left without Confirmar.
class Transaccion {
public:
    Transaccion() {
        DB().gCnn().GetErrors().Clear();
        DB().gCnn().BeginTrans();
        abierta_ = true;
    }
    ~Transaccion() { Deshacer(); }
    void Confirmar() {
        DB().gCnn().CommitTrans();
        abierta_ = false;
    }
    void Deshacer() {
        if (!abierta_) return;
        abierta_ = false;
        try {
            DB().gCnn().RollbackTrans();
        } catch (const ErrorEjecucion&) {
        }
    }

private:
    bool abierta_ = false;
};

ResultadoGrabacion Fallo(Transaccion& t, const std::string& descripcion) {
    t.Deshacer();
    dialogos().MsgBox(descripcion, vbOKOnly, "");
    return ResultadoGrabacion::Error;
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

        // The entry number is taken inside the same transaction; when another workstation takes it
        // first, the entry's key refuses the insert and the whole voucher is tried again.
        constexpr int kIntentos = 5;
        for (int intento = 1;; ++intento) {
            Transaccion t;
            std::string error;
            EjecutarEscritura(insertCpte);
            if (HuboError(error)) return Fallo(t, error);

            if (HayFila("SELECT * FROM MV_ASIENTOS" + k.Donde(), db::adOpenDynamic, db::adLockOptimistic, true)) {
                EjecutarEscritura("UPDATE MV_ASIENTOS SET NROCAI=" + Literal(c.Cae) + ", FHVTOCAI=" + Literal(k.V) +
                                  k.Donde());
                if (HuboError(error)) return Fallo(t, error);
                t.Confirmar();
                return ResultadoGrabacion::Sellado;
            }

            const CuentasVentas cuentas = LeerCuentasVentas();
            const Cliente cliente = BuscarCliente(c.DocNro);
            const std::string periodo = std::to_string(gPeriodo);
            const std::int32_t E = numerador ? numerador(k.mes, periodo) : ProximoNumeroAsiento(k.mes, periodo, "");
            // 0 means the numbering failed and the operator was told: an entry numbered 0 would be
            // recorded as if nothing had happened.
            if (E == 0) return Fallo(t, "No se grabó el comprobante " + c.Clave + ": no se obtuvo el número de asiento.");

            const std::string lote = LoteAsiento(c, k, *importes, cliente, cuentas, E);
            Ejecutar("ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL");
            EjecutarEscritura(lote);
            std::int32_t nativo = 0;
            const bool fallaLote = HuboError(error, &nativo);
            if (fallaLote) t.Deshacer();
            Ejecutar("ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL");
            if (fallaLote) {
                if (nativo == db::nativo::ClaveDuplicada && intento < kIntentos) continue;
                dialogos().MsgBox(error, vbOKOnly, "");
                return ResultadoGrabacion::Error;
            }
            // The data-access layer drops a truncation error on its own: without this count a
            // refused entry line would leave the voucher recorded with an incomplete entry.
            if (ContarLineas("SELECT COUNT(*) AS N FROM MV_ASIENTOS" + k.Donde() + " AND [NUMERO ASIENTO] = " +
                             std::to_string(E) + " AND MES_OPERATIVO = " + k.mes + " AND PERIODO = " + periodo) !=
                (importes->Tributos != Moneda{} ? 4 : 3))
                return Fallo(t, "No se pudo grabar el asiento del comprobante " + c.Clave +
                                    ". No se grabó nada; revise los datos del cliente y de las cuentas.");
            t.Confirmar();
            return ResultadoGrabacion::Grabado;
        }
    } catch (const ErrorEjecucion& e) {
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "CmdAgregar_Click");
        return ResultadoGrabacion::Error;
    }
}

}  // namespace ixo::consulta
