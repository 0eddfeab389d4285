/*
 * Looks up page addresses in the global settings and passes them to the platform to open, and
 * defines the recording flags, which start false.
 */
#include "services/quibix_social_media.h"

#include "platform/app/application.h"
#include "platform/settings/settings.h"

bool ReplayManager::canRecord = false;
bool ReplayManager::isRecording = false;
bool ReplayManager::hasRecording = false;

bool QuibixSocialMedia::Open(int network) {
    // Indexed by the Network values, so the keys must keep the enum's order: 2 picks
    // "social_instagram_url".
    static const char* const kKeys[] = {"social_facebook_url", "social_twitter_url", "social_instagram_url",
                                        "social_discord_url"};
    if (network < 0 || network > 3) return false;
    std::string url = platform::Settings::Global().GetString(kKeys[network]);
    if (url.empty()) return false;
    platform::Application::OpenURL(url);
    return true;
}

bool QuibixSocialMedia::PrivacyPage() {
    platform::Application::OpenURL(platform::Settings::Global().GetString("privacy_url"));
    return true;
}
