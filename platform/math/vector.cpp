// Vector operations that need more than one line.
#include "platform/math/vector.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Vectors of this length or shorter normalize to zero, because dividing by so small a length would
// blow rounding noise up into a direction.
constexpr float kNormalizeEpsilon = 1e-5f;
// Compared with the product of two lengths, so it lies far below kNormalizeEpsilon: two vectors of
// length 1e-5 give 1e-10 and still have an angle.
constexpr float kAngleEpsilon = 1e-15f;
}  // namespace

// ---------------------------------------------------------------------------- Vector2
Vector2 Vector2::normalized() const {
    float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector2::Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    // At t = 1 rounding can leave the result a hair off b, because b - a is rounded before a is
    // added back.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    Vector2 d = target - current;
    float sq = d.sqrMagnitude();
    // The zero test comes first so that the division below never meets a zero length. The sign of
    // maxDistanceDelta is tested because squaring loses it: a negative step moves away from the
    // target instead of landing on it. From (0, 0) to (3, 4) with a step of 2, sq is 25 and the
    // result is (1.2, 1.6).
    if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    float sq = v.sqrMagnitude();
    // Comparing squares spares the root for vectors that are short enough. (6, 8) with a limit of
    // 5 gives 100 > 25 and becomes (3, 4).
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kAngleEpsilon) return 0;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // The z component of the 3D cross product: positive when `to` lies counter-clockwise of
    // `from`.
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    // `normal` must have unit length, otherwise the correction is scaled by its squared length.
    // (1, -1) against (0, 1) has a dot of -1 and gives (1, 1).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Runs the 3D version with z = 0 throughout. The velocity goes through a local Vector3 because
    // the callee writes to it, and is copied back afterwards.
    Vector3 velocity(currentVelocity);
    Vector3 result = Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, deltaTime);
    currentVelocity = velocity;
    return result;
}

// ---------------------------------------------------------------------------- Vector3
Vector3 Vector3::normalized() const {
    float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector3::Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    float la = a.magnitude();
    float lb = b.magnitude();
    // A vector with almost no length has no direction to turn, so the blend is linear.
    if (la < kNormalizeEpsilon || lb < kNormalizeEpsilon) return LerpUnclamped(a, b, t);
    Vector3 da = a / la;
    Vector3 db = b / lb;
    // Direction and length are blended apart. From (2, 0, 0) to (0, 4, 0) at t = 0.5 the length is
    // 3 and the turn 45 degrees, giving about (2.12, 2.12, 0).
    float length = la + (lb - la) * t;
    float dot = Mathf::Clamp(Dot(da, db), -1.0f, 1.0f);
    float theta = std::acos(dot);
    // For equal directions db - da * dot vanishes and yields no perpendicular, so the unit vectors
    // are blended linearly instead.
    if (theta < 1e-5f) return LerpUnclamped(da, db, t).normalized() * length;
    // A unit direction perpendicular to da in the plane of the turn; for opposite directions
    // any perpendicular will do.
    Vector3 perpendicular = dot < -0.99999f
                                ? Cross(da, std::fabs(da.x) < 0.9f ? right() : up()).normalized()
                                : (db - da * dot).normalized();
    // da and the perpendicular are unit axes of the plane of the turn, so cosine and sine give a
    // unit direction at this angle from da.
    float angle = theta * t;
    return (da * std::cos(angle) + perpendicular * std::sin(angle)) * length;
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float sq = d.sqrMagnitude();
    if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta) {
    float lc = current.magnitude();
    float lt = target.magnitude();
    // Without two usable directions there is no angle to limit; only the length limit applies.
    if (lc < kNormalizeEpsilon || lt < kNormalizeEpsilon) {
        return MoveTowards(current, target, maxMagnitudeDelta);
    }
    float angle = Angle(current, target) * Mathf::Deg2Rad;
    // The fraction of the whole turn allowed in this call, at most 1 so that it stops at the
    // target. With 90 degrees (1.571) to go and a limit of 0.5236, t is 1/3 and the turn 30
    // degrees.
    float t = angle > 0 ? std::min(1.0f, maxRadiansDelta / angle) : 1.0f;
    Vector3 direction = SlerpUnclamped(current / lc, target / lt, t).normalized();
    float length = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
    return direction * length;
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sq = v.sqrMagnitude();
    if (sq > maxLength * maxLength) return v / std::sqrt(sq) * maxLength;
    return v;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kAngleEpsilon) return 0;
    float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // The cross product points along `axis` for a positive turn. From right to up is +90 about
    // forward and -90 about back.
    float sign = Mathf::Sign(Dot(axis, Cross(from, to)));
    return Angle(from, to) * sign;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sq = Dot(onNormal, onNormal);
    // Guards the division below against a zero `onNormal`; ProjectOnPlane then returns its vector
    // unchanged.
    if (sq < std::numeric_limits<float>::epsilon()) return zero();
    // Dividing by the squared length means `onNormal` need not be a unit vector: (3, 4, 0) onto
    // (0, 2, 0) gives 8 / 4 = 2 and so (0, 4, 0).
    return onNormal * (Dot(v, onNormal) / sq);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // The same spring as Mathf::SmoothDamp, with the speed limit and the overshoot test applied
    // to the vector as a whole.
    smoothTime = std::max(0.0001f, smoothTime);
    // Finite because smoothTime was raised to at least 0.0001 above.
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A cheap approximation of exp(-x): for x = 1 it is 1 / 2.715, about 0.368. With deltaTime 0
    // it is 1, so position and velocity stay as they were.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    Vector3 originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance still to cover is what limits the speed. An infinite maxSpeed leaves
    // `change` as it is.
    change = ClampMagnitude(change, maxChange);
    // Equals the target unless the distance was cut; then it is a nearer point on the same line.
    Vector3 goal = current - change;

    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = goal + (change + temp) * decay;

    // Positive when the output lies beyond the target as seen from `current`. The real target is
    // used here, not the shortened goal.
    if (Dot(originalTarget - current, output - originalTarget) > 0) {
        output = originalTarget;
        // The output now sits on the target, so the velocity becomes zero.
        currentVelocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : zero();
    }
    return output;
}

// ---------------------------------------------------------------------------- Vector4
Vector4 Vector4::normalized() const {
    float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

float Vector4::Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    Vector4 d = target - current;
    float sq = d.sqrMagnitude();
    // The w component counts towards the distance like the other three.
    if (sq == 0 || (maxDistanceDelta >= 0 && sq <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sq) * maxDistanceDelta;
}

}  // namespace platform
