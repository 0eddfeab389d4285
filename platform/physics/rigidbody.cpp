#include "platform/physics/rigidbody.h"

#include "platform/core/scene_object.h"

namespace platform {

void Collider::SetIsTrigger(bool trigger) { isTrigger_ = trigger; }

Rigidbody* Collider::attachedRigidbody() const {
    return owner() ? owner()->GetComponentInParent<Rigidbody>() : nullptr;
}

void SetCollidersEnabled(SceneObject& object, bool enabled) {
    for (Collider* c : object.GetComponentsInChildren<Collider>(true)) c->SetEnabled(enabled);
}

}  // namespace platform
