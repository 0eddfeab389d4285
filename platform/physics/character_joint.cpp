/*
 * Holds the settings of a character joint and passes their changes on to the physics world.
 * Enabling the joint adds it there and disabling removes it. Each setter stores its value and
 * marks the joint's record for rebuilding; a new body, anchor or axis also discards the joint
 * frame, while limits and the collision switch keep it.
 */
#include "platform/physics/character_joint.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"

namespace platform {

CharacterJoint::CharacterJoint() = default;
CharacterJoint::~CharacterJoint() = default;

void CharacterJoint::OnEnabled() { engine().Service<PhysicsWorld>().AddJoint(*this); }

void CharacterJoint::OnDisabled() {
    // The world may be absent by now, so it is looked up without being required.
    if (auto* world = engine().FindService<PhysicsWorld>()) world->RemoveJoint(*this);
}

void CharacterJoint::Changed(bool frames) {
    // Without a record there is nothing to mark; the new value simply stays in its field.
    if (!record_) return;
    record_->dirty = true;
    if (frames) record_->framesSet = false;
}

bool CharacterJoint::isJoined() const { return record_ && record_->constraint; }

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Changed(true);
}
void CharacterJoint::SetAnchor(const Vector3& a) {
    anchor_ = a;
    Changed(true);
}
void CharacterJoint::SetAxis(const Vector3& a) {
    axis_ = a;
    Changed(true);
}
void CharacterJoint::SetSwingAxis(const Vector3& a) {
    swingAxis_ = a;
    Changed(true);
}
void CharacterJoint::SetTwistLimits(float low, float high) {
    lowTwistLimit_ = low;
    highTwistLimit_ = high;
    Changed(false);
}
void CharacterJoint::SetSwingLimits(float swing1, float swing2) {
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    Changed(false);
}
void CharacterJoint::SetEnableCollision(bool enable) {
    enableCollision_ = enable;
    Changed(false);
}

}  // namespace platform
