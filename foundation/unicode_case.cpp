/*
 * Changes the case of UTF-8 text one code point at a time, using fixed ranges and offsets instead
 * of a locale. Both string overloads go through Convert, which decodes a code point, maps it and
 * appends the result. A mapping yields exactly one code point, so U+00DF stays unchanged in upper
 * case, as do letters outside the listed Latin, Greek and Cyrillic ranges. Bytes that do not
 * decode are copied as they stand.
 */
#include "foundation/unicode_case.h"

#include "foundation/strings/quibix_string.h"

namespace {

// Ranges where upper and lower case alternate: the upper-case letter at the even (or, with
// `oddUpper`, the odd) code point and its lower-case letter right after it.
struct PairRange {
    char32_t first, last;
    bool oddUpper;
};
constexpr PairRange kPairs[] = {
    {0x0100, 0x012F, false}, {0x0132, 0x0137, false}, {0x0139, 0x0148, true},  {0x014A, 0x0177, false},
    {0x0179, 0x017E, true},  {0x01A0, 0x01A5, false}, {0x01AF, 0x01B0, true},  {0x0460, 0x0481, false},
    {0x048A, 0x04BF, false}, {0x1E00, 0x1E95, false}, {0x1EA0, 0x1EFF, false},
};

bool InPair(char32_t c, const PairRange& r) { return c >= r.first && c <= r.last; }
// In the range from 0x0139 odd means upper: 0x0139 is a capital and 0x013A its small letter. In
// the range from 0x0100 it is the reverse.
bool IsPairUpper(char32_t c, const PairRange& r) { return ((c & 1u) == 1u) == r.oddUpper; }

}  // namespace

char32_t UnicodeCase::ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c < 0x80) return c;
    // 0xF7 is the division sign, sitting among the letters; ToLower leaves out the multiplication
    // sign 0xD7 likewise.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    // One-way mapping: dotless i becomes plain I, which ToLower turns into a dotted i.
    if (c == 0x131) return U'I';
    if (c == 0x17F) return U'S';
    for (const auto& r : kPairs) {
        if (InPair(c, r)) {
            if (!IsPairUpper(c, r)) return c - 1;
            return c;
        }
    }
    // Final sigma 0x3C2 shares the capital 0x3A3 with 0x3C3; the plain offset would give 0x3A2,
    // which is unassigned.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? char32_t{0x3A3} : c - 0x20;
    if (c == 0x3AC) return 0x386;
    // Accented Greek letters do not follow the 0x20 offset: 0x3AD less 0x25 is 0x388.
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

char32_t UnicodeCase::ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if (c == 0x130) return U'i';
    for (const auto& r : kPairs) {
        if (InPair(c, r)) {
            if (IsPairUpper(c, r)) return c + 1;
            return c;
        }
    }
    // Capital sigma always becomes 0x3C3, since the letter's place in the word is not known here.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

// Reads one code point at i and moves i past it; i must be below text.size(). On failure it moves
// one byte and returns that raw byte, so only `valid` tells it from a real code point.
char32_t UnicodeCase::Decode(std::string_view text, std::size_t& i, bool* valid) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 1) {
        ++i;
        if (valid) *valid = true;
        return b0;
    }
    // Length 0 marks a byte that cannot start a sequence. The size test comes first so that a
    // sequence cut off at the end is not read past the text.
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    char32_t c = 0;
    if (ok) {
        // Strips the length bits from the lead byte. For C3 A9 the mask 0x1F leaves 3, and adding
        // the six bits 0x29 gives 0xE9.
        c = b0 & (0xFFu >> (length + 1));
        for (int k = 1; k < length && ok; ++k) {
            unsigned char b = byte(i + static_cast<std::size_t>(k));
            ok = (b & 0xC0) == 0x80;
            c = (c << 6) | (b & 0x3Fu);
        }
        // Overlong forms and surrogates count as invalid.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // The smallest value for the length rejects overlong forms: C0 80 decodes to 0, below
        // 0x80.
        ok = ok && c >= kMin[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (valid) *valid = ok;
    if (!ok) {
        ++i;
        return b0;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

void UnicodeCase::Append(std::string& out, char32_t c) { QuibixString::AppendUtf8(out, c); }

namespace {
template <typename Map>
std::string Convert(std::string_view text, Map map) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        bool valid = false;
        char32_t c = UnicodeCase::Decode(text, i, &valid);
        if (!valid) {
            // Decode has moved i by one byte, so copying the byte at start keeps malformed input
            // intact and the loop advancing.
            out += text[start];
            continue;
        }
        UnicodeCase::Append(out, map(c));
    }
    return out;
}
}  // namespace

std::string UnicodeCase::ToUpper(std::string_view text) {
    return Convert(text, [](char32_t c) { return ToUpper(c); });
}

std::string UnicodeCase::ToLower(std::string_view text) {
    return Convert(text, [](char32_t c) { return ToLower(c); });
}
