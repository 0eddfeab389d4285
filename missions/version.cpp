/*
 * Parses dotted version text in one left-to-right pass and writes it back, leaving out absent
 * components.
 */
#include "missions/version.h"

#include <cstdint>
#include <vector>

namespace missions {

std::optional<Version> Version::Parse(std::string_view text) {
    std::vector<int> parts;
    std::size_t pos = 0;
    while (true) {
        std::int64_t v = 0;
        std::size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            v = v * 10 + (text[pos] - '0');
            // Checked after each digit, so v stays below 2^31 before the next multiplication and
            // cannot overflow 64 bits.
            if (v > 0x7FFFFFFF) return std::nullopt;
            ++pos;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        parts.push_back(static_cast<int>(v));
        if (pos == text.size()) break;
        // A dot after the fourth number fails here; a trailing dot, as in "1.2.", fails next round
        // for lack of digits.
        if (text[pos] != '.' || parts.size() == 4) return std::nullopt;
        ++pos;
    }
    if (parts.size() < 2) return std::nullopt;
    Version out;
    out.major = parts[0];
    out.minor = parts[1];
    if (parts.size() > 2) out.build = parts[2];
    if (parts.size() > 3) out.revision = parts[3];
    return out;
}

std::string Version::ToString() const {
    std::string s = std::to_string(major) + "." + std::to_string(minor);
    if (build >= 0) s += "." + std::to_string(build);
    if (build >= 0 && revision >= 0) s += "." + std::to_string(revision);
    return s;
}

}  // namespace missions
