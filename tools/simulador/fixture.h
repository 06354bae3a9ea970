#pragma once
// The simulator's voucher fixture (format in README.md) and the XML of a voucher as
// FECompConsultar's ResultGet.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ixo::simulador {

struct ComprobanteFixture {
    std::string cuitEmisor;
    int tipo = 0;
    int ptoVta = 0;
    std::int64_t numero = 0;
    nlohmann::json datos;  // the voucher's object as written in the fixture
};

struct Fixture {
    std::string cuit;  // the company's CUIT: issuer of vouchers that do not name another
    std::vector<ComprobanteFixture> comprobantes;

    const ComprobanteFixture* Buscar(const std::string& cuitEmisor, int tipo, int ptoVta, std::int64_t numero) const;
    // Highest number for the issuer, type and point of sale; 0 when none.
    std::int64_t Ultimo(const std::string& cuitEmisor, int tipo, int ptoVta) const;
};

// Throws std::runtime_error naming the file and what is wrong.
Fixture LeerFixture(const std::filesystem::path& archivo);

// A value of the fixture as AFIP writes it: strings verbatim, integers in decimal, other
// numbers in their shortest round-trip form ("1210", "1210.5"). "" for null or absent.
std::string ValorAfip(const nlohmann::json& v);

// <ResultGet>...</ResultGet> in schema order, plus one element the saved description does
// not know (clients must skip unknown elements).
std::string ResultGetXml(const ComprobanteFixture& c);

}  // namespace ixo::simulador
