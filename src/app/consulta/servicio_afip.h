#pragma once
// What the main window asks of AFIP: one voucher of the electronic-invoicing service and the
// verification of a voucher. The window talks to this interface only, so the headless tool and
// the tests can put the module procedures, or a stand-in, behind it.
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ixo::consulta {

// One VAT rate and one other tax of a queried voucher (texts as AFIP writes them).
struct IvaConsultado {
    std::string Id, BaseImp, Importe;
};
struct TributoConsultado {
    std::string Id, Desc, BaseImp, Alic, Importe;
};

// The fields of one queried voucher the window uses (texts as AFIP writes them).
struct CpteConsultado {
    std::string Cae, fecha, Moneda, DocTipo, DocNro, iva1_importe, tributo1_importe, iva, total, vencimiento,
        tributos, neto, exento, CpteDesde, PtoVta, CpteTipo, concepto;
    std::string Cotizacion;  // MonCotiz, the rate of the voucher's currency
    // The whole voucher, beyond the first rate and tax the list shows.
    std::string iva1_alic;                  // the first rate's Id
    std::string ImpTotConc;                 // non-taxed amount
    std::string Resultado, EmisionTipo;
    std::vector<IvaConsultado> Ivas;        // every AlicIva; empty when only the first is known
    std::vector<TributoConsultado> Tributos;
};

// A run of voucher queries (the range query): what every voucher shares is done once, before the
// first, and the next numbers of the range may already be on their way while one is listed.
class CorridaAfip {
public:
    virtual ~CorridaAfip() = default;
    // The voucher, as ServicioAfip::ConsultarComprobanteElectronico gives it; `Siguientes`: how
    // many numbers follow it in its range (Numero + 1, Numero + 2 ...), which the run may ask
    // for ahead. Answers asked for ahead that the next call does not want are dropped.
    virtual std::optional<CpteConsultado> Consultar(std::int16_t TipoCpte, std::int32_t PtoVta, std::int32_t Numero,
                                                    std::int32_t Siguientes, bool& HayError,
                                                    std::string& MensajeError) = 0;
    // True when the last Consultar that returned nothing with the flag untouched did so because
    // AFIP does not hold the voucher; false when the operator left after a run-time error report.
    virtual bool ComprobanteAusente() const { return true; }
};

class ServicioAfip {
public:
    virtual ~ServicioAfip() = default;
    // A voucher; nothing with HayError set and a message on a reported failure; nothing with the
    // flag untouched when the answer could not be read.
    virtual std::optional<CpteConsultado> ConsultarComprobanteElectronico(std::int16_t TipoCpte, std::int32_t PtoVta,
                                                                          std::int32_t Numero,
                                                                          std::string& UnidadNegocio, bool& HayError,
                                                                          std::string& MensajeError) = 0;
    // A run for the range query, business unit "". By default each voucher goes through
    // ConsultarComprobanteElectronico, one at a time.
    virtual std::unique_ptr<CorridaAfip> AbrirCorrida();
    // True when the last ConsultarComprobanteElectronico that returned nothing with the flag
    // untouched did so because AFIP does not hold the voucher; false when the operator left after
    // a run-time error report (then nothing more is to be said).
    virtual bool ComprobanteAusente() const { return true; }
    // The last number AFIP authorised for the type and point of sale; nothing with HayError and
    // a message on a failure; nothing with the flag untouched when the operator left.
    virtual std::optional<std::int64_t> UltimoAutorizado(std::int16_t TipoCpte, std::int32_t PtoVta, bool& HayError,
                                                         std::string& MensajeError) {
        (void)TipoCpte, (void)PtoVta;
        HayError = true;
        MensajeError = "Este servicio no informa el último comprobante autorizado.";
        return std::nullopt;
    }
    // Told, during a call, that a transient failure of AFIP is being tried again (the progress
    // text, e.g. "Reintentando (2 de 3)…"); an empty function stops the notices.
    virtual void AvisoReintento(std::function<void(const std::string&)> aviso) { (void)aviso; }
    // True when AFIP accepts the voucher without observations; otherwise Mensaje says why.
    virtual bool ConstatarComprobanteElectronico(std::string& CuitEmisor, std::int32_t PtoVta, std::string& TC,
                                                 std::int32_t Numero, std::string& Letra, std::string& Fecha,
                                                 std::string& Importe, std::string& Cae, std::string& TipoDocReceptor,
                                                 std::string& NroDocReceptor, std::string& Mensaje) = 0;
};

// The AFIP module procedures behind the interface.
ServicioAfip& ServicioAfipModulo();

// The service in force: the AFIP module procedures unless another was installed.
ServicioAfip& Afip();
// Installs s (not owned; nullptr goes back to the module). Returns the previous one.
ServicioAfip* EstablecerServicioAfip(ServicioAfip* s);

}  // namespace ixo::consulta
