/*
 * Checks the diagnostics overlay for ads by building it in a test engine and reading back its
 * label. The fixture resets the static ad state, installs a text source and attaches the overlay
 * above a text child; a test then sets counters, steps one frame and compares the label. The test
 * buttons are called directly and judged by the ad counter and the placement callback.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"
#include "platform/ui/text.h"
#include "run/game_manager.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/ads_debugger.h"

namespace {

struct AdsDebuggerTest : ::testing::Test {
    platform::testing::TestEngine t;
    platform::ui::Text* label = nullptr;
    AdsDebugger* overlay = nullptr;

    void SetUp() override {
        Global::ResetStaticsForTests();
        AdConfiguration::ResetForTests();
        GameManager::ResetForTests();
        AdsDebugger::lastError.clear();
        AdsDebugger::lastInterResult.clear();
        // TearDown sets this static hook to null, so it has to be installed afresh for each test.
        AdsDebugger::getText = [] { return AdConfiguration::GetAdsDebugText(); };
        t->CreateObject("Global")->AddComponent<Global>();
        AdsDebugger::Activate();
        auto* root = t->CreateObject("AdsDebugger");
        label = t->CreateObject("Text", root)->AddComponent<platform::ui::Text>();
        overlay = root->AddComponent<AdsDebugger>();
    }
    void TearDown() override {
        AdsDebugger::DeActivate();
        AdsDebugger::getText = nullptr;
        AdConfiguration::ResetForTests();
        GameManager::ResetForTests();
        Global::ResetStaticsForTests();
    }
};

}  // namespace

TEST_F(AdsDebuggerTest, TheLabelShowsThreeEmptyLinesThenTheFiveDiagnosticsLines) {
    AdConfiguration::maximumGames = 4;
    AdConfiguration::maximumGamesFirstTime = 7;
    AdConfiguration::gamesSinceAd = 2;
    AdConfiguration::maximumSeconds = 180;
    AdConfiguration::maximumSecondsFirstTime = 300;
    // The 3723 s are printed as minutes and seconds within the hour, so the full hour does not
    // show. They exceed both time limits, yet with 2 games against limits of 4 and 7 showAdNow
    // stays False.
    AdConfiguration::timeSinceAdMicros = (3600 + 2 * 60 + 3) * 1'000'000LL;  // 1 h 2 min 3 s
    t.Step();
    EXPECT_EQ(label->text(),
              "\n\n\n"
              "runs = 4(7)\n"
              "gamesSinceAd = 2\n"
              "time = 180(300)\n"
              "timeSinceAd = m2::s3\n"
              "showAdNow = False");
}

TEST_F(AdsDebuggerTest, TheTestButtons) {
    t.Step();
    AdsDebugger::TryPlayInterstitial();
    EXPECT_EQ(AdConfiguration::gamesSinceAd, 1) << "one bookkeeping step of a completed run";
    std::string placement;
    // The handler refers to a local string, so it must not be raised once this test has returned.
    AdMediation::OnTryShowVideo.Add([&](const std::string& p) { placement = p; });
    AdsDebugger::TryPlayRewarded();
    EXPECT_EQ(placement, "test-reward");
    AdMediation::ResetForTests();
}

TEST_F(AdsDebuggerTest, WithoutATextSourceTheLabelKeepsItsText) {
    AdsDebugger::getText = nullptr;
    label->SetText("before");
    t.Step();
    EXPECT_EQ(label->text(), "before");
    // TearDown deactivates again, so a second call has to be harmless.
    AdsDebugger::DeActivate();
    EXPECT_FALSE(overlay->owner()->activeSelf());
}
