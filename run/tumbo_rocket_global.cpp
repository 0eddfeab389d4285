/*
 * Creates the game's application object and sets up its services in a fixed sequence: the shared
 * base first, then crash reporting and quality, then ads, and last the version check, cloud
 * settings, offers and the game session. Service keys and ids are read from the platform settings.
 * The services call back into the game through small handlers for language, muting and the version
 * check result.
 */
#include "run/tumbo_rocket_global.h"

#include <memory>

#include "foundation/cloud_settings.h"
#include "foundation/quality_manager.h"
#include "platform/core/engine.h"
#include "platform/sdk/sdk_log.h"
#include "platform/settings/settings.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "services/rocket_offers.h"
#include "foundation/translation.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/ads_debugger.h"
#include "services/banner_ad.h"
#include "services/interstitial_ad.h"
#include "services/quibix_attribution.h"
#include "services/quibix_crash_reporter.h"
#include "services/quibix_http.h"
#include "services/quibix_messages.h"

namespace {

// Looks the key up in the global settings at each call; nothing is cached here.
std::string Setting(const char* key) { return platform::Settings::Global().GetString(key); }

}  // namespace

void TumboRocketGlobal::Create() {
    // Any existing Global object ends the call, so repeated calls do not add a second one.
    if (Global::instance) return;
    auto& engine = platform::Engine::Current();
    engine.CreateObject("Global")->AddComponent<TumboRocketGlobal>();
}

std::vector<std::string> TumboRocketGlobal::AdditionalCommonTranslationFiles() {
    return {"Online", "Leaderboards", "Shared", "Versions"};
}

void TumboRocketGlobal::OnCreate() {
    // The base class sets itself up before any of the game's own services are started.
    Global::OnCreate();
    // Requests carry the current language; the HTTP layer asks the localisation through this hook.
    QuibixHttp::language = [] { return Translation::Language(); };
    QuibixCrashReporter::Create();
    QualityManager::Create();
    platform::sdk::SdkLog::Record({"game-analytics", "Initialize", {}});
    QuibixAttribution::Setup(Setting("attribution_dev_key"), Setting("store_app_id"), Setting("android_app_id"));
    // Installed as a hook, so the debug text is fetched when it is asked for and not fixed at this
    // point.
    AdsDebugger::getText = [] { return AdConfiguration::GetAdsDebugText(); };
    AdConfiguration::maximumGames = 5;
    AdConfiguration::maximumGamesFirstTime = 5;
    AdConfiguration::minimumSeconds = 0;
    AdConfiguration::maximumSeconds = 90;
    AdConfiguration::maximumSecondsFirstTime = 300;
    // Hands the ad configuration the game's own mute and unmute calls, in that order; swapping
    // them would reverse the sound handling.
    AdConfiguration::Setup([] { GameManager::MuteGame(); }, [] { GameManager::UnmuteGame(); });
    // These are static fields, so they can be filled before any ad object exists. Splash adds the
    // AdMediation component and shows the banner later, in the routine it starts on its first
    // frame.
    AdMediation::sdkKey = Setting("ad_sdk_key");
    AdMediation::rewardedAdUnitId = Setting("ad_rewarded_unit_id");
    BannerAd::adUnitId = Setting("ad_banner_unit_id");
    InterstitialAd::adUnitId = Setting("ad_interstitial_unit_id");
    UpgradeCheck();
    CloudSettings::Setup();
    RocketOffers::Setup();
    GameData::StartSession();
}

// The text argument is ignored; this and UnmuteGame only forward to the same GameManager calls
// that the ad configuration gets.
void TumboRocketGlobal::MuteGame(const std::string&) { GameManager::MuteGame(); }

void TumboRocketGlobal::UnmuteGame(const std::string&) { GameManager::UnmuteGame(); }

std::string TumboRocketGlobal::GetStoreURL() { return Setting("store_url"); }

// The handler uses only static state, so the check does not depend on this object to deliver its
// result.
void TumboRocketGlobal::UpgradeCheck() { CloudConfig::CheckUpdateRequired(&TumboRocketGlobal::OnVersionCheckResult); }

// Turns the result into at most one action: a blacklisted version sets a lock flag, a required
// update posts a notification, and a valid version changes nothing.
void TumboRocketGlobal::OnVersionCheckResult(CloudConfig::VersionCheckResult result) {
    switch (result) {
        case CloudConfig::VersionCheckResult::Blacklisted:
            // No branch here sets the flag back to false, so a later valid result does not lift
            // the lock.
            GameManager::gameVersionLocked = true;
            break;
        case CloudConfig::VersionCheckResult::UpdateRequired: {
            // The notification is filled in completely before it is handed over, with its texts
            // taken from the translation in use at that moment.
            auto note = std::make_shared<QuibixMessages::Notification>();
            note->id = "UPDATE_REQUIRED";
            note->title = Translation::Get("updatenag.title");
            note->sub = Translation::Get("updatenag.desc");
            note->icon = QuibixMessages::ImageInfo("res:Common/NotificationIcons/tumboboostling_xpromo", false,
                                                    platform::Color::white());
            note->persist = true;
            note->priority = QuibixMessages::Notification::Priority::VeryHigh;
            // Captures nothing, so a tap can come at any later time without relying on the object
            // or on this call's locals.
            note->onTap = [] { OnUpdateNotificationTap(); };
            QuibixMessages::AddNotification(note);
            break;
        }
        case CloudConfig::VersionCheckResult::Valid:
            break;
    }
}

void TumboRocketGlobal::OnUpdateNotificationTap() { Global::GoToStore(); }
