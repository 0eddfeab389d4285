// CloudConfig: the verified remote master configuration and the app-version check. Until the
// download cache and the HTTP client can fetch it, no configuration can be had: GetCurrent
// answers none (as a first start without network and cache does) and the version check, which
// never fails towards its caller, answers Valid.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CloudConfig {
public:
    enum class VersionCheckResult { Valid = 0, Blacklisted = 1, UpdateRequired = 2 };

    bool valid = false;
    std::optional<std::string> uri;
    std::optional<std::string> updateRequiredUri;
    std::optional<std::string> bundleRootUri;
    std::optional<std::string> imageShareText;
    std::optional<std::string> loadingScreenConfigUri;
    std::optional<std::string> translationPatchConfigUri;
    std::optional<std::string> missionsConfigUri;
    std::optional<std::string> placementsConfigUri;
    std::optional<std::string> adConfigUri;

    using Callback = std::function<void(std::shared_ptr<const CloudConfig>)>;
    static void GetCurrent(Callback callback);
    static void CheckUpdateRequired(std::function<void(VersionCheckResult)> callback);
};
