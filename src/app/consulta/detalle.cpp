// The voucher detail of a clicked row and the input rules of the range boxes.
#include "app/consulta/frm_consulta_ixo.h"

#include "app/consulta/formato.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/texto.h"
#include "common/entrada_datos.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;

// Clears every detail label except lbNumero and forgets the selected voucher. CmdAgregarEnabled is
// left as it is.
void FrmConsultaIxo::Inicializar() {
    for (std::string* l : {&lbCAE, &lbFecha, &lbIVA, &lbNeto, &lbTotal, &lbTributos, &lbVencimiento, &lblconcepto,
                           &lblmoneda, &lbIdentificador, &lblExento, &lbltipocpte, &lblTipoDoc, &lblcliente})
        l->clear();
    seleccion_.reset();
}

void FrmConsultaIxo::lvDatos_ItemClick(std::size_t fila) {
    // An index past the list is ignored, and the detail is left untouched.
    if (fila >= lvDatos.size()) return;
    // The handler turns the operator's answer to the shown error into the trap's action for the
    // steps run under t.Paso.
    Trampa t([](const DatosError& e) {
        return AccionPorRespuesta(Generales().MostrarErrorRutina(e, -1, "lvDatos_ItemClick"));
    });
    // Nothing of the previous row may survive a failure below: "Agregar todas a base" records
    // whatever the button says.
    CmdAgregarEnabled = false;
    seleccion_.reset();
    const FilaLista& f = lvDatos[fila];
    lbNumero = f.Texto();
    // A row with blank text clears the detail, and the button stays disabled.
    if (Recortar(lbNumero).empty()) {
        Inicializar();
        if (vista_) vista_->DetalleCambiado();
        return;
    }
    lbCAE = f.SubItem(2);
    lbFecha = f.SubItem(3);
    // The list shows the first rate and the first tax; the detail shows the whole VAT and the
    // whole other taxes, which are what recording books.
    lbIVA = f.Cpte ? f.Cpte->Iva.Texto(2) : f.SubItem(6);
    lbNeto = f.SubItem(5);
    lbTotal = f.SubItem(4);
    lbTributos = f.Cpte ? f.Cpte->Tributos.Texto(2) : f.SubItem(7);
    lbVencimiento = f.SubItem(13);
    lblconcepto = f.SubItem(11);
    lblmoneda = f.SubItem(12);
    // May be empty; Grabar then refuses with a message instead of recording.
    seleccion_ = f.Cpte;
    lbIdentificador = f.SubItem(8);
    lblExento = f.SubItem(15);
    lbltipocpte = f.SubItem(16);
    lblTipoDoc = f.SubItem(14);
    t.Paso([&] {
        std::string codigo, nombre;
        lblcliente = ClientePorDocumento(f.SubItem(8), codigo, nombre) ? codigo + " " + nombre : "";
    });
    // The duplicate check runs only when the customer lookup did not end the trap.
    if (!t.Salio())
        t.Paso([&] {
            // Enabled only when no electronic-voucher row holds this CAE. The read is not strict,
            // so a read that fails to open counts as no row and enables the button.
            CmdAgregarEnabled =
                !HayFila("select * from v_mv_cpte_electronicos where idrequerimiento = " + Literal(Recortar(lbCAE)));
        });
    if (vista_) vista_->DetalleCambiado();
}

void FrmConsultaIxo::ValidarCampo(int indice) {
    // Reset on every call, so Fallo reflects only this check. Hidden boxes, and tags outside the
    // four families, never fail and keep their text.
    falla_ = false;
    CajaCampo& c = txtFields.at(static_cast<std::size_t>(indice));
    if (!c.Visible) return;
    const std::string valor = Recortar(c.Caja.Texto);
    const std::string nombre = texto::Mayusculas(Recortar(c.Caja.Tag));
    std::string requerido;  // the message when the box must not be empty
    std::string resultado;
    if (nombre == "SUCURSAL" || nombre == "SUCURSAL1") {
        // Boxes of the second range (suffix 1) are required only while chkIncluir1 is set.
        if (nombre == "SUCURSAL" || chkIncluir1) requerido = " Debe informar la sucursal!";
        resultado = FormatoCeros(valor, 4);
    } else if (nombre == "NUMERO" || nombre == "NUMERO1") {
        if (nombre == "NUMERO" || chkIncluir1) requerido = " Debe informar el numero!";
        resultado = FormatoCeros(valor, 8);
    } else if (nombre == "NUMERO_HASTA" || nombre == "NUMERO_HASTA1") {
        // A blank last number keeps the box's untrimmed text. Otherwise "53" becomes "00000053".
        resultado = valor.empty() ? c.Caja.Texto : FormatoCeros(valor, 8);
    } else if (nombre == "LETRA" || nombre == "LETRA1") {
        if (nombre == "LETRA" || chkIncluir1) requerido = " Debe informar la letra!";
        resultado = texto::Mayusculas(valor);
    } else {
        return;
    }
    // On failure the box's text is not rewritten.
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
    // Cleared so that the following Validate does not check the box again.
    txtFields.at(static_cast<std::size_t>(indice)).Modificado = false;
    // Focus moves on only when the check passed.
    if (!falla_) EntradaDatos().PasarAlSiguiente(tecla);
}

int FrmConsultaIxo::txtFields_KeyPress(int indice, int caracter) {
    return EntradaDatos().FiltrarTecla(txtFields.at(static_cast<std::size_t>(indice)).Caja, caracter);
}

void FrmConsultaIxo::txtFields_Change(int indice, const std::string& t) {
    CajaCampo& c = txtFields.at(static_cast<std::size_t>(indice));
    // Marks the box edited, so Validate checks it on leaving.
    c.Caja.Texto = t;
    c.Modificado = true;
}

void FrmConsultaIxo::txtFields_LostFocus(int indice) { txtFields.at(static_cast<std::size_t>(indice)).FondoBlanco = true; }

void FrmConsultaIxo::txtFields_Validate(int indice) {
    if (txtFields.at(static_cast<std::size_t>(indice)).Modificado) ValidarCampo(indice);
}

}  // namespace ixo::consulta
