/*
 * Routes requests, removals and successful loads through Refresh(), which picks Show() or Hide().
 * Both return early when nothing would change, so repeated calls raise no extra events. A request
 * made before the ad network has started only records the wish and the position, and the first
 * successful load acts on them. LoadAd() does nothing unless the unit id was set beforehand.
 */
#include "services/banner_ad.h"

#include <algorithm>

#include "foundation/global.h"
#include "platform/sdk/ad_sdk.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/quibix_connectivity.h"

using platform::sdk::AdSdk;

std::string BannerAd::adUnitId;
platform::Event<> BannerAd::onShow;
platform::Event<> BannerAd::onHide;
bool BannerAd::status = false;
int BannerAd::retryTime = 3;
int BannerAd::loadedCount = 0;
bool BannerAd::showing = false;
int BannerAd::position = -1;

void BannerAd::ShowBanner(int /*type*/, int newPosition) {
    status = true;
    position = newPosition;
    if (AdMediation::bNetworkStarted) {
        Refresh();
    } else {
        AdMediation::_Init();  // the first successful load applies the rule
    }
}

void BannerAd::RemoveBanner() {
    status = false;
    Refresh();
}

void BannerAd::Refresh() {
    if (AdConfiguration::banners && status) {
        Show();
    } else {
        Hide();
    }
}

void BannerAd::Show() {
    if (loadedCount <= 0 || showing) return;
    AdSdk& sdk = AdSdk::Current();
    sdk.ShowBanner(adUnitId);
    sdk.UpdateBannerPosition(adUnitId, position);
    // Set before the event, so a listener that calls GetPosition() gets the new position and not
    // -1.
    showing = true;
    onShow.Invoke();
}

void BannerAd::Hide() {
    if (loadedCount <= 0 || !showing) return;
    AdSdk::Current().HideBanner(adUnitId);
    showing = false;
    onHide.Invoke();
}

void BannerAd::LoadAd() {
    if (adUnitId.empty()) return;
    AdSdk& sdk = AdSdk::Current();
    // Subscribed here and not in _Create(), which every retry runs again: there, each retry would
    // add another pair of handlers.
    sdk.bannerLoaded.Add([](const std::string&) { AdLoadedSuccess(); });
    sdk.bannerLoadFailed.Add([](const std::string&, int) { RetryAdLoadAfterFailure(); });
    _Create();
}

void BannerAd::_Create() {
    AdSdk& sdk = AdSdk::Current();
    sdk.CreateBanner(adUnitId, POSITION_BOTTOM);
    sdk.SetBannerBackgroundColor(adUnitId, platform::Color::clear());
}

void BannerAd::AdLoadedSuccess() {
    retryTime = 3;
    ++loadedCount;
    Refresh();
}

void BannerAd::RetryAdLoadAfterFailure() {
    // Without a connection the wait is a flat 30 seconds and retryTime does not grow. With one,
    // successive failures wait 3, 6, 12, 24 and then 30 seconds, until a success sets it back to
    // 3.
    int delay = 30;
    if (QuibixConnectivity::Reachable()) {
        delay = retryTime;
        retryTime = std::min(retryTime * 2, 30);
    }
    Global::After(platform::WaitForSeconds{static_cast<double>(delay)}, [] { _Create(); });
}

void BannerAd::ResetForTests() {
    adUnitId.clear();
    onShow.Clear();
    onHide.Clear();
    status = false;
    retryTime = 3;
    loadedCount = 0;
    showing = false;
    position = -1;
}
