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
#include "reference_image.h"
#include "xvfb_display.h"

using platform::frontend::Window;
using platform::testing::TestEngine;

namespace {

// Compares a screenshot with its reference, or remakes the reference when asked to.
void ExpectLikeReference(const Window& window, const std::string& name) {
    const auto shot = window.Screenshot();
    ASSERT_TRUE(shot);
    tests::ExpectLikeReferenceImage(*shot, name);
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
