#include "services/ad_mediation.h"

#include "platform/prefs/player_prefs.h"
#include "platform/sdk/sdk_log.h"
#include "services/ad_configuration.h"
#include "services/age_entry.h"

platform::Ref<AdMediation> AdMediation::instance;
std::string AdMediation::sdkKey;
std::string AdMediation::rewardedAdUnitId;
bool AdMediation::bNetworkStarted = false;

void AdMediation::OnCreate() {
    instance = this;
    if (AgeEntry::IsAgeRestricted(AgeEntry::GetPlayerAge())) {
        AdConfiguration::isAgeRestricted = true;
        return;
    }
    StartNetwork();
}

void AdMediation::StartNetwork() {
    if (bNetworkStarted || AdConfiguration::isAgeRestricted) return;
    bNetworkStarted = true;
    // The SDK key is a setting; only its presence is recorded.
    platform::sdk::SdkLog::Record({"ad-mediation", "Initialize", {{"hasKey", sdkKey.empty() ? "False" : "True"}}});
}
