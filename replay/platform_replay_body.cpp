// ReplayBody over the engine's rigid body.
#include "replay/platform_replay_body.h"

#include "platform/core/scene_object.h"

namespace replay {

// Forwards the replay's reads and writes to the engine body, testing the weak reference on each
// call because the body can vanish between two of them. Without a body, getters return a default
// value and setters do nothing, so callers need no check of their own.
Vector3 PlatformReplayBody::position() const { return body_ ? body_->position() : Vector3{}; }
void PlatformReplayBody::SetPosition(Vector3 p) {
    if (body_) body_->SetPosition(p);
}
Quaternion PlatformReplayBody::rotation() const { return body_ ? body_->rotation() : Quaternion{}; }
void PlatformReplayBody::SetRotation(Quaternion q) {
    if (body_) body_->SetRotation(q);
}
Vector3 PlatformReplayBody::worldCenterOfMass() const { return body_ ? body_->worldCenterOfMass() : Vector3{}; }
// The engine's plain centerOfMass is the local one.
Vector3 PlatformReplayBody::localCenterOfMass() const { return body_ ? body_->centerOfMass() : Vector3{}; }
Vector3 PlatformReplayBody::velocity() const { return body_ ? body_->velocity() : Vector3{}; }
void PlatformReplayBody::SetVelocity(Vector3 v) {
    if (body_) body_->SetVelocity(v);
}
Vector3 PlatformReplayBody::angularVelocity() const { return body_ ? body_->angularVelocity() : Vector3{}; }
void PlatformReplayBody::SetAngularVelocity(Vector3 w) {
    if (body_) body_->SetAngularVelocity(w);
}
// A missing body reports false, the same answer as a body that is not kinematic.
bool PlatformReplayBody::isKinematic() const { return body_ ? body_->isKinematic() : false; }
void PlatformReplayBody::SetKinematic(bool kinematic) {
    if (body_) body_->SetIsKinematic(kinematic);
}

// Colliders are found through the body's owner, so a body without one is left alone, just like a
// missing body.
void PlatformReplayBody::EnableColliders() {
    platform::Rigidbody* body = body_.get();
    if (!body || !body->owner()) return;
    for (platform::Collider* collider : body->owner()->GetComponentsInChildren<platform::Collider>(false)) {
        collider->SetEnabled(true);
    }
}

}  // namespace replay
