// DateTime: a UTC clock reading in 100-nanosecond ticks since 0001-01-01 00:00, with the
// calendar numbers the missions engine needs, FILETIME conversion and ISO 8601 parsing.
// Depends on platform/core (the engine's UTC clock) only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace missions {

struct DateTime {
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;   // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr std::int64_t FileTimeEpochTicks = 504'911'232'000'000'000;  // 1601-01-01

    std::int64_t ticks = 0;

    static constexpr DateTime MinValue() { return DateTime{0}; }
    static constexpr DateTime MaxValue() { return DateTime{MaxTicks}; }
    static constexpr bool ValidTicks(std::int64_t t) { return t >= 0 && t <= MaxTicks; }

    // Midnight plus the time of day; nullopt when any field is out of range.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                             int second = 0, std::int64_t fractionTicks = 0);
    static DateTime FromUnixMicros(std::int64_t micros);
    // Windows FILETIME (100 ns since 1601); nullopt when the result is out of range.
    static std::optional<DateTime> FromFileTime(std::int64_t fileTime);
    // The FILETIME of this date; dates before 1601 give 0.
    std::int64_t ToFileTime() const;

    // The current UTC time from the current engine's clock (the system clock without an engine).
    static DateTime UtcNow();

    // Round-trip texts: "yyyy-MM-dd", optionally followed by 'T' and "HH:mm", ":ss" and up to
    // seven fraction digits, then 'Z' or an offset "+HH:mm"/"-HH:mm" (converted to UTC).
    static std::optional<DateTime> Parse(std::string_view text);
    // "yyyy-MM-ddTHH:mm:ss.fffffffZ".
    std::string ToString() const;

    int Year() const;
    int Month() const;       // 1 to 12
    int Day() const;         // 1 to 31
    int DayOfYear() const;   // 1 to 366
    int DayOfWeek() const;   // 0 Sunday to 6 Saturday
    // Week of the year with weeks beginning on Sunday, week 1 holding 1 January (1 to 54).
    int WeekOfYear() const;

    friend constexpr auto operator<=>(DateTime a, DateTime b) = default;
};

}  // namespace missions
