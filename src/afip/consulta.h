#pragma once
// The voucher query: what AFIP's electronic-invoicing service holds for one authorised voucher.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "afip/ws/wsfev1.h"
#include "common/errores.h"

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

// Vouchers in flight at once in a run: the setting "WSFE_CONSULTAS_SIMULTANEAS" (group DATOS),
// 1 to 8; missing, blank or not a number gives 4, outside the bounds the nearer bound.
inline constexpr int kSimultaneasPorDefecto = 4;
inline constexpr int kSimultaneasMaximo = 8;
int ConsultasSimultaneas();

// A run of voucher queries (a range, or two): ConsultarComprobanteElectronico for each voucher,
// with what every voucher of the run shares done once, before the first: the components, the
// settings, the access ticket, the connection and FEDummy, with their messages and outcomes.
// A run whose opening failed tries it again with its next voucher. Each voucher's
// FECompConsultar then goes out ahead of time: asked for a voucher with `Siguientes` numbers
// still to come in its range, the run keeps the voucher and up to k - 1 of the following
// numbers in flight at once (k: ConsultasSimultaneas, read at the opening), so the answers of
// the next vouchers are on their way while the caller lists this one. Answers are handed over
// in the order asked for, each as ConsultarComprobanteElectronico would have given it, its
// failures at its own turn; an answer in flight that the next call does not ask for, and every
// one when the run ends, is dropped. While it waits for an answer, pending window events run.
// With k = 1 the vouchers go out one at a time. Not re-entrant: one call at a time.
class CorridaConsulta {
public:
    explicit CorridaConsulta(std::string UnidadNegocio = "");
    ~CorridaConsulta();
    CorridaConsulta(const CorridaConsulta&) = delete;
    CorridaConsulta& operator=(const CorridaConsulta&) = delete;

    std::optional<ResCpteElectronicoConsulta> Consultar(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                        std::int32_t Numero, std::int32_t Siguientes, bool& HayError,
                                                        std::string& MensajeError);
    // k of this run (known once it opened; 1 before).
    int Simultaneas() const;

private:
    friend std::optional<ResCpteElectronicoConsulta> ConsultarComprobanteElectronico(std::int16_t, std::int32_t,
                                                                                     std::int32_t, const std::string&,
                                                                                     bool&, std::string&);
    bool Abrir(Trampa& t, bool& HayError, std::string& MensajeError);
    static bool Reportado(const ws::WSFEv1& fe, Trampa& t, bool& HayError, std::string& MensajeError);
    struct Estado;
    std::unique_ptr<Estado> e_;
};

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
