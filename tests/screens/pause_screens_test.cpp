// Pause on "Main"; settings, credits and the tab bar on "Showcase".
#include "foundation/global.h"
#include "foundation/translation.h"
#include "foundation/translation_text.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/toggle.h"
#include "run/object_pool.h"
#include "run/game_data.h"
#include "screens_support.h"

namespace {

// Checks what pausing freezes, what leaving the pause screen restores, and how settings, credits
// and the tab bar lead to one another. PauseTest launches a run on "Main" and pauses it through
// the real button, so its tests start with time stopped. ShowcaseTest loads a scene without a game
// manager, where opening settings leaves time running. SceneTextsTest loads both scenes in turn
// and compares their labels with the translation table.
struct PauseTest : screens_test::MainFixture {
    PauseScreen* pause() { return UIScreenManager::Get<PauseScreen>(); }
    bool coinsInFlightShown() { return PersistentUIScreen::instance->blingPool->sceneObject().activeSelf(); }
    // Returns void because a fatal ASSERT needs that. Such a failure ends this helper, not the
    // calling test.
    void Pause() {
        Launch();
        Tap(GameScreen::instance.get(), "PauseButton");
        ASSERT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
    }
};

TEST_F(PauseTest, PauseStopsGameTimeAndHidesTheCoinsInFlightUntilResume) {
    Pause();
    EXPECT_EQ(platform::Time::timeScale(), 0.0);
    EXPECT_FALSE(coinsInFlightShown());
    const double gameTime = platform::Time::time();
    const float height = rocket()->height.y;
    // Frames still run while the time scale is 0, so these 30 steps would move the rocket if
    // anything ignored the pause.
    t.Step(30);
    EXPECT_EQ(platform::Time::time(), gameTime);
    EXPECT_EQ(rocket()->height.y, height);
    Tap(pause(), "Navigation/PlayButton");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    EXPECT_EQ(platform::Time::timeScale(), 1.0);
    EXPECT_TRUE(coinsInFlightShown());
    // Game time grows again only with new frames, so the comparison needs steps after the resume.
    t.Step(2);
    EXPECT_GT(platform::Time::time(), gameTime);
}

TEST_F(PauseTest, HomeResumesTimeAndReturnsToTheMenuKeepingTheBank) {
    Pause();
    const int coins = GameData::GetTotalCoinCount();
    Tap(pause(), "Navigation/HomeButton");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    // The time scale is global: if Home left it at 0, the menu and the next run would stand still.
    EXPECT_EQ(platform::Time::timeScale(), 1.0);
    EXPECT_TRUE(coinsInFlightShown());
    EXPECT_EQ(GameData::GetTotalCoinCount(), coins);
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
}

TEST_F(PauseTest, TheSoundAndMusicButtonsTwiceRestoreTheSwitchesAndSlashes) {
    Pause();
    platform::SceneObject* soundSlash = pause()->soundSlash.get();
    platform::SceneObject* musicSlash = pause()->musicSlash.get();
    ASSERT_TRUE(soundSlash && musicSlash);
    // The sound checks below use fixed true and false, so they rely on sound being on at the
    // start.
    ASSERT_TRUE(AudioManager::IsSoundEnabled());
    EXPECT_FALSE(soundSlash->activeSelf());
    Tap(pause(), "Header/Buttons/Sound/Button");
    EXPECT_FALSE(AudioManager::IsSoundEnabled());
    EXPECT_TRUE(soundSlash->activeSelf());
    Tap(pause(), "Header/Buttons/Sound/Button");
    EXPECT_TRUE(AudioManager::IsSoundEnabled());
    EXPECT_FALSE(soundSlash->activeSelf());
    // Music may start either way, so the checks are relative to this value. If it starts on, the
    // first tap turns it off and shows the slash, which makes the slash's state equal to music;
    // the second tap reverses both.
    const bool music = AudioManager::IsMusicEnabled();
    Tap(pause(), "Header/Buttons/Music/Button");
    EXPECT_EQ(AudioManager::IsMusicEnabled(), !music);
    EXPECT_EQ(musicSlash->activeSelf(), music);
    Tap(pause(), "Header/Buttons/Music/Button");
    EXPECT_EQ(AudioManager::IsMusicEnabled(), music);
    EXPECT_EQ(musicSlash->activeSelf(), !music);
}

TEST_F(PauseTest, CharactersKeepTimePausedAndCreditsReturnToPauseOnATap) {
    Pause();
    Tap(pause(), "Header/Buttons/Credits/Button");
    ASSERT_TRUE(UIScreenManager::IsOnScreen<CreditsScreen>());
    EXPECT_EQ(platform::Time::timeScale(), 0.0);
    // The credits read no back key.
    PressBack();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<CreditsScreen>());
    Tap(UIScreenManager::Get<CreditsScreen>(), "Background");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
    Tap(pause(), "Header/Buttons/Characters/Button");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<CharacterSelectScreen>());
    // Going from pause to the characters is not a resume: time stays stopped and the flying coins
    // stay hidden.
    EXPECT_EQ(platform::Time::timeScale(), 0.0);
    EXPECT_FALSE(coinsInFlightShown());
}

TEST_F(PauseTest, TheCreditsTitleIsTranslated) {
    UIScreenManager::Open<CreditsScreen>();
    const std::string credits = UIScreenManager::Get<CreditsScreen>()->targetText->text();
    // The packaged credits carry a title line that has to be replaced, so its raw form must be
    // gone from the text.
    EXPECT_EQ(credits.find(CreditsScreen::kTitleLine), std::string::npos);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(credits.rfind(Translation::Get("credits.title"), 0), 0u) << credits;
}

