// Screenshots of the game's screens in the window, compared with the reference PNGs in
// tests/frontend/references/ (mean channel difference at most 2/255, no channel off by more
// than 32/255). tools/make_references.sh remakes the references (TR_REMAKE_REFERENCES=1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/global.h"
#include "platform/frontend/window.h"
#include "platform/scenes/scene_manager.h"
#include "platform/testing/test_engine.h"
#include "run/game_components.h"
#include "services/ad_configuration.h"
#include "xvfb_display.h"

using platform::frontend::Window;
using platform::testing::TestEngine;

namespace {

std::string ReferencePath(const std::string& name) {
    return std::string(TR_SOURCE_DIR) + "/tests/frontend/references/" + name + ".png";
}

// Compares a screenshot with its reference, or remakes the reference when asked to.
void ExpectLikeReference(const Window& window, const std::string& name) {
    const auto shot = window.Screenshot();
    ASSERT_TRUE(shot);
    const std::string path = ReferencePath(name);
    const char* remake = std::getenv("TR_REMAKE_REFERENCES");
    if (remake && std::string(remake) == "1") {
        ASSERT_TRUE(window.SaveScreenshot(path)) << path;
        std::printf("remade %s\n", path.c_str());
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no reference " << path << " (tools/make_references.sh makes it)";
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    platform::Texture2D reference;
    ASSERT_TRUE(reference.LoadImage(bytes));
    ASSERT_EQ(reference.width(), shot->width());
    ASSERT_EQ(reference.height(), shot->height());
    const auto want = reference.GetPixels32();
    const auto got = shot->GetPixels32();
    double sum = 0;
    int worst = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int d[3] = {std::abs(want[i].r - got[i].r), std::abs(want[i].g - got[i].g), std::abs(want[i].b - got[i].b)};
        for (int v : d) {
            sum += v;
            worst = std::max(worst, v);
        }
    }
    const double mean = sum / (3.0 * static_cast<double>(want.size()));
    if (mean > 2.0 || worst > 32) {
        const std::string actual = std::string(TR_TEST_OUTPUT_DIR) + "/" + name + "-actual.png";
        window.SaveScreenshot(actual);
        ADD_FAILURE() << name << ": mean difference " << mean << "/255, largest " << worst << "/255; this frame is "
                      << actual;
    }
}

struct ScreenshotTest : ::testing::Test {
    std::unique_ptr<TestEngine> t;
    std::unique_ptr<Window> window;

    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
        t = std::make_unique<TestEngine>();
        RegisterGameComponents();
        window = std::make_unique<Window>(t->engine(), tests::HiddenWindow());
        ASSERT_TRUE(window->ok()) << window->error();
    }
    void TearDown() override {
        window.reset();
        t.reset();
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
    }
};

TEST_F(ScreenshotTest, TheSplash) {
    ASSERT_TRUE(platform::SceneManager::Current().LoadScene(0));
    t->Step(30);
    EXPECT_EQ(platform::SceneManager::Current().activeScene().name, "Splash");
    ExpectLikeReference(*window, "splash");
}

}  // namespace
