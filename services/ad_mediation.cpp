#include "services/ad_mediation.h"

#include <algorithm>

#include "foundation/global.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/sdk/ad_sdk.h"
#include "services/ad_configuration.h"
#include "services/age_entry.h"
#include "services/analytics.h"
#include "services/banner_ad.h"
#include "services/interstitial_ad.h"
#include "services/open_ad.h"
#include "services/quibix_connectivity.h"

using platform::sdk::AdSdk;

std::string AdMediation::sdkKey;
std::string AdMediation::rewardedAdUnitId;
bool AdMediation::bNetworkStarted = false;
platform::Ref<AdMediation> AdMediation::instance;
AdMediation::ResultCallback AdMediation::rewardVideoResultCallback;
std::function<void()> AdMediation::rewardVideoClosedCallback;
platform::Event<const std::string&> AdMediation::OnTryShowVideo;
platform::Event<const std::string&> AdMediation::OnDidStartVideo;
platform::Event<const std::string&, bool, bool> AdMediation::OnDidFinishVideo;
int AdMediation::_rewardAmount = 0;
std::string AdMediation::_rewardName;
std::string AdMediation::_placementName;
bool AdMediation::clicked = false;
platform::Event<> AdMediation::onMediationStarted;
bool AdMediation::bShouldTimeOut = false;
int AdMediation::retryTime = 3;
std::function<void(std::function<void(bool)>)> AdMediation::pingTest;

namespace {

platform::Routine TimeoutRoutine() {
    co_await platform::WaitForSecondsRealtime{AdMediation::kTimeoutSeconds};
    co_await platform::WaitForEndOfFrame{};
    if (!AdMediation::bShouldTimeOut) co_return;
    AdMediation::bShouldTimeOut = false;
    AdMediation::RewardVideoClosed();
    if (AdMediation::rewardVideoResultCallback) {
        AdMediation::RewardVideoResult(AdMediation::NO_REWARD, 0);
        Analytics::AdvertisingEvent("rewardVideo", AdMediation::timeoutNoReward);
    }
}

}  // namespace

// ---- Component hooks

void AdMediation::OnFirstFrame() {
    instance = this;
    _Init();
}

void AdMediation::OnFrame() {
    if (!inputCheck) return;
    if (platform::Time::utcNowMicros() <= timeShouldCheckInput) return;
    if (platform::Input::touchCount() < 1) return;
    auto action = std::move(OnEmergency);
    OnEmergency = nullptr;
    inputCheck = false;
    if (action) action();
}

// ---- Start and loading

void AdMediation::_Init() {
    if (bNetworkStarted) return;
    const int age = AgeEntry::GetPlayerAge();
    platform::Log("AD Mediation: player age - " + std::to_string(age));
    if (AgeEntry::IsAgeRestricted(age)) {
        // The SDK is never started for this player; the start counts as done.
        AdConfiguration::isAgeRestricted = true;
    } else {
        InterstitialAd::CallbacksSetup();
        RegisterRewardedCallbacks();
        OpenAd::CallbacksSetup();
        AdSdk::Current().Initialize();
    }
    bNetworkStarted = true;
}

void AdMediation::LoadAllAds() {
    InterstitialAd::LoadAd();
    LoadRewarded();
    BannerAd::LoadAd();
    OpenAd::LoadAd();
    onMediationStarted.Invoke();
}

void AdMediation::LoadRewarded() {
    if (!rewardedAdUnitId.empty()) AdSdk::Current().LoadRewardedAd(rewardedAdUnitId);
}

void AdMediation::RetryAfterFailure(int& retry, std::function<void()> then) {
    if (!QuibixConnectivity::Reachable()) {
        Global::After(platform::WaitForSeconds{30.0}, std::move(then));
        return;
    }
    int* slot = &retry;  // the retry delays are static fields
    PingTest([slot, then = std::move(then)](bool connected) mutable {
        const int delay = connected ? *slot : 30;
        *slot = std::min(*slot * 2, 30);
        Global::After(platform::WaitForSeconds{static_cast<double>(delay)}, std::move(then));
    });
}

void AdMediation::PingTest(std::function<void(bool)> onResult) {
    if (pingTest) {
        pingTest(std::move(onResult));
    } else {
        QuibixConnectivity::PingTest(std::move(onResult));
    }
}

void AdMediation::OnRewardedLoadFailed() { RetryAfterFailure(retryTime, &AdMediation::LoadRewarded); }

