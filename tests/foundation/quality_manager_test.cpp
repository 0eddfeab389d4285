/*
 * Runs QualityManager on a simulated engine to pin how a level is restored, saved and lowered. The
 * fixture rebuilds Global and sets memory and version first, because both decide what a manager
 * starts with. Tests that depend on a saved level write the QUALITY preference before creating the
 * manager, while later engine steps drive frame sampling and the publishing of changes.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "foundation/quality_manager.h"
#include "platform/app/application.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/quality_settings.h"
#include "platform/testing/test_engine.h"

using Level = QualityManager::Level;
using platform::PlayerPrefs;
using platform::testing::TestEngine;

namespace {

// 4096 keeps tests off the low-memory path that 2048 and 1024 take, and the version must match the
// prefix of the stored strings below.
struct QualityTest : ::testing::Test {
    TestEngine t;
    void SetUp() override {
        Global::ResetStaticsForTests();
        t->CreateObject("Global")->AddComponent<Global>();
        platform::Application::info().SetSystemMemorySize(4096);
        platform::Application::info().SetVersion("1.2.3");
    }
    void TearDown() override { Global::ResetStaticsForTests(); }
};

}  // namespace

// The stored text is version, dollar sign, level. A matching version with Poor gives Low, High
// stops at Ultra, and an empty, foreign or unparsable value falls back to Ultra.
TEST_F(QualityTest, TheStoredLevelComesBackOneStepHigherForTheSameVersion) {
    struct Case {
        const char* stored;
        Level expected;
    };
    for (const Case& c : {Case{"", Level::Ultra}, Case{"1.2.3$Poor", Level::Low}, Case{"1.2.3$Low", Level::Medium},
                          Case{"1.2.3$Medium", Level::High}, Case{"1.2.3$High", Level::Ultra},
                          Case{"1.2.2$Poor", Level::Ultra}, Case{"1.2.3", Level::Ultra}, Case{"1.2.3$junk", Level::Ultra}}) {
        PlayerPrefs::SetString("QUALITY", c.stored);
        QualityManager manager;
        manager.LoadLastLevel();
        EXPECT_EQ(manager.level, c.expected) << "stored '" << c.stored << "'";
    }
}

TEST_F(QualityTest, FirstLaunchAppliesUltraAndSavesIt) {
    PlayerPrefs::DeleteKey("QUALITY");
    auto* q = QualityManager::Create();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->level, Level::Ultra);
    EXPECT_EQ(PlayerPrefs::GetString("QUALITY"), "1.2.3$Ultra");
    EXPECT_EQ(platform::Time::targetFrameRate(), 60);
    EXPECT_DOUBLE_EQ(platform::Time::fixedDeltaTime(), 1.0 / 60.0);
    EXPECT_EQ(platform::QualitySettings::Current().antiAliasing, 2);
}

TEST_F(QualityTest, ALowMemoryDeviceRunsAtPoorWhateverWasSaved) {
    platform::Application::info().SetSystemMemorySize(2048);
    // A saved Poor would normally come back as Low, so ending at Poor shows that memory overrides
    // the step up.
    PlayerPrefs::SetString("QUALITY", "1.2.3$Poor");
    auto* q = QualityManager::Create();
    EXPECT_EQ(q->level, Level::Poor);
    EXPECT_EQ(platform::Time::targetFrameRate(), 30);
    EXPECT_DOUBLE_EQ(platform::Time::fixedDeltaTime(), 1.0 / 30.0);
    EXPECT_EQ(PlayerPrefs::GetString("QUALITY"), "1.2.3$Poor");
}

TEST_F(QualityTest, SamplingAtMediumStepsDownBelowThirtyNine) {
    struct Case {
        double fps;
        Level expected;
    };
    for (const Case& c : {Case{38.5, Level::Low}, Case{39.5, Level::Medium}}) {
        // Frame length is fixed per engine, so each rate needs its own engine and the fixture's
        // setup repeated on it.
        TestEngine local(1.0 / c.fps);
        Global::ResetStaticsForTests();
        local->CreateObject("Global")->AddComponent<Global>();
        platform::Application::info().SetSystemMemorySize(4096);
        platform::Application::info().SetVersion("1.2.3");
        PlayerPrefs::SetString("QUALITY", "1.2.3$Low");  // restores Medium
        auto* q = QualityManager::Create();
        ASSERT_EQ(q->level, Level::Medium);
        q->processFramerate = true;
        local.StepSeconds(5.2);
        EXPECT_EQ(q->level, c.expected) << c.fps << " fps, measured " << q->lastAverageFramerate;
    }
}

TEST_F(QualityTest, PoorNeverDropsAndALongFrameCountsAsAFifthOfASecond) {
    platform::Application::info().SetSystemMemorySize(1024);
    auto* q = QualityManager::Create();
    q->processFramerate = true;
    // A one-second frame adds 0.2 to the sampled time, so a single hitch cannot fill the sampling
    // window.
    t.StepFrame(1.0);
    EXPECT_FLOAT_EQ(q->fpsSampledTime, 0.2f);
    t.StepSeconds(6);
    EXPECT_EQ(q->level, Level::Poor);
}

TEST_F(QualityTest, SettingsAreAppliedAndSavedOnlyOnAChange) {
    auto* q = QualityManager::Create();
    int refreshes = 0;
    auto token = QualityManager::onRefresh().Add([&] { refreshes++; });
    // Overwrites what Create saved, so any needless save during the five idle steps would replace
    // the marker.
    PlayerPrefs::SetString("QUALITY", "marker");
    t.Step(5);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(PlayerPrefs::GetString("QUALITY"), "marker");
    q->level = Level::High;
    t.Step();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(PlayerPrefs::GetString("QUALITY"), "1.2.3$High");
    QualityManager::onRefresh().Remove(token);
}
