/*
 * Converts between microseconds since the Unix epoch and the fixed 29-character date text, using
 * its own name tables and integer arithmetic. Formatting clamps the time, splits it into a day
 * count and a second of the day, and turns the day count into a calendar date. Parsing checks
 * layout, digits, ranges and month length, then computes the day count and checks the day name
 * against it. Both directions index the same two tables, so the order of their entries matters.
 */
#include "platform/http/http_date.h"

#include "platform/core/calendar.h"

#include <array>
#include <cstdio>

namespace platform::http {
namespace {

constexpr std::array<const char*, 7> kDays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};  // day 0 = 1970-01-01
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

using platform::DaysFromCivil;

// Counts from 1 March in 400-year eras of 146097 days, which puts the leap day at the end of a
// year. For z = 0 the shifted day is 719468: era 4, day 135080 of it, year 369, day 306 of that
// year, which gives 1 January; January and February then add one to the year, making 1970.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Rounds towards minus infinity, where C++ division rounds towards zero. One second before the
// epoch is thus day -1, second 86399, not day 0 with a negative second.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool Digits(std::string_view s, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > s.size()) return false;
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

bool DaysInMonthOk(int year, int month, int day) {
    static constexpr int kLen[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int len = month == 2 && leap ? 29 : kLen[month - 1];
    return day >= 1 && day <= len;
}

}  // namespace

std::string FormatHttpDate(std::int64_t utcMicros) {
    if (utcMicros < kMinDateTime) utcMicros = kMinDateTime;
    if (utcMicros > kMaxDateTime) utcMicros = kMaxDateTime;
    const std::int64_t seconds = FloorDiv(utcMicros, 1'000'000);
    const std::int64_t days = FloorDiv(seconds, 86400);
    const std::int64_t secOfDay = seconds - days * 86400;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    // The remainder is negative for days before 1970, so it is shifted into 0..6: day -1 gives 6,
    // "Wed".
    const std::int64_t dow = ((days % 7) + 7) % 7;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s, %02u %s %04lld %02lld:%02lld:%02lld GMT", kDays[dow], d, kMonths[m - 1],
                  static_cast<long long>(y), static_cast<long long>(secOfDay / 3600),
                  static_cast<long long>(secOfDay / 60 % 60), static_cast<long long>(secOfDay % 60));
    return buf;
}

std::optional<std::int64_t> ParseHttpDate(std::string_view s) {
    // ddd, dd MMM yyyy HH:mm:ss GMT  (29 characters)
    if (s.size() != 29) return std::nullopt;
    if (s[3] != ',' || s[4] != ' ' || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' || s[22] != ':' ||
        s.substr(25) != " GMT")
        return std::nullopt;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(s, 5, 2, day) || !Digits(s, 12, 4, year) || !Digits(s, 17, 2, hour) || !Digits(s, 20, 2, minute) ||
        !Digits(s, 23, 2, second))
        return std::nullopt;
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (s.substr(8, 3) == kMonths[i]) month = i + 1;
    }
    // The month test must come before DaysInMonthOk, which indexes its table with month - 1. A
    // leap second written as 60 is refused.
    if (month == 0 || year < 1 || hour > 23 || minute > 59 || second > 59 || !DaysInMonthOk(year, month, day))
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    if (s.substr(0, 3) != kDays[((days % 7) + 7) % 7]) return std::nullopt;
    return (days * 86400 + hour * 3600 + minute * 60 + second) * 1'000'000;
}

}  // namespace platform::http
