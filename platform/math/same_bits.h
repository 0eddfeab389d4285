// Bit-for-bit equality of engine values (0 and -0 differ, a NaN equals the same NaN): tells a
// value that would be set again unchanged from a real change, which `==` (approximate) cannot.
#pragma once

#include <bit>
#include <cstdint>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

inline bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
inline bool SameBits(const Vector3& a, const Vector3& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
inline bool SameBits(const Quaternion& a, const Quaternion& b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z) && SameBits(a.w, b.w);
}

}  // namespace platform
