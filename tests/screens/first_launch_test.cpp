// The first launch: the pilot choice with its celebration and the screen that follows it, and
// the intro comic's timeline, pilot variant, Skip and frame loop.
#include <string>
#include <vector>

#include "platform/prefs/player_prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/sdk/sdk_log.h"
#include "run/game_data.h"
#include "screens/comic_image_loader.h"
#include "screens_support.h"
#include "services/age_entry.h"
#include "services/analytics.h"
#include "foundation/translation.h"
#include "ui_toolkit/tweens.h"

using platform::sdk::SdkLog;

namespace {

// Collects one argument of each logged call of `event`, in the order of the calls. Comparing the
// result with a one-element list therefore also proves that the event was sent exactly once,
// provided the log was cleared beforehand.
std::vector<std::string> EventArgs(const char* event, const char* arg) {
    std::vector<std::string> out;
    for (auto& c : SdkLog::Calls("engine-analytics")) {
        if (c.Arg("event") == event) out.push_back(c.Arg(arg));
    }
    return out;
}

struct CharacterSelectTest : screens_test::MainFixture {
    CharacterSelectScreen* screen() { return UIScreenManager::Get<CharacterSelectScreen>(); }
    // The celebration's length from the diorama's tweens.
    double Celebration() {
        auto* s = screen();
        // The parts run one after another: the camera move, a short gap, two seconds of
        // celebration and the pedestal's hiding. The first pedestal's tween stands for both.
        return s->cameraTween->duration + 0.05 + 2.0 + s->pedestalHideTweeners[0]->duration;
    }
    // Rounds to the nearest frame at 60 a second. Without the added half, a product such as 5.999
    // would be cut to 5 frames.
    void StepSeconds(double seconds) { t.Step(static_cast<int>(seconds * 60.0 + 0.5)); }
};

TEST_F(CharacterSelectTest, AFreshInstallOpensTheChoiceWithItsDiorama) {
    ASSERT_TRUE(UIScreenManager::IsOnScreen<CharacterSelectScreen>());
    auto* s = screen();
    ASSERT_TRUE(s->diorama);
    EXPECT_TRUE(s->diorama->activeInHierarchy());
    EXPECT_EQ(s->diorama->position(), platform::Vector3(0, 50, -50));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(s->pedestalMovers[i]) << i;
        EXPECT_TRUE(s->pedestalHideTweeners[i]) << i;
        ASSERT_TRUE(s->confetti[i]) << i;
        EXPECT_FALSE(s->confetti[i]->activeSelf());
    }
    ASSERT_TRUE(s->cameraTween);
    // The diorama is shown with a short shadow distance. It has to return to 100 on leaving, or
    // the rest of the game would keep it.
    EXPECT_EQ(platform::QualitySettings::Current().shadowDistance, 10.0f);

    // Left without a choice, the diorama and its camera go too.
    manager->OpenMainMenu();
    t.Step(2);
    EXPECT_FALSE(s->diorama->activeInHierarchy());
    EXPECT_EQ(platform::QualitySettings::Current().shadowDistance, 100.0f);
}

