// CloudConfig: one parsed and verified remote master configuration (a signed JSON document on
// the configuration host naming the addresses of the other remote content), and the static
// operations that keep the current one for the process: loaded lazily from the encrypted "config"
// download cache, refreshed once its HTTP expiry has passed, and the app-version check.
// An unsigned or tampered document is never used; a failed refresh keeps the previous one.
// Main thread only; a configuration held in memory and unexpired is delivered inside the call.
// Depends on: services/download_cache, foundation/quibix_key, platform/settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DownloadCache;

class CloudConfig {
public:
    enum class VersionCheckResult : std::int32_t { Valid = 0, Blacklisted = 1, UpdateRequired = 2 };

    static constexpr const char* DEFAULT_MAIN_PATH = "/quibix-config/tumbo-rocket/master.json";
    static constexpr const char* DOWNLOAD_CACHE_NAME = "config";
    static constexpr const char* MASTER_CACHEFILE_NAME = "master";
    static constexpr const char* UPDATE_CACHEFILE_NAME = "update";
    static constexpr const char* BUNDLE_CACHEFILE_NAME = "bundleList";
    static constexpr const char* USER_CACHEFILE_NAME = "user_id";
    static constexpr const char* PLATFORM = "android";

    std::optional<std::string> replaySubmitUri;
    std::optional<std::string> replayFetchUri;
    bool replaySubmitRequiresUserId = false;
    bool replayFetchRequiresUserId = false;
    std::optional<std::string> userIdUri;
    std::optional<std::string> placementsConfigUri;
    std::optional<std::string> adConfigUri;
    bool valid = false;
    std::optional<std::string> uri;
    std::optional<std::string> updateRequiredUri;
    std::optional<std::string> bundleRootUri;
    std::optional<std::string> imageShareText;
    std::optional<std::string> loadingScreenConfigUri;
    std::optional<std::string> translationPatchConfigUri;
    std::optional<std::string> missionsConfigUri;
    std::int64_t expiry;  // UTC microseconds; the minimum date-time: expired at once

    CloudConfig();
    // Verifies and parses a signed document; `valid` false when it does not verify or is not a
    // JSON object. The expiry comes from the "master" record of the "config" cache.
    explicit CloudConfig(std::string_view signedText);

    using Callback = std::function<void(std::shared_ptr<const CloudConfig>)>;
    // The configuration host (the setting "config_host") + DEFAULT_MAIN_PATH.
    static std::string DEFAULT_MAIN_URI();

    static void GetCurrent(Callback callback);
    static void Refresh(Callback callback);
    // Now (UTC) at or after `expiry`.
    bool HasExpired() const;
    static void CheckUpdateRequired(std::function<void(VersionCheckResult)> callback);
    // The decision on a version-check document's text (none: nothing downloaded or cached).
    static VersionCheckResult CheckVersionDocument(const std::optional<std::string>& text);
    static bool ListContainsOurVersion(const std::optional<std::vector<std::string>>& list);
    static std::optional<std::string> GetImageShareText();
    // (bundle root, verified list text); (none, none) without a configuration or a bundle root.
    static void GetBundleConfig(std::function<void(std::optional<std::string>, std::optional<std::string>)> callback);

    static void GetReplaySubmitAvailable(std::function<void(bool)> callback);
    static void GetReplaySubmitUri(std::int64_t length, const std::vector<std::uint8_t>& md5,
                                   std::function<void(std::optional<std::string>)> callback);
    static void GetReplayFetchUri(const std::string& replayId, std::function<void(std::optional<std::string>)> callback);
    std::optional<std::string> GetReplaySubmitUri(const std::optional<std::string>& userId, std::int64_t length,
                                                  const std::vector<std::uint8_t>& md5) const;
    std::optional<std::string> GetReplayFetchUri(const std::optional<std::string>& userId, const std::string& replayId) const;
    static void GetUserId(std::function<void(std::optional<std::string>)> callback);

    // ---- Static state
    static std::shared_ptr<const CloudConfig> current();
    static std::shared_ptr<DownloadCache> configCache();
    static std::optional<std::string> user_id;
    // The device identifier and country code the user-id address is filled with.
    static std::function<std::string()> deviceId;
    static std::function<std::string()> countryCode;

    // Forgets the current configuration, the cache object and the user id (tests).
    static void ResetForTests();
};
