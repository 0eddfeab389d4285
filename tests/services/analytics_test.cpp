/*
 * Checks what the analytics layer sends to its services by reading the calls recorded in SdkLog. A
 * test raises an event, picks out the calls of one service and compares names and arguments;
 * values carry a prefix for their type, such as "i:" or "b:", except at the attribution service.
 * Coins waiting to be reported and the current screen persist between calls, so the order of calls
 * within a test matters. Screen times depend on the engine's UTC clock, which the tests advance by
 * hand.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/prefs/player_prefs.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"
#include "run/game_enums.h"
#include "run/game_manager.h"
#include "services/analytics.h"

using platform::sdk::SdkLog;

namespace {

struct AnalyticsTest : ::testing::Test {
    platform::testing::TestEngine t;
    // Clearing the log after the reset gives each test an empty log, whatever the reset itself may
    // record.
    void SetUp() override {
        Analytics::ResetForTests();
        SdkLog::Clear();
    }
    // Lists the event names one service received, in the order of the calls, so a test can check
    // sequence and number at once.
    std::vector<std::string> Names(const char* service) {
        std::vector<std::string> out;
        for (auto& c : SdkLog::Calls(service)) out.push_back(c.Arg("event"));
        return out;
    }
};

}  // namespace

TEST_F(AnalyticsTest, AnEventWithoutPairsReachesAllFourServicesInOrder) {
    Analytics::LogEvent("Hello");
    auto calls = SdkLog::Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].service, "engine-analytics");
    EXPECT_EQ(calls[0].method, "CustomEventName");
    EXPECT_EQ(calls[1].service, "mobile-analytics");
    EXPECT_EQ(calls[2].service, "attribution");
    EXPECT_EQ(calls[2].args.size(), 1u);  // the name alone: an empty map
    EXPECT_EQ(calls[3].service, "game-analytics");
    EXPECT_EQ(calls[3].method, "DesignEvent");
}

// One set of pairs is converted differently for each service. The boolean becomes b:true for the
// engine, the integer l:1 for mobile analytics and the plain text True for attribution. Mobile
// analytics also gets "_" for "-" in event names and keys, so my-key has to be looked up there as
// my_key, while "%" is kept.
TEST_F(AnalyticsTest, PairKindsReachEachServiceInItsTypes) {
    Analytics::_LogEvent("Coins-Earned", {Analytics::KVP("rocketsOwned%", 5), Analytics::KVP("ok", true),
                                          Analytics::KVP("my-key", 2.5f), Analytics::KVP("s", "x")});
    auto engine = SdkLog::Calls("engine-analytics").at(0);
    EXPECT_EQ(engine.Arg("event"), "Coins-Earned");
    EXPECT_EQ(engine.Arg("rocketsOwned%"), "i:5");
    EXPECT_EQ(engine.Arg("ok"), "b:true");
    auto mobile = SdkLog::Calls("mobile-analytics").at(0);
    EXPECT_EQ(mobile.Arg("event"), "Coins_Earned");
    EXPECT_EQ(mobile.Arg("rocketsOwned%"), "l:5");
    EXPECT_EQ(mobile.Arg("ok"), "l:1");
    EXPECT_EQ(mobile.Arg("my_key"), "d:2.5");
    auto attribution = SdkLog::Calls("attribution").at(0);
    EXPECT_EQ(attribution.Arg("event"), "Coins-Earned");
    EXPECT_EQ(attribution.Arg("ok"), "True");
    EXPECT_EQ(attribution.Arg("my-key"), "2.5");
    EXPECT_EQ(SdkLog::Calls("game-analytics").at(0).Arg("s"), "s:x");
}

TEST_F(AnalyticsTest, RunCoinsAreReportedInWholeTensAboveTen) {
    // Keeps only the resource amounts, since the same service also receives design events.
    auto gains = [] {
        std::vector<std::string> out;
        for (auto& c : SdkLog::Calls("game-analytics")) {
            if (c.method == "ResourceEvent") out.push_back(c.Arg("amount"));
        }
        return out;
    };
    // Exactly ten is held back. One more coin makes 11, of which 10 are reported and 1 stays
    // pending until FlushResources sends it.
    Analytics::AddCoinsForRun(10);
    EXPECT_TRUE(gains().empty());
    Analytics::AddCoinsForRun(1);
    EXPECT_EQ(gains(), (std::vector<std::string>{"10"}));
    SdkLog::Clear();
    Analytics::FlushResources();
    EXPECT_EQ(gains(), (std::vector<std::string>{"1"}));
    SdkLog::Clear();
    // Starting from an empty remainder, 27 coins report 20 at once, and Flush then sends the
    // remaining 7.
    Analytics::AddCoinsForRun(27);
    Analytics::Flush();
    EXPECT_EQ(gains(), (std::vector<std::string>{"20", "7"}));
    SdkLog::Clear();
    // A gain of zero is dropped before it reaches any service.
    Analytics::GainResource("Coins", 0, "CoreGameplay", "x");
    EXPECT_TRUE(SdkLog::Calls().empty());
}

// A screen is reported when the next one opens, because only then are its duration and successor
// known. Three openings therefore give two reports, and C is still pending. Time is cut to whole
// seconds, so 3.9 s count as 3, and the first screen has "nil" as its predecessor.
TEST_F(AnalyticsTest, ScreenTimingReportsThePreviousScreen) {
    Analytics::OpenScreen("A");
    t.AdvanceUtc(3.9);
    Analytics::OpenScreen("B");
    t.AdvanceUtc(1.0);
    Analytics::OpenScreen("C");
    auto screens = SdkLog::Calls("engine-analytics");
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].Arg("name"), "s:A");
    EXPECT_EQ(screens[0].Arg("timeSpent"), "i:3");
    EXPECT_EQ(screens[0].Arg("previous"), "s:nil");
    EXPECT_EQ(screens[0].Arg("next"), "s:B");
    EXPECT_EQ(screens[1].Arg("name"), "s:B");
    EXPECT_EQ(screens[1].Arg("timeSpent"), "i:1");
    EXPECT_EQ(screens[1].Arg("previous"), "s:A");
}

// B opens only 0.2 s after A and gets no report; A stays the reported screen and names C as its
// successor. In the test above 1.0 s was long enough for a report, so the threshold lies between
// these two values.
TEST_F(AnalyticsTest, AQuickSwitchIsNeverReportedAndBackgroundTimeIsNotCounted) {
    Analytics::OpenScreen("A");
    t.AdvanceUtc(0.2);
    Analytics::OpenScreen("B");
    t.AdvanceUtc(2.0);
    Analytics::OpenScreen("C");
    auto screens = SdkLog::Calls("engine-analytics");
    ASSERT_EQ(screens.size(), 1u);
    EXPECT_EQ(screens[0].Arg("name"), "s:A");
    EXPECT_EQ(screens[0].Arg("next"), "s:C");

    SdkLog::Clear();
    t.AdvanceUtc(5);
    // C is on screen for 5 s before the pause and 5 s after it. The 60 s in between are left out,
    // giving 10 instead of 70.
    GameManager::onApplicationPause.Invoke(true);
    t.AdvanceUtc(60);
    GameManager::onApplicationPause.Invoke(false);
    t.AdvanceUtc(5);
    Analytics::OpenScreen("D");
    EXPECT_EQ(SdkLog::Calls("engine-analytics").at(0).Arg("timeSpent"), "i:10");
}

TEST_F(AnalyticsTest, StartupAndCoinEvents) {
    // Thirteen days in microseconds: the age is counted in full weeks, so 13 / 7 gives 1.
    std::int64_t created = t.utcMicros() - 13LL * 86400 * 1000000;
    Analytics::LogStartup(created, 50, 100, 3, 7, 25);
    auto e = SdkLog::Calls("engine-analytics").at(0);
    EXPECT_EQ(e.Arg("saveAgeInWeeks"), "i:1");
    // The average is the integer quotient 100 / 3 = 33. With 0 as the divisor, as in the next
    // call, it is reported as 0 and nothing is divided.
    EXPECT_EQ(e.Arg("averageHeight"), "i:33");
    SdkLog::Clear();
    Analytics::LogStartup(created, 50, 100, 0, 7, 25);
    EXPECT_EQ(SdkLog::Calls("engine-analytics").at(0).Arg("averageHeight"), "i:0");

    SdkLog::Clear();
    Analytics::EarnCoins("bonus-best", "CoreGameplay", 10, false);
    EXPECT_EQ(Names("engine-analytics"), (std::vector<std::string>{"Coins-Earned", "GainResource-Coins"}));
    SdkLog::Clear();
    // With an amount of 0 only the spend event is sent, whereas earning 10 coins above also sent a
    // resource event.
    Analytics::SpendCoins("upgrade", "CoreGameplay", 0);
    EXPECT_EQ(Names("engine-analytics"), (std::vector<std::string>{"Coins-Spend"}));
    SdkLog::Clear();
    Analytics::VisitedUpgradeScreen();
    EXPECT_EQ(Names("engine-analytics"), (std::vector<std::string>{"VistedUpgrades"}));
}

TEST_F(AnalyticsTest, FirstUpgradeIsReportedOnce) {
    // The first upgrade is remembered in the preferences, which can outlast a run of the tests, so
    // the key has to be removed before the first call.
    platform::PlayerPrefs::DeleteKey("first-upgrade");
    Analytics::Upgraded("fuel", 1);
    EXPECT_EQ(Names("engine-analytics"), (std::vector<std::string>{"Upgrade", "FirstUpgrade", "GainResource-Upgrade"}));
    SdkLog::Clear();
    Analytics::Upgraded("fuel", 2);
    EXPECT_EQ(Names("engine-analytics"), (std::vector<std::string>{"Upgrade", "GainResource-Upgrade"}));
}

TEST_F(AnalyticsTest, ExceptionsGoToTheCrashReporter) {
    Analytics::LogException(std::runtime_error("bad stream"), true);
    auto reports = SdkLog::Calls("crash-reporter");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].method, "LogNonFatal");
    EXPECT_EQ(reports[0].Arg("message"), "bad stream");
}

// Runs a table of events, each with the call that raises it, the expected name and the expected
// pairs. Pairs is a vector and not a map, so the comparison also covers their order. The boolean
// results appear as the texts Accepted and Declined.
TEST_F(AnalyticsTest, TheHostOnlyEventsCarryTheirPairsInOrder) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::function<void()> raise;
        std::string event;
        Pairs pairs;
    } cases[] = {
        {[] { Analytics::ScreenshotRace(); }, "camera_button_race_screen", {{"camera_button_race_screen", "b:true"}}},
        {[] { Analytics::ScreenshotCrash(); }, "camera_button_crash_screen", {{"camera_button_crash_screen", "b:true"}}},
        {[] { Analytics::ScreenshotTakePhoto(); }, "camera_button_take_photo", {{"camera_button_take_photo", "b:true"}}},
        {[] { Analytics::ScreenshotSharePhoto(); }, "camera_button_share_photo", {{"camera_button_share_photo", "b:true"}}},
        {[] { Analytics::ScreenshotBack(); }, "camera_button_back", {{"camera_button_back", "b:true"}}},
        {[] { Analytics::RaceGhost(); }, "RaceGhost", {{"RaceGhost", "b:true"}}},
        {[] { Analytics::WatchReplay(); }, "WatchReplay", {{"WatchReplay", "b:true"}}},
        {[] { Analytics::RewardAdSuccessDorvanWantsThis("r1"); }, "rewardadconversion", {{"type", "s:reward"}, {"id", "s:r1"}}},
        {[] { Analytics::CoinsForProductEvent("buy", "hat", 250); }, "CoinsForProduct",
         {{"action", "s:buy"}, {"product", "s:hat"}, {"cost", "i:250"}}},
        {[] { Analytics::Upgrade("fuel", "coins", 2); }, "Upgrade", {{"type", "s:coins"}, {"id", "s:fuel"}, {"increase", "i:2"}}},
        {[] { Analytics::SocialEvent("discord", "open"); }, "SocialEvent", {{"network", "s:discord"}, {"action", "s:open"}}},
        {[] { Analytics::xPromoResponded(true, "Boostling"); }, "xPromo", {{"game", "s:Boostling"}, {"result", "s:Accepted"}}},
        {[] { Analytics::QuibixScreenBanner("b", false); }, "QuibixScreenBanner", {{"game", "s:b"}, {"result", "s:Declined"}}},
        {[] { Analytics::GameOverBannerDisplayed("g"); }, "GameOverBanner_shown", {{"banner", "s:g"}}},
        {[] { Analytics::GameOverBanner("g", true); }, "GameOverBanner", {{"banner", "s:g"}, {"result", "s:Accepted"}}},
        {[] { Analytics::NotificationOffer("n", false); }, "NotificationOffer", {{"offer", "s:n"}, {"result", "s:Declined"}}},
        // The test engine's clock starts at 1 700 000 000 s: 14 November 2023, 22:13:20 UTC.
        {[] { Analytics::StartRun(); }, "start_run", {{"type", "s:start a new run11/14/2023 22:13:20"}}},
    };
    for (const auto& c : cases) {
        // Without clearing here, the calls of earlier cases would add to the count, which must be
        // exactly one per case.
        SdkLog::Clear();
        c.raise();
        auto calls = SdkLog::Calls("engine-analytics");
        ASSERT_EQ(calls.size(), 1u) << c.event;
        EXPECT_EQ(calls[0].Arg("event"), c.event);
        Pairs pairs;
        for (const auto& kv : calls[0].args) {
            // The log stores the event name among the arguments; it is compared separately, so it
            // is left out of the pairs.
            if (kv.first != "event") pairs.push_back(kv);
        }
        EXPECT_EQ(pairs, c.pairs) << c.event;
    }
    EXPECT_EQ(Analytics::DefaultDateTimeText(0), "01/01/1970 00:00:00");
    // The argument is in microseconds since 1970. These are 951782400 s or 11016 full days; 10957
    // of them lead to 1 January 2000 and the other 59 to the leap day.
    EXPECT_EQ(Analytics::DefaultDateTimeText(951'782'400'000'000LL), "02/29/2000 00:00:00");
}
