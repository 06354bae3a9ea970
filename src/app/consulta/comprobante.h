#pragma once
// One voucher as AFIP authorised it, typed: every VAT rate and every other tax, the non-taxed and
// exempt amounts and the exchange rate, with amounts as exact currency. The list keeps one per
// row, and the recording books exactly these values; nothing travels back through captions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/consulta/servicio_afip.h"
#include "common/variant.h"

namespace ixo::consulta {

struct AlicuotaIva {
    int Id = 0;          // AFIP's rate code (3 = 0 %, 4 = 10.5 %, 5 = 21 %, 6 = 27 %, 8 = 5 %, 9 = 2.5 %)
    Moneda BaseImp;      // the net taxed at this rate
    Moneda Importe;      // the VAT of this rate
};

struct OtroTributo {
    int Id = 0;          // AFIP's tax code (1 national, 2 provincial, 7 gross income perception…)
    std::string Desc;
    Moneda BaseImp;
    Moneda Importe;
};

struct Comprobante {
    // Key as the company tables hold it.
    std::string Tc;            // the suite's type code ("FC", "NC"…)
    std::string Letra;
    std::int32_t PtoVta = 0;
    std::int64_t Numero = 0;
    int TipoAfip = 0;          // CbteTipo
    std::string Clave;         // point of sale "0000" + number "00000000" + letter, the row text

    std::string Cae;
    std::string Fecha;         // CbteFch, YYYYMMDD
    std::string Vencimiento;   // FchVto, YYYYMMDD
    int Concepto = 0;
    int DocTipo = 0;
    std::string DocNro;
    std::string MonedaId;      // "PES" for pesos
    std::string Cotizacion;    // MonCotiz as AFIP wrote it
    std::string Resultado;     // "A" authorised
    std::string EmisionTipo;   // "CAE", "CAEA"

    // Amounts in the voucher's currency.
    Moneda Total, Neto, NoGravado, Exento, Iva, Tributos;
    std::vector<AlicuotaIva> Alicuotas;
    std::vector<OtroTributo> OtrosTributos;

    bool EnPesos() const;
    // The rate, in percent, of the VAT rate with the largest base (0 without VAT), as the VAT
    // book's single rate column wants it.
    Moneda AlicuotaPrincipal() const;
};

// The typed voucher of an AFIP answer, under the key of the range it was asked in (`tc` and
// `letra`; the type comes back from CbteTipo when it names one). Raises a run-time error
// (type mismatch, 13) when a field is not what AFIP writes.
Comprobante ComprobanteDeConsulta(const CpteConsultado& c, const std::string& tc, const std::string& letra);

// The percentage of AFIP's VAT rate code; nothing for an unknown code.
std::optional<Moneda> PorcentajeAlicuota(int id);

}  // namespace ixo::consulta
