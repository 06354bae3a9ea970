/*
 * Loads the simulator's voucher fixture from JSON and turns a voucher back into the XML of a
 * consultation answer. LeerFixture checks the top-level CUIT and each voucher's integer keys,
 * keeps the raw object in datos, and gives vouchers without cuitEmisor the company CUIT. Buscar
 * and Ultimo then scan that list. ResultGetXml reads datos through Requerido, Opcional and Lista,
 * which render JSON values with ValorAfip and escape them with Escapar.
 */
#include "fixture.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

namespace ixo::simulador {
namespace {

std::string Escapar(const std::string& t) {
    std::string r;
    for (char c : t) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string Elemento(const char* nombre, const std::string& valor) {
    return std::string("<") + nombre + ">" + Escapar(valor) + "</" + nombre + ">";
}

// A required element (minOccurs 1): written even when the fixture lacks it, as 0.
std::string Requerido(const nlohmann::json& o, const char* nombre) {
    // An absent ImpTrib, a null one or an empty string all produce <ImpTrib>0</ImpTrib>.
    std::string v = o.contains(nombre) ? ValorAfip(o[nombre]) : "";
    return Elemento(nombre, v.empty() ? "0" : v);
}

std::string Opcional(const nlohmann::json& o, const char* nombre) {
    // A present empty string is still written, as an empty element; only absence or null omits it.
    if (!o.contains(nombre) || o[nombre].is_null()) return {};
    return Elemento(nombre, ValorAfip(o[nombre]));
}

// <Contenedor><Item><Campo>..</Campo>...</Item>...</Contenedor> from an array of objects.
std::string Lista(const nlohmann::json& o, const char* contenedor, const char* item,
                  std::initializer_list<const char*> campos) {
    // Only the listed fields are copied, in the listed order, and any other key of an item is
    // dropped. A missing, non-array or empty list writes nothing at all, not even an empty
    // container.
    if (!o.contains(contenedor) || !o[contenedor].is_array() || o[contenedor].empty()) return {};
    std::string r = std::string("<") + contenedor + ">";
    for (const auto& e : o[contenedor]) {
        r += std::string("<") + item + ">";
        for (const char* c : campos) r += Opcional(e, c);
        r += std::string("</") + item + ">";
    }
    return r + "</" + contenedor + ">";
}

int Entero(const nlohmann::json& o, const char* nombre, const std::string& donde) {
    if (!o.contains(nombre) || !o[nombre].is_number_integer())
        throw std::runtime_error(donde + ": falta \"" + nombre + "\" (entero)");
    return o[nombre].get<int>();
}

}  // namespace

std::string ValorAfip(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_float()) {
        char buf[64];
        auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        // to_chars without a precision gives the shortest text that reads back as the same double:
        // 1210.5 stays "1210.5" and 1210.0 becomes "1210".
        return ec == std::errc() ? std::string(buf, fin) : std::string();
    }
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return {};
}

const ComprobanteFixture* Fixture::Buscar(const std::string& cuitEmisor, int tipo, int ptoVta,
                                          std::int64_t numero) const {
    for (const auto& c : comprobantes)
        if (c.cuitEmisor == cuitEmisor && c.tipo == tipo && c.ptoVta == ptoVta && c.numero == numero) return &c;
    return nullptr;
}

std::int64_t Fixture::Ultimo(const std::string& cuitEmisor, int tipo, int ptoVta) const {
    std::int64_t max = 0;
    for (const auto& c : comprobantes)
        if (c.cuitEmisor == cuitEmisor && c.tipo == tipo && c.ptoVta == ptoVta && c.numero > max) max = c.numero;
    return max;
}

Fixture LeerFixture(const std::filesystem::path& archivo) {
    std::ifstream in(archivo, std::ios::binary);
    if (!in) throw std::runtime_error("No se puede abrir el fixture " + archivo.string());
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error("El fixture " + archivo.string() + " no es JSON válido: " + e.what());
    }
    Fixture f;
    if (!j.contains("cuit") || !j["cuit"].is_string())
        throw std::runtime_error(archivo.string() + ": falta \"cuit\" (texto de 11 dígitos)");
    f.cuit = j["cuit"].get<std::string>();
    if (!j.contains("comprobantes") || !j["comprobantes"].is_array())
        throw std::runtime_error(archivo.string() + ": falta la lista \"comprobantes\"");
    int i = 0;
    for (const auto& c : j["comprobantes"]) {
        // Vouchers are counted from 0 in messages, so the first one is "comprobante 0".
        const std::string donde = archivo.string() + ", comprobante " + std::to_string(i++);
        if (!c.is_object()) throw std::runtime_error(donde + ": no es un objeto");
        ComprobanteFixture cf;
        cf.tipo = Entero(c, "CbteTipo", donde);
        cf.ptoVta = Entero(c, "PtoVta", donde);
        if (!c.contains("CbteNro") || !c["CbteNro"].is_number_integer())
            throw std::runtime_error(donde + ": falta \"CbteNro\" (entero)");
        cf.numero = c["CbteNro"].get<std::int64_t>();
        // A voucher with its own cuitEmisor is filed under that issuer instead of the company, so
        // only lookups with that CUIT find it.
        cf.cuitEmisor = c.contains("cuitEmisor") ? c["cuitEmisor"].get<std::string>() : f.cuit;
        cf.datos = c;
        f.comprobantes.push_back(std::move(cf));
    }
    return f;
}

