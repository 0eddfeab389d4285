// TextLayout: the glyph placement of a Text, from the packaged DejaVu fonts through FreeType.
// The same layout serves the headless engine (preferred sizes, so layouts and tap rectangles
// match) and the window front end, which draws the glyphs where it says.
//
// Metrics are the fonts' unhinted outlines scaled linearly, so a layout at one size is the
// layout at another scaled. With rich text on, tags (RichText) give runs their own style, size
// and colour: a run's glyphs advance by its font and size, and a line is as tall as its
// tallest run (never less than the text's own size). Lines break at '\n'; with horizontal wrapping, at the last
// blank that fits or beside a Chinese or Japanese character (not before closing marks or after
// opening brackets), or inside a word longer than the width. With vertical truncation, lines
// whose box would pass the rect's bottom are dropped. Best fit takes the largest size from
// min to max at which the text fits the rect without breaking inside a word.
// Fonts: "DejaVuSans" (and its Bold, Oblique, BoldOblique) from the folder TR_FONT_DIR, or the
// environment variable "TR_FONT_DIR". A font that cannot be read leaves layouts empty. Glyphs the
// primary font lacks fall back, one by one, to Loma (Thai) and then to Noto Sans CJK, whose face
// (Japanese, Korean, simplified or traditional Chinese) follows SetLanguage; line heights stay the
// primary font's. A code point no font holds shows the primary font's missing-glyph box and is
// counted in the layout's `missingGlyphs`.
// Depends on: math, ui (text settings).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace platform::ui {

struct TextSettings {
    int fontSize = 14;
    FontStyle style = FontStyle::Normal;
    float lineSpacing = 1;
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool bestFit = false;
    int bestFitMin = 10;
    int bestFitMax = 40;

    static TextSettings Of(const Text& text);
};

struct PlacedGlyph {
    std::uint32_t codepoint = 0;
    unsigned glyphIndex = 0;  // the glyph index in its font (0: no font holds it)
    std::uint8_t font = 0;    // which font of its style holds it (0: the primary one); see TextLayout::Face
    float x = 0;              // pen position on the baseline, in the rect's local units
    float baseline = 0;
    // The glyph's run: its font, size and colour (the text's own colour unless `colored`).
    FontStyle style = FontStyle::Normal;
    int fontSize = 0;
    bool colored = false;
    Color32 color{255, 255, 255, 255};
    float advance = 0;
    float ascent = 0;      // of the run's font at its size
    float lineHeight = 0;  // likewise, with the line spacing
};

struct TextLayoutResult {
    int fontSize = 0;  // the text's own size as used (best fit may change it)
    FontStyle style = FontStyle::Normal;
    std::vector<PlacedGlyph> glyphs;
    std::vector<Rect> lines;  // each line's box in the rect's local units
    float width = 0;          // the widest line
    float height = 0;         // the lines' total height
    int missingGlyphs = 0;    // visible code points placed that no font holds
    bool brokeWord = false;   // wrapping had to cut a word that did not fit a line
};

class TextLayout {
public:
    // Lays `text` out in `rect` (local units, y up).
    static TextLayoutResult Layout(std::string_view text, const TextSettings& settings, const Rect& rect);
    // Width and height of the text laid out without wrapping or truncation.
    static float PreferredWidth(std::string_view text, const TextSettings& settings);
    static float PreferredHeight(std::string_view text, const TextSettings& settings);
    // The text without rich-text tags, as code points.
    static std::vector<std::uint32_t> Codepoints(std::string_view text, bool richText);
    // The font file of a style; empty when the font folder lacks it.
    static std::string FontPath(FontStyle style);
    // Whether the font of `style` could be read.
    static bool FontAvailable(FontStyle style);
    // The opaque FreeType face (an FT_Face) of a style's font `font` (0: the primary one), for the
    // front end's rasterizer; null when that font cannot be read.
    static void* Face(FontStyle style, int font = 0);
    // The font and glyph index that show `codepoint` in `style`: the first font that holds it.
    static PlacedGlyph Glyph(FontStyle style, std::uint32_t codepoint);
    // Whether a placed glyph is visible but no font holds it.
    static bool Missing(const PlacedGlyph& glyph);
    // The language of the texts ("ja", "zh-TW" ...): which regional forms Han characters take.
    // Glyphs already placed keep the face they were placed with.
    static void SetLanguage(std::string_view code);
};

}  // namespace platform::ui
