// Stand-in for the advertising mediation SDK: rewarded, interstitial, app-open and banner adverts
// by ad unit id. Every call is recorded in SdkLog under "ad-mediation". Answers (initialised,
// loaded, load failed) are queued and delivered on the main thread at the start of the next
// frame, never inside the call. Without a network a load fails; tests choose the answer with
// `loadAnswer`, hold loads and answer them with AnswerLoad, and raise the show events
// (displayed, clicked, hidden, received reward, display failed) with Deliver or directly.
// Depends on: core (engine, event), math (colour), sdk (sdk_log).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/math/color.h"

namespace platform::sdk {

enum class AdKind { Rewarded, Interstitial, AppOpen, Banner };

// The events of one full-screen advert kind; the first argument is the ad unit id.
struct FullScreenAdEvents {
    Event<const std::string&> loaded;
    Event<const std::string&, int> loadFailed;     // error code
    Event<const std::string&, int> displayFailed;  // error code
    Event<const std::string&> displayed;
    Event<const std::string&> clicked;
    Event<const std::string&> hidden;
};

class AdSdk : public EngineService {
public:
    // What a load request gets: a failure (no network: the default), a success, or nothing
    // until a test answers it with AnswerLoad.
    enum class LoadAnswer { Fail, Succeed, Hold };
    static constexpr int kNoNetworkError = -1009;

    explicit AdSdk(Engine& engine);
    ~AdSdk() override;

    // The current engine's SDK.
    static AdSdk& Current();

    // ---- Calls
    void Initialize();
    bool isInitialized() const { return initialized_; }

    void LoadRewardedAd(const std::string& adUnitId);
    bool IsRewardedAdReady(const std::string& adUnitId) const;
    void ShowRewardedAd(const std::string& adUnitId, const std::string& placement);

    void LoadInterstitial(const std::string& adUnitId);
    bool IsInterstitialReady(const std::string& adUnitId) const;
    void ShowInterstitial(const std::string& adUnitId);

    void LoadAppOpenAd(const std::string& adUnitId);
    bool IsAppOpenAdReady(const std::string& adUnitId) const;
    void ShowAppOpenAd(const std::string& adUnitId);

    // Creating a banner loads it.
    void CreateBanner(const std::string& adUnitId, int position);
    void SetBannerBackgroundColor(const std::string& adUnitId, const Color& color);
    void ShowBanner(const std::string& adUnitId);
    void HideBanner(const std::string& adUnitId);
    void UpdateBannerPosition(const std::string& adUnitId, int position);
    bool IsBannerShowing(const std::string& adUnitId) const;

    // ---- Events (main thread)
    Event<> onSdkInitialized;
    FullScreenAdEvents rewarded;
    Event<const std::string&, const std::string&, int> rewardedReceivedReward;  // unit, label, amount
    FullScreenAdEvents interstitial;
    FullScreenAdEvents appOpen;
    Event<const std::string&> bannerLoaded;
    Event<const std::string&, int> bannerLoadFailed;

    // ---- Scripting (tests)
    LoadAnswer loadAnswer = LoadAnswer::Fail;
    int loadFailureCode = kNoNetworkError;
    // Loads held by LoadAnswer::Hold, oldest first.
    const std::vector<std::pair<AdKind, std::string>>& heldLoads() const { return held_; }
    // Answers the oldest held load of `kind` (queued like any answer); false when none is held.
    bool AnswerLoad(AdKind kind, bool success, int errorCode = kNoNetworkError);
    // Runs `event` at the next delivery, on the main thread.
    void Deliver(std::function<void()> event);
    // Runs every queued answer now (the engine does this at the start of each frame).
    void DeliverPending();
    // Number of load requests of `kind` so far.
    int loadRequests(AdKind kind) const;

private:
    void RequestLoad(AdKind kind, const std::string& adUnitId);
    void QueueAnswer(AdKind kind, const std::string& adUnitId, bool success, int code);

    Engine& engine_;
    Engine::HookId hook_ = 0;
    bool initialized_ = false;
    std::map<std::pair<AdKind, std::string>, bool> ready_;
    std::map<std::string, bool> bannerShowing_;
    std::map<AdKind, int> loadCounts_;
    std::vector<std::pair<AdKind, std::string>> held_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace platform::sdk
