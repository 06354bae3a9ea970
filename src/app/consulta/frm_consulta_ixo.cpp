#include "app/consulta/frm_consulta_ixo.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "afip/listas.h"
#include "afip/tablas.h"
#include "app/arranque/arranque.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "servicios/clientes.h"
#include "servicios/configuracion.h"
#include "servicios/fechas.h"
#include "servicios/sentencias.h"
#include "common/sesion.h"
#include "common/texto.h"
#include "data/db_dll.h"
#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

using texto::Recortar;

const std::vector<std::string>& ListaTiposComprobante() {
    static const std::vector<std::string> l = afip::ListaTiposComprobante();
    return l;
}

const std::vector<std::string>& ListaTiposCpteConsulta() {
    static const std::vector<std::string> l = afip::ListaTiposCpteConsulta();
    return l;
}

const std::vector<std::string>& ListaTiposDocReceptor() {
    static const std::vector<std::string> l = afip::ListaTiposDocReceptor();
    return l;
}

const std::array<std::string, kColumnas>& TitulosColumnas() {
    static const std::array<std::string, kColumnas> t{
        "Comprobante", "TC",      "CAE",    "Fecha",       "Total",   "Neto",   "Iva",      "Tributos", "Identificador",
        "Cliente",     "Existe",  "Concepto", "Moneda",    "Vencimiento", "TipoDoc", "Exento", "Tipo Cpte"};
    return t;
}

namespace {

// The whole trimmed text as a number (sign, digits, one decimal separator), like the suite's
// numeric conversions: anything else is a type mismatch.
double NumeroEstricto(const std::string& s) {
    const std::string t = Recortar(s);
    bool valido = !t.empty(), digito = false, separador = false;
    for (std::size_t i = 0; i < t.size() && valido; ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') digito = true;
        else if ((c == '-' || c == '+') && i == 0) continue;
        else if ((c == '.' || c == ',') && !separador) separador = true;
        else valido = false;
    }
    auto m = valido && digito ? Moneda::Parse(t) : std::nullopt;
    if (!m) throw ErrorEjecucion(nro_error::TipoNoCoincide, "No coinciden los tipos");
    return m->ComoDouble();
}

template <class Entero>
Entero Redondear(double v) {
    const double r = std::nearbyint(v);  // half to even, as the suite rounds
    if (r < static_cast<double>(std::numeric_limits<Entero>::min()) ||
        r > static_cast<double>(std::numeric_limits<Entero>::max()))
        throw ErrorEjecucion(6, "Desbordamiento");
    return static_cast<Entero>(r);
}

std::string Ceros(std::int64_t v, int ancho) {
    std::string s = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(s.size()) < ancho) s.insert(0, static_cast<std::size_t>(ancho - static_cast<int>(s.size())), '0');
    return v < 0 ? "-" + s : s;
}

// A text formatted "0000" / "00000000": numbers are padded, an empty text stays empty and any
// other text is left as it is.
std::string FormatoCeros(const std::string& t, int ancho) {
    try {
        if (Recortar(t).empty()) return t;
        return Ceros(Redondear<std::int64_t>(NumeroEstricto(t)), ancho);
    } catch (const ErrorEjecucion&) {
        return t;
    }
}

std::string TextoDoble(Moneda m) { return Variant(m.ComoDouble()).Texto(); }

Moneda Importe(const std::string& t) { return Generales().TextoAImporte(t); }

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

// Text inside a quoted literal: an apostrophe can no longer end it early.
std::string Literal(const std::string& v) { return "'" + DentroDeComillas(v) + "'"; }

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

// Opens a read the recording depends on. The data-access layer keeps a failed read to itself
// (after asking the operator); here an unopened read must stop the recording, not read as "no row".
void AbrirParaGrabar(const std::string& sql, db::Recordset& rs, int cursor = db::adOpenForwardOnly,
                     int bloqueo = db::adLockReadOnly) {
    std::string s = sql;
    DB().AbrirRecordset(s, rs, nullptr, cursor, bloqueo);
    if (rs.State() != db::adStateOpen)
        throw ErrorEjecucion(db::hr::ObjectClosed, "No se pudo leer la base de datos: " + sql, "CmdAgregar_Click");
}

bool HayFila(const std::string& sql, int cursor = db::adOpenForwardOnly, int bloqueo = db::adLockReadOnly,
             bool estricto = false) {
    db::Recordset rs;
    std::string s = sql;
    if (estricto) AbrirParaGrabar(sql, rs, cursor, bloqueo);
    else DB().AbrirRecordset(s, rs, nullptr, cursor, bloqueo);
    const bool hay = rs.State() == db::adStateOpen && !rs.EOF();
    DB().CierraRecordset(rs);
    return hay;
}

std::int64_t ContarLineas(const std::string& sql) {
    db::Recordset rs;
    std::string s = sql;
    DB().AbrirRecordset(s, rs);
    const std::int64_t n = rs.State() == db::adStateOpen && !rs.EOF() ? rs.Fields("N").Value().Entero() : -1;
    DB().CierraRecordset(rs);
    return n;
}