// The base SetUp has to run before Load, since it prepares the world the scene is loaded into.
struct ShowcaseTest : screens_test::SceneFixture {
    void SetUp() override {
        screens_test::SceneFixture::SetUp();
        Load("Showcase");
    }
    SettingsScreen* settings() { return UIScreenManager::Get<SettingsScreen>(); }
};

TEST_F(ShowcaseTest, SettingsShowTheSwitchesWithoutRunningTheirHandlers) {
    ASSERT_TRUE(UIScreenManager::IsOnScreen<SettingsScreen>());
    // No game manager in this scene: the settings screen pauses nothing.
    EXPECT_EQ(platform::Time::timeScale(), 1.0);
    EXPECT_FALSE(settings()->soundToggle->isOn());
    // The toggle shows the off state: sound_off at 1 means the toggle is on.
    platform::PlayerPrefs::SetInt("sound_off", 1);
    int changes = 0;
    // Counts change events. Filling the toggle from the preference must raise none, or merely
    // opening the screen would run the handler as if the player had switched it.
    settings()->soundToggle->onValueChanged.AddListener([&](bool) { changes++; });
    // Leaving and reopening makes the settings screen read the preference again.
    UIScreenManager::Open<CreditsScreen>();
    UIScreenManager::Open<SettingsScreen>();
    EXPECT_TRUE(settings()->soundToggle->isOn());
    EXPECT_EQ(changes, 0);
    platform::PlayerPrefs::DeleteKey("sound_off");
    EXPECT_EQ(settings()->versionText->text(), Translation::Format("common.version", platform::Application::version()));
}

TEST_F(ShowcaseTest, SettingsCreditsReturnToThePauseScreenOnATap) {
    Tap(settings(), "Panel/Other/Credits");
    ASSERT_TRUE(UIScreenManager::IsOnScreen<CreditsScreen>());
    Tap(UIScreenManager::Get<CreditsScreen>(), "Background");
    // The credits go back to the pause screen even when they were opened from settings.
    EXPECT_TRUE(UIScreenManager::IsOnScreen<PauseScreen>());
}

TEST_F(ShowcaseTest, TheTabBarOpensTheCreditsBehindAFadeAndShowsItsBadges) {
    TabBar* bar = TabBar::instance.get();
    ASSERT_TRUE(bar);
    Tap(bar, "Buttons/TemplateButton");
    t.Step(1);
    ASSERT_TRUE(UIScreenManager::IsOnScreen<CreditsScreen>());
    // The credits are already on screen while the fade is still clearing, so the change itself is
    // hidden behind it.
    EXPECT_TRUE(Fader::instance->fadeInProgress);
    EXPECT_TRUE(Fader::instance->fadeIn);
    // While the credits are open the first button does nothing.
    const int opened = UIScreenManager::Get<CreditsScreen>()->openCount;
    // openCount would rise if this tap opened the credits a second time; it has to stay at the
    // value read above.
    Tap(bar, "Buttons/TemplateButton");
    t.Step(2);
    EXPECT_EQ(UIScreenManager::Get<CreditsScreen>()->openCount, opened);

    // Counts above nine are shortened, so 10 reads "9+", and a count of 0 hides the badge object
    // altogether.
    bar->buttonThree->SetNotificationCount(10);
    EXPECT_EQ(bar->buttonThree->badgeText->text(), "9+");
    EXPECT_TRUE(bar->buttonThree->badgeObject->activeSelf());
    bar->buttonThree->SetNotificationCount(0);
    EXPECT_FALSE(bar->buttonThree->badgeObject->activeSelf());

    TabBar::Hide(false);
    // No step is run after Hide(false), so the alpha and the raycast blocking must change within
    // the call.
    EXPECT_FLOAT_EQ(bar->canvasGroup->alpha, 0.0f);
    EXPECT_FALSE(bar->canvasGroup->blocksRaycasts);
    // 0.5 is a marker that neither Hide nor Show would set here. If the second Hide did any work,
    // the alpha would drop back to 0.
    bar->canvasGroup->alpha = 0.5f;
    TabBar::Hide(false);  // already hidden: nothing
    EXPECT_FLOAT_EQ(bar->canvasGroup->alpha, 0.5f);
    TabBar::Show(false);
    EXPECT_FLOAT_EQ(bar->canvasGroup->alpha, 1.0f);
    EXPECT_TRUE(bar->canvasGroup->blocksRaycasts);
}

}  // namespace

namespace {

// Every label of the screens' scenes reads a key of the English table, and fills from it once the
// application object exists.
struct SceneTextsTest : screens_test::SceneFixture, ::testing::WithParamInterface<const char*> {};

TEST_P(SceneTextsTest, EveryLabelKeyIsInTheEnglishTable) {
    // Created before the scene loads, so the labels find the application object when they fill
    // their text.
    t->CreateObject("Global")->AddComponent<Global>();
    Load(GetParam());
    t.Step(2);
    int labels = 0;
    for (TranslationText* label : t->FindComponents<TranslationText>(true)) {
        labels++;
        EXPECT_TRUE(Translation::Has(label->key)) << label->key;
        // The key is checked for inactive labels too, but the text only where a label is active in
        // the hierarchy and has a target to write to.
        if (label->sceneObject().activeInHierarchy() && label->targetText) {
            EXPECT_EQ(label->targetText->text(), Translation::Get(label->key)) << label->key;
        }
    }
    // Guards against an empty pass: with no labels found, the loop would check nothing and still
    // succeed.
    EXPECT_GT(labels, 10);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneTextsTest, ::testing::Values("Main", "Showcase"));

}  // namespace
