// The collider shapes: box, sphere and capsule, each placed by a centre in its object's local
// space and scaled by the object's world scale. Changing a dimension takes effect in the world
// at the next physics step or query.
//
// Depends on: core, math, physics (rigidbody.h).
#pragma once

#include "platform/physics/rigidbody.h"

namespace platform {

class BoxCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    const Vector3& size() const { return size_; }
    void SetSize(const Vector3& s);

    ColliderShape shape() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);

    ColliderShape shape() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    const Vector3& center() const { return center_; }
    void SetCenter(const Vector3& c);
    float radius() const { return radius_; }
    void SetRadius(float r);
    // End to end, caps included; never below twice the radius in the world.
    float height() const { return height_; }
    void SetHeight(float h);
    // The axis the capsule lies along: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void SetDirection(int axis);

    ColliderShape shape() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;
    Bounds bounds() const override;

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// The world-space dimensions of a collider shape on `object` (scale applied). Shared by the
// colliders and the physics world so both agree on sizes.
struct ScaledShape {
    Vector3 center;        // world space
    Quaternion rotation;   // world space
    Vector3 halfExtents;   // box
    float radius = 0;      // sphere, capsule
    float halfHeight = 0;  // capsule: half the distance between the cap centres
    int direction = 1;
};
ScaledShape ScaleShape(const ColliderShape& shape, const SceneObject& object);

}  // namespace platform
