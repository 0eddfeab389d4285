// The main menu drawn in the window in languages of other scripts: every character of its texts
// comes from some font (the renderer finds no glyph missing). The frames are saved beside the
// test program as "menu-<code>.png" for a look.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/locale_env.h"
#include "foundation/translation.h"
#include "platform/frontend/window.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "run/game_data.h"
#include "run/run_loop_support.h"
#include "run/tumbo_rocket_global.h"
#include "screens/menu_screen.h"
#include "xvfb_display.h"

namespace {

struct Language {
    const char* lang;  // the device locale
    const char* code;  // the language the game picks
};

class TranslatedMenuTest : public run_test::RunLoopFixture, public ::testing::WithParamInterface<Language> {
public:
    void SetUp() override {
        TR_REQUIRE_DISPLAY();
        env = std::make_unique<LocaleEnv>(GetParam().lang);
        run_test::RunLoopFixture::SetUp();
        // As after the splash: the application object exists when "Main" loads.
        TumboRocketGlobal::Create();
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Main"));
        t.Step(2);
    }
    void TearDown() override {
        window.reset();
        run_test::RunLoopFixture::TearDown();
        env.reset();
        platform::ui::TextLayout::SetLanguage("en");
    }

    std::unique_ptr<LocaleEnv> env;
    std::unique_ptr<platform::frontend::Window> window;
};

TEST_P(TranslatedMenuTest, EveryCharacterOfTheMenuHasAGlyph) {
    ASSERT_EQ(Translation::Language(), GetParam().code);
    window = std::make_unique<platform::frontend::Window>(t.engine(), tests::HiddenWindow());
    ASSERT_TRUE(window->ok()) << window->error();
    // A new save opens the character choice: the menu is opened as for a returning player high
    // enough to see every button and the offer, with the world reset behind it.
    GameData::SetGreatestHeightReached(600);
    ASSERT_TRUE(GameManager::instance.get());
    GameManager::instance->OpenMainMenu();
    t.Step(60);
    ASSERT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    // The menu's labels show the language's texts.
    int translated = 0;
    for (auto* text : UIScreenManager::Get<MenuScreen>()->sceneObject().GetComponentsInChildren<platform::ui::Text>()) {
        if (text->text() == Translation::Get("mainscreen.play")) ++translated;
    }
    EXPECT_GT(translated, 0);
    EXPECT_NE(Translation::Get("mainscreen.play"), "Play");

    ASSERT_TRUE(window->renderer());
    EXPECT_GT(window->renderer()->drawCalls(), 0);
    EXPECT_EQ(window->renderer()->missingGlyphs(), 0);
    const std::string shot = std::string(TR_TEST_OUTPUT_DIR) + "/menu-" + GetParam().code + ".png";
    EXPECT_TRUE(window->SaveScreenshot(shot)) << shot;
}

INSTANTIATE_TEST_SUITE_P(Scripts, TranslatedMenuTest,
                         ::testing::Values(Language{"ja_JP.UTF-8", "ja"}, Language{"th_TH.UTF-8", "th"}),
                         [](const auto& info) { return std::string(info.param.code); });

}  // namespace
