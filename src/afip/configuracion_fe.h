#pragma once
// Where AFIP's services are, the mode (test or production), the CUIT and the files that sign
// the requests, settled from the company's configuration table on every call (nothing cached).
// The voucher query may take the CUIT and the files from a business unit; the verification
// never does and needs no invoicing address.
#include <string>

#include "common/errores.h"

namespace ixo::afip {

inline constexpr const char* kModoProduccion = "PRODUCCION";
inline constexpr const char* kModoHomologacion = "HOMOLOGACION";

inline constexpr const char* kSinModoOperacion =
    "No ha informado el modo de operacion del modulo de facturacion electronica, verifiquelo y vuelva a intentarlo";
inline constexpr const char* kRutaCertificadoIncorrecta =
    "La ruta informada del certificado (.crt) es incorrecta, verifiquelo y vuelva a intentarlo ";
inline constexpr const char* kRutaClaveIncorrecta =
    "La ruta de la clave privada (.key) informada es incorrecta, verifiquelo y vuelva a intentarlo ";
inline constexpr const char* kRutaAutoridadIncorrecta =
    "La ruta informada del certificado de la autoridad certificante(.crt) es incorrecta, verifiquelo y vuelva a "
    "intentarlo";

struct AjustesFE {
    std::string UrlWsaa;           // WSAA_URL, trimmed
    std::string UrlWsfe;           // WSFE_URL, trimmed (query only)
    std::string Modo;              // kModoProduccion or kModoHomologacion ("homo" in WSAA_URL)
    std::string Cuit;              // the unit's (dashes removed), else WSFE_CUIT, else CUIT
    std::string RutaCertificado;   // the unit's RUTA_CRT, else RUTA_CRT
    std::string RutaClavePrivada;  // the unit's RUTA_KEY, else RUTA_ARCHIVOPRIVADA
    std::string RutaAutoridad;     // checked for existence only
    bool Homologacion() const { return Modo == kModoHomologacion; }
};

enum class UsoAjustes { Consulta, Constatacion };

// Resolves the settings. False with the operator's message in Mensaje when an address is
// missing or a file does not open; false with Mensaje empty when `trampa` was left. Steps that
// may fail run under `trampa` when given (the caller's error trap), else their errors propagate.
// With cederEventos, pending window events run after the addresses are read and once the
// certificate settings are resolved.
bool ResolverAjustesFE(UsoAjustes uso, const std::string& UnidadNegocio, AjustesFE& Ajustes, std::string& Mensaje,
                       Trampa* trampa = nullptr, bool cederEventos = false);

}  // namespace ixo::afip
