// Culture-fixed string helpers: ordinal comparisons, UTF-8/UTF-16 conversion and
// number parsing that never consults the process locale.
#include "foundation/strings/quibix_string.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

const QuibixString::NumberFormat QuibixString::provider{"en-AU", '.', ',', '-'};

bool QuibixString::Compare(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a == b;
}

bool QuibixString::StartsWith(std::string_view str, std::string_view sub) {
  if (sub.empty()) return true;
  if (str.size() < sub.size()) return false;
  return str.substr(0, sub.size()) == sub;
}

bool QuibixString::EndsWith(std::string_view str, std::string_view sub) {
  if (sub.empty()) return true;
  if (str.size() < sub.size()) return false;
  return str.substr(str.size() - sub.size()) == sub;
}

// An empty input contains nothing, not even an empty text, while any other input contains the
// empty text. StartsWith and EndsWith differ here: they accept an empty `sub` for an empty string
// too.
bool QuibixString::Contains(std::string_view input, std::string_view text) {
  if (input.empty() || input.size() < text.size()) return false;
  return input.find(text) != std::string_view::npos;
}

std::string QuibixString::Replace(std::string_view input, char16_t letterToReplace, char16_t letterToReplaceWith) {
  // Two ASCII units can be swapped byte by byte, because in UTF-8 a byte below 0x80 never occurs
  // inside a longer sequence. This path keeps malformed bytes as they are.
  if (letterToReplace < 0x80 && letterToReplaceWith < 0x80) {
    std::string out(input);
    for (char& c : out)
      if (c == static_cast<char>(letterToReplace)) c = static_cast<char>(letterToReplaceWith);
    return out;
  }
  // Other pairs go through UTF-16, since the number of bytes may change. Here malformed bytes come
  // back as U+FFFD, and one half of a surrogate pair can be replaced on its own.
  std::u16string units = ToUtf16(input);
  for (char16_t& u : units)
    if (u == letterToReplace) u = letterToReplaceWith;
  return ToUtf8(units);
}

// Returns a view into the caller's text, so the result must not outlive that text. White space
// alone gives an empty view.
std::string_view QuibixString::Trim(std::string_view value) {
  size_t begin = 0, end = value.size();
  while (begin < end && IsWhite(value[begin])) ++begin;
  while (end > begin && IsWhite(value[end - 1])) --end;
  return value.substr(begin, end - begin);
}

