// Calendar arithmetic on the proleptic Gregorian calendar (days counted from 1970-01-01).
#include "missions/date_time.h"

#include "platform/core/calendar.h"

#include <chrono>
#include <cstdio>

#include "platform/core/engine.h"

namespace missions {

namespace {

constexpr std::int64_t kDaysTo1970 = 719'162;  // 0001-01-01 to 1970-01-01

using platform::DaysFromCivil;

struct Civil {
    int year;
    int month;
    int day;
};

// Turns days since 1970-01-01 into a calendar date by counting in years that begin on 1 March,
// which puts the leap day last and keeps month lengths in a regular pattern. Day 0 becomes 719468:
// era 4, day 135080 of the era, year 369 of the era, day 306 of that year, which comes out as 1
// January 1970.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
    // down, so doe stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The quotients take the leap days out of doe before the division by 365, so the last day of a
    // leap year does not spill into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month 0 is March here. Five months from March span 153 days, so this integer formula finds
    // the month without a table.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Relies on ticks not being negative, since the division truncates toward zero. Dates before 1970
// give negative indexes, down to -719162 for tick 0.
std::int64_t DayIndex(std::int64_t ticks) { return ticks / DateTime::TicksPerDay - kDaysTo1970; }

// Reads exactly `n` decimal digits at `pos`.
bool Digits(std::string_view s, std::size_t& pos, std::size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // Position and output change only on a full match.
    pos += n;
    out = v;
    return true;
}

bool Expect(std::string_view s, std::size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            std::int64_t fractionTicks) {
    // The month is tested before DaysInMonth uses it as a table index, so the order of these tests
    // matters. A second of 60 and an hour of 24 are refused.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || fractionTicks < 0 ||
        fractionTicks >= TicksPerSecond)
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
    return DateTime{days * TicksPerDay + (hour * 3600LL + minute * 60LL + second) * TicksPerSecond + fractionTicks};
}

DateTime DateTime::FromUnixMicros(std::int64_t micros) {
    // The limits are compared in microseconds, before the multiplication by 10 that could
    // overflow; values beyond them are clamped instead of refused.
    constexpr std::int64_t kMaxMicros = (MaxTicks - UnixEpochTicks) / 10;
    constexpr std::int64_t kMinMicros = -UnixEpochTicks / 10;
    if (micros > kMaxMicros) return MaxValue();
    if (micros < kMinMicros) return MinValue();
    return DateTime{UnixEpochTicks + micros * 10};
}

std::optional<DateTime> DateTime::FromFileTime(std::int64_t fileTime) {
    // The limit is subtracted from MaxTicks rather than added to fileTime, so a huge input cannot
    // overflow the test.
    if (fileTime < 0 || fileTime > MaxTicks - FileTimeEpochTicks) return std::nullopt;
    return DateTime{fileTime + FileTimeEpochTicks};
}

std::int64_t DateTime::ToFileTime() const { return ticks < FileTimeEpochTicks ? 0 : ticks - FileTimeEpochTicks; }

DateTime DateTime::UtcNow() {
    if (auto* engine = platform::Engine::CurrentOrNull()) return FromUnixMicros(engine->clocks().utcMicros());
    using namespace std::chrono;
    return FromUnixMicros(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

std::optional<DateTime> DateTime::Parse(std::string_view s) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!Digits(s, pos, 4, year) || !Expect(s, pos, '-') || !Digits(s, pos, 2, month) || !Expect(s, pos, '-') ||
        !Digits(s, pos, 2, day))
        return std::nullopt;
    if (pos < s.size() && s[pos] == 'T') {
        ++pos;
        if (!Digits(s, pos, 2, hour) || !Expect(s, pos, ':') || !Digits(s, pos, 2, minute)) return std::nullopt;
        if (pos < s.size() && s[pos] == ':') {
            ++pos;
            if (!Digits(s, pos, 2, second)) return std::nullopt;
            if (pos < s.size() && s[pos] == '.') {
                ++pos;
                std::size_t digits = 0;
                while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                    // An eighth fraction digit is refused, not rounded.
                    if (++digits > 7) return std::nullopt;
                    fraction = fraction * 10 + (s[pos] - '0');
                    ++pos;
                }
                if (digits == 0) return std::nullopt;
                // Pads the fraction to seven digits, which makes it a tick count: ".5" becomes
                // 5'000'000, half a second.
                for (; digits < 7; ++digits) fraction *= 10;
            }
        }
    }
    // A text without a zone is taken as UTC. A zone may also follow a bare date.
    std::int64_t offsetTicks = 0;
    if (pos < s.size() && s[pos] == 'Z') {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        const bool negative = s[pos] == '-';
        ++pos;
        int oh = 0, om = 0;
        if (!Digits(s, pos, 2, oh) || !Expect(s, pos, ':') || !Digits(s, pos, 2, om) || oh > 14 || om > 59)
            return std::nullopt;
        offsetTicks = (oh * 3600LL + om * 60LL) * TicksPerSecond * (negative ? -1 : 1);
    }
    if (pos != s.size()) return std::nullopt;
    auto local = FromParts(year, month, day, hour, minute, second, fraction);
    if (!local) return std::nullopt;
    // Local time is ahead of UTC for a positive offset, so the offset is subtracted:
    // 2024-01-01T01:00+02:00 becomes 2023-12-31T23:00Z. This can leave the range even when the
    // local fields are valid, as with 0001-01-01T00:00+01:00, hence the second check.
    const std::int64_t utc = local->ticks - offsetTicks;
    if (!ValidTicks(utc)) return std::nullopt;
    return DateTime{utc};
}

std::string DateTime::ToString() const {
    const std::int64_t inDay = ticks % TicksPerDay;
    const std::int64_t seconds = inDay / TicksPerSecond;
    char buf[40];
    // The fraction is padded to seven digits, so Parse gives back the same ticks for a date in
    // range.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", Year(), Month(), Day(),
                  static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                  static_cast<long long>(inDay % TicksPerSecond));
    return buf;
}

int DateTime::Year() const { return CivilFromDays(DayIndex(ticks)).year; }
int DateTime::Month() const { return CivilFromDays(DayIndex(ticks)).month; }
int DateTime::Day() const { return CivilFromDays(DayIndex(ticks)).day; }

int DateTime::DayOfYear() const {
    const std::int64_t days = DayIndex(ticks);
    const int y = CivilFromDays(days).year;
    return static_cast<int>(days - DaysFromCivil(y, 1, 1)) + 1;
}

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((ticks / TicksPerDay + 1) % 7);
}

int DateTime::WeekOfYear() const {
    const int doy0 = DayOfYear() - 1;
    // Steps back from this day's weekday to that of 1 January; the extra +7 is needed because %
    // can give a negative result. For Sunday 2024-01-07, doy0 is 6 and jan1 is 1 (Monday), so the
    // week is (6 + 1) / 7 + 1 = 2.
    const int jan1 = ((DayOfWeek() - doy0) % 7 + 7) % 7;
    return (doy0 + jan1) / 7 + 1;
}

}  // namespace missions
