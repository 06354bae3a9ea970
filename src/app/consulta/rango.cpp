// The range query: every number of one range, or two, asked of AFIP and listed with its
// "Existe" mark, then the totals row.
#include "app/consulta/frm_consulta_ixo.h"

#include "app/consulta/formato.h"
#include "common/dialogos.h"
#include "common/errores.h"
#include "common/generales.h"
#include "common/texto.h"
#include "afip/tablas.h"
#include "app/consulta/servicio_afip.h"

namespace ixo::consulta {

using namespace interno;
using texto::Recortar;

namespace {

// "FC A 0007-00000101"; without a number (negative), "de FC A en el punto de venta 0007".
template <class R>
std::string ClaveComprobante(const R& r, std::int32_t numero) {
    if (numero < 0) return "de " + r.tc + " " + r.letra + " en el punto de venta " + Ceros(r.sucursal, 4);
    return r.tc + " " + r.letra + " " + Ceros(r.sucursal, 4) + "-" + Ceros(numero, 8);
}

}  // namespace

void FrmConsultaIxo::Command1_Click() {
    Proceso("...");
    lvDatos.clear();
    if (vista_) vista_->ListaVaciada();
    sTotal_ = sNeto_ = sIva_ = sTributos_ = sExento_ = Moneda{};
    detener_ = false;
    detenido_ = false;
    // AFIP's transient failures are tried again by the service: the progress says so meanwhile.
    Afip().AvisoReintento([this](const std::string& t) { Proceso(t); });
    struct SinAviso {
        ~SinAviso() { Afip().AvisoReintento({}); }
    } sinAviso;

    // One run for both ranges: the ticket, the connection and the service check once; its
    // answers still in flight are dropped when the query ends, however it ends.
    std::unique_ptr<CorridaAfip> corrida = Afip().AbrirCorrida();
    if (!ConsultarRango(1, *corrida)) return;
    if (chkIncluir1 && !ConsultarRango(2, *corrida)) return;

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

bool FrmConsultaIxo::ConsultarRango(int fila, CorridaAfip& corrida) {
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
    if (t.Salio()) return false;
    if (chkHastaUltimo[primera ? 0 : 1] && !LlenarHastaUltimo(fila, r)) return false;
    t.Paso([&] { r.hasta = Importe(cHasta.Caja.Texto).ComoDouble(); });
    if (t.Salio()) return false;
    if (r.hasta > 0) {
        if (r.hasta < r.desde) {
            dialogos().MsgBox("El número hasta no puede ser superior al número desde", vbInformation, "Aviso");
            return false;
        }
        // A busy point of sale issues more than 32 767 vouchers in a period: the count is 32-bit.
        t.Paso([&] { cantidad = Redondear<std::int32_t>(r.hasta - r.desde + 1); });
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
        std::optional<CpteConsultado> cpte;
        for (;;) {
            bool hayError = false;
            std::string mensaje;
            // The numbers still to come in the range may already be asked for; a stop or a
            // failure drops their answers with the run.
            t.Paso([&] { cpte = corrida.Consultar(r.tipoAfip, r.sucursal, actual, cantidad - i, hayError, mensaje); });
            if (t.Salio()) return false;
            if (hayError) {
                dialogos().MsgBox(mensaje, vbInformation, "Aviso");
                return false;
            }
            if (cpte) break;
            // The operator already chose to leave in the query's own error report.
            if (!corrida.ComprobanteAusente()) return false;
            const int respuesta = AvisarComprobanteAusente(r, actual);
            if (respuesta == vbRetry) continue;
            if (respuesta != vbIgnore) return false;
            break;  // Ignorar: on with the next voucher
        }
        if (cpte) {
            t.Paso([&] { AgregarFila(*cpte, r.tc, r.sucursal, actual, r.letra); });
            if (t.Salio()) return false;
        }
        // The next number follows the first-number box as it reads now.
        t.Paso([&] { actual = Redondear<std::int32_t>(Importe(cDesde.Caja.Texto).ComoDouble() + i); });
        if (t.Salio()) return false;
    }
    return true;
}

bool FrmConsultaIxo::LlenarHastaUltimo(int fila, const Rango& r) {
    const int indice = fila == 1 ? 3 : 4;
    bool hayError = false;
    std::string mensaje;
    std::optional<std::int64_t> ultimo;
    Proceso("CONSULTANDO EL ÚLTIMO AUTORIZADO");
    ultimo = Afip().UltimoAutorizado(r.tipoAfip, r.sucursal, hayError, mensaje);
    if (hayError) {
        dialogos().MsgBox(mensaje, vbInformation, "Aviso");
        return false;
    }
    if (!ultimo) return false;
    // Shown in the box before the query runs, so the operator sees where it will stop.
    txtFields[static_cast<std::size_t>(indice)].Caja.Texto = std::to_string(*ultimo);
    if (vista_) vista_->CajaCambiada(indice);
    if (*ultimo == 0) {
        dialogos().MsgBox("AFIP no tiene comprobantes autorizados " + ClaveComprobante(r, -1) + ".", vbInformation,
                          "Aviso");
        return false;
    }
    return true;
}

int FrmConsultaIxo::AvisarComprobanteAusente(const Rango& r, std::int32_t numero) {
    return dialogos().MsgBox("AFIP no tiene el comprobante " + ClaveComprobante(r, numero) +
                                 ".\n\nReintentar lo consulta de nuevo, Ignorar sigue con el comprobante siguiente "
                                 "y Anular termina la consulta (las filas leídas quedan en la lista).",
                             vbAbortRetryIgnore + vbExclamation, "Aviso");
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
    lvDatos[n].Cpte = ComprobanteDeConsulta(cpte, tc, letra);

    std::string codigo, nombre;
    celda(9) = ClientePorDocumento(cpte.DocNro, codigo, nombre) ? "*" + codigo + " " + nombre : "";

    celda(11) = cpte.concepto;
    celda(12) = cpte.Moneda;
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

}  // namespace ixo::consulta
