#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text_layout.h"

using platform::Rect;
using namespace platform::ui;

namespace {

TextSettings Settings(int size, TextAnchor alignment = TextAnchor::UpperLeft) {
    TextSettings s;
    s.fontSize = size;
    s.alignment = alignment;
    return s;
}

TEST(TextLayoutTest, MetricsComeFromTheFontAndScaleWithTheSize) {
    ASSERT_TRUE(TextLayout::FontAvailable(FontStyle::Normal)) << TextLayout::FontPath(FontStyle::Normal);
    const float w20 = TextLayout::PreferredWidth("Höhe", Settings(20));
    const float w40 = TextLayout::PreferredWidth("Höhe", Settings(40));
    EXPECT_GT(w20, 20);
    EXPECT_NEAR(w40, 2 * w20, 1e-3f);
    EXPECT_LT(TextLayout::PreferredWidth("iii", Settings(20)), TextLayout::PreferredWidth("WWW", Settings(20)));
    EXPECT_NEAR(TextLayout::PreferredHeight("a\nb", Settings(20)), 2 * TextLayout::PreferredHeight("a", Settings(20)), 1e-3f);
    EXPECT_EQ(TextLayout::PreferredHeight("", Settings(20)), 0);
    EXPECT_GT(TextLayout::PreferredWidth("Bold", [] { auto s = Settings(20); s.style = FontStyle::Bold; return s; }()),
              TextLayout::PreferredWidth("Bold", Settings(20)));
}

TEST(TextLayoutTest, WrapsAtBlanksAndInsideLongWordsAndAligns) {
    const float word = TextLayout::PreferredWidth("Größe", Settings(20));
    const Rect rect(0, 0, word * 1.5f, 200);
    auto layout = TextLayout::Layout("Größe Größe Größe", Settings(20, TextAnchor::UpperRight), rect);
    ASSERT_EQ(layout.lines.size(), 3u);
    for (const Rect& line : layout.lines) {
        EXPECT_NEAR(line.width, word, 1e-3f);  // the blank at the break does not count
        EXPECT_NEAR(line.x + line.width, rect.width, 1e-3f);
    }
    EXPECT_NEAR(layout.lines[0].y + layout.lines[0].height, 200, 1e-3f);
    EXPECT_GT(layout.lines[0].y, layout.lines[1].y);
    // A word wider than the rect breaks inside it; overflow keeps one line.
    auto narrow = TextLayout::Layout("Größe", Settings(20), Rect(0, 0, word / 2, 200));
    EXPECT_GE(narrow.lines.size(), 2u);
    auto overflow = Settings(20);
    overflow.horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(TextLayout::Layout("Größe Größe Größe", overflow, rect).lines.size(), 1u);
    // Centred in the middle: the block's centre is the rect's.
    auto middle = TextLayout::Layout("Größe", Settings(20, TextAnchor::MiddleCenter), Rect(0, 0, 300, 100));
    ASSERT_EQ(middle.lines.size(), 1u);
    EXPECT_NEAR(middle.lines[0].x + middle.lines[0].width / 2, 150, 1e-3f);
    EXPECT_NEAR(middle.lines[0].y + middle.lines[0].height / 2, 50, 1e-3f);
}

TEST(TextLayoutTest, TruncationBestFitRichTextAndBadUtf8) {
    const float line = TextLayout::PreferredHeight("a", Settings(20));
    auto truncated = TextLayout::Layout("a\nb\nc", Settings(20), Rect(0, 0, 100, line * 2.5f));
    EXPECT_EQ(truncated.lines.size(), 2u);
    auto fit = Settings(40);
    fit.bestFit = true;
    fit.bestFitMin = 8;
    fit.bestFitMax = 40;
    const auto fitted = TextLayout::Layout("Punktestand", fit, Rect(0, 0, 60, 30));
    EXPECT_LT(fitted.fontSize, 40);
    EXPECT_GE(fitted.fontSize, 8);
    EXPECT_EQ(fitted.lines.size(), 1u);
    EXPECT_EQ(TextLayout::Codepoints("<b>ä</b><color=#ff0000>x</color> <x>", true),
              (std::vector<std::uint32_t>{0xE4, 'x', ' ', '<', 'x', '>'}));
    EXPECT_EQ(TextLayout::Codepoints("<b>", false).size(), 3u);
    EXPECT_EQ(TextLayout::Codepoints("a\xC3", true), (std::vector<std::uint32_t>{'a', 0xFFFD}));
    EXPECT_EQ(TextLayout::Codepoints("\xE2\x82\xAC\xFF", true), (std::vector<std::uint32_t>{0x20AC, 0xFFFD}));
}

TEST(TextLayoutTest, RichTextRunsHaveTheirOwnSizeStyleAndColour) {
    const auto plain = TextLayout::Layout("aa", Settings(20), Rect(0, 0, 500, 500));
    const auto sized = TextLayout::Layout("<size=40>a</size>a", Settings(20), Rect(0, 0, 500, 500));
    ASSERT_EQ(sized.glyphs.size(), 2u);
    EXPECT_EQ(sized.glyphs[0].fontSize, 40);
    EXPECT_EQ(sized.glyphs[1].fontSize, 20);
    EXPECT_NEAR(sized.glyphs[0].advance, 2 * plain.glyphs[0].advance, 1e-3f);
    EXPECT_NEAR(sized.glyphs[1].x, sized.glyphs[0].advance, 1e-3f);
    // The line grows to its tallest run; both glyphs share the larger run's baseline.
    EXPECT_NEAR(sized.height, TextLayout::PreferredHeight("a", Settings(40)), 1e-3f);
    EXPECT_FLOAT_EQ(sized.glyphs[0].baseline, sized.glyphs[1].baseline);
    // What the window draws is what the headless metrics measure.
    EXPECT_NEAR(TextLayout::PreferredWidth("<size=40>a</size>a", Settings(20)), sized.width, 1e-3f);

    const auto bold = TextLayout::Layout("<b>W</b>W", Settings(20), Rect(0, 0, 500, 500));
    EXPECT_EQ(bold.glyphs[0].style, FontStyle::Bold);
    EXPECT_EQ(bold.glyphs[1].style, FontStyle::Normal);
    EXPECT_GT(bold.glyphs[0].advance, bold.glyphs[1].advance);
    auto italicText = Settings(20);
    italicText.style = FontStyle::Italic;
    EXPECT_EQ(TextLayout::Layout("<b>W</b>", italicText, Rect(0, 0, 500, 500)).glyphs[0].style, FontStyle::BoldAndItalic);

    struct Case {
        const char* text;
        std::vector<bool> colored;
        std::vector<platform::Color32> colors;
    };
    const platform::Color32 red(255, 0, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    const Case cases[] = {
        {"<color=red>a<color=#00f>b</color>c</color>d", {true, true, true, false}, {red, blue, red, white}},
        {"<color=#ff000080>a</color>", {true}, {platform::Color32(255, 0, 0, 128)}},
        {"<color=#0000FF>a</color><color=nope>b</color>", {true, false}, {blue, white}},
        {"</color></b>a<size=0>b</size><size=99999>c", {false, false, false}, {white, white, white}},
    };
    for (const Case& c : cases) {
        const auto layout = TextLayout::Layout(c.text, Settings(20), Rect(0, 0, 500, 500));
        ASSERT_EQ(layout.glyphs.size(), c.colored.size()) << c.text;
        for (std::size_t i = 0; i < c.colored.size(); ++i) {
            EXPECT_EQ(layout.glyphs[i].colored, c.colored[i]) << c.text << " " << i;
            EXPECT_EQ(layout.glyphs[i].color, c.colors[i]) << c.text << " " << i;
            EXPECT_EQ(layout.glyphs[i].fontSize, 20) << c.text << " " << i;
            EXPECT_EQ(layout.glyphs[i].style, FontStyle::Normal) << c.text << " " << i;
        }
    }
    // With rich text off the tags are text, in the text's own run.
    auto off = Settings(20);
    off.richText = false;
    const auto literal = TextLayout::Layout("<size=40>a", off, Rect(0, 0, 500, 500));
    EXPECT_EQ(literal.glyphs.size(), 10u);
    EXPECT_EQ(literal.glyphs.back().fontSize, 20);
}

}  // namespace

TEST(TextLayoutTest, GlyphsThePrimaryFontLacksComeFromTheFallbacksOneByOne) {
    struct Case {
        const char* text;
        int font;  // the font of the text's last glyph
    };
    // The primary font serves Latin, Cyrillic and Vietnamese; Thai and CJK fall back.
    const Case cases[] = {{"Größe", 0}, {"Ракета", 0}, {"Nâng cấp", 0}, {"อัปเกรด", 1}, {"ロケット", 2}, {"火箭", 2}, {"로켓", 2}};
    for (const Case& c : cases) {
        auto layout = TextLayout::Layout(std::string("A ") + c.text, Settings(20), Rect(0, 0, 1000, 100));
        ASSERT_FALSE(layout.glyphs.empty()) << c.text;
        EXPECT_EQ(layout.missingGlyphs, 0) << c.text;
        EXPECT_EQ(layout.glyphs.front().font, 0) << c.text;
        EXPECT_GE(layout.glyphs.back().font, c.font) << c.text;
        EXPECT_LE(layout.glyphs.back().font, c.font == 2 ? 6 : c.font) << c.text;
        for (const auto& g : layout.glyphs) EXPECT_NE(g.glyphIndex, 0u) << c.text << " U+" << std::hex << g.codepoint;
    }
    // Each font's advances scale by its own units: a kana is one em wide at any size.
    EXPECT_NEAR(TextLayout::PreferredWidth("あ", Settings(20)), 20, 0.5f);
    EXPECT_NEAR(TextLayout::PreferredWidth("あ", Settings(40)), 40, 1.0f);
    // Line heights stay the primary font's, whatever script a line holds.
    EXPECT_NEAR(TextLayout::PreferredHeight("あ\nก", Settings(20)), TextLayout::PreferredHeight("a\nb", Settings(20)), 1e-3f);
    // Wrapping measures the fallback glyphs too.
    auto wrapped = TextLayout::Layout("ロケット ロケット", Settings(20), Rect(0, 0, 90, 100));
    EXPECT_EQ(wrapped.lines.size(), 2u);
    EXPECT_NEAR(wrapped.lines[0].width, 80, 2.0f);
}

TEST(TextLayoutTest, CodePointsNoFontHoldsAreCountedAsMissing) {
    // U+10FFFD is a private-use character no font defines; blanks and controls show nothing.
    auto layout = TextLayout::Layout("a\xF4\x8F\xBF\xBD b\tc\xF4\x8F\xBF\xBD", Settings(20), Rect(0, 0, 1000, 100));
    EXPECT_EQ(layout.missingGlyphs, 2);
    auto bold = Settings(20);
    bold.style = FontStyle::BoldAndItalic;
    EXPECT_EQ(TextLayout::Layout("ロケット อัปเกรด", bold, Rect(0, 0, 1000, 100)).missingGlyphs, 0);
}

TEST(TextLayoutTest, TheLanguageChoosesTheRegionalFormsOfHanCharacters) {
    // "直" is drawn differently in Japanese and Chinese: each language takes its own face.
    const std::uint32_t han = 0x76F4;
    struct Case {
        const char* language;
        int font;
    };
    for (const Case& c : {Case{"ja", 2}, Case{"ko", 3}, Case{"zh-CN", 4}, Case{"zh-TW", 5}, Case{"en", 2}}) {
        TextLayout::SetLanguage(c.language);
        const PlacedGlyph g = TextLayout::Glyph(FontStyle::Normal, han);
        EXPECT_EQ(g.font, c.font) << c.language;
        EXPECT_NE(g.glyphIndex, 0u) << c.language;
    }
    TextLayout::SetLanguage("en");
    EXPECT_EQ(TextLayout::Glyph(FontStyle::Normal, 'a').font, 0);
}

TEST(TextLayoutTest, ChineseAndJapaneseBreakBesideAnyCharacterButNotBeforeClosingMarks) {
    const float kana = TextLayout::PreferredWidth("あ", Settings(20));
    auto lines = [&](const char* text, float widthInKana) {
        return TextLayout::Layout(text, Settings(20), Rect(0, 0, kana * widthInKana + 0.1f, 1000));
    };
    // Four characters in a width of three: the fourth starts the next line, no word is cut.
    auto plain = lines("あいうえ", 3);
    ASSERT_EQ(plain.lines.size(), 2u);
    EXPECT_FALSE(plain.brokeWord);
    EXPECT_EQ(plain.glyphs[3].codepoint, U'え');
    EXPECT_NEAR(plain.lines[0].width, 3 * kana, 0.5f);
    // A full stop never starts a line: the character before it moves down with it.
    auto stop = lines("あいう。", 3);
    ASSERT_EQ(stop.lines.size(), 2u);
    EXPECT_NEAR(stop.lines[0].width, 2 * kana, 0.5f);
    // Nor does an ellipsis.
    EXPECT_NEAR(lines("あいう……", 3).lines[0].width, 2 * kana, 0.5f);
    // An opening bracket never ends a line.
    auto bracket = lines("あい「う", 3);
    ASSERT_EQ(bracket.lines.size(), 2u);
    EXPECT_NEAR(bracket.lines[0].width, 2 * kana, 0.5f);
    // A Latin word too long for the line is still cut, and says so.
    auto latin = TextLayout::Layout("Supercalifragilistic", Settings(20), Rect(0, 0, 60, 1000));
    EXPECT_TRUE(latin.brokeWord);
    EXPECT_FALSE(TextLayout::Layout("a b c d e f", Settings(20), Rect(0, 0, 30, 1000)).brokeWord);
}
