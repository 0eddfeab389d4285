/*
 * Brings colliders into the physics world as they are enabled, takes them out as they are
 * disabled, and gives the base collider point-sized fallback geometry.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_world.h"

namespace platform {

void Collider::SetIsTrigger(bool trigger) {
    // Setting the flag to its present value still raises the version.
    isTrigger_ = trigger;
    Changed();
}

Rigidbody* Collider::attachedRigidbody() const {
    return owner() ? owner()->GetComponentInParent<Rigidbody>() : nullptr;
}

Vector3 Collider::ClosestPoint(const Vector3& point) const { return point; }

Bounds Collider::bounds() const { return Bounds(owner() ? owner()->position() : Vector3{}, Vector3{}); }

void Collider::OnEnabled() {
    if (shape().kind == ColliderShape::Kind::None) return;
    engine().Service<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisabled() {
    // With no world found, there is nothing to leave.
    if (auto* world = engine().FindService<PhysicsWorld>()) world->RemoveCollider(*this);
}

void SetCollidersEnabled(SceneObject& object, bool enabled) {
    for (Collider* c : object.GetComponentsInChildren<Collider>(true)) c->SetEnabled(enabled);
}

}  // namespace platform
