#include "services/cloud_config.h"

void CloudConfig::GetCurrent(Callback callback) {
    if (callback) callback(nullptr);
}

void CloudConfig::CheckUpdateRequired(std::function<void(VersionCheckResult)> callback) {
    GetCurrent([callback](std::shared_ptr<const CloudConfig> config) {
        // No configuration, or no update address: Valid.
        if (callback) callback(VersionCheckResult::Valid);
    });
}
