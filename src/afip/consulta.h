#pragma once
// The voucher query: what AFIP's electronic-invoicing service holds for one authorised voucher.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "afip/ws/componente.h"

namespace ixo::afip {

// What one voucher query returns: texts as the service writes them (dates YYYYMMDD, amounts
// with a dot), nothing converted.
class ResCpteElectronicoConsulta {
public:
    bool success = false;       // not filled
    std::string Mensaje;        // not filled
    std::string DetalleError;   // not filled
    std::string Cae;            // CodAutorizacion
    std::string vtoCae;         // not filled
    std::string UltimoNumero;   // not filled
    std::string fecha;          // CbteFch
    std::string Moneda;         // MonId
    std::string Cotizacion;     // MonCotiz
    std::string DocTipo;        // DocTipo
    std::string DocNro;         // DocNro
    std::string iva1_alic;      // first VAT rate's Id; "0" when there is none
    std::string iva1_importe;   // its Importe; "0" when there is none
    std::string iva2_alic;      // second VAT rate's Id; "" when there is none
    std::string iva2_importe;   // its Importe; "" when there is none
    std::string tributo1;       // first tax's Desc; "" when absent (likewise below)
    std::string tributo1_importe;
    std::string tributo2;
    std::string tributo2_importe;
    std::string tributo3;
    std::string tributo3_importe;
    std::string iva;            // ImpIVA
    std::string total;          // ImpTotal
    std::string vencimiento;    // FchVto
    std::string tributos;       // ImpTrib
    std::string neto;           // ImpNeto
    std::string exento;         // ImpOpEx
    std::string CpteDesde;      // CbteDesde
    std::string PtoVta;         // the point of sale asked for, without leading zeros
    std::string CpteTipo;       // CbteTipo
    std::string concepto;       // Concepto
    // The whole voucher, beyond the first rates and taxes above (texts as AFIP writes them).
    struct AlicuotaIva {
        std::string Id, BaseImp, Importe;
    };
    struct Tributo {
        std::string Id, Desc, BaseImp, Alic, Importe;
    };
    std::vector<AlicuotaIva> Alicuotas;  // every Iva/AlicIva
    std::vector<Tributo> Tributos;       // every Tributos/Tributo
    std::string ImpTotConc;             // the non-taxed amount
    std::string Resultado;              // "A" authorised
    std::string EmisionTipo;            // "CAE", "CAEA"
};

// Asks AFIP for the voucher of AFIP type TipoCpte, point of sale PtoVta and number Numero, with
// the settings of the configuration (or of the business unit UnidadNegocio, "" for none) and the
// cached access ticket. Three outcomes:
//  - the record;
//  - nothing, HayError true and the operator's text in MensajeError: a settings or ticket
//    failure, a failure the service reported (AFIP's code and message), a missing component;
//  - nothing, flag untouched: AFIP does not hold the voucher, or the operator left after a
//    run-time error report ("Aviso al operador!!").
// HayError is never set false. Lets pending window events run four times.
std::optional<ResCpteElectronicoConsulta> ConsultarComprobanteElectronico(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                          std::int32_t Numero,
                                                                          const std::string& UnidadNegocio,
                                                                          bool& HayError, std::string& MensajeError);

// When the component's Excepcion is not empty, appends Excepcion, Traceback, XMLRequest and
// XMLResponse, each followed by CR LF, to the exception log (created owner-only), with the token,
// the sign and the signed login request masked. The log is "c:\excepcion.txt" on Windows and
// "excepcion.txt" in the program folder elsewhere; when that file cannot be written,
// "excepcion-<user>.txt" in the temporary folder, opened without following links. Raises only
// when neither can be written.
void GuardarExcepcion(const ws::Componente& Componente);
std::filesystem::path RutaArchivoExcepcion();
std::filesystem::path RutaArchivoExcepcionAlternativa();

}  // namespace ixo::afip
