/*
 * Turns marked-up UTF-8 text into code points with a parallel list of styles. Parse walks the
 * bytes once: at each '<' it asks TagLength whether a known tag starts there, and a tag only
 * alters the current style, while anything else is decoded and stored with a copy of that style.
 * One TagStack for each kind of tag holds the values to return to, so tags of different kinds may
 * overlap without disturbing each other.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace platform::ui {
namespace {

// Reads a colour value, with or without a matching pair of quotes. Names must match exactly, in
// lower case; an empty or unknown value gives nullopt.
std::optional<Color32> ParseColor(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        std::uint32_t bits = 0;
        const auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
        // from_chars stops at the first character that is not a hex digit, so the end must be
        // checked too: "#12345g" reads five digits without an error.
        if (error != std::errc() || end != hex.data() + hex.size()) return std::nullopt;
        if (hex.size() == 3) {
            // Multiplying by 17 repeats the digit: 0x8 becomes 0x88 and 0xF becomes 0xFF.
            auto nibble = [bits](int shift) { return static_cast<std::uint8_t>(((bits >> shift) & 0xF) * 17); };
            return Color32(nibble(8), nibble(4), nibble(0), 255);
        }
        // Six digits gain an opaque alpha byte, so both long forms unpack in the same way below.
        if (hex.size() == 6) bits = (bits << 8) | 0xFF;
        return Color32(static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                       static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits));
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 21> kNames = {{
        {"black", 0x000000}, {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},    {"darkblue", 0x0000a0},
        {"green", 0x008000}, {"grey", 0x808080},    {"gray", 0x808080},   {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
        {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},  {"olive", 0x808000},   {"orange", 0xffa500},
        {"purple", 0x800080}, {"red", 0xff0000},    {"silver", 0xc0c0c0}, {"teal", 0x008080},    {"white", 0xffffff},
        {"yellow", 0xffff00},
    }};
    for (const auto& [name, rgb] : kNames) {
        if (value == name) {
            return Color32(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                           static_cast<std::uint8_t>(rgb), 255);
        }
    }
    return std::nullopt;
}

std::optional<int> ParseSize(std::string_view value) {
    int size = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
    // The whole value has to be the number: "12px", an empty value, a number too large for int and
    // 301 are all refused.
    if (error != std::errc() || end != value.data() + value.size() || size < 1 || size > RichText::kMaxSize) {
        return std::nullopt;
    }
    return size;
}

// The open tags of one kind: each remembers the value before it.
template <typename T>
struct TagStack {
    std::vector<T> saved;
    void Open(T& current, T next) {
        saved.push_back(current);
        current = next;
    }
    void Close(T& current) {
        // An end tag without an opening leaves the current value alone.
        if (saved.empty()) return;
        current = saved.back();
        saved.pop_back();
    }
};

}  // namespace

// Tags can only add to the base style: an italic run in a Bold text is BoldAndItalic, and no tag
// takes the base's bold away.
FontStyle RunStyle::Style(FontStyle base) const {
    const bool b = bold || base == FontStyle::Bold || base == FontStyle::BoldAndItalic;
    const bool i = italic || base == FontStyle::Italic || base == FontStyle::BoldAndItalic;
    return b && i ? FontStyle::BoldAndItalic : b ? FontStyle::Bold : i ? FontStyle::Italic : FontStyle::Normal;
}

// Needs text[at] to be '<', and looks only as far as the next '>'. "<color=red>" gives 11 and
// "</b>" gives 4. Names are case-sensitive and blanks are not trimmed, so "< b>" is text.
std::size_t RichText::TagLength(std::string_view text, std::size_t at) {
    static constexpr std::array<std::string_view, 5> kNames = {"b", "i", "color", "size", "material"};
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(at + 1, end - at - 1);
    const bool closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    for (std::string_view name : kNames) {
        if (body == name) return end - at + 1;
        // A value needs at least one character, so "<size=>" is text, and an end tag may not carry
        // a value.
        if (!closing && body.size() > name.size() + 1 && body.starts_with(name) && body[name.size()] == '=') return end - at + 1;
    }
    return 0;
}

RichText RichText::Parse(std::string_view text, bool richText) {
    RichText out;
    // Each code point uses at least one byte, so the byte count is an upper limit and the lists
    // never regrow.
    out.codepoints.reserve(text.size());
    out.styles.reserve(text.size());
    RunStyle style;
    TagStack<bool> bold, italic;
    TagStack<int> size;
    TagStack<std::pair<bool, Color32>> color;
    // The step is left to the body, since a tag and a UTF-8 sequence move by different lengths.
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (richText && b == '<') {
            if (std::size_t tag = TagLength(text, i)) {
                std::string_view body = text.substr(i + 1, tag - 2);
                i += tag;
                // body has at least one character here, because TagLength accepts only a body that
                // holds a tag name.
                const bool closing = body.front() == '/';
                if (closing) body.remove_prefix(1);
                const std::size_t equals = body.find('=');
                const std::string_view name = body.substr(0, equals);
                const std::string_view value = equals == std::string_view::npos ? std::string_view() : body.substr(equals + 1);
                // Every opening tag pushes an entry, even if its value was unreadable and the
                // current one stays; otherwise its end tag would pop the entry of an outer tag. A
                // material tag matches no branch: it is removed from the text and changes no
                // style.
                if (name == "b") closing ? bold.Close(style.bold) : bold.Open(style.bold, true);
                else if (name == "i") closing ? italic.Close(style.italic) : italic.Open(style.italic, true);
                else if (name == "size") closing ? size.Close(style.size) : size.Open(style.size, ParseSize(value).value_or(style.size));
                else if (name == "color") {
                    std::pair<bool, Color32> current{style.colored, style.color};
                    if (closing) {
                        color.Close(current);
                    } else {
                        const auto parsed = ParseColor(value);
                        color.Open(current, parsed ? std::pair<bool, Color32>{true, *parsed} : current);
                    }
                    style.colored = current.first;
                    style.color = current.second;
                }
                continue;
            }
        }
        // The lead byte's high bits tell how many bytes follow, and -1 marks a byte that cannot
        // start a sequence. For C3 A9, extra is 1 and c starts as 3; the next byte adds 0x29,
        // giving U+00E9.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        std::uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        // Checks that the last byte of the sequence lies inside the text before the loop reads any
        // of them.
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        if (!valid) {
            c = 0xFFFD;
            // Only the bad lead byte is consumed, so decoding resumes at the very next byte. A
            // text ending in E2 82 yields two U+FFFD.
            extra = 0;
        } else if (c == '\r') {
            c = ' ';
        }
        out.codepoints.push_back(c);
        out.styles.push_back(style);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

}  // namespace platform::ui
