/*
 * The first frame starts a routine that polls the SDK task once per frame; the component is held
 * by Ref and looked up again after the wait, because it may be gone by then.
 */
#include "services/gaming_services.h"

#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "platform/sdk/gaming_services.h"


namespace {

platform::Routine Start(platform::Ref<InitialiseGamingServices> self, std::string environment) {
    auto task = platform::sdk::GamingServices::Initialize(platform::sdk::InitializationOptions{}.SetEnvironmentName(environment));
    while (!task.IsCompleted()) co_await platform::NextFrame{};
    // A fault is swallowed: nothing is logged or retried.
    if (auto* s = self.get()) s->finished = true;
}

}  // namespace

void InitialiseGamingServices::OnFirstFrame() { platform::StartRoutine(*this, Start(this, environment)); }
