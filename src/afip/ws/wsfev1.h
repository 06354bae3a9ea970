#pragma once
// "WSFEv1": AFIP's electronic-invoicing service, the operations this program uses: FEDummy,
// FECompConsultar (one authorised voucher) and FECompUltimoAutorizado.
//
// CompConsultar leaves the answer analysed: ObtenerTagXml reads it at once ("CodAutorizacion",
// "Iva", "AlicIva", 0, "Id" ...), and AnalizarXml("XmlResponse") analyses it again. A voucher
// AFIP does not hold (its error 602) is an ordinary answer: false, Excepcion empty. Any other
// AFIP error (600 ticket not valid, 601 CUIT not in the ticket, 10202 type ...) is a failure
// with AFIP's code and message in Excepcion.
#include <cstdint>
#include <string>

#include "afip/ws/componente.h"

namespace ixo::afip::ws {

inline constexpr const char* kNsWsfe = "http://ar.gov.afip.dif.FEV1/";

class WSFEv1 : public Componente {
public:
    WSFEv1();

    // The access ticket ("wsfe") and the represented CUIT (11 digits, no dashes).
    const std::string& token() const { return token_; }
    void token(std::string v) { token_ = std::move(v); }
    const std::string& sign() const { return sign_; }
    void sign(std::string v) { sign_ = std::move(v); }
    const std::string& Cuit() const { return cuit_; }
    void Cuit(std::string v) { cuit_ = std::move(v); }

    // FEDummy: the service's health; fills the three status properties. True when it answered.
    bool Dummy();
    const std::string& AppServerStatus() const { return app_; }
    const std::string& DbServerStatus() const { return db_; }
    const std::string& AuthServerStatus() const { return auth_; }

    // FECompConsultar for one voucher. True when AFIP returned it (ResultGet).
    bool CompConsultar(std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero);
    // CompConsultar in two halves, for several vouchers in flight (Componente::Simultaneas):
    // EnviarCompConsultar puts the request out and returns its call number, 0 when Simultaneas
    // calls are already out or, with Excepcion set, when the request cannot be made (no ticket,
    // a wrong CUIT, not connected). Once LlamadaTerminada(id), RecibirCompConsultar leaves the
    // object as CompConsultar of the same voucher would have, and returns what it would.
    int EnviarCompConsultar(std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero);
    bool RecibirCompConsultar(int id, std::int32_t tipoCbte, std::int32_t puntoVenta, std::int64_t numero);
    // FECompUltimoAutorizado: the last number authorised (0 when none), -1 on failure.
    std::int64_t CompUltimoAutorizado(std::int32_t tipoCbte, std::int32_t puntoVenta);

private:
    // The Auth block; "" with Excepcion set when the ticket or the CUIT are missing or wrong.
    std::string Auth();
    std::string CuerpoCompConsultar(const std::string& auth, std::int32_t tipoCbte, std::int32_t puntoVenta,
                                    std::int64_t numero) const;
    bool ResultadoCompConsultar(const xml::RespuestaSoap& r, std::int32_t tipoCbte, std::int32_t puntoVenta,
                                std::int64_t numero);

    std::string token_, sign_, cuit_;
    std::string app_, db_, auth_;
};

}  // namespace ixo::afip::ws
