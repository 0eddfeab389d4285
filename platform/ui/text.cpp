/*
 * Stores a text element's string and size, marking mesh and layout dirty only when a value really
 * changes. Preferred sizes come from TextLayout when the style's font loads, and otherwise from a
 * count of characters and lines.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/text_layout.h"

namespace platform::ui {

void Text::SetText(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    SetVerticesDirty();
    SetLayoutDirty();
}

void Text::SetFontSize(int size) {
    size = std::max(0, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    SetVerticesDirty();
    SetLayoutDirty();
}

float Text::preferredWidth() const {
    if (TextLayout::FontAvailable(fontStyle)) return TextLayout::PreferredWidth(text_, TextSettings::Of(*this));
    // For "ab\ncde" at size 14 the longest line has 3 code points, giving 3 * 14 * 0.5 = 21.
    std::size_t longest = 0, current = 0;
    for (unsigned char ch : text_) {
        if (ch == '\n') {
            longest = std::max(longest, current);
            current = 0;
        } else if ((ch & 0xC0) != 0x80) {  // count code points, not UTF-8 continuation bytes
            ++current;
        }
    }
    longest = std::max(longest, current);
    return static_cast<float>(longest) * fontSize_ * 0.5f;
}

float Text::preferredHeight() const {
    if (TextLayout::FontAvailable(fontStyle)) return TextLayout::PreferredHeight(text_, TextSettings::Of(*this));
    if (text_.empty()) return 0;
    // A trailing '\n' opens another line, as in BreakLines: "a\n" counts as 2.
    int lines = 1 + static_cast<int>(std::count(text_.begin(), text_.end(), '\n'));
    return static_cast<float>(lines) * fontSize_ * lineSpacing;
}

}  // namespace platform::ui
