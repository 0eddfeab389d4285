// The item preview drawn by the window's renderer: the rocket of a costume fills the middle of a
// transparent picture, standing upright, its edges anti-aliased.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/frontend/window.h"
#include "platform/resources/resources.h"
#include "reference_image.h"
#include "run/run_loop_support.h"
#include "screens/item_preview.h"
#include "xvfb_display.h"

namespace {

struct PreviewInWindowTest : run_test::RunLoopFixture {
    std::unique_ptr<platform::frontend::Window> window;
    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        RunLoopFixture::SetUp();
        ItemPreviewSystem::ResetForTests();
        window = std::make_unique<platform::frontend::Window>(t.engine(), tests::HiddenWindow(64, 64));
        ASSERT_TRUE(window->ok()) << window->error();
        ASSERT_TRUE(platform::Instantiate(t.engine(), *platform::Resources::LoadTemplate("TumboRocket/ItemPreview")));
    }
    void TearDown() override {
        window.reset();
        ItemPreviewSystem::ResetForTests();
        RunLoopFixture::TearDown();
    }
};

TEST_F(PreviewInWindowTest, TheRocketFillsTheMiddleOfATransparentPicture) {
    ItemPreviewSystem* system = ItemPreviewSystem::instance.get();
    ASSERT_TRUE(system);
    const auto bytes = system->CreateItemTextureBytes(ItemPreviewSystem::ItemType::Rocket, 0, -1, 128, 128);
    platform::Texture2D picture;
    ASSERT_TRUE(picture.LoadImage(bytes));
    ASSERT_EQ(picture.width(), 128);
    ASSERT_EQ(picture.height(), 128);
    if (const char* out = std::getenv("TR_PREVIEW_OUT")) tests::WritePng(picture, out);

    // The opaque pixels: their box, and the body's light grey in the middle.
    int x0 = 128, x1 = -1, y0 = 128, y1 = -1, partial = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const int alpha = picture.GetPixel32(x, y).a;
            partial += alpha > 0 && alpha < 255;
            if (alpha < 128) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    ASSERT_GE(x1, 0) << "no rocket in the picture";
    EXPECT_GT(partial, 20) << "the edges are not anti-aliased";
    EXPECT_EQ(picture.GetPixel32(0, 0).a, 0);
    EXPECT_EQ(picture.GetPixel32(127, 127).a, 0);
    // Framed to fill the picture's height less the edge, and standing upright: taller than wide.
    EXPECT_GT(y1 - y0, 90);
    EXPECT_GT(y1 - y0, 2 * (x1 - x0));
    EXPECT_NEAR((x0 + x1) / 2, 64, 6);
    const auto body = picture.GetPixel32(64, (y0 + y1) / 2);
    EXPECT_EQ(body.a, 255);
    EXPECT_GT(body.r, 120);
    EXPECT_NEAR(body.r, body.g, 12);
    EXPECT_GE(body.b + 4, body.r);
}

}  // namespace
