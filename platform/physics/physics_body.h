// PhysicsBody: the rigid body component of the physics world (physics_world.h), on Bullet.
//
// - Dynamic bodies are simulated; after every step the body writes its pose to its object.
// - Kinematic bodies follow MovePosition/MoveRotation (applied at the next step, with the
//   velocity that move implies, so they push dynamic bodies) or their object's transform.
// - A change that game code makes to the object's transform between steps teleports the body
//   at the next step (or query), keeping its velocity.
// - The shape is made of the enabled colliders on the object and below it that have no body of
//   their own; triggers among them take part in trigger events only.
// - The centre of mass is the volume-weighted centre of those colliders unless set.
// - `interpolation` is kept for the front end; transforms hold the step results.
//
// While the component is disabled or its object inactive the body is out of the world and
// keeps the values set on it.
//
// Depends on: core, math, physics.
#pragma once

#include "platform/physics/rigidbody.h"

namespace platform {

struct BodyRecord;
class PhysicsWorld;

class PhysicsBody final : public Rigidbody {
public:
    PhysicsBody();
    ~PhysicsBody() override;

    Vector3 position() const override;
    Quaternion rotation() const override;
    void SetPosition(const Vector3& p) override;
    void SetRotation(const Quaternion& q) override;
    Vector3 velocity() const override;
    void SetVelocity(const Vector3& v) override;
    Vector3 angularVelocity() const override;
    void SetAngularVelocity(const Vector3& w) override;
    Vector3 worldCenterOfMass() const override;
    Vector3 centerOfMass() const override;
    void SetCenterOfMass(const Vector3& local);
    // Back to the centre computed from the colliders.
    void ResetCenterOfMass();
    bool isKinematic() const override { return kinematic_; }
    void SetIsKinematic(bool kinematic) override;
    bool useGravity() const override { return useGravity_; }
    void SetUseGravity(bool gravity) override;
    bool detectCollisions() const override { return detectCollisions_; }
    void SetDetectCollisions(bool detect) override;
    float mass() const override { return mass_; }
    void SetMass(float mass) override;
    RigidbodyInterpolation interpolation() const override { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation mode) override { interpolation_ = mode; }
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    void MovePosition(const Vector3& p) override;
    void MoveRotation(const Quaternion& q) override;
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) override;
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override;
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override;
    void Sleep() override;
    void WakeUp() override;
    bool IsSleeping() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;

    void Changed();

    BodyRecord* record_ = nullptr;  // set while the body is in a world
    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    bool detectCollisions_ = true;
    bool customCenterOfMass_ = false;
    Vector3 centerOfMass_{0, 0, 0};
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    // Held while the body is out of the world.
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
};

}  // namespace platform
