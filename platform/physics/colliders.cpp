/*
 * Works out world-space sizes for box, sphere and capsule colliders and answers closest-point and
 * bounds queries from them. The setters store raw values and call Changed(); shape() packs those
 * values unscaled, and ScaleShape applies the object's transform on every query, so nothing is
 * cached here. ScaleShape also removes negative signs and enforces the capsule's minimum height,
 * which lets the queries rely on sizes of zero or more.
 */
#include "platform/physics/colliders.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"

namespace platform {
namespace {

float Largest(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The two cap centres of a capsule in world space.
void CapsuleEnds(const ScaledShape& s, Vector3& a, Vector3& b) {
    Vector3 axis = s.direction == 0 ? Vector3::right() : (s.direction == 2 ? Vector3::forward() : Vector3::up());
    Vector3 d = s.rotation * axis * s.halfHeight;
    a = s.center - d;
    b = s.center + d;
}

// Projects p onto the line through a and b and clamps to the ends. A capsule with no straight part
// has a equal to b; t is then 0, which avoids a division by zero.
Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    float t = len2 > 0 ? std::clamp(Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// A point inside comes back unchanged. With a radius of zero or more that also covers p at the
// centre, where the division would be 0 / 0.
Vector3 ClosestOnBall(const Vector3& center, float radius, const Vector3& p) {
    Vector3 d = p - center;
    float len = d.magnitude();
    if (len <= radius) return p;
    return center + d / len * radius;
}

}  // namespace

ScaledShape ScaleShape(const ColliderShape& shape, const SceneObject& object) {
    ScaledShape s;
    Vector3 scale = object.lossyScale();
    s.center = object.TransformPoint(shape.center);
    s.rotation = object.rotation();
    s.direction = shape.direction < 0 || shape.direction > 2 ? 1 : shape.direction;
    switch (shape.kind) {
        case ColliderShape::Kind::Box:
            // Mirrored scale must not give negative half extents: std::clamp in
            // BoxCollider::ClosestPoint needs its low bound no higher than its high one.
            s.halfExtents = {std::fabs(shape.size.x * scale.x) * 0.5f, std::fabs(shape.size.y * scale.y) * 0.5f,
                             std::fabs(shape.size.z * scale.z) * 0.5f};
            break;
        case ColliderShape::Kind::Sphere:
            // The largest axis sets the size, so a sphere stays round under uneven scale: radius
            // 0.5 at scale (1, -3, 2) gives 1.5.
            s.radius = std::fabs(shape.radius) * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            break;
        case ColliderShape::Kind::Capsule: {
            float axisScale = std::fabs(s.direction == 0 ? scale.x : (s.direction == 2 ? scale.z : scale.y));
            float sideScale = s.direction == 0 ? Largest(scale.y, scale.z)
                                               : (s.direction == 2 ? Largest(scale.x, scale.y) : Largest(scale.x, scale.z));
            s.radius = std::fabs(shape.radius) * sideScale;
            // Raising the height to at least two radii keeps halfHeight from going negative. With
            // radius 0.5 and height 2 along y, scale (1, 3, 1) gives height 6 and halfHeight 2.5;
            // scale (2, 1, 1) gives radius 1 and halfHeight 0, a ball.
            float height = std::max(std::fabs(shape.height) * axisScale, 2 * s.radius);
            s.halfHeight = height * 0.5f - s.radius;
            break;
        }
        case ColliderShape::Kind::None: break;
    }
    return s;
}

// ---- BoxCollider

void BoxCollider::SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
}
void BoxCollider::SetSize(const Vector3& s) {
    size_ = s;
    Changed();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

Vector3 BoxCollider::ClosestPoint(const Vector3& point) const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    Vector3 local = Quaternion::Inverse(s.rotation) * (point - s.center);
    Vector3 h = s.halfExtents;
    Vector3 clamped{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
    return s.center + s.rotation * clamped;
}

Bounds BoxCollider::bounds() const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    Vector3 ax = s.rotation * Vector3::right(), ay = s.rotation * Vector3::up(), az = s.rotation * Vector3::forward();
    Vector3 h = s.halfExtents;
    // Sums how far the three turned half edges reach along each world axis. A cube with half
    // extents of 1, turned 45 degrees about z, reaches 0.707 + 0.707 = 1.414 on x and y, and 1 on
    // z.
    Vector3 e{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
              std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
              std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
    return Bounds(s.center, e * 2.0f);
}

// ---- SphereCollider

void SphereCollider::SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
}
void SphereCollider::SetRadius(float r) {
    radius_ = r;
    Changed();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

Vector3 SphereCollider::ClosestPoint(const Vector3& point) const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    return ClosestOnBall(s.center, s.radius, point);
}

Bounds SphereCollider::bounds() const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    return Bounds(s.center, Vector3::one() * (2 * s.radius));
}

// ---- CapsuleCollider

void CapsuleCollider::SetCenter(const Vector3& c) {
    center_ = c;
    Changed();
}
void CapsuleCollider::SetRadius(float r) {
    radius_ = r;
    Changed();
}
void CapsuleCollider::SetHeight(float h) {
    height_ = h;
    Changed();
}
void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) return;
    direction_ = axis;
    Changed();
}

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& point) const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    Vector3 a, b;
    CapsuleEnds(s, a, b);
    // A capsule is every point within the radius of its segment, so the ball around the nearest
    // segment point holds the answer.
    return ClosestOnBall(ClosestOnSegment(a, b, point), s.radius, point);
}

Bounds CapsuleCollider::bounds() const {
    ScaledShape s = ScaleShape(shape(), sceneObject());
    Vector3 a, b;
    CapsuleEnds(s, a, b);
    // The caps are balls, the same at any rotation, so growing the box around their centres by the
    // radius is exact.
    Vector3 r = Vector3::one() * s.radius;
    Bounds out;
    out.SetMinMax(Vector3::Min(a, b) - r, Vector3::Max(a, b) + r);
    return out;
}

}  // namespace platform