// Customer code and name of a document number, as the list and the detail show them.
bool ClientePorDocumento(const std::string& documento, std::string& codigo, std::string& nombre) {
    std::string doc = documento;
    codigo = CodigoPorDocumento(doc, true);
    db::Recordset rs;
    if (!ExisteCliPro("VT_CLIENTES", codigo, &rs, true, 0)) return false;
    nombre = rs.State() == db::adStateOpen && !rs.EOF() ? Generales().CampoATexto(rs.Fields("razon_social")) : "";
    return true;
}

}  // namespace

FrmConsultaIxo::FrmConsultaIxo() {
    struct Def {
        int indice;
        const char* tag;
        int maximo;
        TipoEntrada tipo;
    };
    static const Def defs[] = {
        {0, "sucursal", 4, TipoEntrada::Entero},       {1, "numero", 8, TipoEntrada::Entero},
        {2, "LETRA", 1, TipoEntrada::Mayusculas},      {3, "numero_hasta", 8, TipoEntrada::Entero},
        {4, "numero_hasta1", 8, TipoEntrada::Entero},  {5, "LETRA1", 1, TipoEntrada::Mayusculas},
        {6, "numero1", 8, TipoEntrada::Entero},        {7, "sucursal1", 4, TipoEntrada::Entero},
        {8, "c_cuitemisor", 0, TipoEntrada::Texto},    {9, "c_cae", 0, TipoEntrada::Entero},
        {10, "c_fecha", 10, TipoEntrada::Fecha},       {11, "c_sucursal", 0, TipoEntrada::Entero},
        {12, "c_numero", 0, TipoEntrada::Entero},      {13, "c_importe", 0, TipoEntrada::Importe},
        {14, "c_docreceptor", 0, TipoEntrada::Texto},
    };
    for (const Def& d : defs) {
        CajaCampo& c = txtFields[static_cast<std::size_t>(d.indice)];
        c.Caja.Indice = d.indice;
        c.Caja.Tag = d.tag;
        c.Caja.Tipo = d.tipo;
        c.MaxLength = d.maximo;
        c.Visible = d.indice < 8;  // the panel's boxes show with the panel
    }
    // The panel starts with a sample voucher, ready to be verified.
    Campo("c_cuitemisor")->Caja.Texto = "20111111112";
    Campo("c_cae")->Caja.Texto = "71234567890123";
    Campo("c_fecha")->Caja.Texto = "15/03/2024";
    Campo("c_sucursal")->Caja.Texto = "7";
    Campo("c_numero")->Caja.Texto = "53";
    Campo("c_importe")->Caja.Texto = "1";
    Campo("c_docreceptor")->Caja.Texto = "99999999";
}

CajaCampo* FrmConsultaIxo::Campo(const std::string& campo) {
    std::vector<CajaTexto> cajas;
    for (const CajaCampo& c : txtFields) cajas.push_back(c.Caja);
    const int i = EntradaDatos().IndiceDeCampo(campo, cajas);
    return i < 0 ? nullptr : &txtFields[static_cast<std::size_t>(i)];
}

void FrmConsultaIxo::Form_Load() {
    std::string cadena;
    IniciarAplicacion(false, "", cadena, 3);
    PrepararControles();
}

void FrmConsultaIxo::PrepararControles() {
    ArmarBarraEstado(sbStatusBar, "");
    Proceso("...");
    cbotc.Llenar(ListaTiposComprobante(), 0);
    cboTc1.Llenar(ListaTiposComprobante(), 0);
    cmbTiposCpteConsulta.Llenar(ListaTiposCpteConsulta(), -1);
    cmbTipoDocReceptor.Llenar(ListaTiposDocReceptor(), -1);
    SincronizarPanel();
}

void FrmConsultaIxo::Proceso(const std::string& t) {
    lblproceso = t;
    if (vista_) vista_->ProcesoCambiado();
}

// ---- Range query -------------------------------------------------------------------------------

void FrmConsultaIxo::Command1_Click() {
    Proceso("...");
    lvDatos.clear();
    if (vista_) vista_->ListaVaciada();
    sTotal_ = sNeto_ = sIva_ = sTributos_ = sExento_ = Moneda{};
    detener_ = false;
    detenido_ = false;

    if (!ConsultarRango(1)) return;
    if (chkIncluir1 && !ConsultarRango(2)) return;

    Proceso("TOTALIZANDO");
    FilaLista total;
    total.Negrita = true;
    total.Celdas[2] = "TOTAL ***";
    total.Celdas[4] = TextoDoble(sTotal_);
    total.Celdas[5] = TextoDoble(sNeto_);
    total.Celdas[6] = TextoDoble(sIva_);
    total.Celdas[7] = TextoDoble(sTributos_);
    total.Celdas[15] = TextoDoble(sExento_);
    lvDatos.push_back(total);
    if (vista_) vista_->FilaAgregada(lvDatos.size() - 1);
    Proceso("FINALIZADO.");
}

