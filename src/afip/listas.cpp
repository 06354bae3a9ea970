/*
 * Fills the three fixed pick lists as display strings and reads the code back out of a chosen
 * entry. The code lists pad each label with 100 blanks before the code, so the code sits at the
 * end of the string. The readers then cut a fixed number of characters from that end, or from the
 * start for voucher types, and trim them.
 */
#include "afip/listas.h"

#include "common/texto.h"

namespace ixo::afip {

std::string EntradaConCodigo(const EntradaCodigo& e) {
    // Example: {"FACTURA A", "FC-A"} gives "FACTURA A", 100 blanks, then "FC-A".
    return std::string(e.etiqueta) + std::string(100, ' ') + e.codigo;
}

std::vector<std::string> ListaTiposComprobante() { return {kTiposComprobante.begin(), kTiposComprobante.end()}; }

std::vector<std::string> ListaTiposCpteConsulta() {
    std::vector<std::string> r;
    for (const auto& e : kTiposCpteConsulta) r.push_back(EntradaConCodigo(e));
    return r;
}

std::vector<std::string> ListaTiposDocReceptor() {
    std::vector<std::string> r;
    for (const auto& e : kTiposDocReceptor) r.push_back(EntradaConCodigo(e));
    return r;
}

std::string LeerTipoComprobante(const std::string& entrada) { return texto::Recortar(texto::Izquierda(entrada, 4)); }

TipoYLetra LeerTipoCpteConsulta(const std::string& entrada) {
    // The last ten characters of that entry are six blanks and "FC-A", so this gives "FC-A", which
    // splits into {"FC", "A"}.
    const std::string codigo = texto::Recortar(texto::Derecha(entrada, 10));
    if (codigo.empty()) return {};
    const auto guion = codigo.find('-');
    if (guion == std::string::npos) return {codigo, ""};
    return {codigo.substr(0, guion), codigo.substr(guion + 1)};
}

// For "CUIT" the last five characters are four blanks and "1", which gives "1".
std::string LeerTipoDocReceptor(const std::string& entrada) { return texto::Recortar(texto::Derecha(entrada, 5)); }

}  // namespace ixo::afip
