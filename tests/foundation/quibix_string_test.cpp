/*
 * Tables of inputs pin down the string helpers and the version helpers. Texts are UTF-8, but
 * lengths and character replacement count UTF-16 units. Number parsing follows one fixed culture,
 * with a point for decimals and a comma for groups, and one test switches the process locale to
 * prove it, then restores it. The version tests build up from parsing through comparing, ranges
 * and operators to Satisfy, whose conditions use all of these forms.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/strings/quibix_string.h"
#include "foundation/strings/quibix_version.h"

namespace {

TEST(QuibixString, OrdinalComparisons) {
  // Compare answers whether two texts are equal, not which comes first, and case counts.
  EXPECT_TRUE(QuibixString::Compare("", ""));
  EXPECT_FALSE(QuibixString::Compare("abc", "abd"));
  EXPECT_FALSE(QuibixString::Compare("a", "A"));
  EXPECT_FALSE(QuibixString::Compare("ab", "abc"));
  EXPECT_TRUE(QuibixString::Compare("h\xC3\xA9", "h\xC3\xA9"));

  EXPECT_TRUE(QuibixString::StartsWith("abc", ""));
  EXPECT_TRUE(QuibixString::EndsWith("abc", ""));
  EXPECT_TRUE(QuibixString::StartsWith("abc", "ab"));
  EXPECT_FALSE(QuibixString::StartsWith("ab", "abc"));
  EXPECT_TRUE(QuibixString::EndsWith("abc", "bc"));
  EXPECT_FALSE(QuibixString::EndsWith("abc", "ab"));

  EXPECT_TRUE(QuibixString::Contains("abc", "bc"));
  // The first "a" matches but the next character does not, so the search has to start again from
  // the second "a".
  EXPECT_TRUE(QuibixString::Contains("aab", "ab"));
  EXPECT_FALSE(QuibixString::Contains("", ""));
  EXPECT_TRUE(QuibixString::Contains("a", ""));
  EXPECT_FALSE(QuibixString::Contains("ab", "abc"));
}

// The length that stays is counted in UTF-16 units. In bytes it may change: each é takes two bytes
// and its replacement "e" one, so six bytes become four.
TEST(QuibixString, ReplaceKeepsLength) {
  EXPECT_EQ(QuibixString::Replace("a-b-c", '-', '_'), "a_b_c");
  // a non-ASCII code unit is replaced as one unit
  EXPECT_EQ(QuibixString::Replace("x\xC3\xA9y\xC3\xA9", u'\u00E9', u'e'), "xeye");
  // The expected literal is split because "b" is a hex digit and would be read as part of the \xA9
  // escape.
  EXPECT_EQ(QuibixString::Replace("a.b", '.', u'\u00E9'), "a\xC3\xA9"
                                                           "b");
}

TEST(QuibixString, Utf16Units) {
  EXPECT_EQ(QuibixString::Utf16Length("abc"), 3u);
  EXPECT_EQ(QuibixString::Utf16Length("\xC3\xA9"), 1u);
  EXPECT_EQ(QuibixString::Utf16Length("\xF0\x9F\x98\x80"), 2u);  // one emoji, a surrogate pair
  // Gives three units: "a" and the two halves of the pair. Cutting after the second leaves a lone
  // high surrogate for the last check.
  std::u16string units = QuibixString::ToUtf16("a\xF0\x9F\x98\x80");
  EXPECT_EQ(QuibixString::ToUtf8(units), "a\xF0\x9F\x98\x80");
  // half a pair survives a round trip instead of vanishing
  EXPECT_EQ(QuibixString::ToUtf16(QuibixString::ToUtf8(units.substr(0, 2))), units.substr(0, 2));
}

struct IntCase {
  const char* text;
  int value;
};

TEST(QuibixString, ParseIntAcceptsTheFixedCulture) {
  // Spaces, tabs and line feeds around the number are allowed, as are a sign and leading zeros.
  // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
  const IntCase cases[] = {{"42", 42},          {"  42  ", 42},         {"\t-17\n", -17},
                           {"+5", 5},           {"0007", 7},            {"2147483647", 2147483647},
                           {"-2147483648", -2147483647 - 1}};
  for (const IntCase& c : cases) EXPECT_EQ(QuibixString::ParseInt(c.text), c.value) << c.text;
}

TEST(QuibixString, ParseIntRejects) {
  // Malformed text is a FormatError, unlike a well-formed number out of range. Group commas, which
  // ParseFloat accepts, are refused here.
  for (const char* text : {"4.2", "", "  ", "-", "+", "1,000", "12a", "a12", "1 2", "--1", "0x10"})
    EXPECT_THROW(QuibixString::ParseInt(text), QuibixString::FormatError) << text;
  // The first two lie one past each end of int. The third exceeds 64 bits too, so parsing into a
  // wider integer would not be enough to detect it.
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999999"})
    EXPECT_THROW(QuibixString::ParseInt(text), QuibixString::OverflowError) << text;
}

struct FloatCase {
  const char* text;
  float value;
};

TEST(QuibixString, ParseFloatAcceptsTheFixedCulture) {
  // A value too small for a float, such as 1e-60, quietly becomes 0, whereas one too large is an
  // error. Digits may be missing on one side of the point, but not on both.
  const FloatCase cases[] = {{"1,234.5", 1234.5f}, {" 2.5 ", 2.5f}, {"-0.25", -0.25f}, {"1e3", 1000.0f},
                             {"1.5E-2", 0.015f},   {".5", 0.5f},    {"5.", 5.0f},     {"1,000,000", 1e6f},
                             {"+3", 3.0f},         {"1e-60", 0.0f}};
  for (const FloatCase& c : cases) EXPECT_FLOAT_EQ(QuibixString::ParseFloat(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isinf(QuibixString::ParseFloat("-Infinity")));
  EXPECT_TRUE(std::isnan(QuibixString::ParseFloat("NaN")));
}

TEST(QuibixString, ParseFloatRejects) {
  // A comma needs a digit before it, an exponent needs digits after its sign, and spaces are
  // allowed only at the ends.
  for (const char* text : {"", ".", "1,5e", "1.2.3", ",5", "abc", "1 .5", "1,234,5.6.", "1e+"})
    EXPECT_THROW(QuibixString::ParseFloat(text), QuibixString::FormatError) << text;
  // The largest float is about 3.4e38, so 1e39 is well formed but does not fit.
  EXPECT_THROW(QuibixString::ParseFloat("1e39"), QuibixString::OverflowError);
}

// A process locale with a comma decimal point must not change the result: the
// C++ global locale gets a comma-decimal facet, and the C locale is switched too
// where such a locale is installed.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // A character with the value 3, not the digit: it asks for groups of three.
  std::string do_grouping() const override { return "\3"; }
};

TEST(QuibixString, ParsingIgnoresTheProcessLocale) {
  // With a null name setlocale only reports the current locale. The text is copied because a later
  // call may overwrite it.
  std::string previousC = std::setlocale(LC_ALL, nullptr);
  // The new locale takes ownership of the facet and deletes it, so there is no delete here.
  std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  // Stops at the first locale installed. If there is none, the C locale stays as it is and only
  // the C++ facet is tested.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
    if (std::setlocale(LC_ALL, name)) break;
  EXPECT_FLOAT_EQ(QuibixString::ParseFloat("1,234.5"), 1234.5f);
  EXPECT_FLOAT_EQ(QuibixString::ParseFloat("0.5"), 0.5f);
  EXPECT_EQ(QuibixString::ParseInt(" 42 "), 42);
  EXPECT_THROW(QuibixString::ParseFloat("1.234,5"), QuibixString::FormatError);
  // The C++ locale goes back first, since installing a named one also sets the C locale; the saved
  // C locale then has the last word.
  std::locale::global(previous);
  std::setlocale(LC_ALL, previousC.c_str());
}

struct VersionCase {
  const char* text;
  int major, minor, patch;
  const char* label;
};

TEST(QuibixVersion, ParsesVersionTexts) {
  // Missing and "x" parts count as 0, and a fourth number is dropped. Spaces and quotes are
  // stripped, and a label keeps its dash but is turned to lower case.
  const VersionCase cases[] = {
      {"1.2.3", 1, 2, 3, ""},          {"1.2", 1, 2, 0, ""},       {"1.x", 1, 0, 0, ""},
      {"1.X", 1, 0, 0, ""},            {"1.2.x", 1, 2, 0, ""},     {"1.2.3-rc.1", 1, 2, 3, "-rc.1"},
      {" 1 . 4 ", 1, 4, 0, ""},        {"'2.0.1'", 2, 0, 1, ""},   {"1.2.3-Beta", 1, 2, 3, "-beta"},
      {"3.4.5.6", 3, 4, 5, ""},
  };
  for (const VersionCase& c : cases) {
    QuibixVersion::SemVer v(c.text);
    EXPECT_EQ(v.major, c.major) << c.text;
    EXPECT_EQ(v.minor, c.minor) << c.text;
    EXPECT_EQ(v.patch, c.patch) << c.text;
    EXPECT_EQ(v.label, c.label) << c.text;
    EXPECT_TRUE(v.ValidSemver());
  }
  EXPECT_FALSE(QuibixVersion::SemVer().ValidSemver());
  // Gives the parsed version back as text, with missing parts filled in.
  EXPECT_EQ(QuibixVersion::ReadSemVer("1.2.3-rc.1"), "1.2.3-rc.1");
  EXPECT_EQ(QuibixVersion::ReadSemVer("1.2"), "1.2.0");
}

TEST(QuibixVersion, RejectsMalformedVersions) {
  // At least two parts are needed, and a label is accepted only after the third number.
  for (const char* text : {"1", "", "v1.2.3", "1.2-beta.3", "1..2", "1.a.3"})
    EXPECT_THROW(QuibixVersion::ReadSemVer(text), std::exception) << text;
  EXPECT_THROW(QuibixVersion::Satisfy("1.0.0", ">=beta"), std::exception);
}

TEST(QuibixVersion, ComparesNumbersNotText) {
  // Compared as text, "1.10.0" would come first, since "1" sorts before "9".
  EXPECT_TRUE(QuibixVersion::Greater("1.10.0", "1.9.0"));
  EXPECT_FALSE(QuibixVersion::Greater("1.9.0", "1.10.0"));
  EXPECT_TRUE(QuibixVersion::Equals("1.2", "1.2.0"));
  // The label takes no part in comparisons.
  EXPECT_TRUE(QuibixVersion::Equals("1.2.3-beta", "1.2.3"));
  EXPECT_TRUE(QuibixVersion::NotEqual("1.2.3", "1.2.4"));
  EXPECT_TRUE(QuibixVersion::Less("1.2.3", "2.0.0"));
  EXPECT_FALSE(QuibixVersion::Less("2.0.0", "2.0.0"));
  EXPECT_TRUE(QuibixVersion::LessOrEqual("2.0.0", "2.0.0"));
  EXPECT_TRUE(QuibixVersion::GreaterOrEqual("2.0.0", "2.0.0"));
  EXPECT_FALSE(QuibixVersion::GreaterOrEqual("1.99.99", "2.0.0"));
}

TEST(QuibixVersion, RangesIgnoreEntryOrder) {
  // The entries may come in either order, and both ends belong to the range.
  EXPECT_TRUE(QuibixVersion::InRange("1.5.0", {"2.0.0", "1.0.0"}));
  EXPECT_TRUE(QuibixVersion::InRange("2.0.0", {"2.0.0", "1.0.0"}));
  EXPECT_FALSE(QuibixVersion::InRange("2.0.1", {"2.0.0", "1.0.0"}));
  EXPECT_FALSE(QuibixVersion::InRange("1.0.0", {}));

  using R = std::vector<std::string>;
  // An "x" spans from 0 to the largest int, and "1.x" opens the patch number along with the minor
  // one.
  EXPECT_EQ(QuibixVersion::GetRangeFromString("1.2.x"), (R{"1.2.0", "1.2.2147483647"}));
  EXPECT_EQ(QuibixVersion::GetRangeFromString("1.x"), (R{"1.0.0", "1.2147483647.2147483647"}));
  // The spaces around the dash stay in the parts; parsing a version ignores them.
  EXPECT_EQ(QuibixVersion::GetRangeFromString("1.2.0 - 2.0.0"), (R{"1.2.0 ", " 2.0.0"}));
  EXPECT_EQ(QuibixVersion::GetRangeFromString("abc-1.0"), (R{"1.0"}));
}

TEST(QuibixVersion, FindsCommands) {
  using C = QuibixVersion::SemverCommand;
  // Every two-character operator that starts with < or > also matches the shorter one, so the
  // longer has to win. "=>" is no operator and falls through to RANGE.
  const std::pair<const char*, C> cases[] = {{">1.0", C::GREATER},     {">=1.0", C::GREATEROREQUAL},
                                             {"<1.0", C::LESS},        {"<=1.0", C::LESSOREQUAL},
                                             {"==1.0", C::EQUALS},     {"!=1.0", C::NOTEQUALS},
                                             {"1.0 - 2.0", C::RANGE},  {"=>1.0", C::RANGE}};
  for (const auto& [text, command] : cases) EXPECT_EQ(QuibixVersion::FindCommand(text), command) << text;
}

struct SatisfyCase {
  const char* ours;
  const char* condition;
  bool result;
};

TEST(QuibixVersion, SatisfiesConditions) {
  // "1.x" covers 1.0.0 up to the largest 1.n.n, so 1.9.7 fits and 2.0.0 does not. A bare version
  // matches only itself, and both ends of a dashed range count.
  const SatisfyCase cases[] = {
      {"9.9.9", "", true},           {"2.0.0", "<2.0.0", false},        {"2.0.0", "<=2.0.0", true},
      {"1.4.2", "1.4.2", true},      {"1.4.3", "1.4.2", false},         {"1.9.7", "1.x", true},
      {"2.0.0", "1.x", false},       {"1.2.1", ">1.2.0", true},         {"1.3.0", ">1.2.0", true},
      {"1.2.0", ">1.2.0", false},    {"1.2.0", "1.2.0 - 1.5.0", true},  {"1.5.0", "1.2.0 - 1.5.0", true},
      {"1.5.1", "1.2.0 - 1.5.0", false}, {"1.1.9", "1.2.0 - 1.5.0", false}, {"1.2.3", "==1.2.3", true},
      {"1.2.3", "!=1.2.3", false},   {"1.2.4", ">=1.2.3", true},        {"1.2.7", "1.2.x", true},
  };
  for (const SatisfyCase& c : cases)
    EXPECT_EQ(QuibixVersion::Satisfy(c.ours, c.condition), c.result) << c.ours << " " << c.condition;
}

}  // namespace
