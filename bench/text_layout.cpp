// Text layout with per-glyph font fallback: a Japanese line wrapped in a label, against the floor
// of FreeType alone (one face that holds every character: its glyph look-up and advance per
// character, no line breaking).
// Goal: the layout costs at most 3 times the floor, though it tries the Latin and Thai fonts
// before the CJK one and breaks lines.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <chrono>
#include <vector>

#include "platform/ui/text_layout.h"
#include "ratio_report.h"

namespace {

using platform::ui::TextLayout;

constexpr const char* kText = "新しいバージョンが出ました。プレイを続けるにはアップデートしてください";

platform::ui::TextSettings Label() {
    platform::ui::TextSettings s;
    s.fontSize = 44;
    return s;
}

void BM_LayoutWithFallback(benchmark::State& state) {
    TextLayout::SetLanguage("ja");
    const platform::Rect rect(0, 0, 640, 200);
    TextLayout::Layout(kText, Label(), rect);  // the fonts opened
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(TextLayout::Layout(kText, Label(), rect));
    bench::Record("layout", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LayoutWithFallback);

void BM_FreeTypeAlone(benchmark::State& state) {
    TextLayout::SetLanguage("ja");
    const auto codepoints = TextLayout::Codepoints(kText, false);
    auto* face = static_cast<FT_Face>(TextLayout::Face(platform::ui::FontStyle::Normal, 2));  // the Japanese face
    if (!face) {
        state.SkipWithError("no CJK font");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FT_Fixed width = 0;
        for (std::uint32_t c : codepoints) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
            width += advance;
        }
        benchmark::DoNotOptimize(width);
    }
    bench::Record("freetype", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                                  static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FreeTypeAlone);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAndReport(argc, argv, {{"Japanese line, layout over FreeType alone", "layout", "freetype", 3.0}});
}
