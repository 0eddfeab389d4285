/*
 * Drives the service wrappers through a test engine and checks what reached the recorded SDK calls
 * or the list of opened URLs. The fixture's tests share process-wide state: the statics of Global,
 * the crash reporter's flag and the call log. The gaming services test stands outside the fixture,
 * because it builds a fresh engine for each of its two passes.
 */
#include <gtest/gtest.h>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "platform/testing/test_engine.h"
#include "platform/sdk/gaming_services.h"
#include "services/gaming_services.h"
#include "services/quibix_attribution.h"
#include "services/quibix_crash_reporter.h"
#include "services/quibix_social_media.h"

using platform::sdk::SdkLog;

struct WrappersTest : ::testing::Test {
    platform::testing::TestEngine t;
    // Statics outlive a test, so they are reset before and again after it. TearDown also runs when
    // an ASSERT ends a test early, so nothing is left for the next one. The reset has to come
    // before the new Global component is added.
    void SetUp() override {
        Global::ResetStaticsForTests();
        QuibixCrashReporter::bInited = false;
        t->CreateObject("Global")->AddComponent<Global>();
        SdkLog::Clear();
    }
    void TearDown() override {
        QuibixCrashReporter::bInited = false;
        Global::ResetStaticsForTests();
    }
};

// Three lines are logged and one arrives: those before the first frame and right after it are
// dropped rather than queued, and the second step opens the way.
TEST_F(WrappersTest, CrashReporterDropsLinesUntilAFrameAfterItsFirstFrame) {
    QuibixCrashReporter::Create();
    QuibixCrashReporter::Log("too early");
    t.Step();  // first frame: the init routine starts
    QuibixCrashReporter::Log("still early");
    t.Step();
    QuibixCrashReporter::Log("passed on");
    auto calls = SdkLog::Calls("crash-reporter");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Arg("message"), "passed on");
}

TEST_F(WrappersTest, AttributionEventForwardsNameAndMapUnchanged) {
    QuibixAttribution::Setup("abcdefghij0123456789AB", "id", "com.example");
    // Cleared after Setup, so that the count below covers Event alone.
    SdkLog::Clear();
    QuibixAttribution::Event("Coins-Earned", {{"value", "5"}, {"rocketsOwned%", "3"}});
    auto calls = SdkLog::Calls("attribution");
    ASSERT_EQ(calls.size(), 1u);
    // The comparison is ordered: the event name first, then the pairs as given. A container that
    // sorted its keys would put rocketsOwned% before value and fail here.
    EXPECT_EQ(calls[0].args, (std::vector<std::pair<std::string, std::string>>{
                                 {"event", "Coins-Earned"}, {"value", "5"}, {"rocketsOwned%", "3"}}));
    EXPECT_NE(Global::instance->sceneObject().GetComponent<QuibixAttribution>(), nullptr);
}

TEST_F(WrappersTest, SocialPagesOpenOnlyKnownNetworks) {
    auto& info = platform::Application::info();
    info.ClearOpenedUrls();
    platform::Settings::Global().Set("social_discord_url", "https://discord.example/x");
    EXPECT_TRUE(QuibixSocialMedia::Open(QuibixSocialMedia::Network::Discord));
    EXPECT_FALSE(QuibixSocialMedia::Open(4));
    EXPECT_FALSE(QuibixSocialMedia::Open(-1));
    // The whole list is compared, so the refused numbers 4 and -1 must have added nothing.
    EXPECT_EQ(info.openedUrls(), (std::vector<std::string>{"https://discord.example/x"}));
}

TEST(GamingServicesTest, TheStartPassesTheEnvironmentAndSwallowsAFault) {
    for (bool fail : {false, true}) {
        platform::testing::TestEngine t;
        platform::sdk::GamingServices::ResetForTests();
        platform::sdk::SdkLog::Clear();
        // In the second pass the start fails: finished must still become true after one recorded
        // call, while initialized stays false.
        if (fail) platform::sdk::GamingServices::failNext = "no network";
        auto* start = t->CreateObject("Services")->AddComponent<InitialiseGamingServices>();
        start->environment = "staging";
        t.Step(2);
        EXPECT_TRUE(start->finished) << fail;
        auto calls = platform::sdk::SdkLog::Calls("gaming-services");
        ASSERT_EQ(calls.size(), 1u) << "not retried";
        EXPECT_EQ(calls[0].Arg("environment"), "staging");
        EXPECT_EQ(platform::sdk::GamingServices::initialized, !fail);
    }
    bool called = false;
    ReplayManager::ShowUI(nullptr, [&] { called = true; });
    ReplayManager::ShowUI(platform::Vector2(0, 0), platform::Vector2(1, 1), [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_FALSE(ReplayManager::IsStarting());
}
