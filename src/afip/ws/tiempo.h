#pragma once
// Times as AFIP writes them: xsd:dateTime with an explicit offset ("2024-05-31T10:00:00-03:00",
// fractional seconds allowed). Internally seconds since 1970-01-01 UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ixo::afip::ws {

// Seconds since the epoch, UTC, from the system clock.
std::int64_t AhoraUtc();

// Parses "YYYY-MM-DDTHH:MM:SS[.fff](Z|+hh:mm|-hh:mm)". A time without offset is taken as
// Argentine time (UTC-3), which is what AFIP means by a bare time. nullopt when malformed.
std::optional<std::int64_t> LeerFechaHoraXsd(std::string_view texto);

// "YYYY-MM-DDTHH:MM:SS-03:00": the instant in Argentine time (no daylight saving since 2009).
std::string FechaHoraArgentina(std::int64_t utc);

// "DD/MM/YYYY HH:MM" in Argentine time, for messages to the operator.
std::string FechaHoraLegible(std::int64_t utc);

}  // namespace ixo::afip::ws
