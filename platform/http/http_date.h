// HTTP dates: RFC 1123 texts in UTC ("Wed, 01 Jan 2025 00:00:00 GMT"), written and parsed without
// any locale. Times are microseconds since the Unix epoch, UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

// The earliest representable date-time (1 January 0001, 00:00 UTC): stands for "unset".
inline constexpr std::int64_t kMinDateTime = -62'135'596'800'000'000LL;
// The last representable instant (31 December 9999, 23:59:59.999999 UTC).
inline constexpr std::int64_t kMaxDateTime = 253'402'300'799'999'999LL;

// RFC 1123 form of the time (fractions of a second dropped). Times outside years 1..9999 are
// clamped into that range.
std::string FormatHttpDate(std::int64_t utcMicros);
// Exact RFC 1123 parse: "ddd, dd MMM yyyy HH:mm:ss GMT" with English names; none for anything else
// (including a day name that does not match the date).
std::optional<std::int64_t> ParseHttpDate(std::string_view text);

}  // namespace platform::http
