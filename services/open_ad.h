// OpenAd: the static facade over the SDK's app-open adverts. Its handlers are registered at the
// SDK start; with the empty ad unit id of this game it never loads or shows anything.
// Depends on: platform/sdk (ad_sdk), services (ad mediation, analytics, connectivity).
#pragma once

#include <string>

#include "platform/core/event.h"

class OpenAd {
public:
    static std::string adUnitId;
    static platform::Event<> onShow;
    static platform::Event<> onHide;
    static int retryTime;

    static void CallbacksSetup();
    // Asks the SDK for an app-open advert when the unit id is set.
    static void LoadAd();
    static void ShowAd();

    static void ResetForTests();
};
