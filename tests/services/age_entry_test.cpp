/*
 * Drives the age prompt from hidden to answered on a hand-built object tree. The fixture clears
 * the stored age, attaches the prompt once its children exist and records the ages announced
 * through onRefresh. The tests open the prompt with TryToShow, choose an age by slider or
 * directly, then confirm or dismiss it, and read the outcome from the preferences, the listener
 * and GetPlayerAge. The preference key, the listener list and the remote configuration are shared
 * between tests and have to be put back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/cloud_settings.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/player_prefs.h"
#include "platform/sdk/remote_config.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "services/age_entry.h"

namespace {

// The prompt as the splash scene holds it: dimmer and dialog with slider, label and Done button.
struct AgePromptTest : ::testing::Test {
    platform::testing::TestEngine t;
    AgeEntry* prompt = nullptr;
    platform::ui::Slider* slider = nullptr;
    platform::ui::Button* done = nullptr;
    platform::ui::Text* label = nullptr;
    std::vector<int> entered;

    platform::SceneObject* Child(platform::SceneObject* parent, const char* name) {
        auto* child = t->CreateObject(name);
        child->SetParent(parent, false);
        return child;
    }
    void SetUp() override {
        platform::PlayerPrefs::DeleteKey(AgeEntry::KEY);
        AgeEntry::onRefresh().Clear();
        auto* root = t->CreateObject("AgePrompt");
        Child(root, "ScreenDimmer")->SetActive(false);
        auto* dialog = Child(root, "Dialog");
        // Dimmer and dialog are both switched off here, yet the first test finds them active, so
        // attaching the prompt must switch them on.
        dialog->SetActive(false);
        Child(Child(dialog, "Header"), "Text")->AddComponent<platform::ui::Text>();
        auto* content = Child(dialog, "Content");
        slider = Child(content, "Slider")->AddComponent<platform::ui::Slider>();
        slider->SetMaxValue(99);
        label = Child(content, "Text")->AddComponent<platform::ui::Text>();
        Child(content, "Text2")->AddComponent<platform::ui::Text>();
        auto* button = Child(Child(dialog, "Options"), "0");
        done = button->AddComponent<platform::ui::Button>();
        Child(button, "Text")->AddComponent<platform::ui::Text>();
        prompt = root->AddComponent<AgeEntry>();
        // The listener captures the fixture, so TearDown has to clear the list before the fixture
        // is destroyed. Added last, it records only what is announced after setup.
        AgeEntry::onRefresh().Add([this](int age) { entered.push_back(age); });
    }
    void TearDown() override {
        AgeEntry::onRefresh().Clear();
        platform::PlayerPrefs::DeleteKey(AgeEntry::KEY);
    }
};

}  // namespace

TEST_F(AgePromptTest, ThePromptStartsHiddenWithItsDimmerAndDialogReady) {
    EXPECT_EQ(AgeEntry::instance.get(), prompt);
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    EXPECT_TRUE(prompt->sceneObject().Find("Dialog")->activeSelf());
    EXPECT_TRUE(prompt->sceneObject().Find("ScreenDimmer")->activeSelf());
}

TEST_F(AgePromptTest, TheSliderChoosesTheAgeAndDoneStoresItAndCloses) {
    ASSERT_TRUE(AgeEntry::TryToShow());
    EXPECT_TRUE(AgeEntry::CurrentlyShowing());
    EXPECT_EQ(label->text(), "0");
    EXPECT_FALSE(done->sceneObject().activeSelf()) << "no Done at age 0";
    prompt->DonePressed();
    EXPECT_TRUE(AgeEntry::CurrentlyShowing()) << "Done does nothing at 0";

    // The fraction is cut off, not rounded: 15.7 gives 15, where rounding would give 16.
    slider->SetValue(15.7f);
    EXPECT_EQ(prompt->age, 15);
    EXPECT_EQ(label->text(), "15");
    EXPECT_TRUE(done->sceneObject().activeSelf());
    EXPECT_TRUE(done->Press());
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    EXPECT_EQ(platform::PlayerPrefs::GetInt(AgeEntry::KEY), 15);
    EXPECT_EQ(entered, (std::vector<int>{15}));
    EXPECT_EQ(AgeEntry::GetPlayerAge(), 15);
}

TEST_F(AgePromptTest, AStoredAgeOrTheRemoteSwitchKeepsThePromptAway) {
    platform::PlayerPrefs::SetInt(AgeEntry::KEY, 12);
    EXPECT_FALSE(AgeEntry::TryToShow());
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    // The age was stored after the prompt was attached, yet the field holds it once TryToShow has
    // refused.
    EXPECT_EQ(prompt->age, 12);
    EXPECT_TRUE(AgeEntry::IsAgeRestricted(AgeEntry::GetPlayerAge()));

    // With the stored age gone, only the remote switch is left to hold the prompt back.
    platform::PlayerPrefs::DeleteKey(AgeEntry::KEY);
    auto& config = platform::sdk::RemoteConfig::DefaultInstance();
    config.SetDefaults({{"ask_for_age__android", "false"}});
    EXPECT_FALSE(AgeEntry::TryToShow());
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    // DefaultInstance is shared by the whole process, so the switch must not stay off for later
    // tests.
    config.SetDefaults({});
}

TEST_F(AgePromptTest, ClosingWithoutAnAgeStoresNothing) {
    ASSERT_TRUE(AgeEntry::TryToShow());
    prompt->Dismiss();
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    EXPECT_EQ(AgeEntry::GetPlayerAge(), 0);
    EXPECT_TRUE(entered.empty());
}

TEST_F(AgePromptTest, ACallbackGivenToGetPlayerAgeHearsTheAnswer) {
    int heard = -1;
    // Nothing is stored yet, so the call returns 0 at once and the callback is kept until Done is
    // pressed. Starting heard at -1 tells "not called" from an age of 0.
    EXPECT_EQ(AgeEntry::GetPlayerAge([&](int age) { heard = age; }), 0);
    ASSERT_TRUE(AgeEntry::TryToShow());
    // Setting the field directly bypasses the slider; Done reads the age from here.
    prompt->age = 30;
    prompt->DonePressed();
    EXPECT_EQ(heard, 30);
}