bool FrmConsultaIxo::ConsultarRango(int fila) {
    Trampa t([](const DatosError& e) {
        return AccionPorRespuesta(Generales().MostrarErrorRutina(e, -1, "Command1_Click"));
    });
    const bool primera = fila == 1;
    const CajaCampo& cSucursal = txtFields[primera ? 0 : 7];
    const CajaCampo& cDesde = txtFields[primera ? 1 : 6];
    const CajaCampo& cLetra = txtFields[primera ? 2 : 5];
    const CajaCampo& cHasta = txtFields[primera ? 3 : 4];
    const Combo& combo = primera ? cbotc : cboTc1;

    Rango r;
    std::int32_t cantidad = 0;
    t.Paso([&] { r.sucursal = Redondear<std::int32_t>(Importe(cSucursal.Caja.Texto).ComoDouble()); });
    t.Paso([&] { r.tc = Recortar(texto::Izquierda(combo.Text(), 4)); });
    t.Paso([&] { r.letra = cLetra.Caja.Texto; });
    t.Paso([&] { r.tipoAfip = static_cast<std::int16_t>(afip::CpteAfip(r.tc, r.letra)); });
    t.Paso([&] { r.desde = Redondear<std::int32_t>(NumeroEstricto(cDesde.Caja.Texto)); });
    t.Paso([&] { r.hasta = Importe(cHasta.Caja.Texto).ComoDouble(); });
    if (t.Salio()) return false;
    if (r.hasta > 0) {
        if (r.hasta < r.desde) {
            dialogos().MsgBox("El número hasta no puede ser superior al número desde", vbInformation, "Aviso");
            return false;
        }
        // The count is a 16-bit integer: a longer range is refused as an overflow.
        t.Paso([&] { cantidad = Redondear<std::int16_t>(r.hasta - r.desde + 1); });
    } else {
        cantidad = 1;
    }
    if (t.Salio()) return false;

    std::int32_t actual = r.desde;
    for (std::int32_t i = 1; i <= cantidad; ++i) {
        dialogos().DoEvents();
        if (detener_) {
            detenido_ = true;
            Proceso("DETENIDO");
            return false;
        }
        Proceso("CARGANDO " + std::to_string(i) + " DE " + std::to_string(cantidad));
        bool hayError = false;
        std::string mensaje;
        std::optional<CpteConsultado> cpte;
        t.Paso([&] {
            std::string unidad;
            cpte = Afip().ConsultarComprobanteElectronico(r.tipoAfip, r.sucursal, actual, unidad, hayError, mensaje);
        });
        if (t.Salio()) return false;
        if (hayError) {
            dialogos().MsgBox(mensaje, vbInformation, "Aviso");
            return false;
        }
        t.Paso([&] {
            if (!cpte) throw ErrorEjecucion(91, "Variable de objeto o bloque With no establecido");
            AgregarFila(*cpte, r.tc, r.sucursal, actual, r.letra);
        });
        if (t.Salio()) return false;
        // The next number follows the first-number box as it reads now.
        t.Paso([&] { actual = Redondear<std::int32_t>(Importe(cDesde.Caja.Texto).ComoDouble() + i); });
        if (t.Salio()) return false;
    }
    return true;
}

void FrmConsultaIxo::AgregarFila(const CpteConsultado& cpte, const std::string& tc, std::int32_t sucursal,
                                 std::int32_t numeroActual, const std::string& letra) {
    lvDatos.emplace_back();
    const std::size_t n = lvDatos.size() - 1;
    // The screen follows even when a step below fails and leaves the row incomplete.
    struct Aviso {
        VistaConsulta* v;
        std::size_t n;
        ~Aviso() {
            if (v) v->FilaAgregada(n);
        }
    } aviso{vista_, n};
    auto celda = [&](int k) -> std::string& { return lvDatos[n].Celdas[static_cast<std::size_t>(k)]; };

    celda(0) = FormatoCeros(cpte.PtoVta, 4) + FormatoCeros(cpte.CpteDesde, 8) + letra;
    celda(1) = afip::AfipCpte(Redondear<std::int16_t>(NumeroEstricto(cpte.CpteTipo)));
    celda(2) = cpte.Cae;
    celda(3) = cpte.fecha;
    celda(4) = cpte.total;
    celda(5) = cpte.neto;
    celda(6) = cpte.iva1_importe;
    celda(7) = cpte.tributo1_importe;
    celda(8) = cpte.DocNro;

    sTotal_ += Importe(cpte.total);
    sIva_ += Importe(cpte.iva);
    sNeto_ += Importe(cpte.neto);
    sExento_ += Importe(cpte.exento);
    sTributos_ += Importe(cpte.tributos);

    std::string codigo, nombre;
    celda(9) = ClientePorDocumento(cpte.DocNro, codigo, nombre) ? "*" + codigo + " " + nombre : "";

    celda(11) = cpte.concepto;
    celda(12) = cpte.Moneda;
    lvDatos[n].Cotizacion = cpte.Cotizacion;
    celda(13) = cpte.vencimiento;
    celda(14) = cpte.DocTipo;
    celda(15) = cpte.exento;
    celda(16) = cpte.CpteTipo;

    if (!HayFila("select * from v_mv_cpte_electronicos where idrequerimiento = " + Literal(Recortar(cpte.Cae)))) {
        celda(10) = "NO";
        lvDatos[n].Rojo = true;
    } else {
        celda(10) = "SI";
    }
    if (!HayFila("select * from MV_ASIENTOS where TC = " + Literal(tc) + " AND SUCURSAL=" + Literal(Ceros(sucursal, 4)) +
                 " AND NUMERO=" + Literal(Ceros(numeroActual, 8)) + " AND LETRA=" + Literal(letra) +
                 " AND SECUENCIA=1"))
        celda(10) = "NO";
}

