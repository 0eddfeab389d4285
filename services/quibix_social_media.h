// QuibixSocialMedia: opens the maker's social pages and privacy page in the system browser. The
// addresses are settings of the game ("social_facebook_url", "social_twitter_url",
// "social_instagram_url", "social_discord_url", "privacy_url").
#pragma once

#include <functional>

#include "platform/math/vector.h"

namespace platform {
class SceneObject;
}

class QuibixSocialMedia {
public:
    enum class Network : int { Facebook = 0, Twitter = 1, Instagram = 2, Discord = 3 };

    // True when the network has an address and it was opened; false outside 0 to 3.
    static bool Open(int network);
    static bool Open(Network network) { return Open(static_cast<int>(network)); }
    static bool PrivacyPage();
};

// Screen recording is not offered: every operation does nothing and nothing calls back.
class ReplayManager {
public:
    static bool canRecord;
    static bool isRecording;
    static bool hasRecording;
    static bool IsStarting() { return false; }
    static void Init() {}
    static void StartRecording(bool /*enableMic*/) {}
    static void StopRecording() {}
    static void Discard() {}
    // Show nothing and never call the callback.
    static void ShowUI(platform::SceneObject* /*anchor*/, std::function<void()> /*callback*/) {}
    static void ShowUI(platform::Vector2 /*anchorPos*/, platform::Vector2 /*anchorSize*/,
                       std::function<void()> /*callback*/) {}
};

// The store's in-app review is not offered.
class RatingDialog {
public:
    bool available() const { return false; }
    void OfferQuickReview() {}
    void WriteReview() {}
};
