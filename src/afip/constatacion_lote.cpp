/*
 * Settles the components, the verification settings, the "wscdc" ticket and the service address
 * once in Abrir, then verifies one voucher per Constatar call through a WSCDC component created
 * and connected on the first call and kept. Constatar refuses to run until Abrir has succeeded.
 * CopiaAbierta copies the settings, ticket and address but not the component, so each copy
 * connects on its own first call.
 */
#include "afip/constatacion_lote.h"

#include "afip/componentes.h"
#include "afip/constatacion.h"
#include "afip/ws/fabrica.h"
#include "common/errores.h"
#include "common/texto.h"

namespace ixo::afip {

SesionConstatacion::SesionConstatacion() = default;
SesionConstatacion::~SesionConstatacion() = default;

bool SesionConstatacion::Abrir(std::string& Mensaje) {
    // Cleared first so that a failed reopening leaves the session closed.
    abierta_ = false;
    // A run-time failure here ends the batch with its text; there is nobody to ask row by row.
    std::string falla;
    // The handler keeps the failure's text and answers Salir, so each guarded step is followed by
    // a Salio check.
    Trampa t([&](const DatosError& e) {
        falla = e.Descripcion;
        return AccionTrampa::Salir;
    });
    std::shared_ptr<ws::WSAA> wsaa;
    t.Paso([&] { wsaa = ObtenerWSAA(); });
    if (t.Salio()) return Mensaje = falla, false;
    if (!wsaa) return Mensaje = kSinWSAA, false;
    std::string mensaje;
    if (!ResolverAjustesFE(UsoAjustes::Constatacion, "", ajustes_, mensaje, &t)) {
        Mensaje = t.Salio() ? falla : mensaje;
        return false;
    }
    if (!ObtenerTicketConstatacion(*wsaa, ajustes_, ticket_, t)) {
        Mensaje = t.Salio() ? falla : "No se obtuvo el ticket de acceso del servicio de constatación (wscdc).";
        return false;
    }
    t.Paso([&] { direccion_ = DireccionWSCDC(ajustes_.Modo); });
    if (t.Salio()) return Mensaje = falla, false;
    abierta_ = true;
    return true;
}

// cdc_ stays empty in the copy: the copy and the original never share a connection.
std::unique_ptr<SesionConstatacion> SesionConstatacion::CopiaAbierta() const {
    auto c = std::make_unique<SesionConstatacion>();
    c->ajustes_ = ajustes_;
    c->ticket_ = ticket_;
    c->direccion_ = direccion_;
    c->abierta_ = abierta_;
    return c;
}

RespuestaConstatacion SesionConstatacion::Constatar(const PedidoConstatacion& p) {
    RespuestaConstatacion r;
    if (!abierta_) {
        r.Error = "La sesión de constatación no está abierta.";
        return r;
    }
    // A failed connection resets cdc_, so the next call creates and connects the component again.
    if (!cdc_) {
        cdc_ = ws::CrearWSCDC();
        if (!cdc_) {
            r.Error = kSinWSCDC;
            return r;
        }
        // With exceptions off, every failure below is read from Excepcion.
        cdc_->LanzarExcepciones(false);
        if (!cdc_->Conectar("", direccion_)) {
            r.Error = cdc_->Excepcion();
            cdc_.reset();
            return r;
        }
    }
    ws::WSCDC& cdc = *cdc_;
    // Set before every call because the component is reused across calls.
    cdc.token(ticket_.token);
    cdc.sign(ticket_.sign);
    cdc.Cuit(ticket_.Cuit);
    if (cdc.ConstatarComprobante(p.Modo, p.CuitEmisor, p.PtoVta, p.TipoCbte, p.Numero, p.Fecha, p.Importe,
                                 p.CodAutorizacion, p.DocTipoReceptor, p.DocNroReceptor)) {
        r.Respondio = true;
        r.Resultado = texto::Mayusculas(texto::Recortar(cdc.Resultado()));
        r.Observaciones = cdc.Obs();
        return r;
    }
    // AFIP's format errors come with Resultado R: a verdict on the voucher's data, not a failure
    // to reach AFIP.
    const Variant resultado = cdc.ObtenerTagXml("ComprobanteConstatarResult", "Resultado");
    if (!resultado.EsNull() && texto::Recortar(resultado.Texto()) == "R") {
        r.Respondio = true;
        r.Resultado = "R";
        r.Observaciones = cdc.Excepcion();
        return r;
    }
    // A ticket AFIP no longer accepts is not kept for the next run.
    if (TicketRechazado(cdc)) EliminarTicketAcceso(ticket_.Ruta);
    // An empty Excepcion still yields a message, so Error is never "" when Respondio is false.
    r.Error = cdc.Excepcion().empty() ? std::string("AFIP no respondió la constatación") : cdc.Excepcion();
    return r;
}

}  // namespace ixo::afip
