// The physics world's own matrix product, transform compare and rotation compare answer as
// Bullet's and the engine's own, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/physics/physics_internal.h"

namespace platform {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

// Every lane bit for bit, the fourth ones included; of NaNs only that they are NaNs (which one
// an operation passes on depends on the order the compiler gave its operands).
bool SameMemory(const btMatrix3x3& a, const btMatrix3x3& b) {
    float x[12], y[12];
    // A Bullet matrix is three rows of four floats, the fourth being padding. Copying the bytes
    // out exposes all twelve lanes.
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    for (int i = 0; i < 12; ++i) {
        if (std::isnan(x[i]) && std::isnan(y[i])) continue;
        // Compares bytes because == would take 0 and -0 as equal and hide a difference in sign.
        if (std::memcmp(&x[i], &y[i], sizeof(float)) != 0) return false;
    }
    return true;
}

btMatrix3x3 FromQuaternion(float x, float y, float z, float w) { return btMatrix3x3(btQuaternion(x, y, z, w)); }

std::vector<btMatrix3x3> Matrices() {
    std::vector<btMatrix3x3> m = {
        btMatrix3x3::getIdentity(),
        // Rotations with negative zeros (as quaternions about one axis give), and others.
        FromQuaternion(0, 0, -0.0f, 1),
        FromQuaternion(-0.0f, 0, 0.38268343f, 0.9238795f),
        FromQuaternion(0.1f, -0.7f, 0.2f, 0.6f).inverse(),
        FromQuaternion(0.5f, 0.5f, -0.5f, 0.5f),
        btMatrix3x3(-0.0f, 1, 0, -1, -0.0f, 0, 0, 0, 1),
        btMatrix3x3(1e30f, -1e30f, 3, 1e-30f, kTiny, -kTiny, 7, -0.0f, 2.5f),
        btMatrix3x3(kInf, 0, 1, 0, -kInf, 0, kNaN, 1, 0),
        btMatrix3x3(0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f),
    };
    for (int i = 1; i < 24; ++i) {
        const float a = 0.37f * i;
        // Bullet divides by the squared length when it builds the matrix, so these need not be
        // unit quaternions. The sine and cosine of the same angle keep that length at 1 or more,
        // never zero.
        m.push_back(FromQuaternion(std::sin(a), std::cos(3 * a), std::sin(5 * a) * 0.3f, std::cos(a)));
    }
    return m;
}

TEST(PhysicsExactMath, TheProductIsBulletsBitForBitWithZeroFourthLanes) {
    const std::vector<btMatrix3x3> all = Matrices();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Takes each pair in both orders, since a matrix product depends on the order of its
        // factors.
        for (std::size_t j = 0; j < all.size(); ++j) {
            const btMatrix3x3 ours = Product(all[i], all[j]);
            const btMatrix3x3 bullet = all[i] * all[j];
            EXPECT_TRUE(SameMemory(ours, bullet)) << "matrices " << i << " and " << j;
        }
    }
}

TEST(PhysicsExactMath, TheProductIgnoresWhatTheFourthLanesOfItsFactorsHold) {
    btMatrix3x3 a = FromQuaternion(0.2f, -0.1f, 0.4f, 0.8f), b = FromQuaternion(-0.3f, 0.5f, 0.1f, 0.7f);
    // Computed before the fourth lanes are overwritten below, as the reference. A NaN or infinity
    // that entered any sum would show up in the second product.
    const btMatrix3x3 clean = Product(a, b);
    for (int r = 0; r < 3; ++r) {
        a[r][3] = kNaN;
        b[r][3] = kInf;
    }
    EXPECT_TRUE(SameMemory(Product(a, b), clean));
}

TEST(PhysicsExactMath, TransformsCompareAsBulletsEquality) {
    const btTransform base(FromQuaternion(0.1f, 0.2f, -0.3f, 0.9f).inverse(), btVector3(1, -2, 3));
    struct Case {
        const char* what;
        int row;     // -1: the origin
        int lane;
        float value;
    };
    // Each case overwrites a single lane of a copy. The first writes the 1 that origin x already
    // holds, so nothing changes.
    const Case cases[] = {
        {"unchanged", -1, 0, 1},         {"origin x", -1, 0, 1.5f},     {"origin z", -1, 2, kNaN},
        {"origin w", -1, 3, 4},          {"basis row 0", 0, 1, 0.25f},  {"basis row 2", 2, 2, -1},
        {"a NaN in the basis", 1, 0, kNaN}, {"fourth lane of a row", 1, 3, 9}};
    for (const Case& c : cases) {
        btTransform other = base;
        if (c.row < 0) other.getOrigin()[c.lane] = c.value;
        else other.getBasis()[c.row][c.lane] = c.value;
        // The expected answer is not written down but asked of Bullet's own ==, which also settles
        // what a change in a fourth lane means.
        EXPECT_EQ(SameValues(base, other), base == other) << c.what;
    }
    // Zeros of either sign are equal, as numbers; a NaN is never equal to itself.
    btTransform zero(btMatrix3x3::getIdentity(), btVector3(0, 0, 0)), negative = zero;
    negative.getOrigin().setX(-0.0f);
    negative.getBasis()[0][1] = -0.0f;
    EXPECT_TRUE(SameValues(zero, negative));
    btTransform nan = zero;
    nan.getOrigin().setY(kNaN);
    // Comparing an object with itself catches shortcuts by address or by bytes, which would call
    // the two equal.
    EXPECT_FALSE(SameValues(nan, nan));
}

TEST(PhysicsExactMath, RotationsAreIdenticalExactlyWhenTheirBitsAre) {
    const Quaternion q(0.1f, -0.2f, 0.3f, 0.9f);
    // Negation flips the sign bit, giving two NaNs with different bits.
    const float nan = kNaN, otherNaN = -kNaN;
    struct Case {
        const char* what;
        Quaternion a, b;
    };
    // The changed components are off by only about 1e-7, which a comparison with a tolerance would
    // let pass.
    const Case cases[] = {
        {"the same", q, q},
        {"x differs", q, {0.1000001f, -0.2f, 0.3f, 0.9f}},
        {"w differs", q, {0.1f, -0.2f, 0.3f, 0.8999999f}},
        {"zeros of either sign", {0, 0, 0, 1}, {-0.0f, 0, 0, 1}},
        {"the same NaN", {nan, 0, 0, 1}, {nan, 0, 0, 1}},
        {"different NaNs", {nan, 0, 0, 1}, {otherNaN, 0, 0, 1}},
    };
    // Going by bits turns float == around in two cases: zeros of opposite sign differ, and a NaN
    // equals its own copy.
    for (const Case& c : cases) EXPECT_EQ(Identical(c.a, c.b), SameBits(c.a, c.b)) << c.what;
}

}  // namespace
}  // namespace platform
