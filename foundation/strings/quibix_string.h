// Ordinal text comparisons and number parsing under one fixed culture ("en-AU":
// "." decimal point, "," group separator, "-" minus sign), independent of the
// process locale. Texts are UTF-8; for valid UTF-8 the byte-wise comparisons
// give the same answers as comparing UTF-16 code units.
// Depends only on the C++ standard library.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

class QuibixString {
 public:
  // The number format used by ParseInt and ParseFloat.
  struct NumberFormat {
    std::string name;
    char decimalSeparator;
    char groupSeparator;
    char negativeSign;
  };
  static const NumberFormat provider;

  // Raised for a text that is not a number under the fixed culture.
  class FormatError : public std::invalid_argument {
   public:
    using std::invalid_argument::invalid_argument;
  };
  // Raised for a number outside the range of its type.
  class OverflowError : public std::out_of_range {
   public:
    using std::out_of_range::out_of_range;
  };

  static bool Compare(std::string_view a, std::string_view b);
  static bool StartsWith(std::string_view str, std::string_view sub);
  static bool EndsWith(std::string_view str, std::string_view sub);
  static bool Contains(std::string_view input, std::string_view text);
  // Replaces every occurrence of one UTF-16 code unit by another.
  static std::string Replace(std::string_view input, char16_t letterToReplace, char16_t letterToReplaceWith);

  static int ParseInt(std::string_view value);
  static float ParseFloat(std::string_view value);

  // Helpers shared with the script library.
  static bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static std::string_view Trim(std::string_view value);
  static std::string ToLowerAscii(std::string_view value);
  static std::u16string ToUtf16(std::string_view utf8);
  // Lone surrogates are written as three-byte sequences so no code unit is lost.
  static std::string ToUtf8(std::u16string_view utf16);
  // Appends one code point as UTF-8 (a lone surrogate keeps its three-byte form, so UTF-16 texts
  // round-trip); a value above U+10FFFF becomes U+FFFD.
  static void AppendUtf8(std::string& out, char32_t codePoint);
  // Number of UTF-16 code units of a UTF-8 text.
  static size_t Utf16Length(std::string_view utf8);
};
