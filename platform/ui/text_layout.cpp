/*
 * Turns a string into positioned glyphs with FreeType. Layout parses the rich text into code
 * points with run styles, BreakLines chooses a font for each one and wraps them into lines, and
 * Layout then truncates, aligns and converts the positions to the rect's space. The preferred
 * sizes take the same path with wrapping, truncation and best fit switched off. Font faces are
 * opened on first use and kept in one process-wide Fonts object, which also holds the CJK face
 * that SetLanguage selects for later glyph lookups.
 */
#include "platform/ui/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/core/log.h"
#include "platform/ui/rich_text.h"

namespace platform::ui {
namespace {

struct FontFile {
    // Tells a font not yet opened from one that failed to open; both have a null face.
    bool tried = false;
    FT_Face face = nullptr;
};

// The CJK collection's faces in file order; the language picks which one serves Han characters.
constexpr int kCjkFaces = 5;  // Japanese, Korean, simplified Chinese, traditional Chinese, Hong Kong
constexpr int kCjkFirst = 2;  // font id of the collection's first face
// 2 + 5 = 7 ids: 0 is the primary font, 1 the Thai one, 2 to 6 the faces of the CJK collection.
constexpr int kFontIds = kCjkFirst + kCjkFaces;

struct Fonts {
    FT_Library library = nullptr;
    std::array<std::array<FontFile, kFontIds>, 4> files;  // by style, then font id
    int cjkFace = 0;
    Fonts() {
        // If this fails, library stays null and Get returns null for every font, so layouts come
        // out empty instead of crashing.
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Log("TextLayout: FreeType could not start");
        }
    }
    ~Fonts() {
        for (auto& style : files) {
            for (auto& f : style) {
                // Faces belong to the library and must be released before it; FT_Done_FreeType
                // would destroy them itself and leave these pointers dangling.
                if (f.face) FT_Done_Face(f.face);
            }
        }
        if (library) FT_Done_FreeType(library);
    }
    FT_Face Get(FontStyle style, int font) {
        // Both indexes are checked here, so callers may pass any id or style and get null for one
        // out of range.
        if (font < 0 || font >= kFontIds || static_cast<std::size_t>(style) >= files.size()) return nullptr;
        FontFile& f = files[static_cast<int>(style)][static_cast<std::size_t>(font)];
        if (!f.tried) {
            // Set before the attempt, so a failure is remembered too: the file is not tried again
            // for each glyph, and the log gets one line per style.
            f.tried = true;
            const std::string path = FontFilePath(style, font);
            // The collection is one file holding several faces, so the font id selects the face
            // inside it: id 4 opens index 2, simplified Chinese. The other fonts use index 0.
            const FT_Long index = font >= kCjkFirst ? font - kCjkFirst : 0;
            if (library && (path.empty() || FT_New_Face(library, path.c_str(), index, &f.face) != 0)) {
                f.face = nullptr;
                // Only the primary font is required; a missing fallback just leaves its glyphs out.
                if (font == 0) Log("TextLayout: cannot read the font '" + path + "'");
            }
        }
        return f.face;
    }
    static std::string FontFilePath(FontStyle style, int font);
};

Fonts& TheFonts() {
    // Built on first use, so FreeType starts only when a font or the language is first needed, and
    // destroyed at program exit.
    static Fonts fonts;
    return fonts;
}

// A style's file of a family named in the order Normal, Bold, Italic, BoldAndItalic.
const char* StyleFile(FontStyle style, const std::array<const char*, 4>& files) {
    const auto i = static_cast<std::size_t>(style);
    // A style outside the enum takes the Normal file.
    return i < files.size() ? files[i] : files[0];
}

const char* StyleFile(FontStyle style) {
    return StyleFile(style, {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"});
}

const char* ThaiFile(FontStyle style) {
    return StyleFile(style, {"Loma.ttf", "Loma-Bold.ttf", "Loma-Oblique.ttf", "Loma-BoldOblique.ttf"});
}

// The collection has no slanted faces: italics take the upright weight.
const char* CjkFile(FontStyle style) {
    const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
    return bold ? "NotoSansCJK-Bold.ttc" : "NotoSansCJK-Regular.ttc";
}

std::string Fonts::FontFilePath(FontStyle style, int font) {
    if (font == 0) return TextLayout::FontPath(style);
    if (font == 1) return std::string(TR_THAI_FONT_DIR) + "/" + ThaiFile(style);
    // Ids 2 to 6 share this path; Get tells them apart by face index.
    return std::string(TR_CJK_FONT_DIR) + "/" + CjkFile(style);
}

// Whether a code point shows nothing, so that no font holding it is no loss.
bool Invisible(std::uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x200B || c == 0xFEFF; }

struct Metrics {
    // Null marks the metrics as unusable; callers test this before they trust the other fields.
    FT_Face face = nullptr;
    float scale = 0;  // local units per font unit
    float ascent = 0;
    float lineHeight = 0;
};

// The advance of `g` (in its own font of `style`) at `fontSize`, in local units.
float GlyphAdvance(FontStyle style, int fontSize, const PlacedGlyph& g) {
    auto* face = static_cast<FT_Face>(TextLayout::Face(style, g.font));
    FT_Fixed advance = 0;
    // FT_LOAD_NO_SCALE returns the advance in font units, unhinted, which keeps widths
    // proportional to the size. An advance of 1024 in a 2048-unit em at size 20 is 1024 * 20 /
    // 2048 = 10. A font that cannot be read gives 0.
    if (!face || face->units_per_EM == 0 || FT_Get_Advance(face, g.glyphIndex, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return static_cast<float>(advance) * static_cast<float>(fontSize) / static_cast<float>(face->units_per_EM);
}

struct LineGlyphs {
    std::vector<PlacedGlyph> glyphs;  // x relative to the line's start
    float width = 0;
    float ascent = 0;
    float height = 0;
};

bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t'; }

// Chinese and Japanese run words together: a line may break beside any of their characters.
bool Wide(std::uint32_t c) {
    // Hangul syllables (U+AC00 to U+D7A3) lie outside these ranges, so Korean words are kept whole
    // and break at blanks.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that never start a line (closing marks, small kana, the prolonged sound mark) ...
bool NoBreakBefore(std::uint32_t c) {
    static constexpr std::u32string_view kClosing =
        U"!),.:;?]}%\u3001\u3002\u3005\u3009\u300B\u300D\u300F\u3011\u3015\u30FB\u30FC\uFF01\uFF09\uFF0C\uFF0E\uFF1A\uFF1B"
        U"\uFF1F\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3"
        U"\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6\u2019\u201D\u2026";
    return kClosing.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

// ... and those that never end one (opening brackets).
bool NoBreakAfter(std::uint32_t c) {
    static constexpr std::u32string_view kOpening = U"([{\u2018\u201C\u3008\u300A\u300C\u300E\u3010\u3014\uFF08";
    return kOpening.find(static_cast<char32_t>(c)) != std::u32string_view::npos;
}

// Whether a line may break between `before` and `after` without cutting a word.
bool BreakBetween(std::uint32_t before, std::uint32_t after) {
    // Tested first, so a blank allows a break even before a closing mark.
    if (IsBlank(before)) return true;
    // Between U+4E2D and the full stop U+3002 both sides are wide, but the stop may not start a
    // line, so the answer is no.
    return (Wide(before) || Wide(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

// The width of a line without its trailing blanks.
float VisibleWidth(const LineGlyphs& line) {
    // Scans back to the last glyph that is not blank and takes its right edge. "ab" and two
    // spaces, each 10 wide, measure 20, not 40; a line of blanks measures 0.
    for (auto it = line.glyphs.rbegin(); it != line.glyphs.rend(); ++it) {
        if (!IsBlank(it->codepoint)) return it->x + it->advance;
    }
    return 0;
}

Metrics MetricsFor(FontStyle style, int fontSize, float lineSpacing) {
    Metrics m;
    m.face = TextLayout::Face(style) ? static_cast<FT_Face>(TextLayout::Face(style)) : nullptr;
    if (!m.face || m.face->units_per_EM == 0) return {};
    m.scale = static_cast<float>(fontSize) / static_cast<float>(m.face->units_per_EM);
    m.ascent = static_cast<float>(m.face->ascender) * m.scale;
    // lineSpacing stretches the distance between lines but not the ascent, so the first baseline
    // keeps its distance from the top at any spacing.
    m.lineHeight = static_cast<float>(m.face->height) * m.scale * lineSpacing;
    return m;
}

// The metrics of each code point's run at a base size and style.
struct RunMetrics {
    // Held by reference: the parsed text must outlive this object.
    const RichText& rich;
    FontStyle style;
    int size;
    float lineSpacing;
    Metrics base;

    RunMetrics(const RichText& r, FontStyle s, int n, float spacing)
        : rich(r), style(s), size(n), lineSpacing(spacing), base(MetricsFor(s, n, spacing)) {}
    Metrics At(std::size_t i) const {
        // styles runs parallel to codepoints, with one entry for each index.
        const RunStyle& run = rich.styles[i];
        if (!run.bold && !run.italic && run.size == 0) return base;
        // A run size of 0 means the run has none of its own and takes the base size.
        const Metrics m = MetricsFor(run.Style(style), run.size ? run.size : size, lineSpacing);
        // When the run's bold or italic font cannot be read, the base metrics keep the line from
        // collapsing to zero height.
        return m.face ? m : base;
    }
};

// `brokeWord` tells whether a word had to break inside.
std::vector<LineGlyphs> BreakLines(const RunMetrics& runs, float maxWidth, bool* brokeWord = nullptr) {
    // There is at least one line from the start, so empty text still lays out as one empty line.
    std::vector<LineGlyphs> lines(1);
    if (brokeWord) *brokeWord = false;
    const auto& codepoints = runs.rich.codepoints;
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        const std::uint32_t c = codepoints[i];
        // A newline yields no glyph, so glyph indexes and code point indexes drift apart after the
        // first one.
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        const Metrics m = runs.At(i);
        const RunStyle& run = runs.rich.styles[i];
        PlacedGlyph g = TextLayout::Glyph(run.Style(runs.style), c);
        g.style = run.Style(runs.style);
        g.fontSize = run.size ? run.size : runs.size;
        g.advance = GlyphAdvance(g.style, g.fontSize, g);
        g.colored = run.colored;
        g.color = run.color;
        // Both values come from the run's primary font even when the glyph came from a fallback,
        // so a Thai or CJK character does not change the line's height.
        g.ascent = m.ascent;
        g.lineHeight = m.lineHeight;
        LineGlyphs* line = &lines.back();
        // A maxWidth of 0 means no wrapping. Blanks do not trigger a break and may hang past the
        // edge. An empty line accepts any glyph, however wide, or text in a very narrow rect would
        // produce empty lines. The small tolerance absorbs float rounding when text exactly fills
        // the width.
        if (maxWidth > 0 && !IsBlank(c) && !line->glyphs.empty() && line->width + g.advance > maxWidth + 1e-3f) {
            // Break at the line's last opportunity (after a blank, beside a CJK character), else
            // before this glyph, inside the word.
            std::size_t cut = line->glyphs.size();
            bool found = false;
            // k is the number of glyphs that would stay on the line; it starts with the gap before
            // c and stops at 1, so the line keeps something. With "ab cd", 10 per glyph and a
            // width of 40, 'd' would reach 50: k = 4 splits "cd" and is refused, k = 3 follows the
            // blank and is taken, so 'c' moves down and 'd' joins it at x = 10.
            for (std::size_t k = line->glyphs.size(); k > 0 && !found; --k) {
                const std::uint32_t after = k < line->glyphs.size() ? line->glyphs[k].codepoint : c;
                if (BreakBetween(line->glyphs[k - 1].codepoint, after)) {
                    cut = k;
                    found = true;
                }
            }
            if (!found && brokeWord) *brokeWord = true;
            LineGlyphs next;
            for (std::size_t k = cut; k < line->glyphs.size(); ++k) {
                PlacedGlyph moved = line->glyphs[k];
                // Positions are relative to the line, so the moved glyphs are counted again from
                // 0.
                moved.x = next.width;
                next.width += moved.advance;
                next.glyphs.push_back(moved);
            }
            // The width field of the shortened line is not updated; finished lines are measured
            // with VisibleWidth, which reads the glyphs.
            line->glyphs.resize(cut);
            lines.push_back(std::move(next));
            // push_back may reallocate the vector, so the old pointer must not be used after it.
            line = &lines.back();
        }
        g.x = line->width;
        line->width += g.advance;
        line->glyphs.push_back(g);
    }
    // A line is as tall as its tallest run, and never less than the text's own size.
    for (auto& line : lines) {
        // Starting from the base metrics also gives lines without glyphs their height.
        line.ascent = runs.base.ascent;
        line.height = runs.base.lineHeight;
        for (const auto& g : line.glyphs) {
            line.ascent = std::max(line.ascent, g.ascent);
            line.height = std::max(line.height, g.lineHeight);
        }
    }
    return lines;
}

float TotalHeight(const std::vector<LineGlyphs>& lines) {
    float total = 0;
    for (const auto& line : lines) total += line.height;
    return total;
}

bool Fits(const std::vector<LineGlyphs>& lines, const Rect& rect, bool wrap) {
    // Height is checked in both modes; width matters only when wrapping, since overflowing text
    // may pass the sides.
    if (TotalHeight(lines) > rect.height + 1e-3f) return false;
    if (!wrap) return true;
    for (const auto& line : lines) {
        if (VisibleWidth(line) > rect.width + 1e-3f) return false;
    }
    return true;
}

}  // namespace

TextSettings TextSettings::Of(const Text& text) {
    TextSettings s;
    s.fontSize = text.fontSize();
    s.style = text.fontStyle;
    s.lineSpacing = text.lineSpacing;
    s.richText = text.supportRichText;
    s.alignment = text.alignment();
    s.horizontalOverflow = text.horizontalOverflow;
    s.verticalOverflow = text.verticalOverflow;
    s.bestFit = text.resizeTextForBestFit;
    s.bestFitMin = text.resizeTextMinSize;
    s.bestFitMax = text.resizeTextMaxSize;
    return s;
}

std::string TextLayout::FontPath(FontStyle style) {
    // An unset or empty variable falls back to the built-in folder. Get keeps each face after its
    // first attempt, so a later change does not affect fonts already tried.
    const char* env = std::getenv("TR_FONT_DIR");
    std::string dir = env && *env ? env : TR_FONT_DIR;
    return dir + "/" + StyleFile(style);
}

void* TextLayout::Face(FontStyle style, int font) { return TheFonts().Get(style, font); }

PlacedGlyph TextLayout::Glyph(FontStyle style, std::uint32_t codepoint) {
    Fonts& fonts = TheFonts();
    PlacedGlyph g;
    g.codepoint = codepoint;
    // The order is the fallback priority, and of the collection only the face of the current
    // language is tried. FT_Get_Char_Index returns 0 when the font has no glyph for the character.
    for (int font : {0, 1, kCjkFirst + fonts.cjkFace}) {
        FT_Face face = fonts.Get(style, font);
        const unsigned index = face ? FT_Get_Char_Index(face, codepoint) : 0;
        if (index != 0) {
            g.font = static_cast<std::uint8_t>(font);
            g.glyphIndex = index;
            return g;
        }
    }
    return g;  // the primary font's missing-glyph box
}

bool TextLayout::Missing(const PlacedGlyph& glyph) { return glyph.glyphIndex == 0 && !Invisible(glyph.codepoint); }

void TextLayout::SetLanguage(std::string_view code) {
    // Han characters take the regional forms of the language; other languages read them as Japanese.
    int face = 0;
    // The numbers are face positions in the collection: "ko" gives 1, and Glyph then tries font id
    // 2 + 1 = 3. Korean matches by prefix, Chinese codes only by exact spelling.
    if (code.starts_with("ko")) face = 1;
    else if (code == "zh-CN" || code == "zh-SG" || code == "zh-Hans" || code == "zh") face = 2;
    else if (code == "zh-TW" || code == "zh-Hant") face = 3;
    else if (code == "zh-HK" || code == "zh-MO") face = 4;
    TheFonts().cjkFace = face;
}

bool TextLayout::FontAvailable(FontStyle style) { return Face(style) != nullptr; }

std::vector<std::uint32_t> TextLayout::Codepoints(std::string_view text, bool richText) {
    return RichText::Parse(text, richText).codepoints;
}

TextLayoutResult TextLayout::Layout(std::string_view text, const TextSettings& settings, const Rect& rect) {
    TextLayoutResult result;
    result.style = settings.style;
    const RichText rich = RichText::Parse(text, settings.richText);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = settings.fontSize;
    // Without a readable primary font the result stays empty, with fontSize 0.
    if (!MetricsFor(settings.style, size, settings.lineSpacing).face) return result;
    bool brokeWord = false;
    std::vector<LineGlyphs> lines = BreakLines(RunMetrics(rich, settings.style, size, settings.lineSpacing),
                                               wrap ? std::max(rect.width, 0.0f) : 0, &brokeWord);
    if (settings.bestFit) {
        const int low = std::max(1, settings.bestFitMin);
        // Tries sizes downwards and stops at the first that fits without cutting a word. With 10
        // to 40 it starts at 40; if nothing fits, 10 is used anyway. The lower bound is at least 1
        // and the upper at least the lower, so the loop runs at least once and lines always
        // matches size. Runs with a size of their own keep it.
        for (size = std::max(low, settings.bestFitMax); size >= low; --size) {
            lines = BreakLines(RunMetrics(rich, settings.style, size, settings.lineSpacing),
                               wrap ? std::max(rect.width, 0.0f) : 0, &brokeWord);
            if (size == low || (!brokeWord && Fits(lines, rect, wrap))) break;
        }
    }
    result.fontSize = size;
    result.brokeWord = brokeWord;
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        // Keeps whole lines from the top and stops at the first that does not fit: three lines of
        // 20 in a rect 50 high leave two. The alignment below then uses the height of the kept
        // lines.
        std::size_t keep = 0;
        float height = 0;
        while (keep < lines.size() && height + lines[keep].height <= rect.height + 1e-3f) height += lines[keep++].height;
        lines.resize(keep);
    }
    const int anchor = static_cast<int>(settings.alignment);
    // Relies on TextAnchor being numbered row by row from the upper left, three to a row: 5 gives
    // column 2, row 1, the middle right.
    const int column = anchor % 3, row = anchor / 3;
    const float total = TotalHeight(lines);
    // With y up, this is the upper edge of the block. For the middle row in a rect from 0 to 100
    // with 40 of text, it is 50 + 20 = 70, so the text ends at 30.
    const float top = row == 0 ? rect.y + rect.height
                      : row == 1 ? rect.y + rect.height / 2 + total / 2
                                 : rect.y + total;
    float lineTop = top;
    for (const auto& line : lines) {
        const float width = VisibleWidth(line);
        // Aligned by visible width, so trailing blanks do not shift centred or right-aligned
        // lines.
        const float left = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - width) / 2 : rect.x + rect.width - width;
        const float baseline = lineTop - line.ascent;
        for (PlacedGlyph g : line.glyphs) {
            if (Missing(g)) ++result.missingGlyphs;
            // g is a copy; its x changes here from line-relative to the rect's units.
            g.x += left;
            g.baseline = baseline;
            result.glyphs.push_back(g);
        }
        // A Rect's y is its bottom edge, hence the line's top minus its height.
        result.lines.push_back(Rect(left, lineTop - line.height, width, line.height));
        result.width = std::max(result.width, width);
        lineTop -= line.height;
    }
    result.height = total;
    return result;
}

float TextLayout::PreferredWidth(std::string_view text, const TextSettings& settings) {
    // Works on a copy with both overflows on, since the empty rect passed to Layout would
    // otherwise truncate away the lines.
    TextSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.bestFit = false;
    return Layout(text, s, Rect()).width;
}

float TextLayout::PreferredHeight(std::string_view text, const TextSettings& settings) {
    TextSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    s.bestFit = false;
    // Layout gives empty text one line of height, so that case is answered here as 0.
    return text.empty() ? 0 : Layout(text, s, Rect()).height;
}

}  // namespace platform::ui
