/*
 * Converts between AFIP's xsd:dateTime text and seconds since 1970 UTC, and formats instants in
 * Argentine time at a fixed UTC-3. Civil dates become day counts through DiasDesdeCivil and come
 * back through CivilDesdeDias. PartesLocales splits an instant into local date and clock for both
 * formatters, and LeerFechaHoraXsd checks the text field by field with Digitos before combining
 * date, clock and offset.
 */
#include "afip/ws/tiempo.h"

#include <chrono>
#include <cstdio>

namespace ixo::afip::ws {
namespace {

// A fixed offset in seconds; FechaHoraArgentina always prints it as "-03:00".
constexpr std::int64_t kOffsetArgentina = -3 * 3600;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), after H. Hinnant's algorithm.
std::int64_t DiasDesdeCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the last months of the previous year, so a leap day falls at
    // the end of a counted year: 2024-02-29 is computed with y = 2023.
    y -= m <= 2;
    // Floor division, so negative years land in the right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t anio;
    unsigned mes, dia;
};

// The inverse of DiasDesdeCivil. The final `m <= 2` puts January and February back into their own
// calendar year.
Civil CivilDesdeDias(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Reads exactly n decimal digits from pos. It returns false when they run past the end or any
// character is not a digit, and leaves `out` untouched in that case.
bool Digitos(std::string_view s, std::size_t pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

struct Partes {
    Civil c;
    int h, mi, s;
};

// Splits the day count with floor semantics. For utc = 0, local = -10800 gives dias = 0 and resto
// = -10800; the correction makes resto 75600 and dias -1, which is 1969-12-31 21:00.
Partes PartesLocales(std::int64_t utc) {
    const std::int64_t local = utc + kOffsetArgentina;
    std::int64_t dias = local / 86400;
    std::int64_t resto = local % 86400;
    if (resto < 0) {
        resto += 86400;
        --dias;
    }
    return {CivilDesdeDias(dias), static_cast<int>(resto / 3600), static_cast<int>(resto % 3600 / 60),
            static_cast<int>(resto % 60)};
}

}  // namespace

std::int64_t AhoraUtc() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<std::int64_t> LeerFechaHoraXsd(std::string_view t) {
    int y, mo, d, h, mi, s;
    // The size check runs before t[4] through t[16] are read; the first Digitos call only guards
    // four characters.
    if (!Digitos(t, 0, 4, y) || t.size() < 19 || t[4] != '-' || !Digitos(t, 5, 2, mo) || t[7] != '-' ||
        !Digitos(t, 8, 2, d) || t[10] != 'T' || !Digitos(t, 11, 2, h) || t[13] != ':' || !Digitos(t, 14, 2, mi) ||
        t[16] != ':' || !Digitos(t, 17, 2, s))
        return std::nullopt;
    // Seconds up to 60 are allowed, so a leap second parses.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    std::size_t p = 19;
    // Fractional digits are skipped, not used, so the result is truncated to whole seconds. A dot
    // with no digits after it is rejected.
    if (p < t.size() && t[p] == '.') {
        ++p;
        const std::size_t inicio = p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') ++p;
        if (p == inicio) return std::nullopt;
    }
    // With nothing after the seconds, the time counts as Argentine time.
    std::int64_t offset = kOffsetArgentina;
    if (p < t.size()) {
        if (t[p] == 'Z' && p + 1 == t.size()) {
            offset = 0;
        } else if ((t[p] == '+' || t[p] == '-') && p + 6 == t.size() && t[p + 3] == ':') {
            int oh, om;
            if (!Digitos(t, p + 1, 2, oh) || !Digitos(t, p + 4, 2, om) || oh > 14 || om > 59) return std::nullopt;
            offset = (oh * 3600 + om * 60) * (t[p] == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    const std::int64_t local = DiasDesdeCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                               h * 3600 + mi * 60 + s;
    // Subtracting the offset gives UTC: 10:00:00-03:00 has offset -10800, so the result is
    // 13:00:00 UTC.
    return local - offset;
}

std::string FechaHoraArgentina(std::int64_t utc) {
    const Partes p = PartesLocales(utc);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d-03:00", static_cast<long long>(p.c.anio), p.c.mes,
                  p.c.dia, p.h, p.mi, p.s);
    return buf;
}

std::string FechaHoraLegible(std::int64_t utc) {
    const Partes p = PartesLocales(utc);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04lld %02d:%02d", p.c.dia, p.c.mes, static_cast<long long>(p.c.anio),
                  p.h, p.mi);
    return buf;
}

}  // namespace ixo::afip::ws
