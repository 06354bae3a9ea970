/*
 * Implements the currency, date-time and Variant value types. Moneda holds a signed count of
 * ten-thousandths: Parse reads amount text into it and Texto formats it back with rounding.
 * FechaHora parses four fixed date layouts with an optional time and checks the calendar.
 * Variant's numeric readings of text (Doble, Entero, Moneda and Booleano's fallback) all go
 * through Moneda::Parse, so they share its separator rules, and unreadable text becomes 0.
 */
#include "common/variant.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/proceso.h"

namespace ixo {

namespace {
bool EsDigito(char c) { return c >= '0' && c <= '9'; }

bool Bisiesto(int a) { return (a % 4 == 0 && a % 100 != 0) || a % 400 == 0; }
int DiasDelMes(int a, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1..12; Valida tests mes before it calls this.
    return m == 2 && Bisiesto(a) ? 29 : d[m - 1];
}
}  // namespace

std::optional<Moneda> Moneda::Parse(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negativo = false;
    // Blanks may follow the sign: "- 12,5" reads as -12.5.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negativo = t[i++] == '-';
    while (i < t.size() && t[i] == ' ') ++i;
    // Collect the numeric run: digits and separators.
    std::size_t ini = i;
    while (i < t.size() && (EsDigito(t[i]) || t[i] == '.' || t[i] == ',')) ++i;
    // Text after the run is ignored, so "12,50 USD" reads as 12.5, and "abc" has an empty run and
    // gives nullopt.
    std::string_view run = t.substr(ini, i - ini);
    while (!run.empty() && (run.back() == '.' || run.back() == ',')) run.remove_suffix(1);
    if (run.empty()) return std::nullopt;
    // The decimal separator is the last separator, unless it is followed by exactly three digits
    // and another separator of the same kind came before it ("1.234.567" is thousands).
    std::size_t ultimo = run.find_last_of(".,");
    std::size_t decimal = std::string_view::npos;
    if (ultimo != std::string_view::npos) {
        char sep = run[ultimo];
        bool repetido = run.find(sep) != ultimo;
        bool otroTipo = run.find(sep == '.' ? ',' : '.') != std::string_view::npos;
        // A single separator of one kind is decimal: "1.234" is 1.234 and "1234,5" is 1234.5. A
        // repeated one alone means thousands ("1.234.567"). With both kinds present, the last one
        // is decimal ("1.234,56").
        if (otroTipo || !repetido) decimal = ultimo;
    }
    // Ten-thousandths, never past INT64_MAX (a wider amount does not parse). Plain 64-bit
    // arithmetic with the check before each step: MSVC has no 128-bit integer.
    std::int64_t entero = 0;
    auto agregar = [&entero](int digito) {
        // The test comes before the multiply, so entero * 10 + digito never passes INT64_MAX.
        if (entero > (INT64_MAX - digito) / 10) return false;
        entero = entero * 10 + digito;
        return true;
    };
    int decs = 0;
    bool redondeo = false;
    bool huboDigito = false;
    for (std::size_t k = 0; k < run.size(); ++k) {
        char c = run[k];
        if (!EsDigito(c)) continue;
        huboDigito = true;
        // After the decimal separator the first four digits are kept, the fifth only decides
        // rounding, and later ones are dropped. "0,12345" keeps 1234 and rounds up to 1235.
        if (decimal != std::string_view::npos && k > decimal) {
            if (decs < 4) {
                if (!agregar(c - '0')) return std::nullopt;
                ++decs;
            } else if (decs == 4) {
                redondeo = c >= '5';
                decs = 5;
            }
        } else {
            if (!agregar(c - '0')) return std::nullopt;
        }
    }
    if (!huboDigito) return std::nullopt;
    // This scales to four places: "12,5" has decs 1, so 125 becomes 125000 (12.5000).
    for (int k = decs > 4 ? 4 : decs; k < 4; ++k)
        if (!agregar(0)) return std::nullopt;
    // Rounding is applied to the magnitude before the sign, so it is half away from zero.
    if (redondeo) {
        if (entero == INT64_MAX) return std::nullopt;
        entero += 1;
    }
    return DesdeDiezmilesimos(negativo ? -entero : entero);
}

// llround sends halves away from zero at the fourth decimal.
Moneda Moneda::DesdeDouble(double d) { return DesdeDiezmilesimos(static_cast<std::int64_t>(std::llround(d * 10000.0))); }

std::string Moneda::Texto(int decimales) const {
    if (decimales < 0) decimales = 0;
    if (decimales > 4) decimales = 4;
    std::int64_t v = v_;
    bool neg = v < 0;
    // The magnitude is taken as unsigned so the absolute value of INT64_MIN fits.
    unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    static const unsigned long long pot[] = {10000, 1000, 100, 10, 1};
    unsigned long long div = pot[decimales];
    unsigned long long q = a / div, r = a % div;
    // With v_ 123456 (12.3456) and 2 decimals: div 100, q 1234, r 56; 112 >= 100, so q is 1235 and
    // the text is "12.35".
    if (r * 2 >= div && div > 1) ++q;  // half away from zero
    unsigned long long escala = 1;
    for (int k = 0; k < decimales; ++k) escala *= 10;
    std::string s = std::to_string(q / escala);
    if (decimales > 0) {
        std::string f = std::to_string(q % escala);
        // The fraction is padded on the left: q % escala of 5 with 2 decimals gives ".05".
        s += '.' + std::string(static_cast<std::size_t>(decimales) - f.size(), '0') + f;
    }
    // A value that rounds to zero gets no minus: v_ -40 with 2 decimals prints "0.00".
    if (neg && q != 0) s.insert(s.begin(), '-');
    return s;
}

bool FechaHora::Valida() const {
    return anio >= 1 && anio <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasDelMes(anio, mes) &&
           hora >= 0 && hora < 24 && minuto >= 0 && minuto < 60 && segundo >= 0 && segundo < 60;
}

FechaHora FechaHora::Ahora() {
    const std::tm tm = proceso::HoraLocal(std::time(nullptr));
    // tm_year counts from 1900 and tm_mon from 0.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<FechaHora> FechaHora::Parse(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    auto num = [&](std::size_t pos, std::size_t n, int& out) {
        if (pos + n > t.size()) return false;
        int v = 0;
        for (std::size_t k = pos; k < pos + n; ++k) {
            if (!EsDigito(t[k])) return false;
            v = v * 10 + (t[k] - '0');
        }
        out = v;
        return true;
    };
    FechaHora f;
    std::size_t resto = 0;
    // The layouts tried, in order, are exactly eight digits yyyymmdd (no time), yyyy-mm-dd,
    // dd/mm/yyyy and dd/mm/yy. The slash forms put the day first.
    if (t.size() == 8 && num(0, 4, f.anio) && num(4, 2, f.mes) && num(6, 2, f.dia)) {
        resto = 8;
    } else if (t.size() >= 10 && t[4] == '-' && t[7] == '-' && num(0, 4, f.anio) && num(5, 2, f.mes) && num(8, 2, f.dia)) {
        resto = 10;
    } else if (t.size() >= 10 && t[2] == '/' && t[5] == '/' && num(0, 2, f.dia) && num(3, 2, f.mes) && num(6, 4, f.anio)) {
        resto = 10;
    } else if (t.size() >= 8 && t[2] == '/' && t[5] == '/' && num(0, 2, f.dia) && num(3, 2, f.mes) && num(6, 2, f.anio) &&
               (t.size() == 8 || t[8] == ' ')) {
        // This is reached only after the four-digit slash form failed, and only when a blank or
        // the end follows the year.
        f.anio = AnioDeDosCifras(f.anio);
        resto = 8;
    } else {
        return std::nullopt;
    }
    if (resto < t.size()) {
        // A time may follow a blank or an ISO 'T'; hours and minutes are required, seconds are
        // optional.
        if (t[resto] != ' ' && t[resto] != 'T') return std::nullopt;
        std::size_t p = resto + 1;
        if (!num(p, 2, f.hora) || p + 2 >= t.size() || t[p + 2] != ':' || !num(p + 3, 2, f.minuto)) return std::nullopt;
        p += 5;
        if (p < t.size()) {
            if (t[p] != ':' || !num(p + 1, 2, f.segundo)) return std::nullopt;
            p += 3;
            // Fractions of a second (SQL Server's ".000") are dropped.
            if (p < t.size() && t[p] == '.') p = t.size();
        }
        // Anything left over, such as a zone suffix, rejects the whole text.
        if (p != t.size()) return std::nullopt;
    }
    // The calendar check rejects day 31 in a 30-day month and 29 February outside leap years.
    if (!f.Valida()) return std::nullopt;
    return f;
}

