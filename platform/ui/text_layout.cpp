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
    bool tried = false;
    FT_Face face = nullptr;
};

struct Fonts {
    FT_Library library = nullptr;
    std::array<FontFile, 4> files;
    Fonts() {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            Log("TextLayout: FreeType could not start");
        }
    }
    ~Fonts() {
        for (auto& f : files) {
            if (f.face) FT_Done_Face(f.face);
        }
        if (library) FT_Done_FreeType(library);
    }
    FT_Face Get(FontStyle style) {
        FontFile& f = files[static_cast<int>(style)];
        if (!f.tried) {
            f.tried = true;
            const std::string path = TextLayout::FontPath(style);
            if (library && (path.empty() || FT_New_Face(library, path.c_str(), 0, &f.face) != 0)) {
                f.face = nullptr;
                Log("TextLayout: cannot read the font '" + path + "'");
            }
        }
        return f.face;
    }
};

Fonts& TheFonts() {
    static Fonts fonts;
    return fonts;
}

const char* StyleFile(FontStyle style) {
    switch (style) {
        case FontStyle::Bold: return "DejaVuSans-Bold.ttf";
        case FontStyle::Italic: return "DejaVuSans-Oblique.ttf";
        case FontStyle::BoldAndItalic: return "DejaVuSans-BoldOblique.ttf";
        case FontStyle::Normal: break;
    }
    return "DejaVuSans.ttf";
}

struct Metrics {
    FT_Face face = nullptr;
    float scale = 0;  // local units per font unit
    float ascent = 0;
    float lineHeight = 0;

    float Advance(unsigned glyph) const {
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
        return static_cast<float>(advance) * scale;
    }
};

struct LineGlyphs {
    std::vector<PlacedGlyph> glyphs;  // x relative to the line's start
    float width = 0;
    float ascent = 0;
    float height = 0;
};

bool IsBlank(std::uint32_t c) { return c == ' ' || c == '\t'; }

// The width of a line without its trailing blanks.
float VisibleWidth(const LineGlyphs& line) {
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
    m.lineHeight = static_cast<float>(m.face->height) * m.scale * lineSpacing;
    return m;
}

// The metrics of each code point's run at a base size and style.
struct RunMetrics {
    const RichText& rich;
    FontStyle style;
    int size;
    float lineSpacing;
    Metrics base;

    RunMetrics(const RichText& r, FontStyle s, int n, float spacing)
        : rich(r), style(s), size(n), lineSpacing(spacing), base(MetricsFor(s, n, spacing)) {}
    Metrics At(std::size_t i) const {
        const RunStyle& run = rich.styles[i];
        if (!run.bold && !run.italic && run.size == 0) return base;
        const Metrics m = MetricsFor(run.Style(style), run.size ? run.size : size, lineSpacing);
        return m.face ? m : base;
    }
};

// `brokeWord` tells whether a word had to break inside.
std::vector<LineGlyphs> BreakLines(const RunMetrics& runs, float maxWidth, bool* brokeWord = nullptr) {
    std::vector<LineGlyphs> lines(1);
    if (brokeWord) *brokeWord = false;
    const auto& codepoints = runs.rich.codepoints;
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        const std::uint32_t c = codepoints[i];
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        const Metrics m = runs.At(i);
        const RunStyle& run = runs.rich.styles[i];
        PlacedGlyph g;
        g.codepoint = c;
        g.glyphIndex = FT_Get_Char_Index(m.face, c);
        g.advance = m.Advance(g.glyphIndex);
        g.style = run.Style(runs.style);
        g.fontSize = run.size ? run.size : runs.size;
        g.colored = run.colored;
        g.color = run.color;
        g.ascent = m.ascent;
        g.lineHeight = m.lineHeight;
        LineGlyphs* line = &lines.back();
        if (maxWidth > 0 && !IsBlank(c) && !line->glyphs.empty() && line->width + g.advance > maxWidth + 1e-3f) {
            // Break after the last blank of the line, else before this glyph.
            std::size_t cut = line->glyphs.size();
            for (std::size_t k = line->glyphs.size(); k-- > 0;) {
                if (IsBlank(line->glyphs[k].codepoint)) {
                    cut = k + 1;
                    break;
                }
            }
            if (cut == line->glyphs.size() && brokeWord) *brokeWord = true;
            LineGlyphs next;
            for (std::size_t k = cut; k < line->glyphs.size(); ++k) {
                PlacedGlyph moved = line->glyphs[k];
                moved.x = next.width;
                next.width += moved.advance;
                next.glyphs.push_back(moved);
            }
            line->glyphs.resize(cut);
            lines.push_back(std::move(next));
            line = &lines.back();
        }
        g.x = line->width;
        line->width += g.advance;
        line->glyphs.push_back(g);
    }
    // A line is as tall as its tallest run, and never less than the text's own size.
    for (auto& line : lines) {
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
    const char* env = std::getenv("TR_FONT_DIR");
    std::string dir = env && *env ? env : TR_FONT_DIR;
    return dir + "/" + StyleFile(style);
}

void* TextLayout::Face(FontStyle style) { return TheFonts().Get(style); }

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
    if (!MetricsFor(settings.style, size, settings.lineSpacing).face) return result;
    std::vector<LineGlyphs> lines =
        BreakLines(RunMetrics(rich, settings.style, size, settings.lineSpacing), wrap ? std::max(rect.width, 0.0f) : 0);
    if (settings.bestFit) {
        const int low = std::max(1, settings.bestFitMin);
        for (size = std::max(low, settings.bestFitMax); size >= low; --size) {
            bool brokeWord = false;
            lines = BreakLines(RunMetrics(rich, settings.style, size, settings.lineSpacing),
                               wrap ? std::max(rect.width, 0.0f) : 0, &brokeWord);
            if (size == low || (!brokeWord && Fits(lines, rect, wrap))) break;
        }
    }
    result.fontSize = size;
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        std::size_t keep = 0;
        float height = 0;
        while (keep < lines.size() && height + lines[keep].height <= rect.height + 1e-3f) height += lines[keep++].height;
        lines.resize(keep);
    }
    const int anchor = static_cast<int>(settings.alignment);
    const int column = anchor % 3, row = anchor / 3;
    const float total = TotalHeight(lines);
    const float top = row == 0 ? rect.y + rect.height
                      : row == 1 ? rect.y + rect.height / 2 + total / 2
                                 : rect.y + total;
    float lineTop = top;
    for (const auto& line : lines) {
        const float width = VisibleWidth(line);
        const float left = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - width) / 2 : rect.x + rect.width - width;
        const float baseline = lineTop - line.ascent;
        for (PlacedGlyph g : line.glyphs) {
            g.x += left;
            g.baseline = baseline;
            result.glyphs.push_back(g);
        }
        result.lines.push_back(Rect(left, lineTop - line.height, width, line.height));
        result.width = std::max(result.width, width);
        lineTop -= line.height;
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
