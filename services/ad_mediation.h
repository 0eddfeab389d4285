// AdMediation: the front end of the advertising mediation SDK, a component on the global object.
// It starts the SDK once (unless the stored age is from 1 to 15, which marks the advert
// configuration age-restricted for the process), loads every advert kind when the SDK is ready,
// and runs rewarded videos: a request ends with exactly one closed callback and at most one
// result, guarded by an 8 s start timeout and a 1 s grace for a late reward (real time) and a
// touch-driven emergency close. Failed rewarded loads retry with a growing delay in game time.
// Nearly all state is static.
// Depends on: platform/sdk (ad_sdk), foundation (global), services (ad configuration, age
// entry, analytics, connectivity, banner, interstitial and app-open facades).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"

class AdMediation : public platform::Component {
public:
    using ResultCallback = std::function<void(const std::string&, int)>;

    // Result texts of the rewarded-video advertising events.
    static constexpr const char* mediationReward = "mediationReward";
    static constexpr const char* mediationNoReward = "mediationNoReward";
    static constexpr const char* timeoutNoReward = "timeoutNoReward";
    static constexpr const char* NO_REWARD = "NoReward";
    static constexpr double kTimeoutSeconds = 8.0;
    static constexpr double kGraceSeconds = 1.0;

    // ---- Static state
    static std::string sdkKey;  // never passed: the SDK starts without a key
    static std::string rewardedAdUnitId;
    static bool bNetworkStarted;  // the SDK was started (never for an age-restricted player)
    static platform::Ref<AdMediation> instance;
    static ResultCallback rewardVideoResultCallback;
    static std::function<void()> rewardVideoClosedCallback;
    static platform::Event<const std::string&> OnTryShowVideo;
    static platform::Event<const std::string&> OnDidStartVideo;
    static platform::Event<const std::string&, bool, bool> OnDidFinishVideo;  // placement, result, clicked
    static int _rewardAmount;
    static std::string _rewardName;
    static std::string _placementName;
    static bool clicked;
    static platform::Event<> onMediationStarted;
    static bool bShouldTimeOut;
    static int retryTime;
    // The connectivity ping test the load retries use (QuibixConnectivity::PingTest unless a
    // test replaces it).
    static std::function<void(std::function<void(bool)>)> pingTest;

    // ---- Emergency close (instance state)
    bool inputCheck = false;
    std::int64_t timeShouldCheckInput = 0;  // UTC microseconds from which a touch counts
    std::function<void()> OnEmergency;

    void OnFirstFrame() override;
    void OnFrame() override;

    // ---- Operations (main thread)
    static void ShowRewardedVideo(ResultCallback onReward, std::function<void()> onClosed,
                                  const std::string& placementName, const std::string& rewardName, int rewardAmount);
    static bool IsRewardedVideoAvailable();
    static int GetRewardAmount(const std::string& placementName, int expectedReward) { return expectedReward; }
    static void SetFakeAdProxy(const std::string&) {}
    static void SetDefaultFakeAdDelay(float) {}
    static void StartEmergencyAdOver(std::function<void()> onEmergency);
    static void EndEmergencyAdOver();
    static void _Init();
    // The start under its older name.
    static void StartNetwork() { _Init(); }
    static void LoadAllAds();

    static void RewardVideoClosed();
    static void RewardVideoResult(const std::string& name, int count);

    // The connectivity-driven delay used by the full-screen load retries: 30 s without a
    // network, else `retryTime` when the ping test answers true and 30 s when it answers false,
    // with `retryTime` doubled up to 30 at each answer. `then` runs after the delay in game time.
    static void RetryAfterFailure(int& retryTime, std::function<void()> then);
    // The connectivity ping test through `pingTest`.
    static void PingTest(std::function<void(bool)> onResult);

    static void ResetForTests();

private:
    static void LoadRewarded();
    static void RegisterRewardedCallbacks();
    static void OnRewardedLoadFailed();
    static void StartTimeout();
    static void StartGrace();
};
