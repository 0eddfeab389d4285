/*
 * Checks the helpers of QuibixExtensions that work on plain values, such as picking, shuffling,
 * summing, flags, colours and text, together with CompositeFormat, without building a scene.
 * Random helpers draw from a scripted source installed for the scope of a test, so results are
 * exact and the number of draws can be checked as well. Much of the weight lies on edge cases:
 * empty collections, NaN, integer overflow and malformed format strings.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/composite_format.h"
#include "foundation/quibix_extensions.h"
#include "platform/math/random.h"

using platform::Color;
using platform::Color32;
using platform::ScopedRandomSource;
using platform::ScriptedRandomSource;
using platform::Vector3;

namespace {
const float kNaN = std::numeric_limits<float>::quiet_NaN();
float Identity(float v) { return v; }
}  // namespace

// NaN ranks below every number, so it wins a search for the lowest and loses one for the highest.
// A plain greater-than would fail on {NaN, 2}: 2 > NaN is false, and index 0 would stay. Equal
// metrics keep the earlier index, and an empty input gives -1.
TEST(QuibixExtensionsBest, EarliestAmongEqualsAndNaNBelowEveryNumber) {
    struct Case {
        std::vector<float> metrics;
        bool highest;
        int expected;
    };
    for (const Case& c : {Case{{3, 7, 7, 1}, true, 1}, Case{{3, 7, 7, 1}, false, 3}, Case{{kNaN, 2}, true, 1},
                          Case{{kNaN, 2}, false, 0}, Case{{2, kNaN}, false, 1}, Case{{kNaN, kNaN}, true, 0},
                          Case{{}, true, -1}}) {
        EXPECT_EQ(QuibixExtensions::BestIndex(c.metrics, Identity, c.highest), c.expected);
    }
}

// With one indexable element there is nothing to compare, so the metric is skipped. Callers
// therefore cannot rely on it being called for side effects.
TEST(QuibixExtensionsBest, OneElementAndEmptyCollectionsDoNotCallTheMetric) {
    int calls = 0;
    auto counting = [&calls](const int* p) {
        calls++;
        return static_cast<float>(*p);
    };
    int value = 5;
    std::vector<const int*> one{&value};
    EXPECT_EQ(QuibixExtensions::BestIndex(one, counting, true), 0);
    EXPECT_EQ(calls, 0);

    std::vector<const int*> none;
    EXPECT_EQ(QuibixExtensions::Best(none, counting, true), nullptr);
    EXPECT_EQ(QuibixExtensions::BestMetric(none, counting, true), 0.0f);
    // A std::list has no index access, so it stands for the sequence case, which must walk the
    // elements.
    std::list<const int*> noSequence;
    EXPECT_EQ(QuibixExtensions::Best(noSequence, counting, true), nullptr);
    EXPECT_EQ(calls, 0);

    // A sequence calls the metric for every element, the first included.
    int a = 1, b = 9, c = 4;
    std::list<const int*> sequence{&a, &b, &c};
    EXPECT_EQ(QuibixExtensions::Best(sequence, counting, true), &b);
    EXPECT_EQ(calls, 3);

    std::vector<Vector3> points{{5, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    // The last two points are both at distance 1 from the target, so the earlier one wins; the
    // first is farther away.
    EXPECT_EQ(QuibixExtensions::Closest(points, Vector3(0, 1, 0)), Vector3(1, 1, 0));
    // An empty set gives the zero vector, not the point searched from, so a caller cannot tell it
    // from a real hit at the origin.
    EXPECT_EQ(QuibixExtensions::Closest({}, Vector3(3, 3, 3)), Vector3(0, 0, 0));
}

TEST(QuibixExtensionsElements, EmptyCollectionsRaiseTheIndexError) {
    std::vector<int> empty;
    std::array<int, 0> none{};
    EXPECT_THROW(QuibixExtensions::First(empty), std::out_of_range);
    EXPECT_THROW(QuibixExtensions::Last(empty), std::out_of_range);
    EXPECT_THROW(QuibixExtensions::RandomElement(empty), std::out_of_range);
    EXPECT_THROW(QuibixExtensions::First(none), std::out_of_range);
    // The index form signals emptiness with -1, whereas the element form throws because it has no
    // value to return.
    EXPECT_EQ(QuibixExtensions::RandomIndex(empty), -1);

    std::vector<int> values{4, 5, 6};
    EXPECT_EQ(QuibixExtensions::First(values), 4);
    EXPECT_EQ(QuibixExtensions::Last(values), 6);
    QuibixExtensions::First(values) = 40;  // a reference into the collection
    EXPECT_EQ(values[0], 40);
}

TEST(QuibixExtensionsRandom, OneElementAnswersZeroWithoutADraw) {
    ScriptedRandomSource source;
    source.QueueInts({2});
    ScopedRandomSource scope(source);
    std::vector<int> one{7};
    EXPECT_EQ(QuibixExtensions::RandomIndex(one), 0);
    EXPECT_EQ(QuibixExtensions::RandomElement(one), 7);
    // The queued 2 is still there after both calls, which proves that a single element uses up no
    // random number. The three-element call then takes it as index 2.
    EXPECT_EQ(source.pendingInts(), 1u);
    std::vector<int> three{1, 2, 3};
    EXPECT_EQ(QuibixExtensions::RandomElement(three), 3);
    EXPECT_EQ(source.pendingInts(), 0u);
}

// Starting from a b c, the swaps give c b a, then b c a, then b a c. Each index draws, the last
// included, so three elements use three numbers. That makes 27 equally likely draw sequences for 6
// orders, which cannot divide evenly, so the orders are not equally likely.
TEST(QuibixExtensionsRandom, ShuffleSwapsEachIndexWithADrawOverTheWholeArray) {
    ScriptedRandomSource source;
    // i = 0 <-> 2, i = 1 <-> 0, i = 2 <-> 1 (a Fisher-Yates pass could never draw 0 for i = 1).
    source.QueueInts({2, 0, 1});
    ScopedRandomSource scope(source);
    std::vector<std::string> costumes{"a", "b", "c"};
    QuibixExtensions::Shuffle(costumes);
    EXPECT_EQ(costumes, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(source.pendingInts(), 0u);

    // Two elements: draws (1, 0) swap twice, (0, 1) never, (1, 1) and (0, 0) once.
    struct Case {
        int first, second;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{1, 0, {1, 2}}, Case{0, 1, {1, 2}}, Case{1, 1, {2, 1}}, Case{0, 0, {2, 1}}}) {
        source.QueueInts({c.first, c.second});
        std::vector<int> pair{1, 2};
        QuibixExtensions::Shuffle(pair);
        EXPECT_EQ(pair, c.expected) << c.first << "," << c.second;
    }
}

TEST(QuibixExtensionsRandom, ShuffleCopyShufflesItsArgumentTheSameWay) {
    ScriptedRandomSource source;
    source.QueueInts({2, 0, 1});
    ScopedRandomSource scope(source);
    std::vector<int> values{1, 2, 3};
    auto copy = QuibixExtensions::ShuffleCopy(values);
    // The argument itself is shuffled, 1 2 3 to 3 2 1 to 2 3 1 to 2 1 3, and the result equals it.
    // Callers that need the old order must copy it first.
    EXPECT_EQ(values, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(copy, values);
}

// Signed overflow is undefined in C++, so the wrapped totals cannot come from a plain int
// addition. The average divides that wrapped total: INT_MAX + INT_MAX wraps to -2, and half of it
// is -1.
TEST(QuibixExtensionsSums, IntegersWrapAndAveragesTruncateTowardZero) {
    std::vector<int> overflow{INT_MAX, 1};
    EXPECT_EQ(QuibixExtensions::Sum(overflow), INT_MIN);
    std::vector<int> underflow{INT_MIN, -1};
    EXPECT_EQ(QuibixExtensions::Sum(underflow), INT_MAX);
    EXPECT_EQ(QuibixExtensions::Average(std::vector<int>{1, 2}), 1);
    EXPECT_EQ(QuibixExtensions::Average(std::vector<int>{-1, -2}), -1);
    EXPECT_EQ(QuibixExtensions::Average(std::vector<int>{}), 0);
    EXPECT_EQ(QuibixExtensions::Average(std::vector<int>{INT_MAX, INT_MAX}), -1);  // the wrapped sum / 2

    EXPECT_FLOAT_EQ(QuibixExtensions::Sum(std::vector<float>{0.5f, 0.25f}), 0.75f);
    // An empty float average is NaN, while the integer one is 0, since int has no NaN to return.
    EXPECT_TRUE(std::isnan(QuibixExtensions::Average(std::vector<float>{})));
    std::vector<Vector3> vectors{{1, 2, 3}, {3, 2, 1}};
    EXPECT_EQ(QuibixExtensions::Sum(vectors), Vector3(4, 4, 4));
    EXPECT_EQ(QuibixExtensions::Average(vectors), Vector3(2, 2, 2));
    EXPECT_TRUE(std::isnan(QuibixExtensions::Average(std::vector<Vector3>{}).x));
}

TEST(QuibixExtensionsFlags, SharedBitsAndSetting) {
    enum class Flags { A = 1, B = 2, C = 4 };
    auto all = static_cast<Flags>(1 | 2);
    // One shared bit is enough: 3 and 6 have only bit 2 in common, yet the answer is true. This is
    // not a test for all requested bits.
    EXPECT_TRUE(QuibixExtensions::EnumHasFlag(all, static_cast<Flags>(2 | 4)));
    EXPECT_FALSE(QuibixExtensions::EnumHasFlag(all, Flags::C));
    QuibixExtensions::SetEnumFlag(all, Flags::C, true);
    QuibixExtensions::SetEnumFlag(all, Flags::A, false);
    // Setting C turns 3 into 7, and clearing A then leaves 6.
    EXPECT_EQ(static_cast<int>(all), 6);

    std::vector<int> list{1, 2, 1};
    EXPECT_TRUE(QuibixExtensions::TryRemove(list, 1));
    // Only the first match goes, so the second 1 stays and the order of the rest is kept.
    EXPECT_EQ(list, (std::vector<int>{2, 1}));
    EXPECT_FALSE(QuibixExtensions::TryRemove(list, 9));
}

TEST(QuibixExtensionsColours, HexSamplingAndShifts) {
    // The bytes are red, green, blue, alpha from the top down, so the final 0x80 is an alpha of
    // 128. The green passed in leaves no trace in the result.
    Color c = QuibixExtensions::FromHex(Color::green(), 0xFF000080u);
    EXPECT_EQ(c, Color(1, 0, 0, 128 / 255.0f));

    auto circle = QuibixExtensions::GetSampledColorCircle(4, 0.0f, 1.0f, 1.0f);
    ASSERT_EQ(circle.size(), 4u);
    EXPECT_EQ(circle[0], Color(1, 0, 0, 1));
    // Four samples lie a quarter turn apart and leave out the full turn. Had the end been
    // included, index 2 would have hue 2/3 instead of 0.5.
    EXPECT_EQ(circle[2], Color(0, 1, 1, 1));  // hue 0.5
    EXPECT_TRUE(QuibixExtensions::GetSampledColorCircle(-3, Color::red()).empty());

    Color32 base(255, 0, 0, 200);
    // No shift keeps the colour; reflection scales the alpha, clamped and truncated.
    EXPECT_EQ(QuibixExtensions::HSVShift(base, 0, 0, 1, 1, 1), Color(1, 0, 0, 200 / 255.0f));
    // 200 / 255 doubled is about 1.57, so the alpha is clamped to 1; a NaN factor below ends as 0.
    EXPECT_EQ(QuibixExtensions::HSVShift(base, 0, 0, 1, 1, 2), Color(1, 0, 0, 1));
    EXPECT_EQ(QuibixExtensions::HSVShift(base, 0, 0, 1, 1, kNaN), Color(1, 0, 0, 0));
    // A third of a turn: red becomes green.
    EXPECT_EQ(QuibixExtensions::HSVShift(base, 1.0f / 3.0f, 0, 1, 1, 1), Color(0, 1, 0, 200 / 255.0f));
    EXPECT_EQ(QuibixExtensions::HSVShift(base, 0, 1, 1.0f / 3.0f, 1, 1, 1), Color(0, 1, 0, 200 / 255.0f));
}

TEST(QuibixExtensionsText, OrdinalsTitleCaseAndTimeSpans) {
    struct Ordinal {
        int number;
        const char* text;
    };
    // The last two digits decide before the last one: 11 and 111 take th although they end in 1,
    // while 21 takes st. Zero takes th, and the negative case gets no suffix.
    for (const Ordinal& o : {Ordinal{1, "1st"}, Ordinal{2, "2nd"}, Ordinal{3, "3rd"}, Ordinal{4, "4th"},
                             Ordinal{11, "11th"}, Ordinal{12, "12th"}, Ordinal{13, "13th"}, Ordinal{21, "21st"},
                             Ordinal{111, "111th"}, Ordinal{0, "0th"}, Ordinal{-1, "-1"}}) {
        EXPECT_EQ(QuibixExtensions::ToOrdinalString(o.number, "{0}{1}"), o.text);
    }
    // A format that does not fit stays as written, without a throw.
    EXPECT_EQ(QuibixExtensions::ToOrdinalString(2, "{0}{3}"), "2{3}");

    EXPECT_EQ(QuibixExtensions::PascalToTitleCase("HighScoreTable"), "High Score Table");
    EXPECT_EQ(QuibixExtensions::PascalToTitleCase("ABC"), "A B C");
    // The capital after an existing space gets no second space.
    EXPECT_EQ(QuibixExtensions::PascalToTitleCase("Top Ten"), "Top Ten");
    EXPECT_EQ(QuibixExtensions::PascalToTitleCase(""), "");
    // The accented capital takes two bytes in UTF-8, so the split must work on whole characters; a
    // byte-wise ASCII test would miss it.
    EXPECT_EQ(QuibixExtensions::PascalToTitleCase("\xC3\xA9tat\xC3\x89t\xC3\xA9"), "\xC3\xA9tat \xC3\x89t\xC3\xA9");

    using namespace std::chrono;
    struct Span {
        microseconds span;
        const char* simple;
        const char* digital;
    };
    // The simple form shows at most two neighbouring units and drops the rest, so a day and five
    // minutes reads 1d 0h. The digital form has no weeks, hence 15 days against 2w 1d, and adds
    // hour and day fields only when the span reaches them.
    for (const Span& s : {Span{hours(27), "1d 3h", "01:03:00:00"}, Span{days(15), "2w 1d", "15:00:00:00"},
                          Span{hours(2) + minutes(5), "2h 5m", "02:05:00"}, Span{seconds(42), "42s", "00:42"},
                          Span{days(1) + minutes(5), "1d 0h", "01:00:05:00"}, Span{seconds(0), "0s", "00:00"},
                          Span{days(1) + hours(2) + minutes(3) + seconds(4), "1d 2h", "01:02:03:04"}}) {
        EXPECT_EQ(QuibixExtensions::ToSimpleString(s.span), s.simple);
        EXPECT_EQ(QuibixExtensions::ToDigitalString(s.span), s.digital);
    }
}

TEST(CompositeFormat, FillsPlaceholdersAndLeavesMalformedOnesAsWritten) {
    NumberCulture german{"de-DE", ",", ".", "-"};
    struct Case {
        const char* format;
        const char* expected;
        bool malformed;
    };
    // Five arguments are passed, so index 5 is out of range. A bad placeholder is copied through
    // and sets the flag, while good ones before it are still filled. A positive width pads on the
    // left and a negative one on the right.
    for (const Case& c : {
             Case{"{0} of {1}", "7 of x", false},
             Case{"{1}{0}", "x7", false},
             Case{"{{0}} {0}", "{0} 7", false},
             Case{"{0,4}|{0,-4}|", "   7|7   |", false},
             Case{"{5}", "{5}", true},                // no such argument
             Case{"{0} of {1", "7 of {1", true},      // unclosed
             Case{"{x}", "{x}", true},                // not an index
             Case{"}{", "}{", true},                  // lone braces
             Case{"{99999999999999999999}", "{99999999999999999999}", true},
             Case{"{0,99999999}", "{0,99999999}", false},  // capped width: filled below
             Case{"{2:N2} {3:F1} {3:0.00} {4:D3}", "1.234.567,50 -0,5 -0,50 007", false},
         }) {
        bool malformed = false;
        std::string out = CompositeFormat::Format(c.format, {7, "x", 1234567.5, -0.5f, 7}, german, &malformed);
        // The expected text in the table is just a label for this case. The huge width is cut to
        // kMaxWidth, so the length is compared instead.
        if (std::string(c.format) == "{0,99999999}") {
            EXPECT_EQ(out.size(), static_cast<std::size_t>(CompositeFormat::kMaxWidth));
            continue;
        }
        EXPECT_EQ(out, c.expected) << c.format;
        EXPECT_EQ(malformed, c.malformed) << c.format;
    }
    // Without a culture the decimal mark is a point. 0.1f must print as a float, since widened to
    // double it would show extra digits. INT64_MIN has no positive counterpart in 64 bits, so
    // negating it to print the digits would overflow.
    EXPECT_EQ(CompositeFormat::Format("{0} {1} {2}", {0.1f, 2.5, INT64_MIN}), "0.1 2.5 -9223372036854775808");
}