// ---- Detail and input rules ------------------------------------------------------------------

void FrmConsultaIxo::Inicializar() {
    for (std::string* l : {&lbCAE, &lbFecha, &lbIVA, &lbNeto, &lbTotal, &lbTributos, &lbVencimiento, &lblconcepto,
                           &lblmoneda, &lbIdentificador, &lblExento, &lbltipocpte, &lblTipoDoc, &lblcliente})
        l->clear();
    cotizacion_.clear();
}

void FrmConsultaIxo::lvDatos_ItemClick(std::size_t fila) {
    if (fila >= lvDatos.size()) return;
    Trampa t([](const DatosError& e) {
        return AccionPorRespuesta(Generales().MostrarErrorRutina(e, -1, "lvDatos_ItemClick"));
    });
    const FilaLista& f = lvDatos[fila];
    lbNumero = f.Texto();
    if (Recortar(lbNumero).empty()) {
        Inicializar();
        if (vista_) vista_->DetalleCambiado();
        return;
    }
    lbCAE = f.SubItem(2);
    lbFecha = f.SubItem(3);
    lbIVA = f.SubItem(6);
    lbNeto = f.SubItem(5);
    lbTotal = f.SubItem(4);
    lbTributos = f.SubItem(7);
    lbVencimiento = f.SubItem(13);
    lblconcepto = f.SubItem(11);
    lblmoneda = f.SubItem(12);
    cotizacion_ = f.Cotizacion;
    lbIdentificador = f.SubItem(8);
    lblExento = f.SubItem(15);
    lbltipocpte = f.SubItem(16);
    lblTipoDoc = f.SubItem(14);
    t.Paso([&] {
        std::string codigo, nombre;
        lblcliente = ClientePorDocumento(f.SubItem(8), codigo, nombre) ? codigo + " " + nombre : "";
    });
    if (!t.Salio())
        t.Paso([&] {
            CmdAgregarEnabled =
                !HayFila("select * from v_mv_cpte_electronicos where idrequerimiento = " + Literal(Recortar(lbCAE)));
        });
    if (vista_) vista_->DetalleCambiado();
}

void FrmConsultaIxo::ValidarCampo(int indice) {
    falla_ = false;
    CajaCampo& c = txtFields.at(static_cast<std::size_t>(indice));
    if (!c.Visible) return;
    const std::string valor = Recortar(c.Caja.Texto);
    const std::string nombre = texto::Mayusculas(Recortar(c.Caja.Tag));
    std::string requerido;  // the message when the box must not be empty
    std::string resultado;
    if (nombre == "SUCURSAL" || nombre == "SUCURSAL1") {
        if (nombre == "SUCURSAL" || chkIncluir1) requerido = " Debe informar la sucursal!";
        resultado = FormatoCeros(valor, 4);
    } else if (nombre == "NUMERO" || nombre == "NUMERO1") {
        if (nombre == "NUMERO" || chkIncluir1) requerido = " Debe informar el numero!";
        resultado = FormatoCeros(valor, 8);
    } else if (nombre == "NUMERO_HASTA" || nombre == "NUMERO_HASTA1") {
        resultado = valor.empty() ? c.Caja.Texto : FormatoCeros(valor, 8);
    } else if (nombre == "LETRA" || nombre == "LETRA1") {
        if (nombre == "LETRA" || chkIncluir1) requerido = " Debe informar la letra!";
        resultado = texto::Mayusculas(valor);
    } else {
        return;
    }
    if (!requerido.empty() && valor.empty()) {
        falla_ = true;
        dialogos().MsgBox(requerido, vbInformation, "Aviso al operador...");
        return;
    }
    c.Caja.Texto = resultado;
}

void FrmConsultaIxo::txtFields_KeyDown(int indice, int tecla, int) {
    if (!EntradaDatos().EsTeclaAceptar(tecla)) return;
    ValidarCampo(indice);
    txtFields.at(static_cast<std::size_t>(indice)).Modificado = false;
    if (!falla_) EntradaDatos().PasarAlSiguiente(tecla);
}

int FrmConsultaIxo::txtFields_KeyPress(int indice, int caracter) {
    return EntradaDatos().FiltrarTecla(txtFields.at(static_cast<std::size_t>(indice)).Caja, caracter);
}

