#pragma once
// "WSAA": access tickets from AFIP's authentication service (loginCms).
//
// A ticket (token and sign for one service, valid about 12 hours) is requested with a login
// ticket request (CreateTRA) signed as CMS with the taxpayer's certificate (SignTRA) and sent
// to loginCms (LoginCMS); Autenticar does the three. AFIP refuses a second ticket for the
// same certificate and service while one is valid ("coe.alreadyAuthenticated"), so every
// ticket obtained is also remembered for the life of the process: Autenticar hands back a
// remembered ticket that is still valid instead of asking again, and LoginCMS answers with it
// when AFIP gives that refusal. A ticket lost across a restart cannot be recovered: the
// refusal then says so and what to do.
#include <cstdint>
#include <string>

#include "afip/ws/componente.h"

namespace ixo::afip::ws {

inline constexpr const char* kNsWsaa = "http://wsaa.view.sua.dvadac.desein.afip.gov";

class WSAA : public Componente {
public:
    WSAA();

    // The login ticket request for `servicio` ("wsfe", "wscdc"): a fresh uniqueId, generation
    // 10 minutes back (to absorb small clock differences) and expiration `ttl` seconds ahead,
    // times in Argentine time with the "-03:00" offset (the window is kept under 24 hours).
    std::string CreateTRA(const std::string& servicio = "wsfe", std::int32_t ttl = 36000);
    // The request signed as CMS SignedData, content attached, signer certificate included,
    // DER then base64 on one line. "" when the certificate or key cannot be read or do not
    // match (Excepcion says which).
    std::string SignTRA(const std::string& tra, const std::string& certificado, const std::string& clavePrivada);
    // Calls loginCms. Returns the ticket document (loginTicketResponse) on ONE line, so it can
    // be kept as the first line of a file; "" on failure. Also analyses it: token, sign and
    // Expirado refer to it afterwards.
    std::string LoginCMS(const std::string& cms);
    // CreateTRA + SignTRA + Conectar(url) + LoginCMS, reusing a still-valid ticket of this
    // process for the same service, address and certificate. "" on failure.
    std::string Autenticar(const std::string& servicio, const std::string& certificado,
                           const std::string& clavePrivada, const std::string& url = {}, std::int32_t ttl = 36000,
                           const std::string& cacert = {});

    // Parses a ticket document (or the loginCms answer); token, sign and the expiration come
    // from it. False, with the reason in Excepcion, when it is not a ticket.
    bool AnalizarXml(const std::string& xml) override;
    // True when there is no analysed ticket, or its expirationTime has passed.
    bool Expirado() const;
    // Expiration of the analysed ticket, UTC seconds; 0 when there is none.
    std::int64_t Vence() const { return vence_; }

    const std::string& token() const { return token_; }
    const std::string& sign() const { return sign_; }

protected:
    std::string MensajeFault(const std::string& codigo, const std::string& texto) const override;

private:
    bool TomarTicket(const std::string& documento);

    std::string token_, sign_;
    std::int64_t vence_ = 0;  // UTC seconds; 0 = no ticket
    std::string servicioPedido_;  // service of the request being sent, for messages
};

// Forgets the tickets remembered by this process (tests; a change of certificate).
void OlvidarTicketsRecordados();
// Forgets the remembered ticket with this token (AFIP rejected it).
void OlvidarTicketRecordado(const std::string& token);

}  // namespace ixo::afip::ws
