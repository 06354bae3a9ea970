#pragma once
// Verification of many vouchers in one run: the settings and the "wscdc" ticket are settled
// once, then each voucher is one ComprobanteConstatar. Only the verification's settings are
// needed (authentication address, CUIT, certificate and key), never the invoicing address.
#include <cstdint>
#include <memory>
#include <string>

#include "afip/configuracion_fe.h"
#include "afip/ticket.h"
#include "afip/ws/wscdc.h"

namespace ixo::afip {

// One voucher to verify, as AFIP's CmpReq takes it.
struct PedidoConstatacion {
    std::string Modo = "CAE";  // "CAE", "CAEA" or "CAI"
    std::string CuitEmisor;    // 11 digits
    std::int32_t PtoVta = 0;
    std::int32_t TipoCbte = 0;
    std::int64_t Numero = 0;
    std::string Fecha;         // YYYYMMDD
    std::string Importe;       // dot decimal
    std::string CodAutorizacion;
    std::string DocTipoReceptor, DocNroReceptor;
};

// AFIP's verdict, or why there is none.
struct RespuestaConstatacion {
    bool Respondio = false;    // AFIP gave a verdict
    std::string Resultado;     // "A", "O" or "R" as AFIP wrote it (R also for AFIP's format errors)
    std::string Observaciones; // AFIP's codes and messages, "" when none
    std::string Error;         // no verdict: the failure (connection, time-out, answer unreadable)
};

class SesionConstatacion {
public:
    SesionConstatacion();
    ~SesionConstatacion();
    // Settings and ticket. False with the operator's message; a ticket AFIP would not give was
    // already shown to the operator as the single verification shows it.
    bool Abrir(std::string& Mensaje);
    // The company's clean CUIT (the one who asks, and the receiver of the vouchers it receives).
    const std::string& CuitEmpresa() const { return ticket_.Cuit; }
    // One voucher. The session keeps one component (and its connection) for the calls made one
    // after another; it serves one caller at a time. CopiaAbierta gives another for a second caller.
    RespuestaConstatacion Constatar(const PedidoConstatacion& p);
    // An open session with the same settings and ticket and a component of its own.
    std::unique_ptr<SesionConstatacion> CopiaAbierta() const;

private:
    AjustesFE ajustes_;
    TicketAcceso ticket_;
    std::string direccion_;
    bool abierta_ = false;
    std::shared_ptr<ws::WSCDC> cdc_;
};

}  // namespace ixo::afip
