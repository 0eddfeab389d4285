// BannerAd: the banner advert facade. The advertising SDK stand-in never delivers a banner, so no
// banner shows: `showing` stays false and `onShow` is never raised.
#pragma once

#include <string>

#include "platform/core/event.h"

class BannerAd {
public:
    static constexpr int TYPE_STANDARD = 0;
    static constexpr int POSITION_TOP = 1;
    static constexpr int POSITION_BOTTOM = 7;

    static std::string adUnitId;
    static bool showing;
    static platform::Event<> onShow;
    static platform::Event<> onHide;

    // Records that a banner is to show at `position` and refreshes it.
    static void ShowBanner(int type, int position);
    // Applies the visibility rule: a banner shows only while requested, allowed, and loaded.
    static void Refresh();
    static int GetPosition() { return showing ? requestedPosition_ : -1; }
    static bool requested() { return requested_; }

    static void ResetForTests();

private:
    static bool requested_;
    static int requestedPosition_;
};