void FrmConsultaIxo::txtFields_Change(int indice, const std::string& t) {
    CajaCampo& c = txtFields.at(static_cast<std::size_t>(indice));
    c.Caja.Texto = t;
    c.Modificado = true;
}

void FrmConsultaIxo::txtFields_LostFocus(int indice) { txtFields.at(static_cast<std::size_t>(indice)).FondoBlanco = true; }

void FrmConsultaIxo::txtFields_Validate(int indice) {
    if (txtFields.at(static_cast<std::size_t>(indice)).Modificado) ValidarCampo(indice);
}

// ---- Verification panel ------------------------------------------------------------------------

void FrmConsultaIxo::SincronizarPanel() {
    for (std::size_t i = 8; i < txtFields.size(); ++i) txtFields[i].Visible = FramConstCpteVisible;
    if (vista_) vista_->PanelCambiado();
}

void FrmConsultaIxo::cmdConstatar_Click() {
    FramConstCpteVisible = true;
    SincronizarPanel();
}

void FrmConsultaIxo::lblcerrarconn_Click() {
    FramConstCpteVisible = false;
    SincronizarPanel();
}

void FrmConsultaIxo::cmdConstatarComprobante_Click() {
    PicResponse = ColorPanel::FondoBoton;
    lblResponse.clear();
    if (vista_) vista_->PanelCambiado();

    auto valor = [&](const char* campo) {
        const CajaCampo* c = Campo(campo);
        return c ? Recortar(c->Caja.Texto) : std::string();
    };
    std::string cuit = valor("c_cuitemisor"), cae = valor("c_cae"), fecha = valor("c_fecha"),
                sucursal = valor("c_sucursal"), numero = valor("c_numero"), importe = valor("c_importe"),
                doc = valor("c_docreceptor");
    std::string tipo, letra;
    const std::string codigo = Recortar(texto::Derecha(cmbTiposCpteConsulta.Text(), 10));
    if (!codigo.empty()) {
        const std::size_t guion = codigo.find('-');
        tipo = codigo.substr(0, guion);
        letra = guion == std::string::npos ? "" : codigo.substr(guion + 1);
    }
    std::string tipoDoc = Recortar(texto::Derecha(cmbTipoDocReceptor.Text(), 5));
    for (const std::string* v : {&cuit, &cae, &fecha, &tipo, &letra, &sucursal, &numero, &importe, &tipoDoc, &doc}) {
        if (v->empty()) {
            dialogos().MsgBox("Debe informar todos los campos requeridos!", vbInformation, "Aviso");
            return;
        }
    }
    std::string mensaje;
    bool ok = false;
    try {
        // Both travel as 32-bit values: numbers above 32767 are ordinary voucher numbers.
        const auto pv = Redondear<std::int32_t>(Importe(sucursal).ComoDouble());
        const auto nro = Redondear<std::int32_t>(Importe(numero).ComoDouble());
        ok = Afip().ConstatarComprobanteElectronico(cuit, pv, tipo, nro, letra, fecha, importe, cae, tipoDoc, doc,
                                                    mensaje);
    } catch (const ErrorEjecucion& e) {
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "cmdConstatarComprobante_Click");
        return;
    }
    PicResponse = ok ? ColorPanel::VerdeClaro : ColorPanel::RojoClaro;
    lblResponse = ok ? "Constatación correcta" : mensaje;
    if (vista_) vista_->PanelCambiado();
}

// ---- Recording -------------------------------------------------------------------------------

ResultadoGrabacion FrmConsultaIxo::CmdAgregar_Click() {
    const ResultadoGrabacion r = Grabar();
    if (r == ResultadoGrabacion::Grabado || r == ResultadoGrabacion::Sellado) {
        // Recorded: a second press could only fail on the voucher's unique key.
        CmdAgregarEnabled = false;
        if (vista_) vista_->DetalleCambiado();
    }
    return r;
}

