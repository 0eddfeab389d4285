// The engine vendor's gaming services, as a stand-in: Initialize records the options it was given
// (service "gaming-services") and answers a task that completes in the same call, succeeded unless
// a test scripted a failure. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "platform/sdk/task.h"

namespace platform::sdk {

struct InitializationOptions {
    std::string environmentName;
    InitializationOptions& SetEnvironmentName(std::string name) {
        environmentName = std::move(name);
        return *this;
    }
};

class GamingServices {
public:
    static Task<> Initialize(const InitializationOptions& options);
    static bool initialized;
    // The next Initialize faults with this message (tests).
    static std::optional<std::string> failNext;
    static void ResetForTests();
};

}  // namespace platform::sdk
