#include "foundation/composite_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Group(std::string_view digits, const std::string& separator) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 * separator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// Parses "<letter><digits>" precision formats; false for anything else.
bool StandardFormat(std::string_view format, char& letter, int& precision) {
    if (format.empty()) return false;
    char c = static_cast<char>(format[0] & ~0x20);  // upper case for ASCII letters
    if (c != 'D' && c != 'F' && c != 'N') return false;
    precision = -1;
    if (format.size() > 1) {
        int p = 0;
        for (char d : format.substr(1)) {
            if (!IsDigit(d)) return false;
            p = std::min(p * 10 + (d - '0'), 1000);
        }
        precision = std::min(p, CompositeFormat::kMaxPrecision);
    }
    letter = c;
    return true;
}

// "0.0", "#,##0.##" and the like.
struct CustomPattern {
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool grouped = false;
};

bool ParseCustom(std::string_view format, CustomPattern& out) {
    if (format.empty()) return false;
    bool afterPoint = false;
    for (char c : format) {
        switch (c) {
            case '0':
                if (afterPoint) {
                    out.minDecimals = ++out.maxDecimals;
                } else {
                    out.minInteger++;
                }
                break;
            case '#':
                if (afterPoint) out.maxDecimals++;
                break;
            case ',':
                if (afterPoint) return false;
                out.grouped = true;
                break;
            case '.':
                if (afterPoint) return false;
                afterPoint = true;
                break;
            default:
                return false;
        }
    }
    out.minInteger = std::min(out.minInteger, CompositeFormat::kMaxPrecision);
    out.minDecimals = std::min(out.minDecimals, CompositeFormat::kMaxPrecision);
    out.maxDecimals = std::min(out.maxDecimals, CompositeFormat::kMaxPrecision);
    return true;
}

// Fixed notation of |v| with `decimals` digits after the point: integer digits and decimals apart.
void Fixed(double v, int decimals, std::string& integer, std::string& fraction) {
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(v));
    std::string text = n > 0 ? std::string(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1))) : "0";
    std::size_t point = text.find('.');
    integer = text.substr(0, point);
    fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
}

bool AllZero(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

std::string Join(bool negative, std::string integer, const std::string& fraction, bool grouped,
                 const NumberCulture& culture) {
    bool zero = AllZero(integer) && AllZero(fraction);
    std::string out = (negative && !zero) ? culture.negativeSign : std::string();
    out += grouped ? Group(integer, culture.groupSeparator) : integer;
    if (!fraction.empty()) out += culture.decimalSeparator + fraction;
    return out;
}

template <typename F>
std::string PlainFloat(F v, const NumberCulture& culture) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "\xE2\x88\x9E" : culture.negativeSign + "\xE2\x88\x9E";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string text(buffer, result.ptr);
    std::string out;
    for (char c : text) {
        if (c == '.') {
            out += culture.decimalSeparator;
        } else if (c == '-') {
            out += culture.negativeSign;
        } else if (c == 'e') {
            out += 'E';
        } else {
            out += c;
        }
    }
    return out;
}

std::string FloatText(double v, bool single, std::string_view format, const NumberCulture& culture) {
    if (std::isnan(v) || std::isinf(v)) return single ? PlainFloat(static_cast<float>(v), culture) : PlainFloat(v, culture);
    char letter = 0;
    int precision = -1;
    if (StandardFormat(format, letter, precision) && letter != 'D') {
        std::string integer, fraction;
        Fixed(v, precision < 0 ? 2 : precision, integer, fraction);
        return Join(v < 0, integer, fraction, letter == 'N', culture);
    }
    CustomPattern pattern;
    if (ParseCustom(format, pattern)) {
        std::string integer, fraction;
        Fixed(v, pattern.maxDecimals, integer, fraction);
        while (static_cast<int>(fraction.size()) > pattern.minDecimals && !fraction.empty() && fraction.back() == '0') {
            fraction.pop_back();
        }
        if (integer == "0" && pattern.minInteger == 0) integer.clear();
        if (static_cast<int>(integer.size()) < pattern.minInteger) {
            integer.insert(0, static_cast<std::size_t>(pattern.minInteger) - integer.size(), '0');
        }
        return Join(v < 0, integer, fraction, pattern.grouped, culture);
    }
    return single ? PlainFloat(static_cast<float>(v), culture) : PlainFloat(v, culture);
}

