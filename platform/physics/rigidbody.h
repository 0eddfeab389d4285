// Rigid bodies and colliders: the component interface the game and the replay code use.
// The physics world (physics_world.h) simulates them on Bullet; PhysicsBody (physics_body.h) is
// the body it simulates, colliders.h holds the collider shapes, character_joint.h the joints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

class Rigidbody;
struct ColliderRecord;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

// The geometry of a collider in its object's local space (before the object's scale).
struct ColliderShape {
    enum class Kind { None, Box, Sphere, Capsule };
    Kind kind = Kind::None;
    Vector3 center;
    Vector3 size;        // box
    float radius = 0;    // sphere, capsule
    float height = 0;    // capsule, end to end
    int direction = 1;   // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

// A body's collider. Subclasses: BoxCollider, SphereCollider, CapsuleCollider (colliders.h).
// While enabled on an active object it takes part in the physics world (physics_world.h): as a
// part of the nearest body on its object or above it, or as a static collider when there is none.
class Collider : public Component {
public:
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // The body this collider belongs to: on its object or the nearest ancestor, if any.
    Rigidbody* attachedRigidbody() const;

    // The geometry; a collider of kind None takes no part in the world.
    virtual ColliderShape shape() const { return {}; }
    // The point of the collider nearest to `point` (world space; `point` itself when inside).
    virtual Vector3 ClosestPoint(const Vector3& point) const;
    // The world-space box around the collider.
    virtual Bounds bounds() const;

    // The world notices changes of shape, trigger flag, layer and scale at its next step or query.
    void OnEnabled() override;
    void OnDisabled() override;
    // Counts changes of the shape and the trigger flag.
    std::uint64_t version() const { return version_; }

protected:
    void Changed() {
        ++version_;
        if (record_) NoteChanged();
    }
    bool isTrigger_ = false;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    void NoteChanged();  // tells the world to look again at its next sync

    std::uint64_t version_ = 0;
    ColliderRecord* record_ = nullptr;  // set while the collider is in a world
};

// One contact between two colliders, delivered after the physics step to both objects.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    Rigidbody* rigidbody = nullptr;     // the other collider's body, if any
    Vector3 relativeVelocity;           // velocity of this body relative to the other
    Vector3 point;                      // a contact point in world space
    Vector3 normal;                     // contact normal pointing away from the other collider
};

class Rigidbody : public Component {
public:
    // State read and written by the game and the replay.
    virtual Vector3 position() const = 0;
    virtual Quaternion rotation() const = 0;
    virtual void SetPosition(const Vector3& p) = 0;   // teleports
    virtual void SetRotation(const Quaternion& q) = 0;
    virtual Vector3 velocity() const = 0;
    virtual void SetVelocity(const Vector3& v) = 0;
    virtual Vector3 angularVelocity() const = 0;       // radians per second, world space
    virtual void SetAngularVelocity(const Vector3& w) = 0;
    virtual Vector3 worldCenterOfMass() const = 0;
    virtual Vector3 centerOfMass() const = 0;          // local space
    virtual bool isKinematic() const = 0;
    virtual void SetIsKinematic(bool kinematic) = 0;
    virtual bool useGravity() const = 0;
    virtual void SetUseGravity(bool gravity) = 0;
    virtual bool detectCollisions() const = 0;
    virtual void SetDetectCollisions(bool detect) = 0;
    virtual float mass() const = 0;
    virtual void SetMass(float mass) = 0;
    virtual RigidbodyInterpolation interpolation() const = 0;
    virtual void SetInterpolation(RigidbodyInterpolation mode) = 0;

    // Kinematic moves take effect in the next physics step.
    virtual void MovePosition(const Vector3& p) = 0;
    virtual void MoveRotation(const Quaternion& q) = 0;
    virtual void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) = 0;
    virtual void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) = 0;
    virtual void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) = 0;
    virtual void Sleep() = 0;
    virtual void WakeUp() = 0;
};

// Enables or disables every collider on `object` and its descendants.
void SetCollidersEnabled(SceneObject& object, bool enabled);

}  // namespace platform
