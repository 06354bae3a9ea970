#pragma once
// How the components make their calls, beyond one exchange: transient failures of read-only
// operations tried again, the optional log of every request and answer, and the masking of
// the access ticket in everything written down.
//
// Retries. AFIP's servers fail now and then for a moment (HTTP 5xx, a SOAP Server fault, a
// dropped connection, a time-out); its own help desks tell users to wait and try again. A
// read-only operation (FEDummy, FECompConsultar, FECompUltimoAutorizado, ComprobanteDummy,
// ComprobanteConstatar) is tried again up to `maximo` times, waiting `primeraEspera`, then twice
// as long each time (1, 2 and 4 s by default). loginCms is never tried again: AFIP refuses a
// second ticket while one is valid, so a login whose answer was lost must be settled by the
// ticket cache, not by asking again. The environment variable CONSULTAIXO_AFIP_REINTENTO_MS sets
// the first wait in milliseconds (tests keep it short).
//
// Call log. Off by default. When a folder is set (FijarRegistroLlamadas, or the environment
// variable CONSULTAIXO_AFIP_REGISTRO), every exchange leaves two files there, the request and the
// answer, named "<time>_<operation>_<CUIT>[_<voucher>]_pedido.xml" / "..._respuesta.xml", with the
// ticket masked, readable by their owner only. The oldest files go when the folder passes its
// size bound.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace ixo::afip::ws {

struct PoliticaReintentos {
    int maximo = 3;
    std::chrono::milliseconds primeraEspera{1000};
};
// Explicitly set; otherwise the defaults, with the first wait from CONSULTAIXO_AFIP_REINTENTO_MS.
void FijarPoliticaReintentos(const PoliticaReintentos& p);
PoliticaReintentos PoliticaReintentosVigente();
// True for the operations that only read, and so may be sent again.
bool OperacionSoloLectura(const std::string& operacion);

// Told before each new try (1-based, of `maximo`), e.g. to show "Reintentando (2 de 3)…".
using AvisoReintento = std::function<void(int intento, int maximo)>;
// Installs the notice (empty: none); returns the previous one.
AvisoReintento FijarAvisoReintento(AvisoReintento aviso);
void AvisarReintento(int intento, int maximo);
// "Reintentando (2 de 3)…"
std::string TextoReintento(int intento, int maximo);

// The text with the content of every token, sign and signed login request (in0) cut to its
// first 8 characters followed by "…", in plain XML and in XML escaped inside XML (the ticket in
// a loginCms answer).
std::string EnmascararSecretos(const std::string& texto);

// Call log: `carpeta` empty turns it off. `maximoBytes` bounds the folder.
inline constexpr std::uintmax_t kMaximoRegistroLlamadas = 64u * 1024u * 1024u;
void FijarRegistroLlamadas(const std::filesystem::path& carpeta, std::uintmax_t maximoBytes = kMaximoRegistroLlamadas);
// The folder in use; empty when off (the environment variable counts when nothing was set).
std::filesystem::path CarpetaRegistroLlamadas();
// Writes one exchange (a no-op when the log is off; never raises). `clave` names the voucher
// ("1-7-50") or is empty.
void RegistrarLlamada(const std::string& operacion, const std::string& cuit, const std::string& clave,
                      const std::string& pedido, const std::string& respuesta);

}  // namespace ixo::afip::ws
