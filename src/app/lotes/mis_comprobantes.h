#pragma once
// AFIP's "Mis Comprobantes" export (lists "Recibidos" and "Emitidos"), the way accountants
// download it. Two layouts exist and are told apart by the header:
//   older: comma-separated, quoted values, "Fecha","Tipo" ("1 - Factura A"), dates dd/mm/yyyy,
//          dot decimals; "… Emisor" columns in Recibidos, "… Receptor" in Emitidos;
//   newer (2025): semicolon-separated, decimal comma, "Fecha de Emisión";"Tipo de Comprobante"
//          (a bare number), dates yyyy-mm-dd, currency "$" for pesos, net and VAT per rate.
// Files come in UTF-8 (with or without BOM) or Windows-1252. Amounts are exact currency.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/consulta/comprobante.h"
#include "common/variant.h"

namespace ixo::lotes {

enum class Formato { Anterior, Nuevo };
// Which list the file is meant to be: it says whose document is the counterpart's.
enum class Lista { Recibidos, Emitidos };

struct FilaMisComprobantes {
    int Linea = 0;                 // line of the file where the voucher starts (the header is 1)
    std::string Fecha;             // YYYYMMDD
    int TipoAfip = 0;              // CbteTipo
    std::int32_t PtoVta = 0;
    std::int64_t NumeroDesde = 0, NumeroHasta = 0;
    std::string CodAutorizacion;   // CAE, CAEA or CAI
    std::string TipoAutorizacion;  // "CAE", "CAEA", "CAI"; "" when the file does not say
    int TipoDocEmisor = 0, TipoDocReceptor = 0;  // AFIP codes (80 CUIT); 0 when absent
    std::string NroDocEmisor, NroDocReceptor;    // digits only
    std::string DenominacionEmisor, DenominacionReceptor;
    std::string MonedaId;          // AFIP's code: "PES" for pesos ("$" in the file)
    std::string Cotizacion;        // the exchange rate, dot decimal ("1", "872.5")
    Moneda NetoGravado, NoGravado, Exento, OtrosTributos, Iva, Total;
    // Net and VAT of each rate, from the newer layout's columns (AFIP's rate codes); empty in the older one.
    std::vector<consulta::AlicuotaIva> Alicuotas;

    bool EnPesos() const { return MonedaId == "PES"; }
};

struct LineaErronea {
    int Linea = 0;
    std::string Motivo;
};

struct LecturaMisComprobantes {
    bool Valida = false;           // false: the header fits neither layout (Mensaje says why)
    std::string Mensaje;
    Formato formato = Formato::Anterior;
    std::vector<FilaMisComprobantes> Filas;
    std::vector<LineaErronea> Errores;  // each bad line, skipped
};

// The file's text (any of the encodings above). Never throws for bad content.
LecturaMisComprobantes LeerMisComprobantes(const std::string& bytes, Lista lista);
// The same from a file; a file that cannot be read gives Valida false and its message.
LecturaMisComprobantes LeerArchivoMisComprobantes(const std::filesystem::path& archivo, Lista lista);

// The suite's type and letter of an AFIP voucher type ("FC","A" for 1); empty for a type the
// suite does not keep.
struct TipoSuite {
    std::string Tc, Letra;
};
TipoSuite TipoDeAfip(int tipoAfip);

// The typed voucher of an issued voucher of the export, as the recording books it. The export
// names no CAE expiry: it is written as the table's "unknown" date, 01/01/1900.
consulta::Comprobante ComprobanteDeFila(const FilaMisComprobantes& f);

// "0007-00000050" style key for people; with the letter as the tables write it: "000700000050A".
std::string ClaveComprobante(std::int32_t ptoVta, std::int64_t numero, const std::string& letra);

}  // namespace ixo::lotes
