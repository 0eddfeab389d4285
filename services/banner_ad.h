// BannerAd: the static wrapper of the game's one banner advert. The banner shows only while the
// game wants one (`status`), the remote setting "ads-banners" allows it
// (AdConfiguration::banners) and the SDK has loaded a banner at least once. Every change of
// visibility raises onShow or onHide, which the safe-margin layout follows. Failed loads retry
// with a growing delay in game time.
// Depends on: platform/sdk (ad_sdk), foundation (global), services (ad configuration, ad
// mediation, connectivity).
#pragma once

#include <string>

#include "platform/core/event.h"

class BannerAd {
public:
    static constexpr int TYPE_STANDARD = 0;
    static constexpr int POSITION_TOP = 1;
    static constexpr int POSITION_BOTTOM = 7;

    static std::string adUnitId;
    static platform::Event<> onShow;
    static platform::Event<> onHide;
    static bool status;  // the game wants a banner
    static int retryTime;
    static int loadedCount;
    static bool showing;
    static int position;  // the position code last requested, -1 before

    // The game's request; `type` is ignored.
    static void ShowBanner(int type, int position);
    static void RemoveBanner();
    // Applies the visibility rule: shows while allowed and wanted, hides otherwise.
    static void Refresh();
    static void Show();
    static void Hide();
    // Run by the mediation's load of all adverts.
    static void LoadAd();
    static bool GetShowing() { return showing; }
    static int GetPosition() { return showing ? position : -1; }
    static bool requested() { return status; }

    static void AdLoadedSuccess();
    static void RetryAdLoadAfterFailure();

    static void ResetForTests();

private:
    static void _Create();
};