std::string FechaHora::Iso() const {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", anio, mes, dia, hora, minuto, segundo);
    return b;
}

std::string FechaHora::DiaMesAnio() const {
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", dia, mes, anio);
    return b;
}

bool Variant::EsNumero() const {
    switch (tipo()) {
        case Tipo::Entero: case Tipo::Doble: case Tipo::Moneda: return true;
        default: return false;
    }
}

std::string Variant::Texto() const {
    switch (tipo()) {
        case Tipo::Empty: case Tipo::Null: return "";
        case Tipo::Entero: return std::to_string(std::get<std::int64_t>(v_));
        case Tipo::Doble: {
            double d = std::get<double>(v_);
            // A whole double under 1e15 prints without a point ("3"). Others use 15 significant
            // digits, so 0.1 prints "0.1".
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
            char b[40];
            std::snprintf(b, sizeof b, "%.15g", d);
            return b;
        }
        case Tipo::Moneda: {
            // Like the suite: no trailing zeros ("12.5", "12").
            std::string s = std::get<ixo::Moneda>(v_).Texto(4);
            while (s.back() == '0') s.pop_back();
            // Texto(4) always has a point and four decimals, so trimming zeros stops at the point
            // at worst: "12.0000" becomes "12." and then "12".
            if (s.back() == '.') s.pop_back();
            return s;
        }
        case Tipo::Texto: return std::get<std::string>(v_);
        case Tipo::Fecha: {
            const FechaHora& f = std::get<FechaHora>(v_);
            if (f.hora == 0 && f.minuto == 0 && f.segundo == 0) return f.DiaMesAnio();
            // Iso() from position 10 is " hh:mm:ss", appended to the day-first date.
            return f.DiaMesAnio() + f.Iso().substr(10);
        }
        case Tipo::Booleano: return std::get<bool>(v_) ? "True" : "False";
    }
    return "";
}

