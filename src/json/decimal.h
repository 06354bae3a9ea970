#pragma once
// Exact decimal number as the reader produces it: a 96-bit unsigned mantissa, a sign and a
// scale of 0..28 decimal places (value = mantissa / 10^scale), so 28 to 29 significant digits
// and never binary floating point. Only what the reader and the evaluator need: conversion
// from number text and back to text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ixo::json {

class Decimal {
public:
    static constexpr int kEscalaMaxima = 28;

    // Zero.
    constexpr Decimal() = default;
    static Decimal DesdeEntero(std::int64_t v);
    // mantisa / 10^escala with escala in 0..19 (callers that already split the digits).
    static Decimal DesdePartes(std::uint64_t mantisa, int escala, bool negativo) {
        Decimal d;
        d.m_[0] = static_cast<std::uint32_t>(mantisa);
        d.m_[1] = static_cast<std::uint32_t>(mantisa >> 32);
        d.escala_ = static_cast<std::uint8_t>(escala);
        d.negativo_ = negativo && mantisa != 0;
        return d;
    }

    // Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" (digits on either side of the point, at
    // least one in all). Digits beyond what 96 bits and 28 places hold are rounded half away from
    // zero. Raises ErrorEjecucion 13 ("No coinciden los tipos") for malformed text and 6
    // ("Desbordamiento") when the value is 2^96 or more in magnitude.
    static Decimal DesdeTexto(std::string_view texto);
    // The same without raising: the error number goes to *nroError.
    static std::optional<Decimal> Leer(std::string_view texto, int* nroError = nullptr);

    int Escala() const { return escala_; }
    bool Negativo() const { return negativo_; }
    bool EsCero() const { return (m_[0] | m_[1] | m_[2]) == 0; }
    // The mantissa in decimal digits, e.g. "150" for 1.50.
    std::string Mantisa() const;

    // Plain decimal text with a point, no exponent and no trailing zeros after the point:
    // "-12.5", "0.0001", "79228162514264337593543950335".
    std::string Texto() const;

    // Numeric equality: 1.50 equals 1.5.
    friend bool operator==(const Decimal& a, const Decimal& b);

private:
    std::uint32_t m_[3] = {0, 0, 0};  // little-endian 32-bit limbs
    std::uint8_t escala_ = 0;
    bool negativo_ = false;
};

}  // namespace ixo::json