void AdMediation::RegisterRewardedCallbacks() {
    AdSdk& sdk = AdSdk::Current();
    sdk.onSdkInitialized.Add([] { LoadAllAds(); });
    sdk.rewarded.loadFailed.Add([](const std::string&, int) { OnRewardedLoadFailed(); });
    sdk.rewarded.displayFailed.Add([](const std::string&, int) { LoadRewarded(); });
    sdk.rewarded.displayed.Add([](const std::string&) {
        bShouldTimeOut = false;
        clicked = false;
        OnDidStartVideo.Invoke(_placementName);
        StartEmergencyAdOver([] {
            RewardVideoClosed();
            if (rewardVideoResultCallback) RewardVideoResult(NO_REWARD, 0);
        });
    });
    sdk.rewarded.clicked.Add([](const std::string&) { clicked = true; });
    sdk.rewardedReceivedReward.Add([](const std::string&, const std::string&, int) {
        // The request's own reward, not the SDK's.
        RewardVideoResult(_rewardName, _rewardAmount);
        Analytics::AdvertisingEvent("rewardVideo", std::string(mediationReward) + _rewardName + std::to_string(_rewardAmount));
        Analytics::RewardAdSuccess(_placementName);
    });
    sdk.rewarded.hidden.Add([](const std::string&) {
        LoadRewarded();
        RewardVideoClosed();
        if (rewardVideoResultCallback) StartGrace();
    });
}

// ---- Requests

bool AdMediation::IsRewardedVideoAvailable() {
    return AdConfiguration::IsEligibleForAds() && !rewardedAdUnitId.empty() &&
           AdSdk::Current().IsRewardedAdReady(rewardedAdUnitId);
}

void AdMediation::ShowRewardedVideo(ResultCallback onReward, std::function<void()> onClosed,
                                    const std::string& placementName, const std::string& rewardName, int rewardAmount) {
    if (AdConfiguration::isAgeRestricted) {
        if (onClosed) onClosed();
        return;
    }
    rewardVideoResultCallback = std::move(onReward);
    rewardVideoClosedCallback = std::move(onClosed);
    _rewardAmount = rewardAmount;
    _rewardName = rewardName;
    _placementName = placementName;
    OnTryShowVideo.Invoke(placementName);
    bShouldTimeOut = true;
    StartTimeout();
    if (!rewardedAdUnitId.empty() && AdSdk::Current().IsRewardedAdReady(rewardedAdUnitId)) {
        retryTime = 3;
        AdSdk::Current().ShowRewardedAd(rewardedAdUnitId, placementName);
    }
}

void AdMediation::RewardVideoClosed() {
    auto closed = std::move(rewardVideoClosedCallback);
    rewardVideoClosedCallback = nullptr;
    EndEmergencyAdOver();
    if (closed) closed();
}

void AdMediation::RewardVideoResult(const std::string& name, int count) {
    auto result = std::move(rewardVideoResultCallback);
    rewardVideoResultCallback = nullptr;
    if (!result) return;
    result(name, count);
    OnDidFinishVideo.Invoke(_placementName, true, clicked);
}

void AdMediation::StartTimeout() {
    Global* global = Global::instance.get();
    if (!global) {
        platform::Log("AdMediation: no application object exists; a rewarded request cannot time out.");
        return;
    }
    platform::StartRoutine(*global, TimeoutRoutine());
}

void AdMediation::StartGrace() {
    Global::After(platform::WaitForSecondsRealtime{kGraceSeconds}, [] {
        if (rewardVideoResultCallback) {
            RewardVideoResult(NO_REWARD, 0);
            Analytics::AdvertisingEvent("rewardVideo", mediationNoReward);
        } else {
            OnDidFinishVideo.Invoke(_placementName, false, false);
        }
    });
}

// ---- Emergency close

void AdMediation::StartEmergencyAdOver(std::function<void()> onEmergency) {
    AdMediation* self = instance.get();
    if (!self) return;
    self->OnEmergency = std::move(onEmergency);
    self->inputCheck = true;
    self->timeShouldCheckInput = platform::Time::utcNowMicros() + 1'000'000;
}

void AdMediation::EndEmergencyAdOver() {
    if (AdMediation* self = instance.get()) {
        self->inputCheck = false;
        self->OnEmergency = nullptr;
    }
}

void AdMediation::ResetForTests() {
    bNetworkStarted = false;
    instance = nullptr;
    rewardVideoResultCallback = nullptr;
    rewardVideoClosedCallback = nullptr;
    OnTryShowVideo.Clear();
    OnDidStartVideo.Clear();
    OnDidFinishVideo.Clear();
    _rewardAmount = 0;
    _rewardName.clear();
    _placementName.clear();
    clicked = false;
    onMediationStarted.Clear();
    bShouldTimeOut = false;
    retryTime = 3;
    pingTest = nullptr;
}
