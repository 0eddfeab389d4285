// Stand-in for the remote-configuration service: fetch with a cache expiry, activate, and typed
// values with their source. A fetch is answered by the fetch handler, which completes the
// request at once or later (from any thread); tests script it. Without a handler there is no
// network: a fetch faults at once. A copy fetched successfully less than the cache expiry ago
// counts as fresh: the fetch succeeds at once without asking the handler.
// Calls are recorded in SdkLog under "remote-config".
// Depends on: core (engine, time), sdk (task, sdk_log).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/sdk/task.h"

namespace platform::sdk {

enum class ValueSource {
    StaticValue,   // the service knows no value for the key
    DefaultValue,  // an in-app default
    RemoteValue,   // a fetched and activated value
};

struct ConfigValue {
    std::string data;
    ValueSource source = ValueSource::StaticValue;

    // Readings of the text. A text that does not read as the type gives 0 / false.
    // LongValue reads a decimal integer (a number with a fraction is truncated).
    std::int64_t LongValue() const;
    double DoubleValue() const;
    const std::string& StringValue() const { return data; }
    // "true", "t", "yes", "y", "on", "1" (any case) are true.
    bool BooleanValue() const;
};

class RemoteConfig : public EngineService {
public:
    using Values = std::map<std::string, std::string>;

    // A fetch waiting for its answer. Copies share the request; the first answer wins.
    class FetchRequest {
    public:
        double cacheExpirationSeconds() const { return expiration_; }
        Task<> task() const { return task_; }
        void Succeed(Values values) const;
        void Fail(std::string error) const;
        void Cancel() const;

    private:
        friend class RemoteConfig;
        struct Shared;
        std::shared_ptr<Shared> shared_;
        Task<> task_;
        double expiration_ = 0;
        std::int64_t startedMicros_ = 0;
    };
    using FetchHandler = std::function<void(const FetchRequest&)>;

    explicit RemoteConfig(Engine& engine);
    ~RemoteConfig() override;

    // The current engine's service.
    static RemoteConfig& DefaultInstance();

    Task<> FetchAsync(double cacheExpirationSeconds);
    // Makes the last fetched copy active. The task's result is true when a copy not yet active
    // was activated.
    Task<bool> ActivateAsync();
    ConfigValue GetValue(const std::string& key) const;
    // Keys with an active or default value.
    std::vector<std::string> GetKeys() const;
    void SetDefaults(Values defaults);

    // ---- Scripting. An empty handler restores the default (fault: no network).
    void SetFetchHandler(FetchHandler handler);
    // Every later fetch succeeds at once with these values.
    void SucceedFetchesWith(Values values);
    // Fetches that reached the handler (cached answers do not count).
    int fetchesSent() const { return fetchesSent_; }

private:
    Engine& engine_;
    std::shared_ptr<FetchRequest::Shared> shared_;
    FetchHandler handler_;
    int fetchesSent_ = 0;
};

}  // namespace platform::sdk