std::string QuibixString::ToLowerAscii(std::string_view value) {
  std::string out(value);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Decodes one sequence per turn and never rejects a text: bytes that form no valid sequence become
// U+FFFD. A surrogate in three-byte form passes through as one unit, which is what lets the output
// of ToUtf8 be read back.
std::u16string QuibixString::ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    size_t len;
    if (c < 0x80) {
      cp = c, len = 1;
    } else if (c >= 0xC2 && c < 0xE0 && cont(i + 1)) {
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu), len = 2;
    } else if (c >= 0xE0 && c < 0xF0 && cont(i + 1) && cont(i + 2)) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      len = 3;
      // An overlong form such as E0 80 80 gives one replacement unit for all three bytes, whereas
      // a sequence with a missing continuation byte advances by a single byte.
      if (cp < 0x800) cp = 0xFFFD;
    } else if (c >= 0xF0 && c < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    } else {
      cp = 0xFFFD, len = 1;  // a stray byte stands for one replacement unit
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

void QuibixString::AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string QuibixString::ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // Only a high unit directly followed by a low one is joined: 0xD83D 0xDE00 becomes 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. A lone half goes to AppendUtf8 unchanged.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

size_t QuibixString::Utf16Length(std::string_view s) {
  // Plain ASCII has one unit per byte, so the conversion and its allocation are skipped.
  bool ascii = true;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  return ascii ? s.size() : ToUtf16(s).size();
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void NotANumber(std::string_view value) {
  throw QuibixString::FormatError("Input string was not in a correct format: '" + std::string(value) + "'");
}

}  // namespace

int QuibixString::ParseInt(std::string_view value) {
  std::string_view s = Trim(value);
  bool negative = false;
  if (!s.empty() && (s[0] == provider.negativeSign || s[0] == '+')) {
    negative = s[0] == provider.negativeSign;
    s.remove_prefix(1);
  }
  if (s.empty()) NotANumber(value);
  int64_t magnitude = 0;
  bool overflow = false;
  for (char c : s) {
    if (!IsDigit(c)) NotANumber(value);
    // After an overflow the digits are no longer added up, yet the scan goes on, so a bad
    // character later in the text still raises FormatError rather than OverflowError.
    if (!overflow) {
      magnitude = magnitude * 10 + (c - '0');
      // The limit is 2^31, not 2^31 - 1, so that -2147483648 passes; the same digits without the
      // minus sign are caught by the range test after the loop.
      if (magnitude > int64_t{1} << 31) overflow = true;
    }
  }
  int64_t result = negative ? -magnitude : magnitude;
  if (overflow || result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
    throw OverflowError("Value was either too large or too small for an Int32: '" + std::string(value) + "'");
  return static_cast<int>(result);
}

float QuibixString::ParseFloat(std::string_view value) {
  std::string_view s = Trim(value);
  bool negative = false;
  if (!s.empty() && (s[0] == provider.negativeSign || s[0] == '+')) {
    negative = s[0] == provider.negativeSign;
    s.remove_prefix(1);
  }
  std::string lower = ToLowerAscii(s);
  if (lower == "infinity" || lower == "\xE2\x88\x9E")
    return negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
  if (lower == "nan") return std::numeric_limits<float>::quiet_NaN();

  // Rebuild a plain number text: digits without group separators, ".", exponent.
  std::string clean;
  size_t i = 0;
  int digits = 0;
  // Collects the integer part, so "1,234" becomes "1234". A separator before the first digit ends
  // the loop, and ",5" is then rejected for having no digits.
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      clean.push_back(s[i]);
      ++digits;
    } else if (s[i] == provider.groupSeparator && digits > 0) {
      // group separators are allowed anywhere after the first digit of the integer part
    } else {
      break;
    }
    ++i;
  }
  if (i < s.size() && s[i] == provider.decimalSeparator) {
    clean.push_back('.');
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      clean.push_back(s[i]);
      ++digits;
      ++i;
    }
  }
  if (digits == 0) NotANumber(value);
  long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNegative = false;
    if (j < s.size() && (s[j] == provider.negativeSign || s[j] == '+')) expNegative = s[j++] == provider.negativeSign;
    if (j >= s.size() || !IsDigit(s[j])) NotANumber(value);
    clean.push_back('e');
    if (expNegative) clean.push_back('-');
    while (j < s.size() && IsDigit(s[j])) {
      clean.push_back(s[j]);
      // This copy of the exponent is needed only for its sign. It is held below 1,000,000 so that
      // a long run of digits cannot overflow it; from_chars reads the full digits in `clean`.
      if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
      ++j;
    }
    if (expNegative) exponent = -exponent;
    i = j;
  }
  if (i != s.size()) NotANumber(value);

  float result = 0;
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), result);
  // from_chars reports the same error for too large and too small and leaves `result` unchanged,
  // so the text is read again as double. 1e39 reads as more than 1 and raises OverflowError, while
  // 1e-50 becomes 0. If double cannot hold it either, the exponent decides: 1e400 raises, 1e-400
  // gives 0.
  if (ec == std::errc::result_out_of_range) {
    double wide = 0;
    auto [p2, ec2] = std::from_chars(clean.data(), clean.data() + clean.size(), wide);
    bool tooLarge = ec2 == std::errc() ? std::fabs(wide) > 1.0 : exponent > 0;
    if (tooLarge) throw OverflowError("Value was either too large or too small for a Single: '" + std::string(value) + "'");
    result = 0.0f;
  } else if (ec != std::errc() || ptr != clean.data() + clean.size()) {
    NotANumber(value);
  }
  // Negating last also keeps the sign of a zero: "-0" gives -0.0f.
  return negative ? -result : result;
}
