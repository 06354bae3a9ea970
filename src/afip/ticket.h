#pragma once
// The access ticket (token and sign) for AFIP's services.
//
// AFIP issues one ticket per certificate and service, and no second one while it is valid: a
// lost ticket locks the company out until it expires (up to 12 hours). So every operator and
// every process of an installation shares one cache file per clean CUIT, service and mode, in
// the ticket folder (CarpetaTickets), and reuses it until it expires. The verification keeps its
// "wscdc" ticket the same way in a file of its own.
//
// Sharing. Cache files are written whole to a temporary file and renamed over the old one,
// readable and writable by the owner and by the group of the folder they live in (0660; on
// Windows they inherit the folder's permissions), so operators of one group share them; they
// hold credentials, so nobody else may read them. Only their first line is read back.
//
// One login at a time. A process that must log in first takes an exclusive lock on
// "<cache file>.lock" (waiting at most kEsperaCerrojo), then reads the cache again: another
// process may have logged in meanwhile. The lock is the operating system's, so a process that
// dies releases it. A failed or unanswered login, "coe.alreadyAuthenticated" included, reads the
// cache once more before giving up; loginCms is never repeated blindly.
//
// Kept or dropped. A cache is deleted only when its content is not a ticket, or when AFIP
// rejected its token or sign; never because it cannot be opened (the operator is told which file
// and what to fix), nor on ordinary failures (a time-out, a dropped connection).
// With NoReutilizarTicketAcceso = "SI" no cache file is read or written.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "afip/configuracion_fe.h"
#include "afip/ws/componente.h"
#include "afip/ws/wsaa.h"
#include "afip/ws/wsfev1.h"
#include "common/errores.h"

namespace ixo::afip {

// Lifetime asked for a new ticket, in seconds.
inline constexpr std::int32_t kDuracionTicket = 36000;
// How long a process waits for another one's login.
inline constexpr std::chrono::seconds kEsperaCerrojo{30};

// The folder of the ticket caches: the environment variable CONSULTAIXO_TICKETS, else the key
// CarpetaTickets of section [AFIP] in ZI000ro.INI, else the application folder.
std::filesystem::path CarpetaTickets();

// The CUIT without "-", " " and "/".
std::string CuitLimpio(const std::string& Cuit);
// Ticket folder + clean CUIT + ".xml" in production, + "_HOMO.xml" in homologation, for "wsfe".
// Another service's file carries its name: "<CUIT>_WSCDC.xml", "<CUIT>_WSCDC_HOMO.xml".
std::string RutaTicketAcceso(const std::string& Cuit, const std::string& Modo, const std::string& Servicio = "wsfe");
// NoReutilizarTicketAcceso is "SI" (any letter case).
bool NoReutilizarTicketAcceso();

// The first line of a cache file (without its line end). Raises run-time error 75 when the file
// cannot be read, naming it and, when permission is lacking, what to fix; the file stays.
std::string LeerTicketAcceso(const std::string& Ruta);
// Writes the ticket document and CR LF as the whole content, atomically, 0660 with the folder's
// group. Raises run-time error 75 when the file cannot be written (the old content stays).
void GuardarTicketAcceso(const std::string& Ruta, const std::string& Documento);
// Deletes the cache file when it exists; silent.
void EliminarTicketAcceso(const std::string& Ruta);

// The exclusive login lock beside a cache file, released on destruction (or by the system when
// the process ends).
class CerrojoTicket {
public:
    explicit CerrojoTicket(std::string RutaCache);
    ~CerrojoTicket();
    CerrojoTicket(const CerrojoTicket&) = delete;
    CerrojoTicket& operator=(const CerrojoTicket&) = delete;
    // Waits up to `espera`; true when held, false when the wait ran out. Raises run-time error 75
    // when the lock file cannot be opened or created, naming it and what to fix.
    bool Tomar(std::chrono::milliseconds espera);
    const std::string& Ruta() const { return ruta_; }

private:
    std::string ruta_;
    std::intptr_t manejador_ = -1;
};

// True when the last answer of the component is AFIP refusing the ticket itself (error 600:
// token or sign not valid, or expired).
bool TicketRechazado(const ws::Componente& Componente);

struct TicketAcceso {
    std::string token, sign;
    std::string Cuit;  // clean
    std::string Ruta;  // its cache file
};

// The query's "wsfe" ticket: from the cache when valid, else CreateTRA + SignTRA + LoginCMS
// (then cached). False with the failure in Mensaje when the component reported one; false with
// Mensaje empty when `trampa` was left. `Rechazado`: the token AFIP just rejected; a cache still
// holding it is deleted and a new ticket obtained (a ticket another process cached meanwhile is
// taken instead).
bool ObtenerTicketConsulta(ws::WSAA& Wsaa, const AjustesFE& Ajustes, TicketAcceso& Ticket, std::string& Mensaje,
                           Trampa& trampa, const std::string& Rechazado = {});
// The verification's "wscdc" ticket: from its cache when valid, else Autenticar (then cached).
// When none comes, the failure is shown (critical icon, title "Aviso") and the result is false.
bool ObtenerTicketConstatacion(ws::WSAA& Wsaa, const AjustesFE& Ajustes, TicketAcceso& Ticket, Trampa& trampa,
                               const std::string& Rechazado = {});

// After AFIP rejected the ticket: deletes its cache file while it still holds this token (another
// process may have put a new one there) and forgets it in this process.
void DescartarTicketRechazado(const TicketAcceso& Ticket);

// A call with the ticket, renewed once when AFIP rejects it: `llamar` runs; when AFIP answers
// 600 about the token or sign (TicketRechazado of `servicio`), `renovar(token rechazado)`
// obtains a new ticket into `Ticket` (false: none, its message already given), `fijar` hands it
// to the component and `llamar` runs once more. A second rejection stays for the caller.
void LlamarConTicket(ws::Componente& servicio, TicketAcceso& Ticket, const std::function<void()>& llamar,
                     const std::function<bool(const std::string&)>& renovar,
                     const std::function<void(const TicketAcceso&)>& fijar, Trampa& trampa);

// The query's renewal for LlamarConTicket: a new "wsfe" ticket into `Ticket`; when none comes,
// SinTicket is set true and Mensaje says why (unless the operator left through `trampa`).
std::function<bool(const std::string&)> RenovadorTicket(ws::WSAA& Wsaa, const AjustesFE& Ajustes, TicketAcceso& Ticket,
                                                        bool& SinTicket, std::string& Mensaje, Trampa& trampa);
// Hands the ticket and the clean CUIT to the invoicing component.
void FijarTicket(ws::WSFEv1& Fe, const TicketAcceso& Ticket);

}  // namespace ixo::afip
