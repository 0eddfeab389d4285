// AdConfiguration: the static settings of the advert layer: the remote advert values (re-read on
// every CloudSettings refresh), the game's mute actions, the age restriction, the rating rounds
// and the bookkeeping of an interstitial slot that is never due in this game.
// AdUnits: the rewarded-video placement names and the upgrade screen's coin reward.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/routine.h"

class AdConfiguration {
public:
    static bool banners;
    static bool interstitials;
    static int minimumGames;
    static int maximumGames;
    static int maximumGamesFirstTime;
    static int minimumSeconds;
    static int maximumSeconds;
    static int maximumSecondsFirstTime;
    static float adRewardPercentage;
    static float adInitialPercentage;
    static std::vector<int> ratePopUpRounds;
    static bool russianAdNetworkAllowed;
    static int minimumMinutesOpenAd;
    static bool isAgeRestricted;
    static std::function<void()> MuteGame;
    static std::function<void()> UnmuteGame;
    static bool delayInterstitial;
    static int gamesSinceAd;
    static std::int64_t timeSinceAdMicros;
    static bool firstTimePlayerAds;
    static bool bAdNext;

    // UTC microseconds; the moment of first use until a pause or resume moves it.
    static std::int64_t lastAdTime();

    static void Setup(std::function<void()> muteGame, std::function<void()> unmuteGame,
                      std::function<bool()> interstitialPredicateA = {}, std::function<bool()> interstitialPredicateB = {});
    static void HandleRemoteUpdate();
    static void Refresh() {}
    static bool IsEligibleForAds() { return !isAgeRestricted; }
    static void OnAppPause(bool pauseStatus);
    static std::int64_t GetLastAdTime() { return lastAdTime(); }
    static void SetFirstTimePlayerAds() { firstTimePlayerAds = true; }
    static void ProcessInterstitial(bool bCompletedRun, bool forceNextAd);
    static platform::Routine TryShowInterstitial();
    static platform::Routine WaitForInterstitial();
    static void DelayInterstitialAd() { delayInterstitial = true; }
    static std::string GetAdsDebugText();
    // Parses the remote rating rounds ("3,10,25", blanks allowed around each); pieces that are not
    // decimal integers are dropped.
    static std::vector<int> ParseRounds(const std::string& text);

    static void ResetForTests();
};

class AdUnits {
public:
    static constexpr const char* BOOSTER_PLACEMENT_NAME = "main-menu--gameplay-booster";
    static constexpr const char* COIN_DOUBLER_PLACEMENT_NAME = "game-over--coin-doubler";
    static constexpr const char* EARN_COINS_PLACEMENT_NAME = "upgrade-screen--earn-coins";
    // Read once, at first use, from the remote integer "EARN_COINS_PLACEMENT_NAME" (default 50).
    static int EARN_COINS_REWARD_COUNT();
};
