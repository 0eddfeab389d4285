/*
 * Runs the game's start on a test engine: the creation hook that builds the "Global" object and
 * its services, then the splash scene with its age prompt, logo and hand-over to "Main". Much of
 * the state checked is static (the global instance, the advert configuration, the network flag),
 * so the fixture resets it around each test. The tests load a scene or call the hook, step frames,
 * and read the outcome from the objects, the stored preferences and the log of SDK calls. Game
 * components are registered before a scene is loaded.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "foundation/quality_manager.h"
#include "platform/core/scene_object.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scenes/scene_manager.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "platform/testing/test_engine.h"
#include "run/game_components.h"
#include "run/game_manager.h"
#include "run/logo_loader.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "platform/ui/image.h"
#include "run/splash.h"
#include "run/tumbo_rocket_global.h"
#include "services/ad_configuration.h"
#include "services/interstitial_ad.h"
#include "services/ad_mediation.h"
#include "services/age_entry.h"
#include "services/download_cache.h"
#include "services/quibix_messages.h"
#include "services/quibix_attribution.h"
#include "services/quibix_crash_reporter.h"

using platform::sdk::SdkLog;
using platform::testing::TestEngine;

namespace {

struct StartupTest : ::testing::Test {
    TestEngine t;
    std::vector<std::string> loaded;
    void SetUp() override {
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
        // Tests take a true flag as proof that the advert start ran, so it has to begin as false.
        AdMediation::bNetworkStarted = false;
        SdkLog::Clear();
        RegisterGameComponents();
        platform::SceneManager::Current().sceneLoaded.Add(
            [this](const platform::SceneInfo& s) { loaded.push_back(s.name); });
    }
    void TearDown() override {
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
    }
    AgeEntry* Prompt() { return AgeEntry::instance.get(); }
    // Frames until "Main" has loaded, at most `limit` seconds.
    double SecondsUntilMain(double limit) {
        double start = t->time().unscaledTime;
        while (t->time().unscaledTime - start < limit) {
            t.Step();
            if (!loaded.empty() && loaded.back() == "Main") return t->time().unscaledTime - start;
        }
        return -1;
    }
};

}  // namespace

TEST_F(StartupTest, TheCreationHookWiresTheServicesInOrderAndASecondCreateDoesNothing) {
    // With the key deleted, reading 0 below instead of the fallback -1 proves that Create() itself
    // stored the value.
    platform::PlayerPrefs::DeleteKey("sessions");
    TumboRocketGlobal::Create();
    Global* global = Global::instance.get();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->sceneObject().name(), "Global");
    const auto& components = global->sceneObject().components();
    // Stops the test before the indexing below could run past the end. Further components after
    // the fourth are allowed.
    ASSERT_GE(components.size(), 4u);
    EXPECT_NE(dynamic_cast<TumboRocketGlobal*>(components[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<QuibixCrashReporter*>(components[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<QualityManager*>(components[2].get()), nullptr);
    EXPECT_NE(dynamic_cast<QuibixAttribution*>(components[3].get()), nullptr);
    auto calls = SdkLog::Calls();
    // Gives the position of the first matching call, or -1 when there is none.
    auto index = [&](const char* service, const char* method) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].service == service && calls[i].method == method) return static_cast<int>(i);
        }
        return -1;
    };
    // A missing "Init" gives -1 and fails here, but a missing "Initialize" would also give -1 and
    // pass, which is why the next check demands an index of at least 0.
    EXPECT_LT(index("game-analytics", "Initialize"), index("attribution", "Init"));
    EXPECT_GE(index("game-analytics", "Initialize"), 0);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sessions", -1), 0);
    EXPECT_EQ(AdConfiguration::maximumSeconds, 90);
    EXPECT_EQ(InterstitialAd::adUnitId, platform::Settings::Global().GetString("ad_interstitial_unit_id"));
    EXPECT_EQ(InterstitialAd::adUnitId.size(), 16u) << "a unit id from the settings like the others";

    std::size_t objects = t->objectCount();
    // An unchanged object count shows that the second call did not even build a temporary object,
    // and the same pointer shows that the first instance stays.
    TumboRocketGlobal::Create();
    EXPECT_EQ(t->objectCount(), objects);
    EXPECT_EQ(Global::instance.get(), global);
}

// The later of the two events decides: max(1, 2) = 2 s in the first case and max(3, 2) = 3 s in
// the second.
TEST_F(StartupTest, MainActivatesOnlyAfterBothThePromptAndTheAnimation) {
    struct Case {
        double promptClosesAt;  // seconds after the start; the animation ends at 2 s
        double mainAt;
    };
    for (const Case& c : {Case{1.0, 2.0}, Case{3.0, 3.0}}) {
        // The first case stores an age, and a stored age can skip the prompt, so each case starts
        // on an engine of its own.
        TestEngine local;
        Global::ResetStaticsForTests();
        RegisterGameComponents();
        std::vector<std::string> names;
        platform::SceneManager::Current().sceneLoaded.Add([&](const platform::SceneInfo& s) { names.push_back(s.name); });
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Splash"));
        local.Step(2);  // the scene is built at the end of the first frame; the prompt shows in the next
        ASSERT_TRUE(AgeEntry::CurrentlyShowing());
        double mainAt = -1;
        bool answered = false;
        // The frame limit ends the loop if "Main" never loads. mainAt then stays -1 and the time
        // check fails.
        for (int frame = 0; frame < 6 * 60 && mainAt < 0; ++frame) {
            double now = local->time().unscaledTime;
            // Summed frame times can fall a hair short of the whole second. Without the small
            // tolerance the answer could slip to the following frame.
            if (!answered && now + 1e-9 >= c.promptClosesAt) {
                answered = true;
                // Stands in for the player's input: the age is set first because DonePressed()
                // stores the current value, read back from the preferences below.
                AgeEntry::instance->age = 20;
                AgeEntry::instance->DonePressed();
            }
            local.Step();
            if (!names.empty() && names.back() == "Main") mainAt = local->time().unscaledTime;
        }
        // The tolerance leaves room for the few frames between the deciding event and the loaded
        // scene.
        EXPECT_NEAR(mainAt, c.mainAt, 0.1) << "prompt closed at " << c.promptClosesAt;
        EXPECT_EQ(platform::PlayerPrefs::GetInt(AgeEntry::KEY), 20);
        EXPECT_TRUE(AdMediation::bNetworkStarted);
        EXPECT_EQ(local->FindObject("Splash"), nullptr);  // destroyed once "Main" loaded
        EXPECT_NE(local->FindObject("Global"), nullptr);  // kept across the load
        // Cleared so that the next case has to start the network itself.
        AdMediation::bNetworkStarted = false;
        Global::ResetStaticsForTests();
    }
}

TEST_F(StartupTest, AStoredYoungAgeSkipsThePromptAndStartsNoAdverts) {
    // Stored before the scene loads, since the splash decides within its first frames whether to
    // prompt.
    platform::PlayerPrefs::SetInt(AgeEntry::KEY, 12);
    ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Splash"));
    t.Step(2);
    EXPECT_FALSE(AgeEntry::CurrentlyShowing());
    EXPECT_TRUE(AdConfiguration::isAgeRestricted);
    EXPECT_TRUE(AdMediation::bNetworkStarted);  // the start ran, without starting the SDK
    // An empty call list passes this loop as well, so it is the flag above that shows the start
    // was reached.
    for (const auto& call : platform::sdk::SdkLog::Calls("ad-mediation")) EXPECT_NE(call.method, "Initialize");
}

// No manager exists in this test, so both static calls must cope with an empty instance. Returning
// without a crash is the whole check.
TEST_F(StartupTest, MuteAndUnmuteWithoutAGameManagerDoNothing) {
    GameManager::MuteGame();
    GameManager::UnmuteGame();
    SUCCEED();
}

TEST_F(StartupTest, TheLogoGetsItsColourSpriteAndMaskMaterial) {
    ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Splash"));
    t.Step(6);
    auto* logo = t->FindObject("Logo");
    ASSERT_NE(logo, nullptr);
    auto* loader = logo->GetComponent<LogoLoader>();
    auto* image = logo->GetComponent<platform::ui::Image>();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->sprite(), nullptr);
    // Compares pointers: the sprite must use the very texture the loader holds, not an equal copy.
    // The same goes for the mask texture below.
    EXPECT_EQ(image->sprite()->texture(), loader->rgb);
    EXPECT_EQ(loader->rgb->width(), 64);
    EXPECT_EQ(loader->alpha->format(), platform::TextureFormat::Alpha8);
    ASSERT_NE(image->material(), nullptr);
    EXPECT_EQ(image->material()->GetTexture("_MaskTex"), loader->alpha);
    EXPECT_TRUE(image->enabled());
}

TEST_F(StartupTest, TheUpdateNoticeShowsItsPackagedIcon) {
    std::shared_ptr<QuibixMessages::Notification> notice;
    // The handler captures a local by reference, so it is removed right after the call. The notice
    // must therefore arrive during OnVersionCheckResult() itself.
    const auto token = QuibixMessages::notificationAdded().Add([&](QuibixMessages::NotificationPtr n) { notice = n; });
    TumboRocketGlobal::OnVersionCheckResult(CloudConfig::VersionCheckResult::UpdateRequired);
    QuibixMessages::notificationAdded().Remove(token);
    ASSERT_TRUE(notice);
    std::shared_ptr<platform::Sprite> icon;
    // Kept apart from the icon because the callback may deliver null. The wait then ends at once
    // and the assertion reports the url.
    bool answered = false;
    DownloadCache::LoadSpriteFromResources(notice->icon.url, [&](std::shared_ptr<platform::Sprite> s) {
        answered = true;
        icon = std::move(s);
    });
    for (int i = 0; i < 10 && !answered; ++i) t.Step();
    ASSERT_TRUE(icon) << notice->icon.url;
    EXPECT_EQ(icon->texture()->width(), 64);
    // Taken out by its id so that the notice does not linger for later tests.
    QuibixMessages::RemoveNotification("UPDATE_REQUIRED");
}
