#include "json/decimal.h"

#include <algorithm>

#include "common/errores.h"

namespace ixo::json {

namespace {

constexpr int kErrorTipos = nro_error::TipoNoCoincide;
constexpr int kErrorDesbordamiento = 6;
constexpr int kDigitosGuardados = 30;  // one more than 2^96 has, for the rounding digit

// 128-bit scratch mantissa in 32-bit limbs, portable (no compiler-specific wide integers).
struct Limbos {
    std::uint32_t l[4] = {0, 0, 0, 0};
    void MultiplicarSumar(std::uint32_t por, std::uint32_t suma) {
        std::uint64_t acarreo = suma;
        for (auto& x : l) {
            std::uint64_t v = static_cast<std::uint64_t>(x) * por + acarreo;
            x = static_cast<std::uint32_t>(v);
            acarreo = v >> 32;
        }
    }
    bool Cabe96() const { return l[3] == 0; }
};

// Remainder of dividing the 96-bit mantissa by d, leaving the quotient in place.
std::uint32_t DividirPor(std::uint32_t m[3], std::uint32_t d) {
    std::uint64_t resto = 0;
    for (int k = 2; k >= 0; --k) {
        std::uint64_t v = (resto << 32) | m[k];
        m[k] = static_cast<std::uint32_t>(v / d);
        resto = v % d;
    }
    return static_cast<std::uint32_t>(resto);
}

bool EsCero(const std::uint32_t m[3]) { return (m[0] | m[1] | m[2]) == 0; }

}  // namespace

Decimal Decimal::DesdeEntero(std::int64_t v) {
    Decimal d;
    d.negativo_ = v < 0;
    std::uint64_t a = d.negativo_ ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    d.m_[0] = static_cast<std::uint32_t>(a);
    d.m_[1] = static_cast<std::uint32_t>(a >> 32);
    return d;
}

std::optional<Decimal> Decimal::Leer(std::string_view t, int* nroError) {
    // Most numbers are "[-]digits[.digits]" with up to 19 digits: a 64-bit mantissa and the
    // scale read off directly. Anything else takes the general path below.
    {
        std::size_t i = 0, n = t.size();
        bool negativo = n > 0 && t[0] == '-';
        if (negativo) i = 1;
        std::uint64_t v = 0;
        int digitos = 0, decimales = -1;
        for (; i < n; ++i) {
            char c = t[i];
            if (c >= '0' && c <= '9') {
                v = v * 10 + static_cast<std::uint64_t>(c - '0');
                ++digitos;
                if (decimales >= 0) ++decimales;
            } else if (c == '.' && decimales < 0) {
                decimales = 0;
            } else {
                break;
            }
        }
        if (i == n && digitos > 0 && digitos <= 19) return DesdePartes(v, decimales < 0 ? 0 : decimales, negativo);
    }
    auto fallar = [&](int nro) -> std::optional<Decimal> {
        if (nroError) *nroError = nro;
        return std::nullopt;
    };
    std::size_t i = 0, n = t.size();
    bool negativo = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) negativo = t[i++] == '-';

