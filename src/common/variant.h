#pragma once
// Typed values as the database and the helper library hand them around: Null, Empty,
// integer, double, currency, text, date-time and Boolean. Currency is exact fixed point.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace ixo {

// Fixed-point amount with four decimals (the suite's currency type); never binary floating point.
class Moneda {
public:
    constexpr Moneda() = default;
    static constexpr Moneda DesdeDiezmilesimos(std::int64_t v) { Moneda m; m.v_ = v; return m; }
    static Moneda DesdeEntero(std::int64_t unidades) { return DesdeDiezmilesimos(unidades * 10000); }
    // Parses "1234,5", "1234.5", "-12.3456", "1.234,56" (thousands dot with decimal comma);
    // std::nullopt when no leading number is present. Rounds half away from zero past 4 decimals.
    static std::optional<Moneda> Parse(std::string_view texto);
    static Moneda DesdeDouble(double d);

    constexpr std::int64_t Diezmilesimos() const { return v_; }
    double ComoDouble() const { return static_cast<double>(v_) / 10000.0; }
    // Text with a dot decimal separator and the given decimals (0..4), e.g. "1234.50".
    std::string Texto(int decimales = 2) const;

    friend constexpr Moneda operator+(Moneda a, Moneda b) { return DesdeDiezmilesimos(a.v_ + b.v_); }
    friend constexpr Moneda operator-(Moneda a, Moneda b) { return DesdeDiezmilesimos(a.v_ - b.v_); }
    constexpr Moneda operator-() const { return DesdeDiezmilesimos(-v_); }
    Moneda& operator+=(Moneda o) { v_ += o.v_; return *this; }
    friend constexpr auto operator<=>(Moneda, Moneda) = default;

private:
    std::int64_t v_ = 0;
};

// Calendar date and time of day, no time zone. A zero year means "not set".
struct FechaHora {
    int anio = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0;
    bool Valida() const;
    static FechaHora Ahora();
    // Accepts "YYYY-MM-DD[ HH:MM[:SS]]", "DD/MM/YYYY[ HH:MM[:SS]]", "DD/MM/YY[ HH:MM[:SS]]" and "YYYYMMDD".
    static std::optional<FechaHora> Parse(std::string_view texto);
    // The program's one reading of a two-digit year (as Windows' default window): 00-29 are
    // 2000-2029, 30-99 are 1930-1999. "01/01/35" is 1935 wherever a date is read.
    static constexpr int AnioDeDosCifras(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }
    std::string Iso() const;            // "YYYY-MM-DD HH:MM:SS"
    std::string DiaMesAnio() const;     // "DD/MM/YYYY"
    friend auto operator<=>(const FechaHora&, const FechaHora&) = default;
};

struct Null {
    friend bool operator==(Null, Null) { return true; }
};
struct Empty {
    friend bool operator==(Empty, Empty) { return true; }
};

class Variant {
public:
    enum class Tipo { Empty, Null, Entero, Doble, Moneda, Texto, Fecha, Booleano };

    Variant() = default;
    Variant(Null) : v_(ixo::Null{}) {}
    Variant(ixo::Empty) : v_(ixo::Empty{}) {}
    Variant(int i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Variant(double d) : v_(d) {}
    Variant(ixo::Moneda m) : v_(m) {}
    Variant(std::string s) : v_(std::move(s)) {}
    Variant(const char* s) : v_(std::string(s)) {}
    Variant(std::string_view s) : v_(std::string(s)) {}
    Variant(FechaHora f) : v_(f) {}
    Variant(bool b) : v_(b) {}

    Tipo tipo() const { return static_cast<Tipo>(v_.index()); }
    bool EsNull() const { return tipo() == Tipo::Null; }
    bool EsEmpty() const { return tipo() == Tipo::Empty; }
    bool EsNumero() const;

    // Text form as the suite shows it: Null and Empty give "", numbers use a dot decimal,
    // Booleans "Verdadero"/"Falso" are avoided: they give "True"/"False"; dates "DD/MM/YYYY[ HH:MM:SS]".
    std::string Texto() const;
    // Numeric value; text is parsed leniently (leading number), anything else gives 0.
    double Doble() const;
    std::int64_t Entero() const;
    ixo::Moneda Moneda() const;
    bool Booleano() const;

    const std::string* SiTexto() const { return std::get_if<std::string>(&v_); }
    const FechaHora* SiFecha() const { return std::get_if<FechaHora>(&v_); }

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<ixo::Empty, ixo::Null, std::int64_t, double, ixo::Moneda, std::string, FechaHora, bool> v_;
};

}  // namespace ixo
