// Screenshots of the game's screens in the window, compared with the reference PNGs in
// tests/frontend/references/ (mean channel difference at most 2/255, no channel off by more
// than 32/255). tools/make_references.sh remakes the references (TR_REMAKE_REFERENCES=1).
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/global.h"
#include "foundation/quibix_extensions.h"
#include "platform/frontend/window.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scenes/scene_manager.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/rect_transform.h"
#include "run/game_components.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"
#include "screens/game_screens.h"
#include "services/ad_configuration.h"
#include "services/age_entry.h"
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
    // A returning player: the data folder holds an age, a best height and one completed run, so
    // the splash asks nothing and "Main" opens the menu.
    void ReturningPlayerAtTheMenu() {
        GameData::ResetForTests();  // the save path of this test's data folder
        platform::PlayerPrefs::SetInt(AgeEntry::KEY, 30);
        ASSERT_TRUE(platform::PlayerPrefs::Save());
        GameData::Load();  // a new record
        GameData::SetGreatestHeightReached(120);
        GameData::CompleteRun(120);
        ASSERT_TRUE(GameData::Save(true));
        GameData::ResetForTests();
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene(0));
        t->Step(600);
        ASSERT_EQ(platform::SceneManager::Current().activeScene().name, "Main");
        ASSERT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    }
    // A left click at window point (x, y), pressed in one frame and released in the next.
    void Click(int x, int y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            ASSERT_TRUE(window->PumpEvents());
            t->Step();
        }
        t->Step(2);
    }
    void TearDown() override {
        window.reset();
        t.reset();
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
        GameData::ResetForTests();
    }
};

TEST_F(ScreenshotTest, TheSplash) {
    ASSERT_TRUE(platform::SceneManager::Current().LoadScene(0));
    t->Step(30);
    EXPECT_EQ(platform::SceneManager::Current().activeScene().name, "Splash");
    ExpectLikeReference(*window, "splash");
}

TEST_F(ScreenshotTest, TheMainMenu) {
    ReturningPlayerAtTheMenu();
    ExpectLikeReference(*window, "main-menu");
}

TEST_F(ScreenshotTest, AClickOnPlayStartsARun) {
    ReturningPlayerAtTheMenu();
    GameManager* manager = GameManager::instance.get();
    ASSERT_TRUE(manager);
    auto* play = QuibixExtensions::FindDescendant(&UIScreenManager::Get<MenuScreen>()->sceneObject(), "Navigation/PlayButton");
    ASSERT_TRUE(play);
    // The button's centre in window coordinates (origin at the top left; one pixel a point here).
    const auto corners = play->GetComponent<platform::ui::RectTransform>()->GetWorldCorners();
    const int x = static_cast<int>((corners[0].x + corners[2].x) / 2);
    const int y = window->height() - static_cast<int>((corners[0].y + corners[2].y) / 2);
    // A click elsewhere starts nothing.
    Click(x, window->height() - 20);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    Click(x, y);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    t->StepSeconds(3);
    EXPECT_TRUE(manager->gamePlaying);
    ASSERT_TRUE(manager->currentRocket.get());
    EXPECT_EQ(manager->currentRocket->activeState, RocketState::Flying);
}

}  // namespace
