// CharacterJoint: a ball-and-socket joint with twist and swing limits between the body on its
// object and `connectedBody` (the world when none), as the bones of a ragdoll are joined.
// The joint's frame sits at `anchor` (local to its object) with `axis` as the twist axis and
// `swingAxis` as the first swing axis; the frame is fixed to both bodies when the joint first
// joins them. Limits are in degrees; swing limits are kept below 90.
//
// Depends on: core, math, physics.
#pragma once

#include "platform/core/object_ref.h"
#include "platform/physics/rigidbody.h"

namespace platform {

struct JointRecord;

class CharacterJoint : public Component {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void SetConnectedBody(Rigidbody* body);
    const Vector3& anchor() const { return anchor_; }
    void SetAnchor(const Vector3& a);
    const Vector3& axis() const { return axis_; }
    void SetAxis(const Vector3& a);
    const Vector3& swingAxis() const { return swingAxis_; }
    void SetSwingAxis(const Vector3& a);
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    float swing1Limit() const { return swing1Limit_; }
    float swing2Limit() const { return swing2Limit_; }
    void SetTwistLimits(float low, float high);
    void SetSwingLimits(float swing1, float swing2);
    // Whether the two joined bodies collide with each other (off by default).
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);

    // Whether the joint currently holds two bodies in the world.
    bool isJoined() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend struct PhysicsWorldImpl;
    friend class PhysicsWorld;
    // Rebuilds the joint at the next step; `frames`: fixes the joint frame anew from the poses.
    void Changed(bool frames);

    JointRecord* record_ = nullptr;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_{0, 0, 0};
    Vector3 axis_{1, 0, 0};
    Vector3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20;
    float highTwistLimit_ = 70;
    float swing1Limit_ = 40;
    float swing2Limit_ = 40;
    bool enableCollision_ = false;
};

}  // namespace platform
