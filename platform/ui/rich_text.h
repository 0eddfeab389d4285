// RichText: a text's rich-text markup read into code points, each with the style of its run.
// Tags: <b>, <i>, <color=VALUE>, <size=N>, <material=...> and their ends; a tag that is not one
// of these, or one when rich text is off, is text. Tags nest: an end tag restores the value
// before its opening tag, and an end without an opening is dropped. Colours are "#RGB",
// "#RRGGBB", "#RRGGBBAA" or a name (black, blue, brown, cyan, darkblue, green, grey, gray,
// lightblue, lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal, white,
// yellow); an unreadable colour keeps the current one. Sizes are whole numbers from 1 to
// kMaxSize (others keep the current size). Bad UTF-8 reads as U+FFFD, '\r' as a blank.
// Depends on: math (colour), ui (font styles).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/ui/text.h"

namespace platform::ui {

struct RunStyle {
    bool bold = false;
    bool italic = false;
    int size = 0;          // 0: the text's own size
    bool colored = false;  // false: the text's own colour
    Color32 color{255, 255, 255, 255};

    // The font style of a run of a text whose own style is `base`.
    FontStyle Style(FontStyle base) const;
    bool operator==(const RunStyle&) const = default;
};

struct RichText {
    static constexpr int kMaxSize = 300;

    std::vector<std::uint32_t> codepoints;
    std::vector<RunStyle> styles;  // one per code point

    static RichText Parse(std::string_view text, bool richText);
    // The length of a tag starting at `at` ('<'), or 0 when it is not one.
    static std::size_t TagLength(std::string_view text, std::size_t at);
};

}  // namespace platform::ui
