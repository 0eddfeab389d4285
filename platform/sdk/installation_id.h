// Stand-in for the installation-identity service: a stable installation id (32 lower-case hex
// digits) made once and stored in the data folder ("installation-id"), and installation tokens.
// A token is issued by the service's server: the token handler answers the request (tests
// script it); without one there is no network and a token request faults at once.
// Calls are recorded in SdkLog under "installations".
// Depends on: core (engine, log), app (data folder), crypto (random), sdk (task, sdk_log).
#pragma once

#include <functional>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdk/task.h"

namespace platform::sdk {

class InstallationId : public EngineService {
public:
    struct TokenRequest {
        bool forceRefresh = false;
        std::string installationId;
        Task<std::string> task;  // complete it with the token, a cancel or a fault
    };
    using TokenHandler = std::function<void(const TokenRequest&)>;

    explicit InstallationId(Engine& engine);
    static InstallationId& DefaultInstance();

    // The stable id; made and stored on first use. A stored file that does not hold an id is
    // replaced by a new one (one log line).
    const std::string& id();
    Task<std::string> GetIdAsync();
    Task<std::string> GetTokenAsync(bool forceRefresh);

    // An empty handler restores the default (fault: no network).
    void SetTokenHandler(TokenHandler handler) { handler_ = std::move(handler); }
    static bool IsValidId(const std::string& text);

private:
    Engine& engine_;
    std::string id_;
    TokenHandler handler_;
};

}  // namespace platform::sdk
