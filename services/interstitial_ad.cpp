/*
 * Keeps one interstitial loaded, using static state that SDK callbacks and callers share.
 * CallbacksSetup has to run for load results to reach that state. A show sets adShowing; the
 * hidden or failure callback signals adClosed, and the next IsClosed poll consumes the signal and
 * clears adShowing. Failures go through LoadRetry back to LoadAd.
 */
#include "services/interstitial_ad.h"

#include "platform/sdk/ad_sdk.h"
#include "services/ad_mediation.h"
#include "services/ads_debugger.h"
#include "services/analytics.h"
#include "services/quibix_connectivity.h"

using platform::sdk::AdSdk;

std::string InterstitialAd::adUnitId;
bool InterstitialAd::adShowing = false;
std::optional<InterstitialAd::AutoResetSignal> InterstitialAd::adClosed;
bool InterstitialAd::failedToLoad = false;
int InterstitialAd::failedToLoadError = -1;
bool InterstitialAd::autoLoadNextAd = false;
bool InterstitialAd::clicked = false;
bool InterstitialAd::loadingAdAlready = false;
platform::Event<> InterstitialAd::OnTryShowVideo;
platform::Event<> InterstitialAd::OnDidStartVideo;
platform::Event<bool, bool> InterstitialAd::OnDidFinishVideo;
int InterstitialAd::retryTime = 3;

void InterstitialAd::CallbacksSetup() {
    AdSdk& sdk = AdSdk::Current();
    sdk.interstitial.loaded.Add([](const std::string&) {
        loadingAdAlready = false;
        retryTime = 3;
    });
    auto failed = [](const std::string&, int code) {
        loadingAdAlready = false;
        Failure(code);
        LoadRetry();
    };
    sdk.interstitial.loadFailed.Add(failed);
    sdk.interstitial.displayFailed.Add(failed);
    sdk.interstitial.hidden.Add([](const std::string&) {
        loadingAdAlready = false;
        autoLoadNextAd = true;
        // Calls LoadInterstitial directly, because LoadAd would only set autoLoadNextAd while
        // adShowing is still true. loadingAdAlready is cleared first, or this call would return at
        // once.
        LoadInterstitial();
        if (adClosed) adClosed->Set();
        AdMediation::EndEmergencyAdOver();
    });
    sdk.interstitial.displayed.Add([](const std::string&) { OnDidFinishVideo.Invoke(true, clicked); });
    sdk.interstitial.clicked.Add([](const std::string&) { clicked = true; });
}

void InterstitialAd::LoadAd() {
    if (!AdMediation::bNetworkStarted) {
        AdMediation::_Init();
        return;
    }
    if (IsClosed()) {
        // The signal has to exist before an ad is shown: with adShowing set and no adClosed,
        // IsClosed keeps returning false.
        if (!adClosed) adClosed.emplace();
        if (IsLoaded()) return;
        failedToLoad = false;
        LoadInterstitial();
    } else {
        autoLoadNextAd = true;
    }
}

void InterstitialAd::LoadInterstitial() {
    if (loadingAdAlready) return;
    if (!adUnitId.empty()) AdSdk::Current().LoadInterstitial(adUnitId);
    loadingAdAlready = true;
}

// Not a plain query: it consumes the close signal and may start the next load.
bool InterstitialAd::IsClosed() {
    if (!adShowing) return true;
    if (!adClosed || !adClosed->WaitOne()) return false;
    // Cleared before LoadAd, which calls IsClosed again; with adShowing still set, that inner call
    // would find the signal spent and put the load off.
    adShowing = false;
    failedToLoad = false;
    if (autoLoadNextAd) {
        autoLoadNextAd = false;
        LoadAd();
    }
    return true;
}

bool InterstitialAd::IsLoaded() { return !adUnitId.empty() && AdSdk::Current().IsInterstitialReady(adUnitId); }

void InterstitialAd::Failure(int code) {
    autoLoadNextAd = true;
    failedToLoad = true;
    loadingAdAlready = false;
    failedToLoadError = code;
    // Lets a shown ad that failed count as closed at the next IsClosed poll.
    if (adClosed) adClosed->Set();
    AdMediation::EndEmergencyAdOver();
}

void InterstitialAd::LoadRetry() { AdMediation::RetryAfterFailure(retryTime, &InterstitialAd::LoadAd); }

bool InterstitialAd::ShowAd() {
    OnTryShowVideo.Invoke();
    const bool closed = IsClosed();
    const bool loaded = IsLoaded();
    if (closed && loaded) {
        AdSdk::Current().ShowInterstitial(adUnitId);
        clicked = false;
        OnDidStartVideo.Invoke();
        // The handler ends the ad as a failure with code -2, so adClosed is signalled and a retry
        // requested even when no hidden callback comes.
        AdMediation::StartEmergencyAdOver([] {
            loadingAdAlready = false;
            Failure(kEmergencyCloseError);
            LoadRetry();
        });
        adShowing = true;
        Analytics::AdvertisingEvent("Interstitial", "Shown");
        Analytics::InterstitialAdSuccess();
        AdsDebugger::lastInterResult.clear();
        return true;
    }
    std::string skipped = "ShowAd() skipped because ";
    if (!closed) skipped += "Ad already open ";
    if (!loaded) skipped += "Ad Not loaded";
    AdsDebugger::lastInterResult = skipped;
    // After a load failure with code 204, an unreachable network gives "LoadFailure (204)
    // Offline"; with no failure recorded it gives "NotShown Offline".
    std::string report = failedToLoad ? "LoadFailure (" + std::to_string(failedToLoadError) + ") " : "NotShown ";
    if (QuibixConnectivity::Reachable()) {
        // The text is captured by value because the answer may come after ShowAd has returned.
        AdMediation::PingTest([report](bool online) {
            Analytics::AdvertisingEvent("Interstitial", report + (online ? "Online" : "Offline"));
        });
    } else {
        report += "Offline";
        Analytics::AdvertisingEvent("Interstitial", report);
    }
    AdsDebugger::lastError = report;
    return false;
}

void InterstitialAd::LogError(const std::string& err) { AdsDebugger::lastError = err; }

// Leaves the handlers added by CallbacksSetup on the SDK.
void InterstitialAd::ResetForTests() {
    adUnitId.clear();
    adShowing = false;
    adClosed.reset();
    failedToLoad = false;
    failedToLoadError = -1;
    autoLoadNextAd = false;
    clicked = false;
    loadingAdAlready = false;
    OnTryShowVideo.Clear();
    OnDidStartVideo.Clear();
    OnDidFinishVideo.Clear();
    retryTime = 3;
}
