/*
 * Starts a component on the global object and passes its log lines and custom keys on as SdkLog
 * records. Create attaches the component, the first frame starts InitSystem, and that routine sets
 * the static bInited one frame later. Log and SetCustomKey test the flag first, so a call made too
 * early returns without a record.
 */
#include "services/quibix_crash_reporter.h"

#include <stdexcept>

#include "foundation/global.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"
#include "platform/sdk/sdk_log.h"

platform::Ref<QuibixCrashReporter> QuibixCrashReporter::instance;
bool QuibixCrashReporter::bInited = false;

namespace {

platform::Routine InitSystem() {
    co_await platform::NextFrame{};
    QuibixCrashReporter::bInited = true;
}

}  // namespace

QuibixCrashReporter* QuibixCrashReporter::Create() {
    Global* global = Global::instance.get();
    if (!global) {
        platform::Log("QuibixCrashReporter.Create: no application object exists; no crash reporter.");
        return nullptr;
    }
    auto* reporter = global->sceneObject().AddComponent<QuibixCrashReporter>();
    instance = reporter;
    return reporter;
}

void QuibixCrashReporter::OnFirstFrame() {
    if (!bInited) platform::StartRoutine(*this, InitSystem());
}

void QuibixCrashReporter::Log(const std::string& message) {
    if (!bInited) return;
    platform::sdk::SdkLog::Record({"crash-reporter", "Log", {{"message", message}}});
}

void QuibixCrashReporter::SetCustomKey(const std::string& key, const std::string& value) {
    if (!bInited) return;
    platform::sdk::SdkLog::Record({"crash-reporter", "SetCustomKey", {{"key", key}, {"value", value}}});
}

// The counter starts at 0, so the first call throws and sets it to 60. The next 60 calls count it
// down to 0, and the call after those throws again.
void QuibixCrashReporter::throwExceptionEvery60Updates() {
    if (updatesBeforeException <= 0) {
        updatesBeforeException = 60;
        throw std::runtime_error("test exception please ignore");
    }
    updatesBeforeException--;
}
