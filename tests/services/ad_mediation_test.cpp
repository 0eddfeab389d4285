/*
 * Drives the rewarded, interstitial, app-open and banner code against a scripted ad SDK. A test
 * picks how loads are answered, steps the engine, raises the SDK's events by hand, then reads the
 * caller's callbacks, the load counts and the log of SDK calls. The ad classes keep their state in
 * statics, so it is reset around each test and again inside loops that start the ads afresh. Two
 * clocks matter: request timeouts and the reward grace run in real time, while load retries run in
 * game time and stand still at time scale zero.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/global.h"
#include "platform/app/application.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/sdk/ad_sdk.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/ads_debugger.h"
#include "services/age_entry.h"
#include "services/banner_ad.h"
#include "services/interstitial_ad.h"
#include "services/open_ad.h"

using platform::sdk::AdKind;
using platform::sdk::AdSdk;
using platform::sdk::SdkLog;

namespace {

// SetUp hands these ids to the ad classes, and the tests pass the same ids back when they raise
// SDK events. No id is set for app-open ads.
constexpr const char* kRewarded = "0123456789abcdef";
constexpr const char* kBanner = "fedcba9876543210";
constexpr const char* kInterstitial = "00112233445566ff";

void ResetAll() {
    Global::ResetStaticsForTests();
    AdConfiguration::ResetForTests();
    AdMediation::ResetForTests();
    BannerAd::ResetForTests();
    InterstitialAd::ResetForTests();
    OpenAd::ResetForTests();
    SdkLog::Clear();
}

// SetUp prepares the unit ids, the ping and the network state but does not start the ads. Each
// test calls Start or adds the component itself, so that it can first store an age, go offline or
// add listeners that the start must already see.
struct AdTest : ::testing::Test {
    platform::testing::TestEngine t;
    Global* global = nullptr;
    AdMediation* mediation = nullptr;
    std::vector<std::string> log;  // what the caller saw, in order
    int pings = 0;
    bool pingAnswer = true;

    void SetUp() override {
        ResetAll();
        global = t->CreateObject("Global")->AddComponent<Global>();
        AdMediation::rewardedAdUnitId = kRewarded;
        BannerAd::adUnitId = kBanner;
        InterstitialAd::adUnitId = kInterstitial;
        // Answers before it returns, so no test depends on a real network, and counts its calls so
        // that a test can prove the ping was skipped.
        AdMediation::pingTest = [this](std::function<void(bool)> done) {
            ++pings;
            done(pingAnswer);
        };
        Online(true);
    }
    void TearDown() override { ResetAll(); }

    AdSdk& sdk() { return AdSdk::Current(); }
    void Online(bool online) {
        t->Service<platform::AppInfo>().SetInternetReachability(
            online ? platform::NetworkReachability::ReachableViaLocalAreaNetwork : platform::NetworkReachability::NotReachable);
    }
    // Adds the mediation component and lets the SDK start and load everything.
    void Start(AdSdk::LoadAnswer answer = AdSdk::LoadAnswer::Succeed) {
        // Has to be set before the component is added, because the first loads are requested and
        // answered during the three steps below.
        sdk().loadAnswer = answer;
        mediation = global->sceneObject().AddComponent<AdMediation>();
        t.Step(3);
    }
    void Request(int count = 1, const std::string& name = "boost") {
        // Both callbacks write to one log, so a comparison checks their order as well as their
        // number. A reward reads "boost:1" and a close reads "closed".
        AdMediation::ShowRewardedVideo([this](const std::string& n, int c) { log.push_back(n + ":" + std::to_string(c)); },
                                       [this] { log.push_back("closed"); }, "main-menu--gameplay-booster", name, count);
    }
    int Count(const char* method) {
        int n = 0;
        for (const auto& call : SdkLog::Calls("ad-mediation")) n += call.method == method;
        return n;
    }
    // Steps frames until `seconds` of real time have passed.
    void Real(double seconds) { t.StepSeconds(seconds); }
};

}  // namespace

// ---- Start

TEST_F(AdTest, TheStartDependsOnTheStoredAge) {
    struct Case {
        int age;
        bool restricted;
    };
    // The cases sit on the edges of the restricted range: ages 1 to 15 are restricted, while 16
    // and a stored 0 are not.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{15, true}, Case{16, false}}) {
        // Without this reset the network would still count as started from the previous case, and
        // _Init would do nothing.
        ResetAll();
        SdkLog::Clear();
        platform::PlayerPrefs::SetInt(AgeEntry::KEY, c.age);
        AdMediation::_Init();
        EXPECT_TRUE(AdMediation::bNetworkStarted) << c.age;  // set even for a restricted player
        EXPECT_EQ(AdConfiguration::isAgeRestricted, c.restricted) << c.age;
        EXPECT_EQ(Count("Initialize"), c.restricted ? 0 : 1) << c.age;
        AdMediation::_Init();
        EXPECT_EQ(Count("Initialize"), c.restricted ? 0 : 1) << "a second start does nothing";
    }
}

TEST_F(AdTest, TheSdkReadyEventLoadsEveryKindOnceAndRaisesMediationStarted) {
    int started = 0;
    // Added before Start, since the event is raised while Start steps the engine.
    AdMediation::onMediationStarted.Add([&] { ++started; });
    Start();
    EXPECT_EQ(AdMediation::instance.get(), mediation);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(sdk().loadRequests(AdKind::Interstitial), 1);
    EXPECT_EQ(sdk().loadRequests(AdKind::Rewarded), 1);
    EXPECT_EQ(sdk().loadRequests(AdKind::Banner), 1);
    EXPECT_EQ(sdk().loadRequests(AdKind::AppOpen), 0) << "the app-open unit id is empty";
    EXPECT_TRUE(AdMediation::IsRewardedVideoAvailable());
    EXPECT_TRUE(InterstitialAd::IsClosed());
    EXPECT_TRUE(InterstitialAd::IsLoaded());
}

// ---- Rewarded requests

TEST_F(AdTest, AnAgeRestrictedPlayerGetsOnlyTheClosedCallbackAtOnce) {
    platform::PlayerPrefs::SetInt(AgeEntry::KEY, 12);
    Start();
    Request();
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
    // Ten seconds outlast both the eight-second display timeout and the one-second grace, so a
    // timer left running would add to the log here.
    Real(10);
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
    EXPECT_EQ(Count("ShowRewardedAd"), 0);
    EXPECT_TRUE(SdkLog::Calls("ad-mediation").empty());
}

TEST_F(AdTest, APaidVideoGivesTheRequestsRewardThenOneClose) {
    Start();
    // The expectations inside the listener would pass unnoticed if it never ran; the count checked
    // at the end proves that it ran exactly once.
    int finished = 0;
    AdMediation::OnDidFinishVideo.Add([&](const std::string& p, bool result, bool clicked) {
        ++finished;
        EXPECT_EQ(p, "main-menu--gameplay-booster");
        EXPECT_TRUE(result);
        EXPECT_TRUE(clicked);
    });
    Request(1, "boost");
    ASSERT_EQ(Count("ShowRewardedAd"), 1);
    sdk().rewarded.displayed.Invoke(kRewarded);
    sdk().rewarded.clicked.Invoke(kRewarded);
    sdk().rewardedReceivedReward.Invoke(kRewarded, "SDK-label", 99);  // the SDK's own values are ignored
    sdk().rewarded.hidden.Invoke(kRewarded);
    Real(10);
    sdk().rewarded.hidden.Invoke(kRewarded);  // a repeated hidden closes nothing more
    EXPECT_EQ(log, (std::vector<std::string>{"boost:1", "closed"}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(sdk().loadRequests(AdKind::Rewarded), 3) << "the first load and one after each hidden";
}

TEST_F(AdTest, ARewardCountOfZeroReachesTheCallerAsZero) {
    Start();
    // Zero is a valid count: it must not be replaced by a default of 1, nor by the 5 that the SDK
    // reports below.
    Request(0, "coins");
    sdk().rewarded.displayed.Invoke(kRewarded);
    sdk().rewardedReceivedReward.Invoke(kRewarded, "x", 5);
    sdk().rewarded.hidden.Invoke(kRewarded);
    EXPECT_EQ(log, (std::vector<std::string>{"coins:0", "closed"}));
}

TEST_F(AdTest, TheGraceAfterHiddenWaitsOneRealSecondForALateReward) {
    Start();
    // One value on each side of the one-second grace. At 0.5 s the reward still counts and follows
    // the close; at 1.5 s the grace has already ended the request with "NoReward:0".
    for (double lateness : {0.5, 1.5}) {
        log.clear();
        Request(120, "coins");
        sdk().rewarded.displayed.Invoke(kRewarded);
        sdk().rewarded.hidden.Invoke(kRewarded);
        EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
        platform::Time::SetTimeScale(0);  // real time runs on while the game is paused
        Real(lateness);
        sdk().rewardedReceivedReward.Invoke(kRewarded, "x", 1);
        // Runs past the end of the grace in the 0.5 s case too, which shows that a reward given in
        // time is not followed by "NoReward:0".
        Real(2);
        platform::Time::SetTimeScale(1);
        if (lateness < 1) {
            EXPECT_EQ(log, (std::vector<std::string>{"closed", "coins:120"}));
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"closed", "NoReward:0"})) << "the late reward only logs";
        }
        // Make the next request find the advert ready again.
        t.Step(2);
    }
}

TEST_F(AdTest, AVideoNeverDisplayedTimesOutAfterEightRealSecondsEvenWhilePaused) {
    // With the load failing there is no advert to display, so the request can only wait for its
    // timeout.
    Start(AdSdk::LoadAnswer::Fail);
    ASSERT_FALSE(AdMediation::IsRewardedVideoAvailable());
    Request();
    platform::Time::SetTimeScale(0);
    // 7.9 s and then 0.2 s more bracket the limit of eight seconds. With the time scale at zero, a
    // timer in game time would not end at all.
    Real(7.9);
    EXPECT_TRUE(log.empty());
    Real(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "NoReward:0"}));
    EXPECT_FALSE(AdMediation::bShouldTimeOut);
    platform::Time::SetTimeScale(1);
}

TEST_F(AdTest, ADisplayedVideoDoesNotTimeOutAndTheEmergencyCloseWaitsForATouch) {
    Start();
    Request();
    sdk().rewarded.displayed.Invoke(kRewarded);
    // Passes the eight-second timeout and also puts the touch below well beyond the first second
    // after the display, in which touches are ignored.
    Real(9);
    EXPECT_TRUE(log.empty()) << "a displayed video is not timed out";
    ASSERT_TRUE(mediation->inputCheck);
    t->Service<platform::InputService>().Tap(0, {10, 10}, 3);
    t.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "NoReward:0"}));
    EXPECT_FALSE(mediation->inputCheck);
    // The SDK may still report the advert hidden after the emergency close. The request has ended
    // by then, so neither callback may run again.
    sdk().rewarded.hidden.Invoke(kRewarded);
    Real(2);
    EXPECT_EQ(log.size(), 2u) << "nothing more after the emergency close";
}

TEST_F(AdTest, ATouchWithinASecondOfTheDisplayDoesNotClose) {
    Start();
    Request();
    sdk().rewarded.displayed.Invoke(kRewarded);
    t->Service<platform::InputService>().Tap(0, {10, 10}, 2);
    t.Step(3);  // the UTC clock stands still, so the second has not passed
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(mediation->inputCheck);
}

TEST_F(AdTest, AnEarlierRequestsTimerEndsALaterRequestWaitingForDisplay) {
    Start(AdSdk::LoadAnswer::Fail);
    Request();
    // The first timer started at 0 s and the second request comes at 5 s. At 8 s the first timer
    // finds the shared flag still set and ends the waiting request after only about 3 s, so by 8.2
    // s the log holds a single ending for the two requests.
    Real(5);
    Request(1, "second");
    Real(3.2);
    EXPECT_EQ(log, (std::vector<std::string>{"closed", "NoReward:0"})) << "one flag for all requests";
}

// ---- Load retries

TEST_F(AdTest, RewardedLoadRetriesOnlineGrowInGameTimeAndStandStillWhilePaused) {
    Start(AdSdk::LoadAnswer::Fail);
    ASSERT_EQ(sdk().loadRequests(AdKind::Rewarded), 1);
    double last = platform::Time::time();
    std::vector<int> delays;
    // The six expected delays add up to 105 s of game time; the limit of 200 s only stops the loop
    // if the retries cease.
    while (delays.size() < 6 && platform::Time::time() < 200) {
        int before = sdk().loadRequests(AdKind::Rewarded);
        t.Step();
        if (sdk().loadRequests(AdKind::Rewarded) > before) {
            // Adding 0.5 before the cast rounds to the nearest whole second, which absorbs the
            // frame or so by which a retry is late.
            delays.push_back(static_cast<int>(platform::Time::time() - last + 0.5));
            last = platform::Time::time();
        }
    }
    // The delay doubles from 3 s and is capped at 30 s: after 24 it would be 48, so it stays at 30
    // from there on.
    EXPECT_EQ(delays, (std::vector<int>{3, 6, 12, 24, 30, 30}));

    // Paused: the next retry waits.
    platform::Time::SetTimeScale(0);
    int before = sdk().loadRequests(AdKind::Rewarded);
    // Twice the longest delay, so a retry timed in real time would have fired by now.
    Real(60);
    EXPECT_EQ(sdk().loadRequests(AdKind::Rewarded), before);
    platform::Time::SetTimeScale(1);
}

TEST_F(AdTest, RetryDelaysFollowConnectivity) {
    struct Case {
        bool reachable;
        bool ping;
        double firstRetry;
        bool pinged;
    };
    // An unreachable network means a 30 s wait without a ping. When the network is reachable the
    // ping decides: a failed one also gives 30 s, a good one gives the current retry time of 3 s.
    for (const Case& c : {Case{false, true, 30, false}, Case{true, false, 30, true}, Case{true, true, 3, true}}) {
        ResetAll();
        platform::testing::TestEngine local;
        local->CreateObject("Global")->AddComponent<Global>();
        AdMediation::rewardedAdUnitId = kRewarded;
        int pinged = 0;
        AdMediation::pingTest = [&](std::function<void(bool)> done) {
            ++pinged;
            done(c.ping);
        };
        local->Service<platform::AppInfo>().SetInternetReachability(
            c.reachable ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                        : platform::NetworkReachability::NotReachable);
        AdSdk::Current().loadAnswer = AdSdk::LoadAnswer::Fail;
        AdMediation::_Init();
        local.Step(3);
        ASSERT_EQ(AdSdk::Current().loadRequests(AdKind::Rewarded), 1);
        const double failedAt = platform::Time::time();
        while (AdSdk::Current().loadRequests(AdKind::Rewarded) == 1 && platform::Time::time() < 60) local.Step();
        EXPECT_NEAR(platform::Time::time() - failedAt, c.firstRetry, 0.1) << c.reachable << c.ping;
        EXPECT_EQ(pinged > 0, c.pinged);
        // The ping's answer doubles the stored delay from 3 to 6 even when it is negative and the
        // wait itself was 30 s. Offline there is no ping, so the delay stays at 3.
        EXPECT_EQ(AdMediation::retryTime, c.reachable ? 6 : 3) << "doubled at each answer, whatever it says";
    }
}

TEST_F(AdTest, ARequestThatFindsTheAdvertReadyResetsTheRetryDelay) {
    Start();
    // The value that three doublings from 3 would leave behind.
    AdMediation::retryTime = 24;
    Request();
    EXPECT_EQ(AdMediation::retryTime, 3);
}

// ---- Interstitial and app-open

TEST_F(AdTest, TheInterstitialLoadsOnceAndRetriesAfter30sOffline) {
    Online(false);
    Start(AdSdk::LoadAnswer::Fail);
    EXPECT_EQ(sdk().loadRequests(AdKind::Interstitial), 1);
    EXPECT_TRUE(InterstitialAd::failedToLoad);
    EXPECT_TRUE(InterstitialAd::IsClosed()) << "nothing was shown";
    t.StepSeconds(29.9);
    EXPECT_EQ(sdk().loadRequests(AdKind::Interstitial), 1);
    t.StepSeconds(0.2);
    EXPECT_EQ(sdk().loadRequests(AdKind::Interstitial), 2);
    // An unreachable network settles the delay by itself, so the ping is not tried.
    EXPECT_EQ(pings, 0);
}

TEST_F(AdTest, AnInterstitialShowAttemptReportsWhyItWasSkipped) {
    Online(false);
    Start(AdSdk::LoadAnswer::Fail);
    EXPECT_FALSE(InterstitialAd::ShowAd());
    // The refused show and the failed load are reported separately: this field holds the reason
    // for the skip, while lastError still holds the earlier load failure.
    EXPECT_EQ(AdsDebugger::lastInterResult, "ShowAd() skipped because Ad Not loaded");
    EXPECT_EQ(AdsDebugger::lastError, "LoadFailure (-1009) Offline");
    EXPECT_EQ(Count("ShowInterstitial"), 0);
}

TEST_F(AdTest, AShownInterstitialIsOpenUntilHiddenAndThenReloads) {
    Start();
    ASSERT_TRUE(InterstitialAd::ShowAd());
    EXPECT_EQ(Count("ShowInterstitial"), 1);
    EXPECT_TRUE(AdsDebugger::lastInterResult.empty());
    EXPECT_FALSE(InterstitialAd::IsClosed());
    EXPECT_FALSE(InterstitialAd::ShowAd()) << "already open";
    sdk().interstitial.hidden.Invoke(kInterstitial);
    EXPECT_FALSE(mediation->inputCheck);
    EXPECT_TRUE(InterstitialAd::IsClosed());
    // The load at the start plus the one that the hidden event sets off.
    EXPECT_EQ(sdk().loadRequests(AdKind::Interstitial), 2);
}

TEST_F(AdTest, TheAppOpenFacadeWithItsEmptyUnitIdAsksForNothing) {
    Start();
    OpenAd::LoadAd();
    OpenAd::ShowAd();
    EXPECT_EQ(sdk().loadRequests(AdKind::AppOpen), 0);
    EXPECT_EQ(Count("ShowAppOpenAd"), 0);
}

// ---- Banner

TEST_F(AdTest, TheBannerShowsAfterItsFirstLoadAndFollowsTheRemoteSwitch) {
    std::vector<std::string> events;
    // The listener asks for the position while onShow is being raised, so BannerAd must have set
    // it before it raises the event; otherwise the margin would be computed from an old position.
    float bottomMargin = 0;  // a safe-margin listener
    BannerAd::onShow.Add([&] {
        events.push_back("show");
        bottomMargin = BannerAd::GetPosition() == BannerAd::POSITION_TOP ? 0.f : 100.f;
    });
    BannerAd::onHide.Add([&] {
        events.push_back("hide");
        bottomMargin = 0;
    });
    // Keeps every load unanswered until AnswerLoad is called, which separates the time before the
    // first load from the time after it.
    sdk().loadAnswer = AdSdk::LoadAnswer::Hold;
    mediation = global->sceneObject().AddComponent<AdMediation>();
    BannerAd::ShowBanner(BannerAd::TYPE_STANDARD, BannerAd::POSITION_BOTTOM);
    t.Step(3);
    EXPECT_TRUE(BannerAd::requested());
    EXPECT_TRUE(events.empty()) << "nothing before the first load";
    BannerAd::Refresh();
    EXPECT_TRUE(events.empty());
    ASSERT_TRUE(sdk().AnswerLoad(AdKind::Banner, true));
    t.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"show"}));
    EXPECT_EQ(BannerAd::GetPosition(), BannerAd::POSITION_BOTTOM);
    EXPECT_EQ(bottomMargin, 100.f);
    EXPECT_TRUE(sdk().IsBannerShowing(kBanner));
    BannerAd::Refresh();
    EXPECT_EQ(events.size(), 1u) << "no second onShow";

    AdConfiguration::banners = false;
    BannerAd::Refresh();
    // The second refresh finds the banner already hidden and must not raise onHide again.
    BannerAd::Refresh();
    EXPECT_EQ(events, (std::vector<std::string>{"show", "hide"}));
    EXPECT_EQ(BannerAd::GetPosition(), -1);
    EXPECT_EQ(bottomMargin, 0.f);
    AdConfiguration::banners = true;
    // No further load is answered here, so the banner has to come back from the load it already
    // had.
    BannerAd::Refresh();
    EXPECT_EQ(events, (std::vector<std::string>{"show", "hide", "show"}));
}

TEST_F(AdTest, AnAgeRestrictedPlayerNeverGetsABanner) {
    platform::PlayerPrefs::SetInt(AgeEntry::KEY, 9);
    int events = 0;
    BannerAd::onShow.Add([&] { ++events; });
    BannerAd::ShowBanner(BannerAd::TYPE_STANDARD, BannerAd::POSITION_BOTTOM);
    // Longer than the longest retry delay, so a banner that was merely postponed would have been
    // created by now. The request itself is still remembered, as the next line shows.
    t.StepSeconds(60);
    EXPECT_TRUE(BannerAd::requested());
    EXPECT_FALSE(BannerAd::GetShowing());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(Count("CreateBanner"), 0);
}

TEST_F(AdTest, BannerLoadRetriesGrowOnlineAndWait30sOffline) {
    Start(AdSdk::LoadAnswer::Fail);
    // Banner attempts are counted by CreateBanner calls, because each retry creates the banner
    // again.
    ASSERT_EQ(Count("CreateBanner"), 1);
    double last = platform::Time::time();
    std::vector<int> delays;
    while (delays.size() < 5 && platform::Time::time() < 120) {
        int before = Count("CreateBanner");
        t.Step();
        if (Count("CreateBanner") > before) {
            delays.push_back(static_cast<int>(platform::Time::time() - last + 0.5));
            last = platform::Time::time();
        }
    }
    EXPECT_EQ(delays, (std::vector<int>{3, 6, 12, 24, 30}));

    Online(false);
    AdMediation::retryTime = 3;
    // The banner keeps its own delay, apart from the one in AdMediation. It has reached the 30 s
    // cap, where another doubling would not show; starting from 3 makes a wrongly doubled delay
    // visible as 6.
    BannerAd::retryTime = 3;
    int before = Count("CreateBanner");
    t.StepSeconds(40);  // the pending online retry (30 s) fails offline; the next waits 30 s
    EXPECT_EQ(BannerAd::retryTime, 3) << "an offline failure keeps the delay";
    EXPECT_GE(Count("CreateBanner"), before + 1);
}
