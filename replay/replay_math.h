// The engine's vector and quaternion types as the replay format uses them, with the few blends
// playback needs.
#pragma once

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace replay {

using Vector3 = platform::Vector3;
using Quaternion = platform::Quaternion;

// Approximate equality: the squared length of the difference is below 1e-10.
inline bool ApproximatelyEqual(const Vector3& a, const Vector3& b) { return (a - b).sqrMagnitude() < 1e-10f; }

// Clamps to [0, 1]; a NaN gives 0.
inline float Clamp01(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return t > 1.0f ? 1.0f : t;
}

inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }

// The engine's normalised linear blend of two rotations, t clamped to [0, 1].
inline Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
    return Quaternion::Lerp(a, b, Clamp01(t));
}

inline Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }

}  // namespace replay