std::string IntegerText(std::int64_t v, std::string_view format, const NumberCulture& culture) {
    bool negative = v < 0;
    // The magnitude without overflow for the lowest value.
    std::uint64_t magnitude = negative ? (~static_cast<std::uint64_t>(v) + 1u) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(magnitude);
    char letter = 0;
    int precision = -1;
    if (StandardFormat(format, letter, precision)) {
        if (letter == 'D') {
            if (precision > static_cast<int>(digits.size())) {
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            }
            return (negative ? culture.negativeSign : std::string()) + digits;
        }
        std::string fraction(static_cast<std::size_t>(precision < 0 ? 2 : precision), '0');
        return Join(negative, digits, fraction, letter == 'N', culture);
    }
    CustomPattern pattern;
    if (ParseCustom(format, pattern)) {
        if (digits == "0" && pattern.minInteger == 0) digits.clear();
        if (static_cast<int>(digits.size()) < pattern.minInteger) {
            digits.insert(0, static_cast<std::size_t>(pattern.minInteger) - digits.size(), '0');
        }
        std::string fraction(static_cast<std::size_t>(pattern.minDecimals), '0');
        return Join(negative, digits, fraction, pattern.grouped, culture);
    }
    return (negative ? culture.negativeSign : std::string()) + digits;
}

}  // namespace

const NumberCulture& NumberCulture::Invariant() {
    static const NumberCulture invariant{};
    return invariant;
}

std::string FormatArg::ToText(std::string_view format, const NumberCulture& culture) const {
    if (auto* s = std::get_if<std::string>(&value_)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&value_)) return IntegerText(*i, format, culture);
    if (auto* f = std::get_if<float>(&value_)) return FloatText(*f, true, format, culture);
    if (auto* d = std::get_if<double>(&value_)) return FloatText(*d, false, format, culture);
    return {};
}

std::string CompositeFormat::Format(std::string_view format, std::span<const FormatArg> args,
                                    const NumberCulture& culture, bool* malformed) {
    bool bad = false;
    std::string out;
    out.reserve(format.size());
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
            } else {
                bad = true;  // a lone closing brace stays as written
                out += '}';
                i += 1;
            }
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A placeholder: {index[,alignment][:format]}
        std::size_t start = i;
        std::size_t p = i + 1;
        auto skipBlanks = [&] {
            while (p < n && format[p] == ' ') ++p;
        };
        skipBlanks();
        std::size_t index = 0;
        bool haveIndex = false;
        bool ok = true;
        while (p < n && IsDigit(format[p])) {
            haveIndex = true;
            index = std::min<std::size_t>(index * 10 + static_cast<std::size_t>(format[p] - '0'), 1'000'000);
            ++p;
        }
        ok = haveIndex;
        skipBlanks();
        int alignment = 0;
        if (ok && p < n && format[p] == ',') {
            ++p;
            skipBlanks();
            bool left = false;
            if (p < n && format[p] == '-') {
                left = true;
                ++p;
            }
            bool haveWidth = false;
            int width = 0;
            while (p < n && IsDigit(format[p])) {
                haveWidth = true;
                width = std::min(width * 10 + (format[p] - '0'), 1'000'000);
                ++p;
            }
            ok = haveWidth;
            width = std::min(width, kMaxWidth);
            alignment = left ? -width : width;
            skipBlanks();
        }
        std::string_view itemFormat;
        if (ok && p < n && format[p] == ':') {
            std::size_t fstart = ++p;
            while (p < n && format[p] != '}' && format[p] != '{') ++p;
            itemFormat = format.substr(fstart, p - fstart);
        }
        ok = ok && p < n && format[p] == '}';
        if (!ok) {
            // Not a placeholder: the brace is written as it stands and the scan goes on after it.
            bad = true;
            out += '{';
            i = start + 1;
            continue;
        }
        std::size_t end = p + 1;
        if (index >= args.size()) {
            bad = true;
            out.append(format.substr(start, end - start));
            i = end;
            continue;
        }
        std::string item = args[index].ToText(itemFormat, culture);
        std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (item.size() < width && alignment > 0) out.append(width - item.size(), ' ');
        out += item;
        if (item.size() < width && alignment < 0) out.append(width - item.size(), ' ');
        i = end;
    }
    if (malformed) *malformed = bad;
    return out;
}