double Variant::Doble() const {
    switch (tipo()) {
        case Tipo::Entero: return static_cast<double>(std::get<std::int64_t>(v_));
        case Tipo::Doble: return std::get<double>(v_);
        case Tipo::Moneda: return std::get<ixo::Moneda>(v_).ComoDouble();
        // True reads as -1, and Entero and Moneda follow the same rule.
        case Tipo::Booleano: return std::get<bool>(v_) ? -1.0 : 0.0;
        case Tipo::Texto: {
            auto m = Moneda::Parse(std::get<std::string>(v_));
            return m ? m->ComoDouble() : 0.0;
        }
        default: return 0.0;
    }
}

std::int64_t Variant::Entero() const {
    switch (tipo()) {
        case Tipo::Entero: return std::get<std::int64_t>(v_);
        case Tipo::Booleano: return std::get<bool>(v_) ? -1 : 0;
        case Tipo::Texto: {
            auto m = Moneda::Parse(std::get<std::string>(v_));
            // The parsed amount is rounded to the nearest whole, half away from zero: "2,5" gives
            // 3.
            return m ? std::llround(static_cast<double>(m->Diezmilesimos()) / 10000.0) : 0;
        }
        // Doble and Moneda values are rounded through Doble; Empty and Null give 0.
        default: return std::llround(Doble());
    }
}

Moneda Variant::Moneda() const {
    switch (tipo()) {
        case Tipo::Entero: return ixo::Moneda::DesdeEntero(std::get<std::int64_t>(v_));
        case Tipo::Moneda: return std::get<ixo::Moneda>(v_);
        case Tipo::Doble: return ixo::Moneda::DesdeDouble(std::get<double>(v_));
        // Text that does not parse gives a zero amount.
        case Tipo::Texto: return ixo::Moneda::Parse(std::get<std::string>(v_)).value_or(ixo::Moneda{});
        case Tipo::Booleano: return ixo::Moneda::DesdeEntero(std::get<bool>(v_) ? -1 : 0);
        default: return {};
    }
}

bool Variant::Booleano() const {
    switch (tipo()) {
        case Tipo::Booleano: return std::get<bool>(v_);
        case Tipo::Texto: {
            const std::string& s = std::get<std::string>(v_);
            // Only these spellings are true as words. Any other text, "false" included, falls to
            // the number reading, where text without digits is 0 and so false.
            if (s == "True" || s == "true" || s == "TRUE" || s == "Verdadero") return true;
            return Doble() != 0.0;
        }
        default: return Doble() != 0.0;
    }
}

}  // namespace ixo
