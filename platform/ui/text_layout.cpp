#include "platform/ui/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

#include "platform/core/log.h"

namespace platform::ui {
namespace {

struct FontFile {
    bool tried = false;
    FT_Face face = nullptr;
};

// The CJK collection's faces in file order; the language picks which one serves Han characters.
constexpr int kCjkFaces = 5;  // Japanese, Korean, simplified Chinese, traditional Chinese, Hong Kong
constexpr int kCjkFirst = 2;  // font id of the collection's first face
constexpr int kFontIds = kCjkFirst + kCjkFaces;

struct Fonts {
    FT_Library library = nullptr;
    std::array<std::array<FontFile, kFontIds>, 4> files;  // by style, then font id
    int cjkFace = 0;
    Fonts() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Log("TextLayout: FreeType could not start");
        }
    }
    ~Fonts() {
        for (auto& style : files) {
            for (auto& f : style) {
                if (f.face) FT_Done_Face(f.face);
            }
        }
        if (library) FT_Done_FreeType(library);
    }
    FT_Face Get(FontStyle style, int font) {
        if (font < 0 || font >= kFontIds || static_cast<std::size_t>(style) >= files.size()) return nullptr;
        FontFile& f = files[static_cast<int>(style)][static_cast<std::size_t>(font)];
        if (!f.tried) {
            f.tried = true;
            const std::string path = FontFilePath(style, font);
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
    static Fonts fonts;
    return fonts;
}

// A style's file of a family named in the order Normal, Bold, Italic, BoldAndItalic.
const char* StyleFile(FontStyle style, const std::array<const char*, 4>& files) {
    const auto i = static_cast<std::size_t>(style);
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
    return std::string(TR_CJK_FONT_DIR) + "/" + CjkFile(style);
}

// Whether a code point shows nothing, so that no font holding it is no loss.
bool Invisible(std::uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x200B || c == 0xFEFF; }

// The length of a rich-text tag starting at `at` ('<'), or 0 when it is not one.
std::size_t TagLength(std::string_view text, std::size_t at) {
    static constexpr std::array<std::string_view, 5> kNames = {"b", "i", "color", "size", "material"};
    const std::size_t end = text.find('>', at);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(at + 1, end - at - 1);
    const bool closing = !body.empty() && body.front() == '/';
    if (closing) body.remove_prefix(1);
    for (std::string_view name : kNames) {
        if (body == name) return end - at + 1;
        if (!closing && body.size() > name.size() + 1 && body.starts_with(name) && body[name.size()] == '=') return end - at + 1;
    }
    return 0;
}

struct Metrics {
    FontStyle style = FontStyle::Normal;
    FT_Face face = nullptr;  // the primary font: line metrics
    float fontSize = 0;
    float ascent = 0;
    float lineHeight = 0;

    float Advance(const PlacedGlyph& g) const {
        FT_Face f = g.font == 0 ? face : static_cast<FT_Face>(TextLayout::Face(style, g.font));
        FT_Fixed advance = 0;
        if (!f || f->units_per_EM == 0 || FT_Get_Advance(f, g.glyphIndex, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        return static_cast<float>(advance) * fontSize / static_cast<float>(f->units_per_EM);
    }
};

struct LineGlyphs {
    std::vector<PlacedGlyph> glyphs;  // x relative to the line's start
    float width = 0;
};

bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t'; }

// Chinese and Japanese run words together: a line may break beside any of their characters.
bool Wide(std::uint32_t c) {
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
    if (IsBlank(before)) return true;
    return (Wide(before) || Wide(after)) && !NoBreakBefore(after) && !NoBreakAfter(before);
}

// The width of a line without its trailing blanks.
float VisibleWidth(const LineGlyphs& line, const Metrics& m) {
    for (auto it = line.glyphs.rbegin(); it != line.glyphs.rend(); ++it) {
        if (!IsBlank(it->codepoint)) return it->x + m.Advance(*it);
    }
    return 0;
}

// `brokeWord` tells whether a word had to break inside.
std::vector<LineGlyphs> BreakLines(const std::vector<std::uint32_t>& codepoints, const Metrics& m, float maxWidth,
                                   bool* brokeWord = nullptr) {
    std::vector<LineGlyphs> lines(1);
    if (brokeWord) *brokeWord = false;
    for (std::uint32_t c : codepoints) {
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        PlacedGlyph g = TextLayout::Glyph(m.style, c);
        const float advance = m.Advance(g);
        LineGlyphs* line = &lines.back();
        if (maxWidth > 0 && !IsBlank(c) && !line->glyphs.empty() && line->width + advance > maxWidth + 1e-3f) {
            // Break at the line's last opportunity (after a blank, beside a CJK character), else
            // before this glyph, inside the word.
            std::size_t cut = line->glyphs.size();
            bool found = false;
            for (std::size_t i = line->glyphs.size(); i > 0 && !found; --i) {
                const std::uint32_t after = i < line->glyphs.size() ? line->glyphs[i].codepoint : c;
                if (BreakBetween(line->glyphs[i - 1].codepoint, after)) {
                    cut = i;
                    found = true;
                }
            }
            if (!found && brokeWord) *brokeWord = true;
            LineGlyphs next;
            for (std::size_t i = cut; i < line->glyphs.size(); ++i) {
                PlacedGlyph moved = line->glyphs[i];
                moved.x = next.width;
                next.width += m.Advance(moved);
                next.glyphs.push_back(moved);
            }
            line->glyphs.resize(cut);
            lines.push_back(std::move(next));
            line = &lines.back();
        }
        g.x = line->width;
        line->width += advance;
        line->glyphs.push_back(g);
    }
    return lines;
}

Metrics MetricsFor(FontStyle style, int fontSize, float lineSpacing) {
    Metrics m;
    m.style = style;
    m.face = static_cast<FT_Face>(TextLayout::Face(style));
    if (!m.face || m.face->units_per_EM == 0) return {};
    m.fontSize = static_cast<float>(fontSize);
    const float scale = m.fontSize / static_cast<float>(m.face->units_per_EM);
    m.ascent = static_cast<float>(m.face->ascender) * scale;
    m.lineHeight = static_cast<float>(m.face->height) * scale * lineSpacing;
    return m;
}

bool Fits(const std::vector<LineGlyphs>& lines, const Metrics& m, const Rect& rect, bool wrap) {
    if (static_cast<float>(lines.size()) * m.lineHeight > rect.height + 1e-3f) return false;
    if (!wrap) return true;
    for (const auto& line : lines) {
        if (VisibleWidth(line, m) > rect.width + 1e-3f) return false;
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
    const char* env = std::getenv("TR_FONT_DIR");
    std::string dir = env && *env ? env : TR_FONT_DIR;
    return dir + "/" + StyleFile(style);
}

void* TextLayout::Face(FontStyle style, int font) { return TheFonts().Get(style, font); }

PlacedGlyph TextLayout::Glyph(FontStyle style, std::uint32_t codepoint) {
    Fonts& fonts = TheFonts();
    PlacedGlyph g;
    g.codepoint = codepoint;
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
    if (code.starts_with("ko")) face = 1;
    else if (code == "zh-CN" || code == "zh-SG" || code == "zh-Hans" || code == "zh") face = 2;
    else if (code == "zh-TW" || code == "zh-Hant") face = 3;
    else if (code == "zh-HK" || code == "zh-MO") face = 4;
    TheFonts().cjkFace = face;
}

bool TextLayout::FontAvailable(FontStyle style) { return Face(style) != nullptr; }

std::vector<std::uint32_t> TextLayout::Codepoints(std::string_view text, bool richText) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (richText && b == '<') {
            if (std::size_t tag = TagLength(text, i)) {
                i += tag;
                continue;
            }
        }
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        std::uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto cb = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cb & 0xC0) != 0x80) valid = false;
            else c = (c << 6) | (cb & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c == '\r' ? ' ' : c);
        i += 1 + static_cast<std::size_t>(extra);
    }
    return out;
}

TextLayoutResult TextLayout::Layout(std::string_view text, const TextSettings& settings, const Rect& rect) {
    TextLayoutResult result;
    result.style = settings.style;
    const auto codepoints = Codepoints(text, settings.richText);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    int size = settings.fontSize;
    Metrics m = MetricsFor(settings.style, size, settings.lineSpacing);
    if (!m.face) return result;
    bool brokeWord = false;
    std::vector<LineGlyphs> lines = BreakLines(codepoints, m, wrap ? std::max(rect.width, 0.0f) : 0, &brokeWord);
    if (settings.bestFit) {
        const int low = std::max(1, settings.bestFitMin);
        for (size = std::max(low, settings.bestFitMax); size >= low; --size) {
            m = MetricsFor(settings.style, size, settings.lineSpacing);
            lines = BreakLines(codepoints, m, wrap ? std::max(rect.width, 0.0f) : 0, &brokeWord);
            if (size == low || (!brokeWord && Fits(lines, m, rect, wrap))) break;
        }
    }
    result.fontSize = size;
    result.brokeWord = brokeWord;
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        std::size_t keep = 0;
        while (keep < lines.size() && static_cast<float>(keep + 1) * m.lineHeight <= rect.height + 1e-3f) ++keep;
        lines.resize(keep);
    }
    const int anchor = static_cast<int>(settings.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const float total = static_cast<float>(lines.size()) * m.lineHeight;
    const float top = row == 0 ? rect.y + rect.height
                      : row == 1 ? rect.y + rect.height / 2 + total / 2
                                 : rect.y + total;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = VisibleWidth(lines[i], m);
        const float left = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - width) / 2 : rect.x + rect.width - width;
        const float lineTop = top - static_cast<float>(i) * m.lineHeight;
        const float baseline = lineTop - m.ascent;
        for (PlacedGlyph g : lines[i].glyphs) {
            if (Missing(g)) ++result.missingGlyphs;
            g.x += left;
            g.baseline = baseline;
            result.glyphs.push_back(g);
        }
        result.lines.push_back(Rect(left, lineTop - m.lineHeight, width, m.lineHeight));
        result.width = std::max(result.width, width);
    }
    result.height = total;
    return result;
}

float TextLayout::PreferredWidth(std::string_view text, const TextSettings& settings) {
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
    return text.empty() ? 0 : Layout(text, s, Rect()).height;
}

}  // namespace platform::ui