    // The significant digits D (leading zeros dropped) and where the point falls among them:
    // value = 0.D x 10^(posicionPunto + exponente).
    std::uint8_t dig[kDigitosGuardados];
    int guardados = 0;
    std::int64_t significativos = 0, antesDelPunto = 0, cerosTrasPunto = 0, decimales = 0;
    bool hayDigito = false, hayPunto = false;
    for (; i < n; ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            hayDigito = true;
            if (hayPunto) ++decimales;
            if (significativos == 0 && c == '0') {
                if (hayPunto) ++cerosTrasPunto;
                continue;
            }
            if (guardados < kDigitosGuardados) dig[guardados++] = static_cast<std::uint8_t>(c - '0');
            ++significativos;
            if (!hayPunto) ++antesDelPunto;
        } else if (c == '.' && !hayPunto) {
            hayPunto = true;
        } else {
            break;
        }
    }
    if (!hayDigito) return fallar(kErrorTipos);

    std::int64_t exponente = 0;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool expNegativo = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) expNegativo = t[i++] == '-';
        bool hayDigitoExp = false;
        for (; i < n && t[i] >= '0' && t[i] <= '9'; ++i) {
            hayDigitoExp = true;
            // Beyond a billion the result is already zero or an overflow; stop growing.
            if (exponente < 1000000000) exponente = exponente * 10 + (t[i] - '0');
        }
        if (!hayDigitoExp) return fallar(kErrorTipos);
        if (expNegativo) exponente = -exponente;
    }
    if (i != n) return fallar(kErrorTipos);

    Decimal d;
    if (significativos == 0) {
        d.escala_ = static_cast<std::uint8_t>(std::clamp<std::int64_t>(decimales - exponente, 0, kEscalaMaxima));
        return d;
    }
    std::int64_t enteros = antesDelPunto - cerosTrasPunto + exponente;  // digits left of the point
    if (enteros > 29) return fallar(kErrorDesbordamiento);
    std::int64_t escala = std::clamp<std::int64_t>(significativos - enteros, 0, kEscalaMaxima);
    std::int64_t q = enteros + escala;  // digits of D that make the mantissa
    if (q > 29) {
        escala -= q - 29;
        q = 29;
    }
    // Half away from zero needs only the first dropped digit, so 30 kept digits always suffice.
    if (q <= 19) {
        std::uint64_t v = 0;
        for (std::int64_t k = 0; k < q; ++k) v = v * 10 + (k < guardados ? dig[k] : 0);
        if (q >= 0 && q < guardados && dig[q] >= 5) ++v;
        d.m_[0] = static_cast<std::uint32_t>(v);
        d.m_[1] = static_cast<std::uint32_t>(v >> 32);
    } else {
        for (;;) {
            Limbos m;
            for (std::int64_t k = 0; k < q; ++k) m.MultiplicarSumar(10, k < guardados ? dig[k] : 0);
            if (q < guardados && dig[q] >= 5) m.MultiplicarSumar(1, 1);
            if (m.Cabe96()) {
                std::copy(m.l, m.l + 3, d.m_);
                break;
            }
            // Too many digits for 96 bits: give up one decimal place and round again.
            if (escala == 0) return fallar(kErrorDesbordamiento);
            --escala;
            --q;
        }
    }
    d.escala_ = static_cast<std::uint8_t>(escala);
    d.negativo_ = negativo && !d.EsCero();
    return d;
}

Decimal Decimal::DesdeTexto(std::string_view texto) {
    int nro = 0;
    auto d = Leer(texto, &nro);
    if (!d) {
        if (nro == kErrorDesbordamiento) throw ErrorEjecucion(nro, "Desbordamiento", "JSON");
        throw ErrorEjecucion(nro, "No coinciden los tipos", "JSON");
    }
    return *d;
}

std::string Decimal::Mantisa() const {
    std::uint32_t m[3] = {m_[0], m_[1], m_[2]};
    char buf[32];
    int p = 32;
    do {
        buf[--p] = static_cast<char>('0' + DividirPor(m, 10));
    } while (!ixo::json::EsCero(m));
    return std::string(buf + p, buf + 32);
}

std::string Decimal::Texto() const {
    std::string digitos = Mantisa();
    int escala = escala_;
    while (escala > 0 && digitos.size() > 1 && digitos.back() == '0') {
        digitos.pop_back();
        --escala;
    }
    if (digitos == "0") return "0";
    std::string out;
    if (negativo_) out += '-';
    if (escala == 0) return out + digitos;
    if (static_cast<int>(digitos.size()) <= escala) {
        out += "0.";
        out.append(escala - digitos.size(), '0');
        return out + digitos;
    }
    out.append(digitos, 0, digitos.size() - escala);
    out += '.';
    out.append(digitos, digitos.size() - escala, std::string::npos);
    return out;
}

bool operator==(const Decimal& a, const Decimal& b) {
    if (a.EsCero() && b.EsCero()) return true;
    if (a.negativo_ != b.negativo_) return false;
    // Bring both to the smaller scale by dropping trailing zeros; equal values then match exactly.
    auto normal = [](Decimal d) {
        while (d.escala_ > 0) {
            std::uint32_t m[3] = {d.m_[0], d.m_[1], d.m_[2]};
            if (DividirPor(m, 10) != 0) break;
            std::copy(m, m + 3, d.m_);
            --d.escala_;
        }
        return d;
    };
    Decimal x = normal(a), y = normal(b);
    return x.escala_ == y.escala_ && std::equal(x.m_, x.m_ + 3, y.m_);
}

}  // namespace ixo::json
