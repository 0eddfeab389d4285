/*
 * Keeps an app-open advert loaded by reacting to the SDK's events: a failed load is retried after
 * a delay, and a closed advert triggers the next load. The retry delay is static state shared by
 * the load handlers.
 */
#include "services/open_ad.h"

#include <algorithm>

#include "foundation/global.h"
#include "platform/sdk/ad_sdk.h"
#include "services/analytics.h"
#include "services/quibix_connectivity.h"

using platform::sdk::AdSdk;

std::string OpenAd::adUnitId;
platform::Event<> OpenAd::onShow;
platform::Event<> OpenAd::onHide;
int OpenAd::retryTime = 3;

void OpenAd::CallbacksSetup() {
    AdSdk& sdk = AdSdk::Current();
    sdk.appOpen.loaded.Add([](const std::string&) { retryTime = 3; });
    sdk.appOpen.loadFailed.Add([](const std::string&, int) {
        // With a connection, successive failures wait 3, 6, 12, 24 and then 30 seconds, until a
        // successful load resets the delay to 3. Without one the wait is a flat 30 seconds and the
        // doubling does not advance.
        int delay = 30;
        if (QuibixConnectivity::Reachable()) {
            delay = retryTime;
            retryTime = std::min(retryTime * 2, 30);
        }
        Global::After(platform::WaitForSeconds{static_cast<double>(delay)}, [] { LoadAd(); });
    });
    sdk.appOpen.displayed.Add([](const std::string&) {
        onShow.Invoke();
        Analytics::AdvertisingEvent("OpenAd", "Shown");
        Analytics::OpenAdAdSuccess();
    });
    sdk.appOpen.hidden.Add([](const std::string&) {
        // The next advert is requested before the onHide listeners run.
        LoadAd();
        onHide.Invoke();
    });
}

void OpenAd::LoadAd() {
    if (!adUnitId.empty()) AdSdk::Current().LoadAppOpenAd(adUnitId);
}

void OpenAd::ShowAd() {
    if (adUnitId.empty()) return;
    AdSdk& sdk = AdSdk::Current();
    if (sdk.IsAppOpenAdReady(adUnitId)) sdk.ShowAppOpenAd(adUnitId);
}

void OpenAd::ResetForTests() {
    adUnitId.clear();
    onShow.Clear();
    onHide.Clear();
    retryTime = 3;
}
