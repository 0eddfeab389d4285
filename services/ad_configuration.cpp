#include "services/ad_configuration.h"

#include <charconv>
#include <optional>

#include "foundation/cloud_settings.h"
#include "platform/core/time.h"
#include "services/banner_ad.h"

bool AdConfiguration::banners = true;
bool AdConfiguration::interstitials = true;
int AdConfiguration::minimumGames = 0;
int AdConfiguration::maximumGames = 0;
int AdConfiguration::maximumGamesFirstTime = 0;
int AdConfiguration::minimumSeconds = 0;
int AdConfiguration::maximumSeconds = 0;
int AdConfiguration::maximumSecondsFirstTime = 0;
float AdConfiguration::adRewardPercentage = 0;
float AdConfiguration::adInitialPercentage = 0;
std::vector<int> AdConfiguration::ratePopUpRounds;
bool AdConfiguration::russianAdNetworkAllowed = true;
int AdConfiguration::minimumMinutesOpenAd = 30;
bool AdConfiguration::isAgeRestricted = false;
std::function<void()> AdConfiguration::MuteGame;
std::function<void()> AdConfiguration::UnmuteGame;
bool AdConfiguration::delayInterstitial = false;
int AdConfiguration::gamesSinceAd = 0;
std::int64_t AdConfiguration::timeSinceAdMicros = 0;
bool AdConfiguration::firstTimePlayerAds = false;
bool AdConfiguration::bAdNext = false;

namespace {

std::optional<std::int64_t> g_lastAdTime;
platform::Event<>::Token g_refreshToken = 0;

std::int64_t& LastAdTime() {
    if (!g_lastAdTime) g_lastAdTime = platform::Time::utcNowMicros();
    return *g_lastAdTime;
}

}  // namespace

std::int64_t AdConfiguration::lastAdTime() { return LastAdTime(); }

void AdConfiguration::Setup(std::function<void()> muteGame, std::function<void()> unmuteGame,
                            std::function<bool()>, std::function<bool()>) {
    LastAdTime();
    MuteGame = muteGame ? std::move(muteGame) : [] {};
    UnmuteGame = unmuteGame ? std::move(unmuteGame) : [] {};
    if (g_refreshToken) CloudSettings::onRefresh().Remove(g_refreshToken);
    g_refreshToken = CloudSettings::onRefresh().Add([] { HandleRemoteUpdate(); });
    HandleRemoteUpdate();
}

std::vector<int> AdConfiguration::ParseRounds(const std::string& text) {
    std::vector<int> rounds;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::size_t end = comma == std::string::npos ? text.size() : comma;
        // Blanks around a number are allowed ("3, 10, 25").
        while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
        while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
        int value = 0;
        auto [ptr, ec] = std::from_chars(text.data() + start, text.data() + end, value);
        if (ec == std::errc() && ptr == text.data() + end && end > start) rounds.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return rounds;
}

void AdConfiguration::HandleRemoteUpdate() {
    banners = CloudSettings::GetBoolean("ads-banners", banners);
    interstitials = CloudSettings::GetBoolean("ads-interstitials", interstitials);
    minimumGames = CloudSettings::GetInt("ads-minimum_games", minimumGames);
    maximumGames = CloudSettings::GetInt("ads-maximum_games", maximumGames);
    maximumGamesFirstTime = CloudSettings::GetInt("ads-maximum_games_first_time", maximumGamesFirstTime);
    minimumSeconds = CloudSettings::GetInt("ads-minimum_seconds", minimumSeconds);
    maximumSeconds = CloudSettings::GetInt("ads-maximum_seconds", maximumSeconds);
    maximumSecondsFirstTime = CloudSettings::GetInt("ads-maximum_seconds_first_time", maximumSecondsFirstTime);
    adRewardPercentage = CloudSettings::GetFloat("ads-ad_reward_percentage", adRewardPercentage);
    adInitialPercentage = CloudSettings::GetFloat("ads-ad_percentage", adInitialPercentage);
    std::string rounds = CloudSettings::GetString("popup_increments", "");
    if (!rounds.empty()) ratePopUpRounds = ParseRounds(rounds);
    russianAdNetworkAllowed = CloudSettings::GetBoolean("ads-russian_ad_network_allowed", russianAdNetworkAllowed);
    minimumMinutesOpenAd = CloudSettings::GetInt("ads-minimum_minutes_open_ad", minimumMinutesOpenAd);
    BannerAd::Refresh();
}

void AdConfiguration::OnAppPause(bool pauseStatus) {
    std::int64_t now = platform::Time::utcNowMicros();
    if (pauseStatus) timeSinceAdMicros += now - LastAdTime();
    LastAdTime() = now;
}

void AdConfiguration::ProcessInterstitial(bool bCompletedRun, bool /*forceNextAd*/) {
    if (bCompletedRun) gamesSinceAd++;
    std::int64_t now = platform::Time::utcNowMicros();
    timeSinceAdMicros += now - LastAdTime();
    LastAdTime() = now;
    bAdNext = false;
}

platform::Routine AdConfiguration::TryShowInterstitial() {
    if (!isAgeRestricted) delayInterstitial = false;
    co_return;
}

platform::Routine AdConfiguration::WaitForInterstitial() { co_return; }

std::string AdConfiguration::GetAdsDebugText() {
    // Parts of the span, not totals: 1 h 2 min 3 s shows m2::s3.
    const std::int64_t seconds = timeSinceAdMicros / 1000000;
    std::string text;
    text += "runs = " + std::to_string(maximumGames) + "(" + std::to_string(maximumGamesFirstTime) + ")\n";
    text += "gamesSinceAd = " + std::to_string(gamesSinceAd) + "\n";
    text += "time = " + std::to_string(maximumSeconds) + "(" + std::to_string(maximumSecondsFirstTime) + ")\n";
    text += "timeSinceAd = m" + std::to_string(seconds / 60 % 60) + "::s" + std::to_string(seconds % 60) + "\n";
    text += std::string("showAdNow = ") + (bAdNext ? "True" : "False");
    return text;
}

void AdConfiguration::ResetForTests() {
    banners = true;
    interstitials = true;
    minimumGames = maximumGames = maximumGamesFirstTime = 0;
    minimumSeconds = maximumSeconds = maximumSecondsFirstTime = 0;
    adRewardPercentage = adInitialPercentage = 0;
    ratePopUpRounds.clear();
    russianAdNetworkAllowed = true;
    minimumMinutesOpenAd = 30;
    isAgeRestricted = false;
    MuteGame = nullptr;
    UnmuteGame = nullptr;
    delayInterstitial = false;
    gamesSinceAd = 0;
    timeSinceAdMicros = 0;
    firstTimePlayerAds = false;
    bAdNext = false;
    g_lastAdTime.reset();
    if (g_refreshToken) CloudSettings::onRefresh().Remove(g_refreshToken);
    g_refreshToken = 0;
}

int AdUnits::EARN_COINS_REWARD_COUNT() {
    static const int count = CloudSettings::GetInt("EARN_COINS_PLACEMENT_NAME", 50);
    return count;
}
