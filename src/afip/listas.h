#pragma once
// The fixed lists the main window offers (and the headless tool reads the same way): voucher
// types for the range query, voucher types and receiver document types for the verification.
// Entries are kept exactly as the lists show them; the Leer... functions give back the code.
#include <array>
#include <string>
#include <vector>

namespace ixo::afip {

// A label and the code that travels with it.
struct EntradaCodigo {
    const char* etiqueta;
    const char* codigo;
};

// cbotc and cboTc1, in order: the first four characters, trimmed, are the suite's type code.
inline constexpr std::array<const char*, 5> kTiposComprobante = {
    "FC   FACTURA", "NC   NOTA DE CREDITO", "ND   NOTA DE DEBITO", "TK   TICKET", "TKFC TICKET FACTURA"};

// cmbTiposCpteConsulta, in order: code is type "-" letter.
inline constexpr std::array<EntradaCodigo, 9> kTiposCpteConsulta = {{
    {"FACTURA A", "FC-A"},
    {"NOTA DE DÉBITO A", "ND-A"},
    {"NOTA DE CRÉDITO A", "NC-A"},
    {"FACTURA B", "FC-B"},
    {"NOTA DE DÉBITO B", "ND-B"},
    {"NOTA DE CRÉDITO B", "NC-B"},
    {"FACTURA C", "FC-C"},
    {"NOTA DE DÉBITO C", "ND-C"},
    {"NOTA DE CRÉDITO C", "NC-C"},
}};

// cmbTipoDocReceptor, in order: code is the suite's document code.
inline constexpr std::array<EntradaCodigo, 4> kTiposDocReceptor = {{
    {"CUIT", "1"},
    {"CUIL", "2"},
    {"DNI", "3"},
    {"L.E.", "4"},
}};

// The entries as the lists hold them. The two code lists carry the label, 100 blanks and the code.
std::vector<std::string> ListaTiposComprobante();
std::vector<std::string> ListaTiposCpteConsulta();
std::vector<std::string> ListaTiposDocReceptor();
std::string EntradaConCodigo(const EntradaCodigo& e);

// The code read back from an entry shown in a list.
// cbotc/cboTc1: the first four characters, trimmed ("TKFC", "FC").
std::string LeerTipoComprobante(const std::string& entrada);
// cmbTiposCpteConsulta: the last ten characters, trimmed, split at the first "-" into type and
// letter; both "" when the code is empty, the letter "" when there is no "-".
struct TipoYLetra {
    std::string tipo, letra;
};
TipoYLetra LeerTipoCpteConsulta(const std::string& entrada);
// cmbTipoDocReceptor: the last five characters, trimmed.
std::string LeerTipoDocReceptor(const std::string& entrada);

}  // namespace ixo::afip
