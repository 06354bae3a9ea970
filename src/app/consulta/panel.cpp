// The verification panel: any voucher checked against AFIP's verification service.
#include "app/consulta/frm_consulta_ixo.h"

#include "app/consulta/formato.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/texto.h"
#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;

// Only the fields from index 8 onward follow the panel's visibility; the earlier ones keep theirs.
// The view is told after each change.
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
    // The previous result is cleared first, so a verification that stops on validation or an error
    // leaves the panel neutral and empty.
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
    // Only the last 10 characters of the combo text count. A trimmed "1-A" gives tipo "1" and
    // letra "A". Without a hyphen, letra stays empty and the check below stops the verification.
    const std::string codigo = Recortar(texto::Derecha(cmbTiposCpteConsulta.Text(), 10));
    if (!codigo.empty()) {
        const std::size_t guion = codigo.find('-');
        tipo = codigo.substr(0, guion);
        letra = guion == std::string::npos ? "" : codigo.substr(guion + 1);
    }
    // The document type is read from the last 5 characters of the combo text.
    std::string tipoDoc = Recortar(texto::Derecha(cmbTipoDocReceptor.Text(), 5));
    // Any empty value shows a single notice and sends nothing to the service.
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
        // The error is reported here, and the panel keeps the neutral state set at the start.
        Generales().MostrarErrorRutina(e.Datos(), vbOKOnly + vbCritical, "cmdConstatarComprobante_Click");
        return;
    }
    // On failure the label shows the service's own message rather than a fixed text.
    PicResponse = ok ? ColorPanel::VerdeClaro : ColorPanel::RojoClaro;
    lblResponse = ok ? "Constatación correcta" : mensaje;
    if (vista_) vista_->PanelCambiado();
}

}  // namespace ixo::consulta
