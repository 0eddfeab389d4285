/*
 * Checks how remote text becomes ad settings and how the time since the last ad is counted. The
 * settings are static and outlive a test, so the fixture resets them before and after each one.
 * Remote values arrive by two routes: through Setup, and later through
 * CloudSettings::HandleRemoteUpdate once Setup has run.
 */
#include <gtest/gtest.h>

#include "foundation/cloud_settings.h"
#include "platform/sdk/remote_config.h"
#include "platform/testing/test_engine.h"
#include "services/ad_configuration.h"

struct AdConfigurationTest : ::testing::Test {
    platform::testing::TestEngine t;
    void SetUp() override {
        AdConfiguration::ResetForTests();
        CloudSettings::ResetForTests();
    }
    void TearDown() override { AdConfiguration::ResetForTests(); }
};

TEST_F(AdConfigurationTest, NoRemoteValuesKeepTheDefaults) {
    AdConfiguration::Setup(nullptr, nullptr);
    EXPECT_TRUE(AdConfiguration::banners);
    EXPECT_TRUE(AdConfiguration::ratePopUpRounds.empty());
    AdConfiguration::UnmuteGame();  // a missing action is safe to run
    AdConfiguration::MuteGame();
}

TEST_F(AdConfigurationTest, RatingRoundsFromTheRemoteTextAndAnEmptyValueKeepsThem) {
    auto& config = platform::sdk::RemoteConfig::DefaultInstance();
    config.SetDefaults({{"popup_increments", "3,10,25"}, {"ads_banners", "false"}});
    AdConfiguration::Setup([] {}, [] {});
    EXPECT_EQ(AdConfiguration::ratePopUpRounds, (std::vector<int>{3, 10, 25}));
    EXPECT_FALSE(AdConfiguration::banners);
    config.SetDefaults({{"popup_increments", ""}});
    CloudSettings::HandleRemoteUpdate();
    EXPECT_EQ(AdConfiguration::ratePopUpRounds, (std::vector<int>{3, 10, 25}));
    EXPECT_FALSE(AdConfiguration::banners);  // a key without a value keeps the field
    EXPECT_EQ(AdConfiguration::ParseRounds("4,,x,7"), (std::vector<int>{4, 7}));
    EXPECT_EQ(AdConfiguration::ParseRounds("3, 10, 25"), (std::vector<int>{3, 10, 25}));
    // Blanks around a number are dropped, but one inside it spoils the entry: "1 0" is left out,
    // read neither as 1 nor as 10.
    EXPECT_EQ(AdConfiguration::ParseRounds(" 3 ,\t10 , 1 0"), (std::vector<int>{3, 10}));
}

TEST_F(AdConfigurationTest, BackgroundTimeIsNotCounted) {
    std::int64_t start = AdConfiguration::lastAdTime();
    t.AdvanceUtc(60);
    AdConfiguration::OnAppPause(true);
    std::int64_t paused = AdConfiguration::lastAdTime();
    EXPECT_EQ(paused - start, 60'000'000);
    // These 1,860 seconds in the background must not count: after the return the total is still
    // the 60 seconds, or 60,000,000 microseconds, that ran before the pause.
    t.AdvanceUtc(31 * 60);
    EXPECT_EQ(AdConfiguration::GetLastAdTime(), paused);  // what the game manager reads on return
    AdConfiguration::OnAppPause(false);
    EXPECT_EQ(AdConfiguration::timeSinceAdMicros, 60'000'000);
    for (int i = 0; i < 3; ++i) AdConfiguration::ProcessInterstitial(i % 2 == 0, true);
    EXPECT_FALSE(AdConfiguration::bAdNext);
}
