// CloudSettings: typed remote settings. Every read names a key and carries the caller's default;
// the answer is the remote value when the remote-configuration service holds a fetched one, else
// the default. A refresh cycle, started by the game's creation hook and ticked once per frame by
// the application object, fetches and activates values, raises `onRefresh`, and retries failed
// fetches after 1, 3, 9 and then 15 minutes. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/event.h"
#include "platform/sdk/remote_config.h"

class CloudSettings {
public:
    // UTC microseconds since the epoch at which Refresh starts the next cycle.
    static std::int64_t expiry();
    static int retryDelay();  // minutes
    static const std::string& InstanceId();
    static platform::Event<>& onRefresh();

    static void Setup();
    static void Refresh();
    static bool HasExpired();

    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key, float defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static bool GetBoolean(const std::string& key, bool defaultValue);
    // Whether the service holds a usable value for `key` (dashes sent as underscores).
    static bool GetConfigValue(const std::string& key, platform::sdk::ConfigValue& value);
    static void HandleRemoteUpdate();

    static void ResetForTests();
};
