#pragma once
// "WSCDC": AFIP's voucher-verification service (ComprobanteDummy, ComprobanteConstatar).
//
// ConstatarComprobante is true when AFIP answered with a verdict; Obs then holds AFIP's
// observations ("code: message", joined by "; "), empty only when AFIP approved the voucher
// (Resultado "A") without any. A rejection without observations still gives a non-empty Obs,
// so an empty Obs never stands for a rejected voucher. AFIP's Errors (malformed data) make it
// false with AFIP's codes and messages in Excepcion and Traceback.
#include <cstdint>
#include <string>

#include "afip/ws/componente.h"

namespace ixo::afip::ws {

inline constexpr const char* kNsWscdc = "http://servicios1.afip.gob.ar/wscdc/";

class WSCDC : public Componente {
public:
    WSCDC();

    // The access ticket ("wscdc") and the CUIT of who asks (11 digits, no dashes).
    const std::string& token() const { return token_; }
    void token(std::string v) { token_ = std::move(v); }
    const std::string& sign() const { return sign_; }
    void sign(std::string v) { sign_ = std::move(v); }
    const std::string& Cuit() const { return cuit_; }
    void Cuit(std::string v) { cuit_ = std::move(v); }

    // ComprobanteDummy; fills the three status properties. True when it answered.
    bool Dummy();
    const std::string& AppServerStatus() const { return app_; }
    const std::string& DbServerStatus() const { return db_; }
    const std::string& AuthServerStatus() const { return auth_; }

    // ComprobanteConstatar. `modo` "CAE", "CAEA" or "CAI"; CUIT and receiver's number digits
    // only; date "YYYYMMDD"; `importe` as typed ("1210,50", "1.210,50" or "1210.50") and sent
    // with a dot and two decimals. Point of sale and number travel as AFIP's 32- and 64-bit
    // values. False, without calling AFIP, when an argument is malformed.
    bool ConstatarComprobante(const std::string& modo, const std::string& cuitEmisor, std::int32_t puntoVenta,
                              std::int32_t tipoCbte, std::int64_t numero, const std::string& fecha,
                              const std::string& importe, const std::string& codAutorizacion,
                              const std::string& docTipoReceptor, const std::string& docNroReceptor);

    // AFIP's verdict and the voucher as AFIP understood it (its CmpResp).
    const std::string& Obs() const { return obs_; }
    const std::string& Resultado() const { return resultado_; }
    const std::string& FechaCbte() const { return fechaCbte_; }
    const std::string& CbteNro() const { return cbteNro_; }
    const std::string& PuntoVenta() const { return puntoVenta_; }
    const std::string& Imptotal() const { return imptotal_; }
    const std::string& DocTipo() const { return docTipo_; }
    const std::string& DocNro() const { return docNro_; }
    const std::string& EmisionTipo() const { return emisionTipo_; }
    const std::string& CAI() const { return cai_; }
    const std::string& Cae() const { return cae_; }
    const std::string& CAEA() const { return caea_; }
    const std::string& FchProceso() const { return fchProceso_; }

private:
    void LimpiarResultado();

    std::string token_, sign_, cuit_;
    std::string app_, db_, auth_;
    std::string obs_, resultado_, fechaCbte_, cbteNro_, puntoVenta_, imptotal_, docTipo_, docNro_, emisionTipo_,
        cai_, cae_, caea_, fchProceso_;
};

}  // namespace ixo::afip::ws
