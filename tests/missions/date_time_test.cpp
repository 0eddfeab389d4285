/*
 * Checks date parsing, calendar numbers and time conversions, then version parsing and ordering,
 * against fixed values. Expected dates are mostly built from their parts through At, so the parser
 * is measured against a separate path. Bad input is expected to give an empty result rather than
 * an exception.
 */
#include <gtest/gtest.h>

#include "missions/date_time.h"
#include "missions/version.h"

using missions::DateTime;
using missions::Version;

namespace {

// f counts ten-millionths of a second, so half a second is 5000000. Parts that make no date have
// no value, and value() then throws in the test.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::int64_t f = 0) {
    return DateTime::FromParts(y, mo, d, h, mi, s, f).value();
}

}  // namespace

TEST(DateTime, ParsesRoundTripTextsAndRejectsOthers) {
    struct Case {
        const char* text;
        std::optional<DateTime> expected;
    };
    // Offsets are taken off to reach UTC: 12:00 at +02:00 is 10:00, and 23:00 at -01:30 is 00:30
    // the next day. The first instant of year 1 at +01:00 would fall an hour before MinValue, so
    // it is refused, as are eight fraction digits.
    const Case cases[] = {
        {"2024-03-01T12:30:45.1234567Z", At(2024, 3, 1, 12, 30, 45, 1234567)},
        {"2024-03-01T12:30:45Z", At(2024, 3, 1, 12, 30, 45)},
        {"2024-03-01T12:30:45.5Z", At(2024, 3, 1, 12, 30, 45, 5000000)},
        {"2024-03-01T12:30", At(2024, 3, 1, 12, 30)},
        {"2024-03-01", At(2024, 3, 1)},
        {"2024-03-01T12:00:00+02:00", At(2024, 3, 1, 10)},
        {"2024-03-01T23:00:00-01:30", At(2024, 3, 2, 0, 30)},
        {"0001-01-01T00:00:00Z", DateTime::MinValue()},
        {"9999-12-31T23:59:59.9999999Z", DateTime::MaxValue()},
        {"2024-02-29T00:00:00Z", At(2024, 2, 29)},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-13-01T00:00:00Z", std::nullopt},
        {"2024-01-01T24:00:00Z", std::nullopt},
        {"2024-01-01T00:00:00.12345678Z", std::nullopt},
        {"2024-01-01T00:00:00Zjunk", std::nullopt},
        {"0001-01-01T00:00:00+01:00", std::nullopt},
        {"not a date", std::nullopt},
        {"", std::nullopt},
        {"24-01-01", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DateTime::Parse(c.text), c.expected);
    }
    EXPECT_EQ(At(2024, 3, 1, 12, 30, 45, 1234567).ToString(), "2024-03-01T12:30:45.1234567Z");
}

TEST(DateTime, CalendarNumbers) {
    const DateTime d = At(2024, 12, 31, 23, 59);
    EXPECT_EQ(d.Year(), 2024);
    EXPECT_EQ(d.Month(), 12);
    EXPECT_EQ(d.Day(), 31);
    EXPECT_EQ(d.DayOfYear(), 366);
    EXPECT_EQ(At(2025, 1, 1).DayOfYear(), 1);
    EXPECT_EQ(At(2026, 12, 26).DayOfWeek(), 6);  // a Saturday
    EXPECT_EQ(At(1, 1, 1).DayOfWeek(), 1);        // a Monday
    // Weeks begin on Sunday; week 1 holds 1 January (2026-01-01 is a Thursday).
    EXPECT_EQ(At(2026, 1, 1).WeekOfYear(), 1);
    EXPECT_EQ(At(2026, 1, 3).WeekOfYear(), 1);
    EXPECT_EQ(At(2026, 1, 4).WeekOfYear(), 2);
    // Week 1 is 1 January alone, and the other 364 days fill 52 weeks, which makes 53. In 2000 the
    // leap day leaves 365, one day more than 52 weeks, hence 54.
    EXPECT_EQ(At(2022, 12, 31).WeekOfYear(), 53);  // 2022 began on a Saturday
    EXPECT_EQ(At(2000, 12, 31).WeekOfYear(), 54);  // a leap year beginning on Saturday
}

TEST(DateTime, FileTimeAndUnixConversions) {
    const DateTime d = At(2024, 5, 6, 7, 8, 9, 1234567);
    EXPECT_EQ(DateTime::FromFileTime(d.ToFileTime()), d);
    EXPECT_EQ(At(1601, 1, 1).ToFileTime(), 0);
    // Times before 1601 come out as 0, so MinValue does not survive the round trip.
    EXPECT_EQ(DateTime::MinValue().ToFileTime(), 0);
    EXPECT_FALSE(DateTime::FromFileTime(-1));
    // MaxTicks counted from 1601 instead of year 1 would run past year 9999.
    EXPECT_FALSE(DateTime::FromFileTime(DateTime::MaxTicks));
    EXPECT_EQ(DateTime::FromUnixMicros(0), At(1970, 1, 1));
    // The last microsecond becomes 10 ticks.
    EXPECT_EQ(DateTime::FromUnixMicros(1'700'000'000'000'001), At(2023, 11, 14, 22, 13, 20, 10));
}

TEST(Version, ParsesTwoToFourComponents) {
    // Components left out are held as -1, which is why "1.2" sorts below "1.2.0" further down.
    EXPECT_EQ(Version::Parse("1.2"), (Version{1, 2, -1, -1}));
    EXPECT_EQ(Version::Parse("1.2.3.4"), (Version{1, 2, 3, 4}));
    for (const char* bad : {"1", "1.2.3.4.5", "1..2", "1.2.", "a.b", "-1.2", " 1.2", "1.99999999999", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Version::Parse(bad));
    }
    EXPECT_LT(*Version::Parse("1.2"), *Version::Parse("1.2.0"));
    EXPECT_LT(*Version::Parse("1.10"), *Version::Parse("2.0"));
    EXPECT_EQ(Version::Parse("3.4.5")->ToString(), "3.4.5");
}
