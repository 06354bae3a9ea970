#pragma once
// The access ticket (token and sign) for AFIP's services.
//
// The voucher query keeps its "wsfe" ticket in a cache file beside the program, one per clean
// CUIT and mode, and reuses it until it expires: AFIP gives no second ticket for a service
// while one is valid, so a lost ticket locks the company out until it expires. For the same
// reason the cache is kept through ordinary failures (a time-out, a dropped connection) and is
// dropped only when it proves bad: AFIP rejects its token or sign, or the file cannot be read.
// The verification keeps its "wscdc" ticket the same way in a file of its own.
//
// Cache files are written whole to a temporary file and renamed over the old one, readable and
// writable by their owner only (they hold credentials). Only their first line is read back.
// With NoReutilizarTicketAcceso = "SI" no cache file is read or written.
#include <string>

#include "afip/configuracion_fe.h"
#include "afip/ws/componente.h"
#include "afip/ws/wsaa.h"
#include "common/errores.h"

namespace ixo::afip {

// Lifetime asked for a new ticket, in seconds.
inline constexpr std::int32_t kDuracionTicket = 36000;

// The CUIT without "-", " " and "/".
std::string CuitLimpio(const std::string& Cuit);
// Program folder + clean CUIT + ".xml" in production, + "_HOMO.xml" in homologation, for "wsfe".
// Another service's file carries its name: "<CUIT>_WSCDC.xml", "<CUIT>_WSCDC_HOMO.xml".
std::string RutaTicketAcceso(const std::string& Cuit, const std::string& Modo, const std::string& Servicio = "wsfe");
// NoReutilizarTicketAcceso is "SI" (any letter case).
bool NoReutilizarTicketAcceso();

// The first line of a cache file (without its line end). A file that cannot be read is
// deleted, then run-time error 75 is raised.
std::string LeerTicketAcceso(const std::string& Ruta);
// Writes the ticket document and CR LF as the whole content, atomically, owner-only.
// Raises run-time error 75 when the file cannot be written (the old content stays).
void GuardarTicketAcceso(const std::string& Ruta, const std::string& Documento);
// Deletes the cache file when it exists; silent.
void EliminarTicketAcceso(const std::string& Ruta);

// True when the last answer of the component is AFIP refusing the ticket itself (error 600:
// token or sign not valid, or expired).
bool TicketRechazado(const ws::Componente& Componente);

struct TicketAcceso {
    std::string token, sign;
    std::string Cuit;  // clean
    std::string Ruta;  // its cache file
};

// The query's "wsfe" ticket: from the cache when valid, else CreateTRA + SignTRA + LoginCMS
// (then cached). False with the component's Excepcion in Mensaje when the component reported a
// failure; false with Mensaje empty when `trampa` was left.
bool ObtenerTicketConsulta(ws::WSAA& Wsaa, const AjustesFE& Ajustes, TicketAcceso& Ticket, std::string& Mensaje,
                           Trampa& trampa);
// The verification's "wscdc" ticket: from its cache when valid, else Autenticar (then cached).
// When none comes, the component's Excepcion is shown (critical icon, title "Aviso") and the
// result is false.
bool ObtenerTicketConstatacion(ws::WSAA& Wsaa, const AjustesFE& Ajustes, TicketAcceso& Ticket, Trampa& trampa);

}  // namespace ixo::afip