ResultadoGrabacion FrmConsultaIxo::Grabar() {
    if (Recortar(lbNumero).empty()) return ResultadoGrabacion::NadaSeleccionado;
    clsGenerales& g = Generales();
    DB_Dll& db = DB();
    bool enTransaccion = false;
    auto deshacer = [&] {
        if (!enTransaccion) return;
        enTransaccion = false;
        try {
            db.gCnn().RollbackTrans();
        } catch (const ErrorEjecucion&) {
        }
    };
    auto fallo = [&](const std::string& descripcion) {
        deshacer();
        dialogos().MsgBox(descripcion, vbOKOnly, "");
        return ResultadoGrabacion::Error;
    };

    try {
        const std::string S = texto::Medio(lbNumero, 1, 4), N = texto::Medio(lbNumero, 5, 8),
                          L = texto::Medio(lbNumero, 13, 1);
        // The voucher's own type: the type box may have changed since the query, or the row may
        // come from the second range.
        std::string TC = afip::AfipCpte(static_cast<int>(g.TextoAImporte(lbltipocpte).ComoDouble()));
        if (TC.empty()) TC = Recortar(texto::Izquierda(cbotc.Text(), 4));
        const std::string PV = std::to_string(Redondear<std::int64_t>(g.TextoAImporte(S).ComoDouble()));
        const std::string NUM = std::to_string(Redondear<std::int64_t>(g.TextoAImporte(N).ComoDouble()));
        auto dma = [](const std::string& f) {
            return texto::Medio(f, 7, 2) + "/" + texto::Medio(f, 5, 2) + "/" + texto::Medio(f, 1, 4);
        };
        const std::string F = dma(lbFecha), V = dma(lbVencimiento);
        const std::string TOT = db.SQLValue(lbTotal, "@").Texto(), NET = db.SQLValue(lbNeto, "@").Texto(),
                          TRIB = db.SQLValue(lbTributos, "@").Texto();
        const Moneda IVA = g.TextoAImporte(lbIVA);
        const bool credito = texto::IgualesSinMayusculas(TC, "NC");
        const std::string DH = credito ? "H" : "D";
        const Moneda total = g.TextoAImporte(lbTotal), neto = g.TextoAImporte(lbNeto);
        const auto fecha = FechaHora::Parse(F);
        if (!fecha || !fecha->Valida()) throw ErrorEjecucion(nro_error::TipoNoCoincide, "No coinciden los tipos");
        const std::string cae = lbCAE;
        // AFIP states the amounts in the voucher's currency, and the electronic-voucher row keeps
        // them so. The entry is in pesos (currency "   1" at rate 1): a voucher in another
        // currency is booked at the rate AFIP authorised it with, not as if its figures were pesos.
        std::string TOTa = TOT, NETa = NET;
        Moneda totalA = total, netoA = neto, ivaA = IVA;
        if (const std::string moneda = texto::Mayusculas(Recortar(lblmoneda)); !moneda.empty() && moneda != "PES") {
            const auto cotizacion = CotizacionMillonesimas(cotizacion_);
            if (!cotizacion)
                return fallo("No se grabó el comprobante " + lbNumero + ": está en moneda " + moneda +
                             " y AFIP no informó su cotización.");
            totalA = EnPesos(total, *cotizacion);
            ivaA = EnPesos(IVA, *cotizacion);
            // The voucher's own gap between total and VAT plus net (its taxes and exempt amount)
            // is converted once, so a voucher whose figures add up gives an entry that does too.
            netoA = totalA - ivaA - EnPesos(total - neto - IVA, *cotizacion);
            TOTa = totalA.Texto(2);
            NETa = netoA.Texto(2);
        }
        auto entero = [](const std::string& t) {  // bare numbers of the statement
            return std::to_string(Redondear<std::int64_t>(Generales().TextoAImporte(t).ComoDouble()));
        };

        const std::string insertCpte =
            "INSERT INTO V_MV_CPTE_ELECTRONICOS "
            "(IdRequerimiento,CantReg,Presta_Serv, TC, IdComprobante, Tipo_Doc, Nro_Doc, Tipo_Cpte,Punto_Vta,Cpte_Desde,"
            "Cpte_Hasta,Imp_Total,Imp_NoGrav,Imp_NetoGrav,Imp_ImpuestoLiquidado,Imp_Impuestos_Rni,Imp_OPExentas,"
            "Fh_Serv_Desde,Fh_Serv_Hasta,Fh_Vto,Fecha_Cpte,Resultado,Motivo,CAE,Error, VtoCAE) "
            "VALUES (" +
            db.SQLValue(cae, "'").Texto() + ",1,0," + Literal(TC) + "," + Literal(lbNumero) + "," +
            entero(lblTipoDoc) + "," + Literal(lbIdentificador) + "," + entero(lbltipocpte) + "," + PV + "," +
            Literal(NUM) + "," + Literal(NUM) + "," + TOT + "," + db.SQLValue(0, "@").Texto() + "," + NET + "," + TRIB +
            "," + db.SQLValue(0, "@").Texto() + "," + db.SQLValue(lblExento, "@").Texto() +
            ",'01/01/1900','01/01/1900','01/01/1900'," + Literal(F) + ",'A',''," + Literal(cae) + ",''," + Literal(V) +
            ")";
        const std::string claveCpte =
            " WHERE TC=" + Literal(TC) + " AND SUCURSAL=" + Literal(S) + " AND NUMERO=" + Literal(N) + " AND LETRA=" + Literal(L) + " ";

        // The electronic-voucher row and its entry are one unit: both written or neither. The
        // entry number is taken inside the same transaction; when another workstation takes it
        // first, the entry's key refuses the insert and the whole voucher is tried again.
        constexpr int kIntentos = 5;
        for (int intento = 1;; ++intento) {
            db.gCnn().GetErrors().Clear();
            db.gCnn().BeginTrans();
            enTransaccion = true;

            std::string error;
            EjecutarEscritura(insertCpte);
            if (HuboError(error)) return fallo(error);

            if (HayFila("SELECT * FROM MV_ASIENTOS" + claveCpte, db::adOpenDynamic, db::adLockOptimistic, true)) {
                EjecutarEscritura("UPDATE MV_ASIENTOS SET NROCAI=" + Literal(cae) + ", FHVTOCAI=" + Literal(V) + claveCpte);
                if (HuboError(error)) return fallo(error);
                db.gCnn().CommitTrans();
                enTransaccion = false;
                return ResultadoGrabacion::Sellado;
            }

            std::string repuestos, ivari;
            {
                db::Recordset rs;
                AbrirParaGrabar("SELECT TOP 1 * FROM V_TA_INPUT_VENTAS WHERE IdMotivoVta = '   1' ", rs);
                if (!rs.EOF()) {
                    repuestos = g.CampoATexto(rs.Fields("repuestos"));
                    ivari = g.CampoATexto(rs.Fields("DFI_IVARI"));
                }
                db.CierraRecordset(rs);
            }

            const std::string D = lbIdentificador;
            std::string cuit, nombre, condIva, C;
            if (D == "1" || D == "0" || texto::Izquierda(D, 5) == "99999" || texto::Largo(D) < 4) {
                nombre = "CONSUMIDOR FINAL";
                condIva = "   3";
                C = Recortar(Cfg("CuentaConsunmidorFinal"));
                if (C.empty()) C = "112010001";
            } else {
                const std::size_t largo = texto::Largo(D);
                const std::string conGuiones = texto::Izquierda(D, 2) + "-" + texto::Medio(D, 3, largo > 3 ? largo - 3 : 0) +
                                               "-" + texto::Derecha(D, 1);
                db::Recordset rs;
                AbrirParaGrabar("SELECT * FROM VT_CLIENTES WHERE (LTRIM(RTRIM(NUMERO_DOCUMENTO))=" + Literal(D) +
                                    " or LTRIM(RTRIM(NUMERO_DOCUMENTO))=" + Literal(conGuiones) + ")",
                                rs);
                if (!rs.EOF()) {
                    cuit = D;
                    nombre = g.CampoATexto(rs.Fields("razon_social"));
                    condIva = g.CampoATexto(rs.Fields("iva"));
                    C = g.CampoATexto(rs.Fields("Codigo"));
                }
                db.CierraRecordset(rs);
            }

            const std::string mes = std::to_string(fecha->mes);
            const std::int32_t E =
                NumeroAsiento ? NumeroAsiento(mes, std::to_string(gPeriodo)) : ProximoNumeroAsiento(mes, std::to_string(gPeriodo), "");

            // 0 means the numbering failed and the operator was told: an entry numbered 0 would
            // be recorded as if nothing had happened.
            if (E == 0) return fallo("No se grabó el comprobante " + lbNumero + ": no se obtuvo el número de asiento.");
            const std::string fechaTexto = fecha->DiaMesAnio();
            const std::string ahora = FormatearFecha(FechaHora::Ahora(), FormatoFechaHora());
            const std::string uno = g.AlinearDerecha("1", 4);
            const std::string caja = g.AlinearDerecha(Recortar(gCaja), 4);
            const std::string sgTotal = (credito ? -totalA : totalA).Texto(4), sgNeto = (credito ? -netoA : netoA).Texto(4),
                              sgIva = (credito ? -ivaA : ivaA).Texto(4);
            const std::string numeroE = std::to_string(E);
            const std::string S4 = Ceros(std::stoll(PV), 4), N8 = Ceros(std::stoll(NUM), 8);
            auto campo = [](const char* nombreCampo, std::string valor, const char* delim) {
                AgregarCampo(nombreCampo, valor, delim);
            };
            std::string lote;
            // Line 1: the customer.
            {
                gCampos().clear();
                campo("Fecha", fechaTexto, "'");
                campo("FechaSubDiario", fechaTexto, "'");
                campo("MES_OPERATIVO", mes, "@");
                campo("Periodo", std::to_string(gPeriodo), "'");
                campo("tc", TC, "'");
                campo("Sucursal", S4, "'");
                campo("Numero", N8, "'");
                campo("letra", L, "'");
                campo("CABIMPORTE", TOTa, "@");
                campo("Tipo_Reg", "", "'");
                campo("Cuenta", Recortar(C), "'");
                campo("Secuencia", "1", "@");
                campo("[numero asiento]", numeroE, "@");
                campo("DETALLE", "", "'");
                campo("CabCuenta", C, "'");
                campo("CabNombre", nombre, "'");
                campo("CabCUIT", cuit, "'");
                campo("CabCondIVA", condIva, "'");
                campo("LIVA_TIPO", "VENTAS", "'");
                campo("LIVA_TOTAL", sgTotal, "@");
                campo("LIVA_IMPNETONGRAV", "0", "@");
                campo("LIVA_IMPNETOGRAV", sgNeto, "@");
                campo("LIVA_ImpIVA", sgIva, "@");
                campo("LIVA_ImpIVA2", "0", "@");
                campo("LIVA_ImpIVA3", "0", "@");
                campo("LIVA_ImpIVA4", "0", "@");
                campo("LIVA_ALICIVA", "21", "@");
                for (const char* c : {"LIVA_IMPIVAREC", "LIVA_ALICIVAREC", "LIVA_RET_GANANCIAS", "LIVA_RET_IBTOS",
                                      "LIVA_RET_PERC"})
                    campo(c, "0", "@");
                campo("[DEBE-HABER]", DH, "'");
                campo("Importe", TOTa, "@");
                campo("Moneda", uno, "'");
                campo("Cotizacion", "1", "@");
                campo("idcajas", caja, "'");
                campo("FechaHora_Grabacion", ahora, "'");
                campo("usuario_logeado", gUsuarioActual, "'");
                campo("UNegocio", uno, "'");
                campo("IDMOTIVO", uno, "'");
                std::string s = "INSERT INTO MV_ASIENTOS ";
                ArmarInsert(s, gCampos());
                lote += texto::CRLF + s;
            }
            // Lines 2 (VAT) and 3 (sales): the other side.
            const std::string otroLado = DH == "D" ? "H" : "D";
            for (int secuencia = 2; secuencia <= 3; ++secuencia) {
                std::string cuenta = secuencia == 2 ? ivari : repuestos;
                if (cuenta.empty()) cuenta = secuencia == 2 ? "21201" : "43101";
                const std::string importe = cuenta == "21201" ? ivaA.Texto(4) : NETa;
                gCampos().clear();
                campo("Cuenta", cuenta, "'");
                campo("Secuencia", std::to_string(secuencia), "@");
                campo("MES_OPERATIVO", mes, "@");
                campo("[numero asiento]", numeroE, "@");
                campo("Fecha", fechaTexto, "'");
                campo("DETALLE", "", "'");
                campo("tc", TC, "'");
                campo("Sucursal", S4, "'");
                campo("Numero", N8, "'");
                campo("letra", L, "'");
                campo("[DEBE-HABER]", otroLado, "'");
                campo("Importe", importe, "@");
                campo("Moneda", uno, "'");
                campo("Cotizacion", "1", "@");
                campo("CABIMPORTE", TOTa, "@");
                campo("Periodo", std::to_string(gPeriodo), "'");
                campo("Tipo_Reg", "", "'");
                campo("FechaSubDiario", fechaTexto, "'");
                campo("idcajas", caja, "'");
                campo("FechaHora_Grabacion", ahora, "'");
                campo("usuario_logeado", gUsuarioActual, "'");
                campo("UNegocio", uno, "'");
                campo("IDMOTIVO", uno, "'");
                std::string s = "INSERT INTO MV_ASIENTOS ";
                ArmarInsert(s, gCampos());
                lote += texto::CRLF + s;
            }

            Ejecutar("ALTER TABLE MV_ASIENTOS DISABLE TRIGGER ALL");
            EjecutarEscritura(lote);
            std::int32_t nativo = 0;
            const bool fallaLote = HuboError(error, &nativo);
            if (fallaLote) deshacer();
            Ejecutar("ALTER TABLE MV_ASIENTOS ENABLE TRIGGER ALL");
            if (fallaLote) {
                if (nativo == db::nativo::ClaveDuplicada && intento < kIntentos) continue;
                dialogos().MsgBox(error, vbOKOnly, "");
                return ResultadoGrabacion::Error;
            }
            // The data-access layer drops a truncation error on its own: without this count a
            // refused entry line would leave the voucher recorded with an incomplete entry.
            if (ContarLineas("SELECT COUNT(*) AS N FROM MV_ASIENTOS" + claveCpte + " AND [NUMERO ASIENTO] = " +
                             numeroE + " AND MES_OPERATIVO = " + mes + " AND PERIODO = " + std::to_string(gPeriodo)) != 3)
                return fallo("No se pudo grabar el asiento del comprobante " + lbNumero +
                             ". No se grabó nada; revise los datos del cliente y de las cuentas.");
            db.gCnn().CommitTrans();
            enTransaccion = false;
            return ResultadoGrabacion::Grabado;
        }
    } catch (const ErrorEjecucion& e) {
        deshacer();
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "CmdAgregar_Click");
        return ResultadoGrabacion::Error;
    }
}

void FrmConsultaIxo::cmdTodas_Click() {
    resultadosTodas_.clear();
    detener_ = false;
    detenido_ = false;
    const std::size_t C = lvDatos.size();
    for (std::size_t i = 0; i < C; ++i) {
        // Between vouchers the window repaints and the operator may stop the run.
        dialogos().DoEvents();
        if (detener_) {
            detenido_ = true;
            Proceso("DETENIDO");
            return;
        }
        lvDatos_ItemClick(i);
        if (Recortar(lbNumero).empty()) continue;
        ResultadoGrabacion r = ResultadoGrabacion::YaExiste;
        if (CmdAgregarEnabled) r = CmdAgregar_Click();
        resultadosTodas_.push_back({lbNumero, r});
    }
    dialogos().MsgBox("FINALIZADO", vbOKOnly, "");
}

}  // namespace ixo::consulta
