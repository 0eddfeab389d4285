// Composite format texts: "{index[,alignment][:format]}" placeholders filled from a list of
// arguments under a number culture, "{{" and "}}" for literal braces.
//
// The format text may come from outside (translation tables patched in at run time), so the
// formatter never raises and never reads past its arguments: a placeholder that is malformed or
// names an argument that is not there is written out exactly as it stands, a lone brace is kept
// as written, and alignments and precisions are capped so no text can ask for a huge result.
//
// Number formats: integers and floats take "D<n>" (integers: at least n digits), "F<n>" (fixed,
// n decimals, 2 by default), "N<n>" (grouped, n decimals, 2 by default) and simple custom
// patterns of '0', '#', ',' and '.' ("0.0", "#,##0"); an empty or unknown format writes the
// plain number (floats in their shortest round-trip form). Texts ignore the format.
// Depends only on the C++ standard library.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The separators a culture writes numbers with (UTF-8 texts).
struct NumberCulture {
    std::string name;
    std::string decimalSeparator = ".";
    std::string groupSeparator = ",";
    std::string negativeSign = "-";

    // "." and "," with no culture name.
    static const NumberCulture& Invariant();
};

// One argument of a composite format.
class FormatArg {
public:
    FormatArg() = default;
    FormatArg(int v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned long long v) : value_(static_cast<std::int64_t>(v)) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(bool v) : value_(std::string(v ? "True" : "False")) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string v) : value_(std::move(v)) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}

    // The argument written under `format` ("" for the plain form).
    std::string ToText(std::string_view format, const NumberCulture& culture) const;

private:
    std::variant<std::monostate, std::string, std::int64_t, float, double> value_;
};

struct CompositeFormat {
    // Largest alignment width and precision honoured; larger ones are capped.
    static constexpr int kMaxWidth = 256;
    static constexpr int kMaxPrecision = 30;

    // Fills `format`. `malformed` (when given) is set to whether any placeholder could not be
    // filled or any brace stood alone.
    static std::string Format(std::string_view format, std::span<const FormatArg> args,
                              const NumberCulture& culture = NumberCulture::Invariant(), bool* malformed = nullptr);
    static std::string Format(std::string_view format, std::initializer_list<FormatArg> args,
                              const NumberCulture& culture = NumberCulture::Invariant(), bool* malformed = nullptr) {
        return Format(format, std::span<const FormatArg>(args.begin(), args.size()), culture, malformed);
    }
};
