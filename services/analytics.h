// Analytics: the static facade through which the game reports events. One event (a name and
// ordered typed pairs) goes to four services in a fixed order: the engine vendor's analytics,
// the mobile analytics service, the attribution SDK and the game analytics SDK. Beside the
// fan-out: resource events, the end-of-run coin batch, screen timing, flushing and non-fatal
// exception reports. Main thread only; nothing fails towards the caller.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>



enum class PickupType : int;

class Analytics {
public:
    // One pair of an event.
    struct KVP {
        enum class Type { STRING = 0, INTEGER = 1, FLOAT = 2, BOOLEAN = 3 };

        KVP(std::string key, std::string value) : key(std::move(key)), obj(std::move(value)), type(Type::STRING) {}
        KVP(std::string key, const char* value) : KVP(std::move(key), std::string(value)) {}
        KVP(std::string key, std::int32_t value) : key(std::move(key)), obj(value), type(Type::INTEGER) {}
        KVP(std::string key, float value) : key(std::move(key)), obj(value), type(Type::FLOAT) {}
        KVP(std::string key, bool value) : key(std::move(key)), obj(value), type(Type::BOOLEAN) {}

        std::string GetString() const;
        std::int32_t GetInt() const;
        float GetFloat() const;
        bool GetBool() const;

        std::string key;
        std::variant<std::string, std::int32_t, float, bool> obj;
        Type type;
    };

    // ---- Fan-out and resources
    static void _LogEvent(const std::string& name, std::span<const KVP> pairs);
    static void _LogEvent(const std::string& name, const std::vector<KVP>* pairs) {
        _LogEvent(name, pairs ? std::span<const KVP>(*pairs) : std::span<const KVP>());
    }
    static void _LogEvent(const std::string& name, const std::vector<KVP>& pairs) { _LogEvent(name, &pairs); }
    // A braced list of pairs is read where it stands, with no vector made of it.
    static void _LogEvent(const std::string& name, std::initializer_list<KVP> pairs) {
        _LogEvent(name, std::span<const KVP>(pairs.begin(), pairs.size()));
    }
    static void LogEvent(const std::string& id) { _LogEvent(id, nullptr); }
    static void GainResource(const std::string& currency, std::int32_t amount, const std::string& itemType,
                             const std::string& itemId);
    static void SpendResource(const std::string& currency, std::int32_t amount, const std::string& itemType,
                              const std::string& itemId);
    static void AddCoinsForRun(std::int32_t value);
    static void FlushResources();
    static void Flush();
    static void LogException(const std::exception& exception, bool isFatal);
    static void LogException(std::string_view message, bool isFatal);
    static void OpenScreen(const std::string& screenName);
    static void LastScreenPauseStatusChecker(bool pauseStatus);
    static std::string SafeEventName(std::string_view text);

    // ---- Catalogue of the game's events
    static void CollectPickup(PickupType type);
    static void EarnCoins(const std::string& location, const std::string& type, std::int32_t coins, bool trackCoins);
    static void SpendCoins(const std::string& location, const std::string& type, std::int32_t coins);
    static void GameOver(const std::string& type, float height, float timeTaken, std::int32_t coins);
    static void GenderSelected(const std::string& gender);
    static void VisitedUpgradeScreen();
    static void Upgraded(const std::string& attribute, std::int32_t value);
    static void SkippedIntro(float time, bool skipped);
    static void GetCoinsRequest(const std::string& upgrade);
    static void Booster(const std::string& boost);
    // `saveFileCreationUtcMicros`: the save game's creation date (microseconds since the epoch, UTC).
    static void LogStartup(std::int64_t saveFileCreationUtcMicros, std::int32_t maxheight, std::int32_t totalHeight,
                           std::int32_t totalRuns, std::int32_t coinsInBank, std::int32_t rocketsOwned);
    static void LogOnline();
    static void AdvertisingEvent(const std::string& zone, const std::string& result);
    static void RewardAdSuccess(const std::string& id);
    static void InterstitialAdSuccess();
    static void OpenAdAdSuccess();
    static void PopupOfferDismissed(const std::string& offer, const std::string& label, bool accepted,
                                    std::int32_t timeInSeconds, std::int32_t templateId);

    // ---- Events no code of the game raises; public for a host
    // "type" = "start a new run" followed by the UTC date and time as "MM/dd/yyyy HH:mm:ss".
    static void StartRun();
    static void ScreenshotRace();
    static void ScreenshotCrash();
    static void ScreenshotTakePhoto();
    static void ScreenshotSharePhoto();
    static void ScreenshotBack();
    static void RaceGhost();
    static void WatchReplay();
    static void RewardAdSuccessDorvanWantsThis(const std::string& id);
    static void CoinsForProductEvent(const std::string& action, const std::string& product, std::int32_t cost);
    static void Upgrade(const std::string& id, const std::string& method, std::int32_t increase);
    static void SocialEvent(const std::string& network, const std::string& action);
    static void xPromoResponded(bool accepted, const std::string& GameNameStr);
    static void QuibixScreenBanner(const std::string& bannerName, bool accepted);
    static void GameOverBannerDisplayed(const std::string& bannerName);
    static void GameOverBanner(const std::string& bannerName, bool accepted);
    static void NotificationOffer(const std::string& bannerName, bool accepted);
    // The device's default date-time text of a UTC time: "MM/dd/yyyy HH:mm:ss".
    static std::string DefaultDateTimeText(std::int64_t utcMicros);

    // Clears the facade's state (tests).
    static void ResetForTests();
};


