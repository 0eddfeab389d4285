/*
 * Checks a configuration client in which fetched values stay apart until ActivateAsync makes them
 * readable. Tests either let fetches be answered at once or install a handler that keeps each
 * request, then complete it by hand and poll the task that FetchAsync returned. GetValue reports
 * where a value came from, which is how the tests tell a fetched or default value from a missing
 * one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/sdk/remote_config.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"

using platform::sdk::ConfigValue;
using platform::sdk::RemoteConfig;
using platform::sdk::SdkLog;
using platform::sdk::ValueSource;
using platform::testing::TestEngine;

namespace {

// The engine is declared before the reference, so it exists by the time DefaultInstance is called.
// Each test gets a new fixture, and the counts of sent fetches rely on starting from zero; the
// call log is cleared for the same reason.
class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override { SdkLog::Clear(); }
    TestEngine t;
    RemoteConfig& config = RemoteConfig::DefaultInstance();
};

}  // namespace

TEST_F(RemoteConfigTest, WithoutNetworkAFetchFaultsAndValuesAreStatic) {
    auto fetch = config.FetchAsync(180);
    EXPECT_TRUE(fetch.IsCompleted());
    EXPECT_TRUE(fetch.IsFaulted());
    EXPECT_FALSE(fetch.Error().empty());
    EXPECT_FALSE(config.ActivateAsync().Result());
    EXPECT_EQ(config.GetValue("ads_banners").source, ValueSource::StaticValue);
    // A fetch that faults still counts as sent.
    EXPECT_EQ(config.fetchesSent(), 1);

    auto calls = SdkLog::Calls("remote-config");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "FetchAsync");
    EXPECT_EQ(calls[0].Arg("cacheExpiration"), "180");
}

TEST_F(RemoteConfigTest, ScriptedFetchCompletesLaterAndActivates) {
    std::vector<RemoteConfig::FetchRequest> pending;
    // The handler only stores the request, so the task stays open until the test answers through
    // the stored copy.
    config.SetFetchHandler([&](const RemoteConfig::FetchRequest& r) { pending.push_back(r); });
    auto fetch = config.FetchAsync(180);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(fetch.IsCompleted());

    pending[0].Succeed({{"ads_banners", "false"}, {"big", "5000000000"}, {"ratio", "0.75"}});
    pending[0].Fail("late");  // the first answer wins
    EXPECT_TRUE(fetch.IsCompletedSuccessfully());
    EXPECT_EQ(config.GetValue("big").source, ValueSource::StaticValue);  // fetched, not yet active

    auto activate = config.ActivateAsync();
    EXPECT_TRUE(activate.IsCompletedSuccessfully());
    EXPECT_TRUE(activate.Result());
    EXPECT_FALSE(config.ActivateAsync().Result());  // nothing new
    EXPECT_EQ(config.GetValue("big").source, ValueSource::RemoteValue);
    EXPECT_EQ(config.GetValue("big").LongValue(), 5000000000LL);
    // 5000000000 - 4294967296 = 705032704, what is left when a caller narrows the value to 32
    // bits.
    EXPECT_EQ(static_cast<std::int32_t>(config.GetValue("big").LongValue()), 705032704);  // low 32 bits
    EXPECT_DOUBLE_EQ(config.GetValue("ratio").DoubleValue(), 0.75);
    EXPECT_FALSE(config.GetValue("ads_banners").BooleanValue());
}

TEST_F(RemoteConfigTest, FreshCopyIsAnsweredFromTheCache) {
    config.SucceedFetchesWith({{"k", "1"}});
    EXPECT_TRUE(config.FetchAsync(180).IsCompletedSuccessfully());
    t.AdvanceUtc(179);
    EXPECT_TRUE(config.FetchAsync(180).IsCompletedSuccessfully());
    EXPECT_EQ(config.fetchesSent(), 1);
    // The copy is now exactly 180 seconds old. It serves while its age is below the expiration, so
    // 179 was answered from the cache and 180 sends a second request.
    t.AdvanceUtc(1);
    config.FetchAsync(180);
    EXPECT_EQ(config.fetchesSent(), 2);
    config.FetchAsync(0);  // no expiry: always sent
    EXPECT_EQ(config.fetchesSent(), 3);
}

TEST_F(RemoteConfigTest, CancelledAndFaultedFetchesStoreNothing) {
    std::vector<RemoteConfig::FetchRequest> pending;
    config.SetFetchHandler([&](const RemoteConfig::FetchRequest& r) { pending.push_back(r); });
    auto cancelled = config.FetchAsync(180);
    // Neither fetch has been answered yet, so there is no copy to serve and both reach the handler
    // as separate requests.
    auto faulted = config.FetchAsync(180);
    pending[0].Cancel();
    // Cancelling already settled this request, so the late values must be dropped; otherwise
    // ActivateAsync below would find something new.
    pending[0].Succeed({{"k", "1"}});
    pending[1].Fail("HTTP 503");
    EXPECT_TRUE(cancelled.IsCompleted());
    EXPECT_TRUE(cancelled.IsCanceled());
    EXPECT_FALSE(cancelled.IsFaulted());
    EXPECT_TRUE(faulted.IsFaulted());
    EXPECT_EQ(faulted.Error(), "HTTP 503");
    EXPECT_FALSE(config.ActivateAsync().Result());
    EXPECT_EQ(config.GetValue("k").source, ValueSource::StaticValue);
}

TEST_F(RemoteConfigTest, CompletionFromAnotherThreadIsSeenByThePoll) {
    std::vector<RemoteConfig::FetchRequest> pending;
    config.SetFetchHandler([&](const RemoteConfig::FetchRequest& r) { pending.push_back(r); });
    auto fetch = config.FetchAsync(180);
    // The thread works on its own copy of the request, which still completes the original task.
    // After join the result is visible here, so one poll is enough.
    std::thread worker([request = pending[0]] { request.Succeed({{"k", "v"}}); });
    worker.join();
    ASSERT_TRUE(fetch.IsCompletedSuccessfully());
    config.ActivateAsync();
    EXPECT_EQ(config.GetValue("k").StringValue(), "v");
}

TEST_F(RemoteConfigTest, DefaultsAndValueReadings) {
    // Defaults are readable at once, with no fetch or activation.
    config.SetDefaults({{"onboarding_distance", "50"}});
    EXPECT_EQ(config.GetValue("onboarding_distance").source, ValueSource::DefaultValue);
    EXPECT_EQ(config.GetValue("onboarding_distance").LongValue(), 50);

    struct Case {
        const char* text;
        std::int64_t asLong;
        double asDouble;
        bool asBool;
    };
    // Numbers are cut toward zero ("2.9" gives 2), and text that isn't a number reads as 0.
    // Surrounding blanks and letter case don't matter, but "42" is not true although it isn't
    // zero. "1e400" exceeds the range of a double and reads as 0, not infinity.
    const Case cases[] = {
        {"42", 42, 42, false},        {"-9000000000", -9000000000LL, -9e9, false},
        {"2.9", 2, 2.9, false},       {"true", 0, 0, true},
        {" 1 ", 1, 1, true},          {"YES", 0, 0, true},
        {"abc", 0, 0, false},         {"", 0, 0, false},
        {"1e400", 0, 0, false},
    };
    for (const auto& c : cases) {
        ConfigValue v{c.text, ValueSource::RemoteValue};
        EXPECT_EQ(v.LongValue(), c.asLong) << c.text;
        EXPECT_DOUBLE_EQ(v.DoubleValue(), c.asDouble) << c.text;
        EXPECT_EQ(v.BooleanValue(), c.asBool) << c.text;
    }
}
