/*
 * Builds FrmConsultaIxo's boxes and sample panel, loads the window and runs the recording buttons.
 * Form_Load starts the application, then PrepararControles fills the status bar and the combo
 * lists. CmdAgregar_Click records the voucher in the detail through Grabar and GrabarComprobante.
 * cmdTodas_Click walks every row through lvDatos_ItemClick and then CmdAgregar_Click, so each row
 * is recorded according to the detail and button state its click leaves.
 */
#include "app/consulta/frm_consulta_ixo.h"

#include "afip/listas.h"
#include "app/arranque/arranque.h"
#include "app/consulta/formato.h"
#include "common/dialogos.h"
#include "common/entrada_datos.h"
#include "common/generales.h"
#include "common/texto.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;


const std::vector<std::string>& ListaTiposComprobante() {
    // A function-local static, built on the first call; every later call returns the same list.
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

FrmConsultaIxo::FrmConsultaIxo() {
    struct Def {
        int indice;
        const char* tag;
        int maximo;
        TipoEntrada tipo;
    };
    // Indices 0–7 are the range boxes and 8–14 the verification panel's. A maximum of 0 means no
    // length limit.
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

// The boxes are copied for each lookup. The returned pointer points into txtFields; nullptr when
// no tag matches.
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
    // -1 leaves these combos with nothing chosen; the two type combos start at their first item.
    cmbTiposCpteConsulta.Llenar(ListaTiposCpteConsulta(), -1);
    cmbTipoDocReceptor.Llenar(ListaTiposDocReceptor(), -1);
    SincronizarPanel();
}

void FrmConsultaIxo::Proceso(const std::string& t) {
    lblproceso = t;
    if (vista_) vista_->ProcesoCambiado();
}

ResultadoGrabacion FrmConsultaIxo::Grabar() {
    // An empty detail is NadaSeleccionado, and no message is shown.
    if (Recortar(lbNumero).empty()) return ResultadoGrabacion::NadaSeleccionado;
    if (!seleccion_) {
        // A row left incomplete by a failure while it was listed: its voucher is unknown.
        dialogos().MsgBox("No se grabó el comprobante " + lbNumero + ": su consulta a AFIP no se completó.", vbOKOnly, "");
        return ResultadoGrabacion::Error;
    }
    return GrabarComprobante(*seleccion_, NumeroAsiento);
}

ResultadoGrabacion FrmConsultaIxo::CmdAgregar_Click() {
    const ResultadoGrabacion r = Grabar();
    // Any other result leaves the button enabled, so the operator can press it again.
    if (r == ResultadoGrabacion::Grabado || r == ResultadoGrabacion::Sellado || r == ResultadoGrabacion::YaExiste) {
        // Recorded (here or by another workstation): a second press could only fail on the
        // voucher's unique key.
        CmdAgregarEnabled = false;
        if (vista_) vista_->DetalleCambiado();
    }
    return r;
}

void FrmConsultaIxo::cmdTodas_Click() {
    resultadosTodas_.clear();
    detener_ = false;
    detenido_ = false;
    // The row count is read once, before the loop.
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
        // Rows whose text is blank are skipped and left out of the results.
        if (Recortar(lbNumero).empty()) continue;
        ResultadoGrabacion r = ResultadoGrabacion::YaExiste;
        // A row whose button stays disabled after the click is reported as YaExiste, with no
        // recording attempted.
        if (CmdAgregarEnabled) r = CmdAgregar_Click();
        resultadosTodas_.push_back({lbNumero, r});
    }
    // Shown only when every row was visited; a stopped run returns earlier.
    dialogos().MsgBox("FINALIZADO", vbOKOnly, "");
}

}  // namespace ixo::consulta
