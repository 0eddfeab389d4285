/*
 * Answers every initialisation with a task finished before the return, its outcome chosen by
 * static state shared across calls.
 */
#include "platform/sdk/gaming_services.h"

#include "platform/sdk/sdk_log.h"

namespace platform::sdk {

bool GamingServices::initialized = false;
std::optional<std::string> GamingServices::failNext;

Task<> GamingServices::Initialize(const InitializationOptions& options) {
    SdkLog::Record({"gaming-services", "Initialize", {{"environment", options.environmentName}}});
    Task<> task;
    if (failNext) {
        task.SetError(*failNext);
        // Used up by one call, so the next Initialize succeeds unless a failure is scripted again.
        failNext.reset();
    } else {
        initialized = true;
        task.SetResult();
    }
    return task;
}

void GamingServices::ResetForTests() {
    initialized = false;
    failNext.reset();
}

}  // namespace platform::sdk
