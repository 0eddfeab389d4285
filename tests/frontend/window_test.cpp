/*
 * Draws small UI scenes in a hidden 200 by 200 window and judges them by the pixels of a
 * screenshot. Tests build canvases with NewCanvas and graphics with Box, then call Frame, which
 * pumps events, steps the engine and keeps the picture. At, Is, Any and Ink read that kept
 * picture, so they need a Frame first, and another one after each change to the scene. The last
 * test goes the other way: it pushes SDL events and reads the engine's input.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/app/application.h"
#include "platform/core/scene_object.h"
#include "platform/frontend/window.h"
#include "platform/input/input.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/shadow.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "xvfb_display.h"

using platform::Color;
using platform::Color32;
using platform::Rect;
using platform::SceneObject;
using platform::Vector2;
using platform::frontend::Window;
using platform::testing::TestEngine;
using namespace platform::ui;

namespace {

// Pure channels lie far apart, so the tolerance in Is cannot take one of these colours for
// another.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

struct WindowTest : ::testing::Test {
    std::unique_ptr<TestEngine> t;
    std::unique_ptr<Window> window;
    std::shared_ptr<platform::Texture2D> shot;

    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        t = std::make_unique<TestEngine>();
        window = std::make_unique<Window>(t->engine(), tests::HiddenWindow(200, 200));
        // A fatal failure in SetUp makes the test framework skip the test body but still run
        // TearDown, which therefore has to cope with pointers never set.
        ASSERT_TRUE(window->ok()) << window->error();
    }
    void TearDown() override {
        // The window was built on the engine, so it has to go first.
        window.reset();
        t.reset();
    }

    SceneObject* NewCanvas(int sortingOrder) {
        SceneObject* o = t->engine().CreateObject("Canvas");
        o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // Adds an Image unless the caller names another graphic. The position is the offset of the
    // box's centre from its parent's centre: {0, 40} with size {100, 20} on a canvas covers x 50
    // to 150 and y 130 to 150 of the screen.
    template <typename G = Image>
    G* Box(SceneObject* parent, Vector2 position, Vector2 size, Color color) {
        SceneObject* o = t->engine().CreateObject("Box", parent);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(position);
        auto* g = o->AddComponent<G>();
        g->SetColor(color);
        return g;
    }
    // Draws one frame and keeps its pixels.
    void Frame() {
        // Pumping comes before the step, so events pushed by a test reach the engine in this same
        // frame.
        window->PumpEvents();
        t->Step();
        shot = window->Screenshot();
        ASSERT_TRUE(shot);
    }
    // The pixel at screen point (x, y), origin at the bottom left.
    Color32 At(int x, int y) const { return shot->GetPixel32(x, y); }
    // Each channel may be off by up to 7, which allows for rounding in drawing; alpha is ignored.
    static bool Is(Color32 c, Color want) {
        const Color32 w(want);
        return std::abs(c.r - w.r) < 8 && std::abs(c.g - w.g) < 8 && std::abs(c.b - w.b) < 8;
    }
    // Whether any pixel of the screen rect is near `want`.
    bool Any(const Rect& r, Color want) const {
        // The edges are cut to whole pixels and the far edge is left out, so a rect of width 1 at
        // x 70 tests column 70 alone. Points off the screen are skipped.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                if (x >= 0 && y >= 0 && x < shot->width() && y < shot->height() && Is(At(x, y), want)) return true;
            }
        }
        return false;
    }
    // Whether any pixel of the screen rect differs from the background.
    bool Ink(const Rect& r) const {
        // The lower left pixel stands for the background, so a scene that uses Ink must leave that
        // corner empty. The comparison is exact, so even a faint anti-aliased edge counts as ink.
        const Color32 background = At(0, 0);
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                if (x < 0 || y < 0 || x >= shot->width() || y >= shot->height()) continue;
                const Color32 c = At(x, y);
                if (c.r != background.r || c.g != background.g || c.b != background.b) return true;
            }
        }
        return false;
    }
};

TEST_F(WindowTest, TheWindowDrivesTheScreenSizeAndOrientation) {
    EXPECT_EQ(platform::Screen::width(), 200);
    EXPECT_EQ(platform::Screen::height(), 200);
    // A square window counts as portrait.
    EXPECT_EQ(platform::Screen::orientation(), platform::ScreenOrientation::Portrait);
    EXPECT_EQ(platform::Screen::safeArea().width, 200);
}

TEST_F(WindowTest, CanvasesDrawBySortingOrder) {
    auto* low = NewCanvas(0);
    auto* high = NewCanvas(5);
    // The red box is made before the blue one, so drawing in order of creation would leave blue on
    // top.
    Box(high, {0, 0}, {100, 100}, kRed);
    Box(low, {0, 0}, {100, 100}, kBlue);
    Frame();
    EXPECT_TRUE(Is(At(100, 100), kRed));
    // Below the other canvas's 0, so the order flips on the next frame.
    high->GetComponent<Canvas>()->sortingOrder = -1;
    Frame();
    EXPECT_TRUE(Is(At(100, 100), kBlue));
    // Within a canvas, later siblings draw over earlier ones.
    Box(low, {0, 0}, {20, 20}, kGreen);
    Frame();
    EXPECT_TRUE(Is(At(100, 100), kGreen));
    // The green box covers y 90 to 110 only, so at 125 the blue one below it must show.
    EXPECT_TRUE(Is(At(100, 125), kBlue));
}

TEST_F(WindowTest, MasksClipTheirChildren) {
    auto* canvas = NewCanvas(0);
    // The mask covers x 30 to 70 and y 80 to 120, while its child would cover x 5 to 95 and y 55
    // to 145. The strip tested for ink, y 125 to 135, is inside the child but above the mask. The
    // second pair is the same, 100 to the right.
    auto* maskImage = Box(canvas, {-50, 0}, {40, 40}, kBlue);
    auto* mask = maskImage->sceneObject().AddComponent<Mask>();
    Box(&maskImage->sceneObject(), {0, 0}, {90, 90}, kGreen);
    auto* rectMask = Box(canvas, {50, 0}, {40, 40}, kBlue);
    rectMask->sceneObject().AddComponent<RectMask2D>();
    Box(&rectMask->sceneObject(), {0, 0}, {90, 90}, kRed);
    Frame();
    EXPECT_TRUE(Is(At(50, 100), kGreen));   // inside the stencil mask
    EXPECT_FALSE(Ink({20, 125, 60, 10}));   // the child's rest is clipped
    EXPECT_TRUE(Is(At(150, 100), kRed));    // inside the rect mask
    EXPECT_FALSE(Ink({120, 125, 60, 10}));
    // A hidden mask graphic still clips; a disabled mask lets the child through.
    mask->showMaskGraphic = false;
    Frame();
    EXPECT_TRUE(Is(At(50, 100), kGreen));
    mask->SetEnabled(false);
    Frame();
    // Height 135 is outside the mask but inside the child, so green here means that nothing clips
    // any more.
    EXPECT_TRUE(Is(At(50, 135), kGreen));
}

TEST_F(WindowTest, FilledImagesShowTheirShareAndMaterialsTintAndMask) {
    auto* canvas = NewCanvas(0);
    auto* bar = Box(canvas, {0, 40}, {100, 20}, kGreen);
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    // A quarter of the bar's 100 pixels, x 50 to 75, is filled; the ink check starts at 80 to stay
    // clear of the edge.
    bar->SetFillAmount(0.25f);
    auto* tinted = Box(canvas, {0, -40}, {100, 20}, Color(1, 1, 1, 1));
    auto material = std::make_shared<platform::Material>("UI/Default");
    // The image itself is white, so the blue seen below can come only from the material's tint.
    material->SetColor("_TintColor", kBlue);
    auto alpha = std::make_shared<platform::Texture2D>(2, 1);
    alpha->SetPixel(0, 0, Color(1, 1, 1, 0));  // the left half transparent
    alpha->SetPixel(1, 0, Color(1, 1, 1, 1));
    // Point filtering keeps the cut sharp at the middle, x 100; blending the two texels would let
    // colour into the strip up to x 95 that must stay empty.
    alpha->filterMode = platform::FilterMode::Point;
    alpha->Apply();
    material->SetTexture("_MaskTex", alpha);
    tinted->SetMaterial(material);
    Frame();
    EXPECT_TRUE(Is(At(60, 140), kGreen));
    EXPECT_FALSE(Ink({80, 132, 65, 16}));
    EXPECT_TRUE(Is(At(130, 60), kBlue));
    EXPECT_FALSE(Ink({55, 52, 40, 16}));
}

TEST_F(WindowTest, TextsWithNonAsciiLettersDrawWrapAndAlign) {
    ASSERT_TRUE(TextLayout::FontAvailable(FontStyle::Normal));
    auto* canvas = NewCanvas(0);
    auto* text = Box<Text>(canvas, {0, 0}, {180, 100}, Color(1, 1, 1, 1));
    text->SetFontSize(20);
    text->SetText("Höchste Höhe: ÄÖÜ ßéñ");
    text->SetAlignment(TextAnchor::UpperRight);
    Frame();
    // Repeats the layout with the drawn text's own settings and rect, so the line boxes can be
    // looked up in the picture. They are relative to the rect's centre, so adding 100 gives screen
    // points.
    const auto layout = TextLayout::Layout(text->text(), TextSettings::Of(*text), text->rectTransform()->rect());
    ASSERT_EQ(layout.lines.size(), 2u);  // wrapped at a blank
    // Screen rects of the lines: the rect's centre is the screen's.
    for (const Rect& line : layout.lines) {
        // The rect is 180 wide, so its right edge lies 90 from the centre.
        EXPECT_NEAR(line.x + line.width, 90, 0.5f);  // right aligned
        EXPECT_TRUE(Ink({100 + line.x, 100 + line.y, line.width, line.height}));
    }
    // The strip ends where the last line's box begins, which keeps the check valid whatever the
    // font's line height.
    EXPECT_FALSE(Ink({10, 50, 40, 100 + layout.lines.back().y - 50}));  // the rect's lower left stays empty
    // The umlaut's dots are drawn: every letter of the glyph list has a glyph of the font.
    for (const auto& g : layout.glyphs) EXPECT_NE(g.glyphIndex, 0u) << g.codepoint;
}

TEST_F(WindowTest, GlyphsOfOtherScriptsDrawFromTheFallbackFontsAndUnknownOnesAreCounted) {
    auto* canvas = NewCanvas(0);
    auto* japanese = Box<Text>(canvas, {0, 50}, {180, 40}, Color(1, 1, 1, 1));
    japanese->SetFontSize(24);
    japanese->SetText("ロケット");
    auto* thai = Box<Text>(canvas, {0, 0}, {180, 40}, Color(1, 1, 1, 1));
    thai->SetFontSize(24);
    thai->SetText("จรวด");
    Frame();
    EXPECT_EQ(window->renderer()->missingGlyphs(), 0);
    EXPECT_TRUE(Ink({10, 130, 180, 40}));
    EXPECT_TRUE(Ink({10, 80, 180, 40}));
    // A private-use character no font holds: drawn as the box, and counted once per drawing.
    thai->SetText("a\xF4\x8F\xBF\xBD");
    Frame();
    EXPECT_EQ(window->renderer()->missingGlyphs(), 1);
    // The scene is unchanged, but the count is not cleared between frames, so the same character
    // raises it from 1 to 2.
    Frame();
    EXPECT_EQ(window->renderer()->missingGlyphs(), 2);
}

TEST_F(WindowTest, TextsDrawTheirRunsColoursAndSizesAndTheirMeshEffects) {
    ASSERT_TRUE(TextLayout::FontAvailable(FontStyle::Bold));
    auto* canvas = NewCanvas(0);
    // Left half: "<color>" runs in red and blue; right half: one "I" ten times the text's size.
    auto* runs = Box<Text>(canvas, {-50, 50}, {100, 100}, Color(1, 1, 1, 1));
    runs->SetFontSize(30);
    runs->SetText("<b><color=#ff0000>II</color><color=blue>II</color></b>");
    auto* sized = Box<Text>(canvas, {50, 0}, {100, 200}, Color(1, 1, 1, 1));
    sized->SetFontSize(10);
    sized->SetText("<size=100>I</size>");
    Frame();
    const auto layout = TextLayout::Layout(runs->text(), TextSettings::Of(*runs), runs->rectTransform()->rect());
    ASSERT_EQ(layout.glyphs.size(), 4u);
    // The tags yield no glyphs, so of the four letters index 2 is the first blue one. Glyph
    // positions count from the rect's centre, which is at screen x 50.
    const float split = 50 + layout.glyphs[2].x;  // screen x where the blue run starts
    EXPECT_TRUE(Any({0, 100, split, 100}, kRed));
    EXPECT_FALSE(Any({0, 100, split, 100}, kBlue));
    EXPECT_TRUE(Any({split, 100, 100 - split, 100}, kBlue));
    EXPECT_FALSE(Any({split, 100, 100 - split, 100}, kRed));
    // The tall "I" reaches far below the top line of a 10-point text.
    EXPECT_TRUE(Ink({100, 110, 100, 60}));

    // Effects: a red shadow below right, a green outline around.
    auto* plain = Box<Text>(canvas, {0, -60}, {60, 60}, Color(1, 1, 1, 1));
    plain->SetFontSize(40);
    plain->SetText("I");
    plain->SetAlignment(TextAnchor::MiddleCenter);
    Frame();
    // The columns of the glyph's box where a colour shows.
    auto columns = [&](Color want) {
        std::vector<int> found;
        for (int x = 70; x < 130; ++x) {
            if (Any({static_cast<float>(x), 10, 1, 60}, want)) found.push_back(x);
        }
        return found;
    };
    // Taken before any effect is added, as the measure for both the shadow and the outline.
    const auto white = columns(Color(1, 1, 1, 1));
    ASSERT_FALSE(white.empty());
    auto* shadow = plain->sceneObject().AddComponent<platform::ui::Shadow>();
    shadow->SetEffectColor(kRed);
    shadow->SetEffectDistance({6, -6});
    Frame();
    const auto red = columns(kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GT(red.back(), white.back());        // moved right
    EXPECT_EQ(columns(Color(1, 1, 1, 1)), white);  // the glyph stays on top
    // The shadow has to go before the outline is drawn; the check for no red columns shows that it
    // did.
    t->engine().Destroy(shadow);
    auto* outline = plain->sceneObject().AddComponent<platform::ui::Outline>();
    outline->SetEffectColor(kGreen);
    outline->SetEffectDistance({3, 3});
    Frame();
    EXPECT_TRUE(columns(kRed).empty());
    const auto green = columns(kGreen);
    ASSERT_FALSE(green.empty());
    EXPECT_LT(green.front(), white.front());  // on both sides of the stem
    EXPECT_GT(green.back(), white.back());
}

TEST_F(WindowTest, MouseAndKeysBecomeTheEnginesTouchesAndKeys) {
    auto& input = platform::Input::service();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 30;
    e.button.y = 50;
    // SDL copies the event into its queue, so the click and the key both wait there and reach the
    // engine in one Frame.
    SDL_PushEvent(&e);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, platform::TouchPhase::Began);
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.x, 30);
    // The window is 200 high and SDL counts from the top, so 50 becomes 200 - 50 = 150.
    EXPECT_FLOAT_EQ(input.GetTouch(0).position.y, 150);
    EXPECT_TRUE(input.GetKeyDown(platform::KeyCode::Escape));
    // One click arrives twice, as a touch and as the Mouse0 key.
    EXPECT_TRUE(input.GetKeyDown(platform::KeyCode::Mouse0));
}

}  // namespace
