// InterstitialAd: the static facade over the SDK's interstitial adverts. It loads one when the
// SDK starts, keeps it loaded (reload after use, retry after a failure) and can show it with a
// closed-state handle for polling. The game never makes an interstitial due, so it loads but
// never shows one.
// Depends on: platform/sdk (ad_sdk), services (ad mediation, ads debugger, analytics, connectivity).
#pragma once

#include <optional>
#include <string>

#include "platform/core/event.h"

class InterstitialAd {
public:
    // An auto-reset signal polled with a zero wait from the main thread.
    class AutoResetSignal {
    public:
        void Set() { signalled_ = true; }
        // True once per Set.
        bool WaitOne() {
            const bool was = signalled_;
            signalled_ = false;
            return was;
        }

    private:
        bool signalled_ = false;
    };

    static constexpr int kEmergencyCloseError = -2;

    static std::string adUnitId;
    static bool adShowing;
    static std::optional<AutoResetSignal> adClosed;
    static bool failedToLoad;
    static int failedToLoadError;
    static bool autoLoadNextAd;
    static bool clicked;
    static bool loadingAdAlready;
    static platform::Event<> OnTryShowVideo;
    static platform::Event<> OnDidStartVideo;
    static platform::Event<bool, bool> OnDidFinishVideo;  // (true, clicked)
    static int retryTime;

    static void CallbacksSetup();
    static void LoadAd();
    static void LoadInterstitial();
    static bool IsClosed();
    static bool IsLoaded();
    static bool ShowAd();
    static void LogError(const std::string& err);
    static void CleanUp() {}

    static void ResetForTests();

private:
    static void Failure(int code);
    static void LoadRetry();
};