std::string ResultGetXml(const ComprobanteFixture& c) {
    const nlohmann::json& o = c.datos;
    const std::string nro = std::to_string(c.numero);
    std::string r = "<ResultGet>";
    r += Requerido(o, "Concepto");
    r += Requerido(o, "DocTipo");
    r += Requerido(o, "DocNro");
    // CbteDesde and CbteHasta default to the voucher's own number, a range of one voucher.
    r += Elemento("CbteDesde", o.contains("CbteDesde") ? ValorAfip(o["CbteDesde"]) : nro);
    r += Elemento("CbteHasta", o.contains("CbteHasta") ? ValorAfip(o["CbteHasta"]) : nro);
    r += Opcional(o, "CbteFch");
    for (const char* n : {"ImpTotal", "ImpTotConc", "ImpNeto", "ImpOpEx", "ImpTrib", "ImpIVA"}) r += Requerido(o, n);
    for (const char* n : {"FchServDesde", "FchServHasta", "FchVtoPago", "MonId"}) r += Opcional(o, n);
    r += Requerido(o, "MonCotiz");
    r += "<CanMisMonExt>N</CanMisMonExt>";  // newer than the saved description
    r += Lista(o, "CbtesAsoc", "CbteAsoc", {"Tipo", "PtoVta", "Nro", "Cuit"});
    r += Lista(o, "Tributos", "Tributo", {"Id", "Desc", "BaseImp", "Alic", "Importe"});
    r += Lista(o, "Iva", "AlicIva", {"Id", "BaseImp", "Importe"});
    r += Lista(o, "Opcionales", "Opcional", {"Id", "Valor"});
    r += Lista(o, "Compradores", "Comprador", {"DocTipo", "DocNro", "Porcentaje"});
    for (const char* n : {"Resultado", "CodAutorizacion", "EmisionTipo", "FchVto", "FchProceso"}) r += Opcional(o, n);
    r += Lista(o, "Observaciones", "Obs", {"Code", "Msg"});
    // PtoVta and CbteTipo come from the parsed keys rather than datos, so they always match the
    // key the voucher was found by.
    r += Elemento("PtoVta", std::to_string(c.ptoVta));
    r += Elemento("CbteTipo", std::to_string(c.tipo));
    return r + "</ResultGet>";
}

}  // namespace ixo::simulador
