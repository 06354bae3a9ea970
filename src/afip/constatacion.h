#pragma once
// The voucher verification: whether AFIP authorised a voucher with the given data, issued by
// the company or by anyone else.
#include <cstdint>
#include <string>

namespace ixo::afip {

// AFIP's published addresses of the verification service description, per mode.
inline constexpr const char* kWscdcHomologacion = "https://wswhomo.afip.gov.ar/WSCDC/service.asmx?WSDL";
inline constexpr const char* kWscdcProduccion = "https://servicios1.afip.gov.ar/WSCDC/service.asmx?WSDL";

// The verification address for a mode: configuration key "WSCDC_URL" when set, else AFIP's
// homologation address in "HOMOLOGACION" and its production address in "PRODUCCION".
std::string DireccionWSCDC(const std::string& Modo);

// True when AFIP accepts the voucher without observations (Mensaje ""); false with the
// observations, AFIP's failure text or the settings message in Mensaje. The caller's
// variables are rewritten: CuitEmisor without "-", Fecha as YYYYMMDD (a day-first date such as
// "15/01/2024" or "15-1-24" is converted; a text that is no date stays as typed), NroDocReceptor
// without "-" and ".". Point of sale and number travel as 32-bit values.
// A ticket failure shows the component's message (title "Aviso"); a verification address the
// component cannot use shows its Traceback and ends the program.
bool ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t& PtoVta, std::string& TC,
                                     std::int32_t& Numero, std::string& Letra, std::string& Fecha,
                                     std::string& Importe, std::string& Cae, std::string& TipoDocReceptor,
                                     std::string& NroDocReceptor, std::string& Mensaje);

// A date typed day first ("15/01/2024", "5-1-24", "15.01.2024"), year first ("2024-01-15") or
// already "20240115", written YYYYMMDD; the text unchanged when it is no valid date.
std::string FechaAfip(const std::string& Fecha);

}  // namespace ixo::afip
