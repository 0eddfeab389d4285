#include "services/banner_ad.h"

#include "platform/sdk/sdk_log.h"
#include "services/ad_configuration.h"

std::string BannerAd::adUnitId;
bool BannerAd::showing = false;
platform::Event<> BannerAd::onShow;
platform::Event<> BannerAd::onHide;
bool BannerAd::requested_ = false;
int BannerAd::requestedPosition_ = POSITION_BOTTOM;

void BannerAd::ShowBanner(int type, int position) {
    requested_ = true;
    requestedPosition_ = position;
    platform::sdk::SdkLog::Record(
        {"ad-mediation", "RequestBanner", {{"type", std::to_string(type)}, {"position", std::to_string(position)}}});
    Refresh();
}

void BannerAd::Refresh() {
    // No banner is ever loaded by the stand-in SDK, so a showing banner can only be hidden.
    bool shouldShow = false;
    if (showing && !shouldShow) {
        showing = false;
        onHide.Invoke();
    }
}

void BannerAd::ResetForTests() {
    adUnitId.clear();
    showing = false;
    requested_ = false;
    requestedPosition_ = POSITION_BOTTOM;
    onShow.Clear();
    onHide.Clear();
}
