/*
 * Keeps remote settings fresh and answers typed reads from them. Refresh starts a cycle through
 * Setup once the expiry time has passed; the cycle fetches, activates, raises onRefresh and then
 * asks for the instance id if there is none yet. All of it shares one State, whose expiry and
 * retry delay decide when the next cycle begins. Reads go through GetConfigValue and never wait
 * for a fetch.
 */
#include "foundation/cloud_settings.h"

#include <algorithm>

#include "foundation/global.h"
#include "foundation/strings/quibix_string.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"
#include "platform/sdk/installation_id.h"

namespace {

using platform::sdk::ConfigValue;
using platform::sdk::RemoteConfig;
using platform::sdk::ValueSource;

constexpr std::int64_t kMicrosPerMinute = 60LL * 1'000'000;
constexpr double kFetchCacheExpirySeconds = 180;

struct State {
    bool used = false;
    std::int64_t expiry = 0;
    int retryDelay = 1;
    std::string instanceId;
    platform::Event<> onRefresh;
};

State& S() {
    static State state;
    if (!state.used) {
        // The first access stamps the expiry with the current time, so the first cycle is due
        // without delay.
        state.used = true;
        state.expiry = platform::Time::utcNowMicros();
    }
    return state;
}

platform::Routine FetchValues() {
    auto task = RemoteConfig::DefaultInstance().FetchAsync(kFetchCacheExpirySeconds);
    co_await platform::WaitForSecondsRealtime{1};
    co_await platform::NextFrame{};
    co_await platform::WaitForSecondsRealtime{9};
    State& s = S();
    // The task is looked at once, after about ten seconds. A fetch still running by then is
    // handled as a failure.
    if (task.IsCompletedSuccessfully()) {
        RemoteConfig::DefaultInstance().ActivateAsync();
        co_await platform::WaitForSecondsRealtime{10};
        CloudSettings::HandleRemoteUpdate();
        S().retryDelay = 1;
    } else {
        // Replaces the 15 minutes set by Setup with a shorter wait. The delay is used before it
        // grows: 1, 3, 9, then min(27, 15) = 15 minutes from there on.
        s.expiry = platform::Time::utcNowMicros() + s.retryDelay * kMicrosPerMinute;
        s.retryDelay = std::min(s.retryDelay * 3, 15);
    }
}

platform::Routine FetchInstanceID() {
    auto task = platform::sdk::InstallationId::DefaultInstance().GetTokenAsync(true);
    while (!task.IsCompleted()) co_await platform::WaitForEndOfFrame{};
    if (task.IsCompletedSuccessfully()) {
        S().instanceId = task.Result();
    } else {
        // On failure the id holds a status text such as "Cancelled: False Faulted: True", so
        // callers can't take every non-empty InstanceId as a real one.
        S().instanceId = std::string("Cancelled: ") + (task.IsCanceled() ? "True" : "False") +
                         " Faulted: " + (task.IsFaulted() ? "True" : "False");
    }
}

platform::Routine InitialSetup(Global& owner) {
    co_await platform::WaitForRoutine{platform::StartRoutine(owner, FetchValues())};
    if (S().instanceId.empty()) co_await platform::WaitForRoutine{platform::StartRoutine(owner, FetchInstanceID())};
}

}  // namespace

std::int64_t CloudSettings::expiry() { return S().expiry; }
int CloudSettings::retryDelay() { return S().retryDelay; }
const std::string& CloudSettings::InstanceId() { return S().instanceId; }
platform::Event<>& CloudSettings::onRefresh() { return S().onRefresh; }

void CloudSettings::Setup() {
    if (Global* g = Global::instance.get()) {
        platform::StartRoutine(*g, InitialSetup(*g));
    } else {
        platform::Log("CloudSettings.Setup: no application object exists; no refresh cycle runs.");
    }
    // Set even when no application object exists; otherwise every Refresh would find the time
    // expired and log the message again.
    S().expiry = platform::Time::utcNowMicros() + 15 * kMicrosPerMinute;
}

void CloudSettings::Refresh() {
    if (HasExpired()) Setup();
}

bool CloudSettings::HasExpired() { return platform::Time::utcNowMicros() >= S().expiry; }

bool CloudSettings::GetConfigValue(const std::string& key, ConfigValue& value) {
    // The key "coin-bonus" is looked up as "coin_bonus".
    std::string remoteKey = QuibixString::Replace(key, u'-', u'_');
    value = RemoteConfig::DefaultInstance().GetValue(remoteKey);
    return value.source != ValueSource::StaticValue;
}

// A reading of 4294967301 (2^32 + 5) comes back as 5, so larger settings need another getter.
int CloudSettings::GetInt(const std::string& key, int defaultValue) {
    ConfigValue value;
    if (!GetConfigValue(key, value)) return defaultValue;
    // The low 32 bits of the 64-bit reading, without signed overflow.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.LongValue())));
}

float CloudSettings::GetFloat(const std::string& key, float defaultValue) {
    ConfigValue value;
    return GetConfigValue(key, value) ? static_cast<float>(value.DoubleValue()) : defaultValue;
}

std::string CloudSettings::GetString(const std::string& key, const std::string& defaultValue) {
    ConfigValue value;
    return GetConfigValue(key, value) ? value.StringValue() : defaultValue;
}

bool CloudSettings::GetBoolean(const std::string& key, bool defaultValue) {
    ConfigValue value;
    return GetConfigValue(key, value) ? value.BooleanValue() : defaultValue;
}

// Called after each successful fetch without comparing values, so listeners must cope with a
// refresh that changed nothing.
void CloudSettings::HandleRemoteUpdate() {
    if (S().onRefresh) S().onRefresh.Invoke();
}

// Assigns in place, which also drops the listeners and clears `used`, so the next access stamps a
// new expiry.
void CloudSettings::ResetForTests() { S() = State{}; }
