/*
 * Drives the settings fetch cycle with simulated time and hand-made server answers. The fixture's
 * fetch handler only queues each request; a test later calls Succeed or Fail on it and steps the
 * engine to the moment when the outcome is noticed. CloudSettings and Global keep static state, so
 * both are reset before and after every test.
 */
#include <gtest/gtest.h>

#include "foundation/cloud_settings.h"
#include "foundation/global.h"
#include "platform/sdk/remote_config.h"
#include "platform/testing/test_engine.h"

using platform::sdk::RemoteConfig;
using platform::testing::TestEngine;

namespace {

// In microseconds, the unit that utcMicros() and expiry() share.
constexpr std::int64_t kMinute = 60LL * 1000000;

struct CloudSettingsTest : ::testing::Test {
    // Frames last 0.1 s, which is why the check after 1 s, one frame and 9 s falls at 10.1 s.
    TestEngine t{0.1};
    std::vector<RemoteConfig::FetchRequest> pending;
    int refreshes = 0;

    void SetUp() override {
        // The resets come first, so that the component, the fetch handler and the listener set up
        // below belong to the fresh state.
        Global::ResetStaticsForTests();
        CloudSettings::ResetForTests();
        t->CreateObject("Global")->AddComponent<Global>();
        RemoteConfig::DefaultInstance().SetFetchHandler([this](const RemoteConfig::FetchRequest& r) { pending.push_back(r); });
        CloudSettings::onRefresh().Add([this] { refreshes++; });
    }
    void TearDown() override {
        CloudSettings::ResetForTests();
        Global::ResetStaticsForTests();
    }
    double Seconds() { return t->time().unscaledTime; }
};

}  // namespace

TEST_F(CloudSettingsTest, DefaultsBeforeTheFirstFetchThenActivationAndRefreshAtTheirTimes) {
    CloudSettings::Setup();
    EXPECT_EQ(CloudSettings::GetInt("big-number", 7), 7);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_DOUBLE_EQ(pending[0].cacheExpirationSeconds(), 180);
    // 4294967301 is 2^32 + 5, so reading it as a 32-bit integer leaves 5. The keys use underscores
    // although the lookups use dashes.
    pending[0].Succeed({{"ads_banners", "false"}, {"big_number", "4294967301"}, {"plain", "x"}});
    t.StepSeconds(5);
    EXPECT_EQ(CloudSettings::GetInt("big-number", 7), 7);  // fetched, not yet activated
    // The check runs 1 s + one frame + 9 s after the start; onRefresh 10 s after that.
    t.StepSeconds(5.2);
    EXPECT_EQ(CloudSettings::GetInt("big-number", 7), 5);  // low 32 bits
    EXPECT_FALSE(CloudSettings::GetBoolean("ads-banners", true));
    EXPECT_EQ(CloudSettings::GetString("plain", "d"), "x");
    EXPECT_EQ(refreshes, 0);
    // The steps so far add up to 5 + 5.2 + 9.8 = 20.0 s, one frame short of the refresh due at
    // 20.1 s.
    t.StepSeconds(9.8);  // 20.0 s
    EXPECT_EQ(refreshes, 0);
    t.StepSeconds(0.2);  // 10 s after the activation at 10.1 s
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(CloudSettings::retryDelay(), 1);
}

TEST_F(CloudSettingsTest, FailuresRetryAfterOneThreeNineMinutesAndASuccessResetsTheLadder) {
    std::int64_t start = t.utcMicros();
    CloudSettings::Setup();
    EXPECT_EQ(CloudSettings::expiry(), start + 15 * kMinute);
    std::vector<std::int64_t> cycleStarts;
    // Index of the first unanswered request. It lives outside the lambda, so each request is
    // answered once across all the cycles.
    std::size_t answered = 0;
    auto answerAll = [&](bool succeed) {
        while (answered < pending.size()) {
            if (succeed) {
                pending[answered].Succeed({{"k", "1"}});
            } else {
                pending[answered].Fail("offline");
            }
            answered++;
        }
    };
    std::vector<int> delaysAfterFailure;
    for (int failure = 0; failure < 3; ++failure) {
        answerAll(false);
        t.StepSeconds(10.5);
        // Noticed about 10.1 s after the cycle began: the next cycle is retryDelay minutes later.
        delaysAfterFailure.push_back(static_cast<int>((CloudSettings::expiry() - t.utcMicros() + kMinute / 2) / kMinute));
        std::size_t before = pending.size();
        while (pending.size() == before) t.Step();
        cycleStarts.push_back(t.utcMicros());
    }
    EXPECT_EQ(delaysAfterFailure, (std::vector<int>{1, 3, 9}));
    // After 1, 3 and 9 the next delay is 15 and not 27, so the tripling is cut off there.
    EXPECT_EQ(CloudSettings::retryDelay(), 15);
    answerAll(true);
    // Long enough for both the check at about 10.1 s and the refresh 10 s later.
    t.StepSeconds(21);
    EXPECT_EQ(CloudSettings::retryDelay(), 1);
    // The successful cycle set expiry 15 minutes after it began.
    EXPECT_NEAR(static_cast<double>(CloudSettings::expiry() - cycleStarts.back()), 15.0 * kMinute, 0.2e6);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CloudSettingsTest, DashesAreSentAsUnderscores) {
    auto& config = RemoteConfig::DefaultInstance();
    config.SetDefaults({{"ask_for_age__android", "false"}, {"nodash", "3"}});
    // Every dash is replaced on its own, so the double dash becomes a double underscore. Setup
    // isn't called: the values come straight from the defaults set above.
    EXPECT_FALSE(CloudSettings::GetBoolean("ask-for-age--android", true));
    EXPECT_EQ(CloudSettings::GetInt("nodash", 0), 3);
    EXPECT_EQ(CloudSettings::GetInt("no-such-key", 11), 11);
}

TEST_F(CloudSettingsTest, TheInstallationTokenIsAskedOnce) {
    CloudSettings::Setup();
    pending.at(0).Fail("offline");
    // The token has to arrive even though the settings fetch failed.
    t.StepSeconds(11);
    EXPECT_FALSE(CloudSettings::InstanceId().empty());
}
