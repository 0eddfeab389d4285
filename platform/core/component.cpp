#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "platform/core/scene_object.h"

namespace platform {

Component::Component() = default;

Component::~Component() { MarkDead(); }

Engine& Component::engine() const { return object_->engine(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!object_ || !created_ || destroyPending_ || !object_->activeInHierarchy()) return;
    Engine& e = object_->engine();
    Engine::HookScope scope(e);
    if (enabled) {
        e.Awaken(this);
    } else {
        e.DeliverDisable(this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyPending_ && object_ && object_->activeInHierarchy();
}

RoutineSet& Component::routines() {
    if (!routines_) routines_ = std::make_unique<RoutineSet>(*this);
    return *routines_;
}

}  // namespace platform