// What follows the celebration: the pause during a run, the comic before the first completed
// run, else the main menu; the choice is stored before the celebration starts.
TEST_F(CharacterSelectTest, TheCelebrationEndsOnTheScreenOfTheNextScreenTable) {
    struct Case {
        const char* name;
        bool duringRun;
        int runsCompleted;
        bool tavik;
        const std::type_info& next;
    };
    const Case cases[] = {
        {"first launch, Zelka", false, 0, false, typeid(MotionComicScreen)},
        {"a completed run, Zelka", false, 1, false, typeid(MenuScreen)},
        {"after a factory reset, Tavik", false, 0, true, typeid(MotionComicScreen)},
        // Last: the run stays under way.
        {"from the pause, Tavik", true, 3, true, typeid(PauseScreen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares the logged events with a single entry, so those of the case before
        // have to go.
        SdkLog::Clear();
        // The key is there from the start, so the Tavik cases show that the choice removes it and
        // does not just leave it unset.
        platform::PlayerPrefs::SetInt("costume_zelka", 1);
        GameData::current->runsCompleted = c.runsCompleted;
        if (c.duringRun) {
            Launch();
            Tap(GameScreen::instance.get(), "PauseButton");
            Tap(UIScreenManager::Get<PauseScreen>(), "Header/Buttons/Characters/Button");
            // Game time stands still during the pause, so the celebration has to advance in
            // unscaled time or it would not end.
            ASSERT_EQ(platform::Time::timeScale(), 0.0);
        } else {
            UIScreenManager::Open<CharacterSelectScreen>();
        }
        ASSERT_TRUE(UIScreenManager::IsOnScreen<CharacterSelectScreen>());
        Tap(screen(), c.tavik ? "Buttons/SelectTavik" : "Buttons/SelectZelka");
        // Read before any frame is stepped, so the choice is stored by the press itself and
        // survives a celebration that is cut short.
        EXPECT_EQ(platform::PlayerPrefs::HasKey("costume_zelka"), !c.tavik);
        EXPECT_EQ(EventArgs("GenderSelection", "type"), std::vector<std::string>{c.tavik ? "s:Tavik" : "s:Zelka"});
        const double length = Celebration();
        // Checks 0.1 s before the computed end and, after the next step of 0.2 s, 0.1 s past it.
        StepSeconds(length - 0.1);
        EXPECT_TRUE(UIScreenManager::IsOnScreen<CharacterSelectScreen>());
        // Slot 0 holds Tavik's confetti and slot 1 Zelka's.
        EXPECT_TRUE(screen()->confetti[c.tavik ? 0 : 1]->activeSelf());
        EXPECT_EQ(platform::QualitySettings::Current().shadowDistance, 10.0f);
        StepSeconds(0.2);
        UIScreen* now = UIScreenManager::currentScreen();
        ASSERT_TRUE(now);
        // typeid of the dereferenced pointer gives the screen's actual class and throws on null,
        // hence the ASSERT before it.
        EXPECT_EQ(typeid(*now), c.next) << now->screenName();
        EXPECT_FALSE(screen()->diorama->activeSelf());
        EXPECT_EQ(platform::QualitySettings::Current().shadowDistance, 100.0f);
    }
}

TEST_F(CharacterSelectTest, OnlyTheFirstOfTwoQuickPressesCounts) {
    SdkLog::Clear();
    Tap(screen(), "Buttons/SelectZelka");
    t.Step(3);
    // Comes three frames into the celebration. It must neither change the stored pilot nor send a
    // second event.
    Tap(screen(), "Buttons/SelectTavik");
    EXPECT_TRUE(platform::PlayerPrefs::HasKey("costume_zelka"));
    EXPECT_EQ(EventArgs("GenderSelection", "type"), std::vector<std::string>{"s:Zelka"});
    StepSeconds(Celebration() + 0.1);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MotionComicScreen>());
    // A new opening takes a new choice.
    UIScreenManager::Open<CharacterSelectScreen>();
    Tap(screen(), "Buttons/SelectTavik");
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("costume_zelka"));
}

// ---- The age prompt of the splash

struct SplashAgeTest : screens_test::SceneFixture {};

TEST_F(SplashAgeTest, TheSplashAsksTheAgeWithSliderLabelAndDone) {
    Load("Splash");
    ASSERT_TRUE(AgeEntry::CurrentlyShowing());
    AgeEntry* prompt = AgeEntry::instance.get();
    // Looks the text up at each call, so it returns what the prompt shows at that moment.
    auto text = [&](const char* path) { return Find<platform::ui::Text>(prompt, path)->text(); };
    EXPECT_EQ(text("Dialog/Header/Text"), Translation::Get("ageeantry.title"));
    // The comparison above would also hold if both sides gave the raw key, so this makes sure a
    // translation exists.
    EXPECT_NE(text("Dialog/Header/Text"), "ageeantry.title");
    EXPECT_EQ(text("Dialog/Options/0/Text"), Translation::Get("ageeantry.done"));
    EXPECT_EQ(text("Dialog/Content/Text"), "0");
    ASSERT_TRUE(prompt->ageSlider);
    // The 15 set below has to lie within the slider's range.
    EXPECT_GT(prompt->ageSlider->maxValue(), 15.0f);
    // Done stays hidden while the age is still 0, so the prompt cannot be confirmed untouched.
    EXPECT_FALSE(prompt->doneBtn->sceneObject().activeSelf());
    prompt->ageSlider->SetValue(15);
    EXPECT_EQ(text("Dialog/Content/Text"), "15");
    Tap(prompt, "Dialog/Options/0");
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    EXPECT_EQ(AgeEntry::GetPlayerAge(), 15);
}

}  // namespace
