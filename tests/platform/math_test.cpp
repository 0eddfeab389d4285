// The math module: rotations in the engine's convention, curves, gradients, springs, rounding
// and the shared random generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include "platform/math/math.h"

namespace platform {
namespace {

// An absolute tolerance, meant for the results of size one to ten compared here.
constexpr float kTol = 1e-4f;

void ExpectNear(const Vector3& actual, const Vector3& expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

// Compares q with ±p by the chord between them (about half the angle in radians), which keeps
// its precision for tiny angles where acos of the dot product does not.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float degrees = 0.01f) {
    Vector4 va(a.x, a.y, a.z, a.w), vb(b.x, b.y, b.z, b.w);
    // Both quaternions must have unit length for this to be an angle. The chord is about half the
    // rotation angle, hence the factor 2: the default 0.01 degrees allows a chord of roughly
    // 8.7e-5.
    float chord = std::min((va - vb).magnitude(), (va + vb).magnitude());
    EXPECT_LT(2 * chord * Mathf::Rad2Deg, degrees);
}

// ============================================================================ Quaternion
TEST(Quaternion, EulerAnglesTurnTheAxesAsTheEngineDoes) {
    struct Case { Vector3 euler; Vector3 from; Vector3 to; };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},   // yaw right
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},    // pitch down
        {{0, 0, 90}, Vector3::right(), Vector3::up()},        // roll
        {{0, -90, 0}, Vector3::forward(), Vector3::left()},
        {{0, 180, 0}, Vector3::right(), Vector3::left()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Quaternion::Euler(c.euler) * c.from, c.to);
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    // A product applies its rightmost factor first, so this turns 50 about z, then 30 about x,
    // then 40 about y, while Euler takes the same angles in x, y, z order.
    Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                          Quaternion::AngleAxis(50, Vector3::forward());
    ExpectSameRotation(Quaternion::Euler(30, 40, 50), composed, 1e-3f);
    Vector3 v(0.3f, -0.5f, 0.8f);
    // The brackets make each quaternion turn the vector in sequence; without them the three would
    // be multiplied together first and this would only repeat the check above.
    Vector3 stepwise = Quaternion::AngleAxis(40, Vector3::up()) *
                       (Quaternion::AngleAxis(30, Vector3::right()) * (Quaternion::AngleAxis(50, Vector3::forward()) * v));
    ExpectNear(Quaternion::Euler(30, 40, 50) * v, stepwise);
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case { Vector3 in; Vector3 out; };
    // Pitches stay within 90 degrees of level (300 is -60), where the triple can come back as
    // given. A pitch of 100 with yaw y and roll z is the same rotation as 80 with y + 180 and z +
    // 180, so it could read back differently.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 270, 0}, {45, 270, 0}},
        {{300, 100, 200}, {300, 100, 200}},
        {{89, 10, 20}, {89, 10, 20}},
        {{271, 350, 359}, {271, 350, 359}},
        {{0, 360, 720}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            // Checked apart from the comparison below, which cannot tell 360 from 0. A tiny
            // negative angle is how 360 could slip in: -1e-6f + 360 rounds to 360 in float.
            EXPECT_LT(a, 360.0f);
        }
        // 359.99 and 0.01 are neighbours: compare on the circle.
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, c.out.x), 0, 2e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.out.y), 0, 2e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.z, c.out.z), 0, 2e-3f);
    }
}

TEST(Quaternion, GimbalAdjacentAnglesRoundTripAsTheSameRotation) {
    // At a pitch of 90, yaw and roll turn about the same line, so many triples name one rotation:
    // (90, 30, 20) equals (90, 10, 0).
    const Vector3 cases[] = {{90, 30, 20},    {-90, 30, 20},  {270, 45, 10},  {89.99f, 10, 20},
                             {90.01f, 10, 20}, {89.9f, 200, 5}, {-89.999f, 0, 77}, {90, 0, 0}};
    for (const auto& in : cases) {
        SCOPED_TRACE(testing::Message() << in.x << "," << in.y << "," << in.z);
        Quaternion q = Quaternion::Euler(in);
        // Compares the rotations rebuilt from the angles, not the angles themselves. The tolerance
        // is wider than the default because pitch is poorly conditioned this close to 90.
        ExpectSameRotation(Quaternion::Euler(q.eulerAngles()), q, 0.05f);
    }
    // Straight down with no roll reads back exactly.
    ExpectNear(Quaternion::Euler(90, 30, 0).eulerAngles(), {90, 30, 0}, 1e-3f);
}

TEST(Quaternion, LookRotationFacesForwardWithUpKept) {
    ExpectSameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity());
    ExpectSameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0));
    Vector3 dir = Vector3(1, 2, 3).normalized();
    // The factor 5 shows that the length of the direction has no influence.
    Quaternion q = Quaternion::LookRotation(dir * 5.0f, Vector3::up());
    ExpectNear(q * Vector3::forward(), dir);
    EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0, kTol);  // no roll
    // A level right axis also fits a view that is upside down; this rules that one out.
    EXPECT_GT((q * Vector3::up()).y, 0);
    // Degenerate inputs still answer a rotation.
    ExpectSameRotation(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Looking along the up vector leaves the roll undetermined, so only the forward axis is
    // checked.
    ExpectNear(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Quaternion, SlerpAndLerpClampTheirFactor) {
    Quaternion a = Quaternion::identity();
    Quaternion b = Quaternion::Euler(0, 90, 0);
    // Both functions share one signature, so the same checks run through a pointer to each.
    for (auto blend : {&Quaternion::Slerp, &Quaternion::Lerp}) {
        ExpectSameRotation(blend(a, b, -1), a);
        ExpectSameRotation(blend(a, b, 2), b);
        // Halfway the two blends agree by symmetry. At other factors they differ slightly, so the
        // 0.3 case below checks only the length.
        ExpectSameRotation(blend(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
        Quaternion m = blend(a, b, 0.3f);
        // The result must be a unit quaternion. A bare weighted sum 0.7a + 0.3b would give about
        // 0.877 here.
        EXPECT_NEAR(Quaternion::Dot(m, m), 1, kTol);
        // The shorter arc even when b is given with the opposite sign.
        Quaternion nb(-b.x, -b.y, -b.z, -b.w);
        // Blending towards nb without flipping its sign would take the 270 degree way round and
        // stand at -135 degrees halfway, not at 45.
        ExpectSameRotation(blend(a, nb, 0.5f), Quaternion::Euler(0, 45, 0));
    }
    // A quarter of 120 degrees is 30: Slerp moves through the angle evenly.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, Quaternion::Euler(0, 120, 0), 0.25f)), 30, 1e-2f);
    ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0));
}

TEST(Quaternion, FromToInverseAndRotateTowards) {
    ExpectNear(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()) * Vector3::forward(), Vector3::right());
    Vector3 v(0.2f, -0.7f, 0.4f);
    // Opposite vectors have a zero cross product and so no unique axis. Any perpendicular axis
    // will do, so only where v lands is checked.
    ExpectNear(Quaternion::FromToRotation(v, -v) * v, -v);  // half turn
    Quaternion q = Quaternion::Euler(12, 34, 56);
    ExpectSameRotation(Quaternion::Inverse(q) * q, Quaternion::identity());
    ExpectNear(Quaternion::Inverse(q) * (q * v), v);
    Quaternion target = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::RotateTowards(Quaternion::identity(), target, 10)),
                10, 1e-2f);
    // A step larger than the 90 degrees that remain ends on the target instead of passing it.
    ExpectSameRotation(Quaternion::RotateTowards(Quaternion::identity(), target, 500), target);
    // Must be exactly zero. A dot product only 6e-8 below 1, as rounding can leave it, would come
    // out of a plain acos as about 0.04 degrees.
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
}

// ============================================================================ Vectors
TEST(Vector, EqualityIsWithinSquaredLength1e10) {
    // The squared difference decides: 5e-6 squared is 2.5e-11, under the 1e-10 limit, while 2e-5
    // squared is 4e-10, over it.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1 + 5e-6f, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1 + 2e-5f, 2, 3));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0, 9e-6f));
    EXPECT_TRUE(Vector2(Vector3(1, 2, 3)) == Vector2(1, 2));
}

TEST(Vector, OperationsFollowTheEngine) {
    // EXPECT_EQ on vectors goes through their own operator==, so the results in this test may be
    // off by up to about 1e-5.
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2), Vector3(10, 0, 0));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2), Vector3(20, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), Vector3(3, 0, 0));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), Vector3(1, 0, 0));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 4, 0}, 1), Vector3(0.6f, 0.8f, 0));
    EXPECT_NEAR(Vector3::Angle(Vector3::forward(), Vector3::right()), 90, kTol);
    // A zero vector has no direction; the answer is 0, not the NaN that dividing by its length
    // would give.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0);
    // The length of the second vector cancels out: the dot product 8 over the squared length 4 is
    // 2, and 2 times (0, 2, 0) is (0, 4, 0).
    EXPECT_EQ(Vector3::Project({3, 4, 5}, {0, 2, 0}), Vector3(0, 4, 0));
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    // Vectors this short normalize to zero, not to a unit vector made mostly of rounding noise.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, kTol);
    // Slerp turns the direction and blends the length.
    Vector3 s = Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 0.5f);
    // The lengths 2 and 4 blend to 3. A straight Lerp would give (1, 0, 2), whose length is only
    // about 2.24.
    EXPECT_NEAR(s.magnitude(), 3, kTol);
    EXPECT_NEAR(Vector3::Angle(s, Vector3::right()), 45, 1e-3f);
    EXPECT_EQ(Vector3::Slerp({2, 0, 0}, {0, 0, 4}, 3), Vector3(0, 0, 4));
}

// ============================================================================ Mathf
TEST(Mathf, RoundToIntRoundsHalfToEven) {
    // The halves are exact in binary, so these are true ties. Adding 0.5 and taking the floor
    // would turn 2.5 into 3 and fail here.
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0},
                                           {-1.5f, -2}, {-2.5f, -2}, {2.4f, 2}, {2.6f, 3}, {-2.6f, -3}};
    for (auto [in, out] : cases) EXPECT_EQ(Mathf::RoundToInt(in), out) << in;
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
    // Converting a float outside the range of int is undefined in C++, so values that are too
    // large or too small must be held at the limits, and NaN must become 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    EXPECT_EQ(Mathf::RoundToInt(NAN), 0);
}

TEST(Mathf, ScalarHelpers) {
    // The result takes the sign of the length, unlike fmod, which would give -1: -1 - floor(-1/3)
    // * 3 = 2.
    EXPECT_EQ(Mathf::Repeat(-1, 3), 2);
    EXPECT_EQ(Mathf::Repeat(7, 3), 1);
    // The path runs up to 3 and back down, so 4 is one step into the way back: 3 - 1 = 2.
    EXPECT_EQ(Mathf::PingPong(4, 3), 2);
    EXPECT_EQ(Mathf::PingPong(1, 3), 1);
    // The plain difference 10 - 350 = -340 is brought to the shorter way round by adding 360,
    // which gives 20.
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20, kTol);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20, kTol);
    // Half of the 20 degree arc from 350 leads to 360, which Repeat folds to 0. Blending the raw
    // numbers would give 180.
    EXPECT_NEAR(Mathf::Repeat(Mathf::LerpAngle(350, 10, 0.5f), 360), 0, kTol);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // Equal ends leave no range to divide by; the answer is 0.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10);
    // Zero counts as positive, so Sign never answers 0 for it.
    EXPECT_EQ(Mathf::Sign(0), 1);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    // A positive number whose half is zero can only be the smallest subnormal float, so this pair
    // rules out the much larger machine epsilon of about 1.2e-7.
    EXPECT_EQ(Mathf::Epsilon / 2, 0.0f);
    EXPECT_EQ(Mathf::NextPowerOfTwo(100), 128);
    // 100 is 28 below 128 and 36 above 64, so it goes up; 90 is 38 below 128 and 26 above 64, so
    // it goes down.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
    float n = Mathf::PerlinNoise(3.7f, 1.2f);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
    EXPECT_EQ(n, Mathf::PerlinNoise(3.7f, 1.2f));
}

TEST(Mathf, SmoothDampConvergesWithoutOvershoot) {
    struct Case { float smoothTime, maxSpeed, dt; };
    // In order: an ordinary spring, a quick one with coarse steps, one whose step is four times
    // its smoothing time, and one held back by a speed limit.
    const Case cases[] = {{0.3f, Mathf::Infinity, 1 / 60.0f}, {0.05f, Mathf::Infinity, 1 / 30.0f},
                          {0.5f, Mathf::Infinity, 2.0f}, {0.3f, 5.0f, 1 / 60.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smoothTime << " " << c.maxSpeed << " " << c.dt);
        float value = 0, velocity = 0, previous = 0;
        for (int i = 0; i < 600; ++i) {
            // The velocity is passed by reference and carries the motion from step to step, so
            // each spring needs a variable of its own that starts at zero.
            value = Mathf::SmoothDamp(value, 10, velocity, c.smoothTime, c.maxSpeed, c.dt);
            ASSERT_LE(value, 10.0f);
            ASSERT_GE(value, previous);
            if (std::isfinite(c.maxSpeed)) {
                // At a limit of 5 and 60 steps a second no step may exceed about 0.083; the factor
                // 1.001 leaves room for rounding. The 10 units then take at least 120 steps, well
                // within the 600.
                ASSERT_LE(value - previous, c.maxSpeed * c.dt * 1.001f);
            }
            previous = value;
        }
        EXPECT_NEAR(value, 10, 1e-3f);
    }
    // The vector spring moves along the line to its target and stops on it.
    Vector3 position(0, 0, 0), velocity3;
    for (int i = 0; i < 600; ++i) {
        position = Vector3::SmoothDamp(position, {3, 4, 0}, velocity3, 0.2f, 2.0f, 1 / 60.0f);
        ASSERT_LE(position.magnitude(), 5.0f + 1e-5f);
        // Points on the line from the origin to (3, 4) satisfy 4x = 3y, so leaving the line shows
        // up as a difference here.
        ASSERT_NEAR(position.x * 4, position.y * 3, 1e-3f);
    }
    EXPECT_EQ(position, Vector3(3, 4, 0));
    // Arriving from above with a velocity that would carry it past stops on the target.
    float velocity = -100, value = Mathf::SmoothDamp(1, 0, velocity, 0.3f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(velocity, 0);
}

// ============================================================================ Curves
TEST(AnimationCurve, HermiteBetweenKeysAndClampedOutside) {
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    // Unsorted keys with tangents: (0,0) out 1, (1,1) in 0, out -2, (2,0).
    AnimationCurve shaped({Keyframe(2, 0, 0, 0), Keyframe(0, 0, 0, 1), Keyframe(1, 1, 0, -2)});
    struct Case { const AnimationCurve* curve; float t; float value; };
    // EaseInOut has flat tangents, so it follows 3s² - 2s³: at 0.25 that is 0.1875 - 0.03125 =
    // 0.15625. Outside the keys the end value holds, so the line stays at 4 for t = 9 and does not
    // climb on.
    const Case cases[] = {
        {&ease, 0, 0}, {&ease, 1, 1}, {&ease, 0.5f, 0.5f}, {&ease, 0.25f, 0.15625f},
        {&ease, -3, 0}, {&ease, 7, 1},
        {&line, 0.5f, 1}, {&line, 1.5f, 3}, {&line, 2, 4}, {&line, 9, 4}, {&line, -9, 0},
        {&shaped, 1, 1}, {&shaped, 2, 0},
        // s = 0.5: 0.5*v0 + 0.125*m0 + 0.5*v1 - 0.125*m1 with m0 = 1, m1 = 0.
        {&shaped, 0.5f, 0.625f},
        // second segment: 0.5*1 + 0.125*(-2) + 0 = 0.25
        {&shaped, 1.5f, 0.25f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.t), c.value, 1e-5f) << c.t;
    // The constructor sorts by time: the key at 2 was given first and is now last.
    EXPECT_EQ(shaped.keys().front().time, 0);
    EXPECT_EQ(shaped.keys().back().time, 2);
    // A curve without keys answers 0, and a curve with one key answers that key's value at any
    // time.
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve({Keyframe(3, 7)}).Evaluate(-1), 7);
    EXPECT_EQ(AnimationCurve::Constant(0, 1, 0.4f).Evaluate(0.7f), 0.4f);
}

TEST(AnimationCurve, StepsWrapsAndEditsKeys) {
    // An infinite tangent turns the segment into a step that holds the left value until the next
    // key. Put into the Hermite formula it would yield infinities or NaN.
    AnimationCurve step({Keyframe(0, 1, 0, Mathf::Infinity), Keyframe(1, 2, Mathf::Infinity, 0)});
    EXPECT_EQ(step.Evaluate(0.99f), 1);
    EXPECT_EQ(step.Evaluate(1), 2);

    AnimationCurve loop = AnimationCurve::Linear(0, 0, 1, 1);
    loop.postWrapMode = WrapMode::Loop;
    loop.preWrapMode = WrapMode::PingPong;
    // Each side wraps by its own mode. 2.25 loops to 0.25; -0.25 is mirrored to 0.25, where Loop
    // would have given 0.75.
    EXPECT_NEAR(loop.Evaluate(2.25f), 0.25f, 1e-5f);
    EXPECT_NEAR(loop.Evaluate(-0.25f), 0.25f, 1e-5f);

    AnimationCurve c;
    // AddKey answers the index at which the key ends up. The second key is earlier than the first,
    // so it also lands at 0 and pushes the first to 1.
    EXPECT_EQ(c.AddKey(1, 1), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(1, 5), -1);  // a key already sits there
    // Moving the key from time 0 to 3 carries it past the one at time 1, so its index becomes 1.
    // Indices held by a caller may be stale after such a move.
    EXPECT_EQ(c.MoveKey(0, Keyframe(3, 3)), 1);
    EXPECT_EQ(c.keys()[0].time, 1);
    EXPECT_EQ(c.MoveKey(7, Keyframe(4, 4)), -1);
    // An index past the end is ignored; the next call does remove a key, leaving one of the two.
    c.RemoveKey(9);
    c.RemoveKey(0);
    EXPECT_EQ(c.length(), 1u);
}

TEST(AnimationCurve, FindsTheSegmentOnShortAndLongCurves) {
    // v = 2t on a line of keys 0..n-1, and a jump to 10 by a second key at t = 2 (coincident
    // keys stay in the order given): at 2 itself the later key holds.
    for (int n : {4, 12}) {
        std::vector<Keyframe> keys;
        for (int i = 0; i < n; ++i) keys.emplace_back(static_cast<float>(i), 2.0f * i, 2, 2);
        // Appended last, this key must be sorted in behind the other key at time 2, and an
        // unstable sort could swap the two.
        keys.emplace_back(2, 10, 2, 2);
        const AnimationCurve curve(keys);
        const float last = static_cast<float>(n - 1);
        struct Case { float t; float value; };
        // From the jump, (2, 10) to (3, 6) with both tangents 2 meet halfway at 8.
        const Case cases[] = {{0, 0},    {0.25f, 0.5f}, {1, 2},  {1.5f, 3},         {1.999f, 3.998f},
                              {2, 10},   {2.5f, 8},     {3, 6},  {7.5f, n > 8 ? 15.0f : 6.0f},
                              {last, 2 * last}};
        for (const auto& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.value, 1e-4f) << n << " keys at " << c.t;
    }
}

// ============================================================================ Gradient and colour
TEST(Gradient, BlendsAndHoldsKeys) {
    // A gradient built without keys is opaque white, not black or transparent.
    EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white());
    // Colours and alphas are separate key lists, each searched and blended by itself, so their
    // times need not match.
    Gradient g({{Color::red(), 0}, {Color::blue(), 1}}, {{0, 0}, {1, 1}});
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 0.25f));
    EXPECT_EQ(g.Evaluate(-1), Color(1, 0, 0, 0));
    EXPECT_EQ(g.Evaluate(2), Color(0, 0, 1, 1));

    // Fixed mode shows the next key after t, not the previous one: red, at 0.3, covers everything
    // before 0.3. Past the last key its colour stays. The keys are again given out of order.
    Gradient fixed({{Color::blue(), 0.7f}, {Color::red(), 0.3f}}, {{1, 0}}, GradientMode::Fixed);
    EXPECT_EQ(fixed.Evaluate(0.1f), Color::red());
    EXPECT_EQ(fixed.Evaluate(0.29f), Color::red());
    EXPECT_EQ(fixed.Evaluate(0.3f), Color::blue());  // a key's own time already steps on
    EXPECT_EQ(fixed.Evaluate(0.5f), Color::blue());
    EXPECT_EQ(fixed.Evaluate(0.9f), Color::blue());
}

// Short and long key lists (either side of where the search changes) find the same keys.
TEST(Gradient, FindsTheKeysAroundTForAnyKeyCount) {
    for (int n : {2, 3, 8, 9, 12}) {
        std::vector<platform::GradientColorKey> colours;
        std::vector<platform::GradientAlphaKey> alphas;
        // Spreads n keys evenly from 0 to 1; n must be at least 2, or this divides by zero.
        auto at = [n](int i) { return static_cast<float>(i) / static_cast<float>(n - 1); };
        for (int i = n - 1; i >= 0; --i) {  // given last to first: sorted on the way in
            // Red carries the index of the key and alpha twice the index, so a result tells which
            // keys were used. Values above 1 pass through the gradient unclamped.
            colours.push_back({Color(static_cast<float>(i), 0, 0, 1), at(i)});
            alphas.push_back({static_cast<float>(2 * i), at(i)});
        }
        const Gradient blend(colours, alphas);
        const Gradient fixed(colours, alphas, GradientMode::Fixed);
        for (int i = 0; i < n; ++i) {
            const float v = static_cast<float>(i);
            EXPECT_EQ(blend.Evaluate(at(i)), Color(v, 0, 0, 2 * v)) << n << " keys, key " << i;
            // On its own time a key has already given way to the next one; the last key has no
            // successor and keeps its own value.
            const float stepped = static_cast<float>(std::min(i + 1, n - 1));
            EXPECT_EQ(fixed.Evaluate(at(i)), Color(stepped, 0, 0, 2 * stepped)) << n << " keys, key " << i;
            if (i + 1 == n) continue;
            const float mid = (at(i) + at(i + 1)) / 2;
            // Midway between keys i and i + 1 the red is i + 0.5 and the alpha 2i + 1, while Fixed
            // already shows key i + 1 in full.
            EXPECT_NEAR(blend.Evaluate(mid).r, v + 0.5f, 1e-4f) << n << " keys, after key " << i;
            EXPECT_NEAR(blend.Evaluate(mid).a, 2 * v + 1, 1e-4f) << n << " keys, after key " << i;
            EXPECT_EQ(fixed.Evaluate(mid), Color(v + 1, 0, 0, 2 * v + 2)) << n << " keys, after key " << i;
        }
    }
}

TEST(Gradient, SortsKeysByTimeKeepingTheOrderOfKeysAtOneTime) {
    const Gradient white;
    // The default is stored as real keys, two colours and two alphas at times 0 and 1, so callers
    // that read the lists do not find them empty.
    ASSERT_EQ(white.colorKeys().size(), 2u);
    EXPECT_EQ(white.colorKeys()[0].time, 0);
    EXPECT_EQ(white.colorKeys()[1].time, 1);
    ASSERT_EQ(white.alphaKeys().size(), 2u);
    EXPECT_EQ(white.alphaKeys()[1].alpha, 1);

    // Green and black share time 0.2, red and blue share 0.5, and two alphas share 1. Only a
    // stable sort gives back the order listed below.
    Gradient g({{Color::red(), 0.5f}, {Color::green(), 0.2f}, {Color::blue(), 0.5f}, {Color::white(), 0}, {Color::black(), 0.2f}},
               {{0.3f, 1}, {0.1f, 0}, {0.2f, 1}});
    const std::vector<Color> colours{Color::white(), Color::green(), Color::black(), Color::red(), Color::blue()};
    ASSERT_EQ(g.colorKeys().size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(g.colorKeys()[i].color, colours[i]) << i;
    ASSERT_EQ(g.alphaKeys().size(), 3u);
    EXPECT_EQ(g.alphaKeys()[0].alpha, 0.1f);
    EXPECT_EQ(g.alphaKeys()[1].alpha, 0.3f);
    EXPECT_EQ(g.alphaKeys()[2].alpha, 0.2f);
    EXPECT_EQ(g.Evaluate(1), Color(0, 0, 1, 0.2f));  // the last keys of their lists
}

TEST(Color, ByteConversionAndHsv) {
    EXPECT_EQ(Color32(Color(0.5f, 0.3f, 2.0f, -1.0f)), Color32(128, 76, 255, 0));  // 127.5 and 76.5 to even
    EXPECT_EQ(Color(Color32(255, 0, 51, 255)), Color(1, 0, 0.2f, 1));
    // Blending bytes drops the fraction, so 127.5 becomes 127, whereas the conversion from Color
    // above rounds the same number to 128.
    EXPECT_EQ(Color32::Lerp({0, 0, 0, 0}, {255, 100, 10, 255}, 0.5f), Color32(127, 50, 5, 127));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3), Color::white());
    float h, s, v;
    Color::RGBToHSV(Color(0.2f, 0.8f, 0.4f), h, s, v);
    // Green is the largest channel, which puts the hue in the part that starts at 2: (2 + 0.2 /
    // 0.6) / 6 is about 0.389. The saturation is 0.6 / 0.8 = 0.75.
    EXPECT_NEAR(h, (2 + (0.4f - 0.2f) / 0.6f) / 6, 1e-5f);
    EXPECT_NEAR(s, 0.75f, 1e-5f);
    EXPECT_NEAR(v, 0.8f, 1e-5f);
    EXPECT_EQ(Color::HSVToRGB(h, s, v), Color(0.2f, 0.8f, 0.4f));
    EXPECT_EQ(Color::HSVToRGB(1 / 3.0f, 1, 1), Color::green());
    // With the last argument false, channels above 1 are cut back to 1, so a value of 2 still ends
    // as plain white.
    EXPECT_EQ(Color::HSVToRGB(0, 0, 2, false), Color::white());
}

// ============================================================================ Matrix, rect, bounds
TEST(Matrix4x4, TransformsInverseAndProjection) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), then (2, 0,
    // 0), then (3, 2, 3). MultiplyVector below leaves the translation out.
    ExpectNear(m.MultiplyPoint3x4(Vector3::forward()), {3, 2, 3});
    ExpectNear(m.MultiplyPoint(Vector3::forward()), {3, 2, 3});
    ExpectNear(m.MultiplyVector(Vector3::forward()), {2, 0, 0});
    EXPECT_TRUE((m * m.inverse()).isIdentity());
    ExpectNear(m.inverse().MultiplyPoint3x4({3, 2, 3}), Vector3::forward());
    EXPECT_EQ(m.transpose().transpose(), m);
    ExpectNear(m.lossyScale(), {2, 2, 2});
    ExpectSameRotation(m.rotation(), Quaternion::Euler(0, 90, 0));
    // The determinant is the volume factor 2 * 2 * 2; rotation and translation do not change it.
    EXPECT_NEAR(m.determinant(), 8, 1e-4f);
    // A scale of 0 flattens space and cannot be undone; the answer is the zero matrix, not
    // infinities.
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero());
    EXPECT_EQ(Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                  Matrix4x4::Scale({2, 2, 2}),
              m);

    Matrix4x4 p = Matrix4x4::Perspective(60, 2, 0.5f, 100);
    // The camera looks along -z, so the near plane at -0.5 maps to depth -1 and the far plane at
    // -100 to 1.
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -0.5f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, -100}).z, 1, 1e-3f);
    // Half the height of a 60 degree view at distance 10 is about 5.77. With aspect 2 half the
    // width is twice that, so this corner must land on (1, 1).
    float top = std::tan(30 * Mathf::Deg2Rad) * 10;
    ExpectNear(p.MultiplyPoint({2 * top, top, -10}), {1, 1, p.MultiplyPoint({0, 0, -10}).z});
    Matrix4x4 o = Matrix4x4::Ortho(-4, 4, -2, 2, 0.1f, 10);
    ExpectNear(o.MultiplyPoint({4, -2, -10}), {1, -1, 1});
}

TEST(RectAndBounds, EdgesAndTests) {
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains(Vector2(0, 0)));
    EXPECT_FALSE(r.Contains(Vector2(10, 2)));  // max edges excluded
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));  // touching only
    EXPECT_EQ(r.center(), Vector2(5, 2.5f));
    // A negative size reaches back from the given corner, so this spans (0, 0) to (10, 5) and
    // min() picks the lower corner.
    Rect neg(10, 5, -10, -5);
    EXPECT_EQ(neg.min(), Vector2(0, 0));
    EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
    // Moves the left edge only; the right one stays at 10, so the width shrinks to 8.
    r.SetXMin(2);
    EXPECT_EQ(r, Rect(2, 0, 8, 5));

    Bounds b(Vector3::zero(), {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));  // faces included
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    // The second argument is the full size, so this box spans 1 to 3 and shares just the face x =
    // 1 with b. For Bounds touching counts, unlike for Rect above.
    EXPECT_TRUE(b.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(b.Intersects(Bounds({2.1f, 0, 0}, {2, 2, 2})));
    // Each axis is clamped to the box by itself, and a point inside comes back unchanged.
    ExpectNear(b.ClosestPoint({5, 0.5f, -3}), {1, 0.5f, -1});
    ExpectNear(b.ClosestPoint({0.2f, 0.3f, 0.4f}), {0.2f, 0.3f, 0.4f});
    b.Encapsulate(Vector3(3, 0, 0));
    ExpectNear(b.min(), {-1, -1, -1});
    ExpectNear(b.max(), {3, 1, 1});
    // Expand adds its amount to the whole size, 1 on each side: (4, 2, 2) becomes (6, 4, 4).
    b.Expand(2);
    ExpectNear(b.size(), {6, 4, 4});
    b.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
    EXPECT_NEAR(b.max().y, 10.5f, kTol);
}

// ============================================================================ Random
TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        std::uint32_t x = a.NextUInt();
        EXPECT_EQ(x, b.NextUInt());
        // Single draws of two seeds may coincide, so one difference in 100 is enough. The draw
        // from c happens on each pass, which keeps the three generators in step.
        differs |= x != c.NextUInt();
    }
    EXPECT_TRUE(differs);
    // The sequence is part of the platform: saved runs and tests rely on it staying put.
    Random golden(1);
    const std::uint32_t expected[] = {0x9190299Eu, 0xC1017B27u, 0xE3AF522Fu};
    for (std::uint32_t e : expected) EXPECT_EQ(golden.NextUInt(), e);
    a.InitState(7);
    // The state is taken before the draw, so restoring it must bring the same number again.
    Random::State s = a.state();
    float first = a.value();
    a.SetState(s);
    EXPECT_EQ(a.value(), first);
}

TEST(Random, RangesStayInBounds) {
    Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        // Integer ranges leave out the upper bound, while float ranges may return it.
        int v = r.Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
        float f = r.Range(-2.0f, 2.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 2.0f);
        float u = r.value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        ASSERT_LE(r.insideUnitSphere().sqrMagnitude(), 1.0f);
        ASSERT_LE(r.insideUnitCircle().sqrMagnitude(), 1.0f);
        ASSERT_NEAR(r.onUnitSphere().magnitude(), 1.0f, 1e-5f);
    }
    // All of 3, 4, 5 and 6 must turn up; with 4000 draws, missing one by chance is practically
    // impossible.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An upper bound at or below the lower one gives the lower one back.
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The width of this range, 2^32 - 1, does not fit in an int and has to be computed
        // unsigned.
        int v = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, ScriptedSourceAnswersQueuedDraws) {
    ScriptedRandomSource script;
    // Values and ints wait in separate queues, each used up in the order given.
    script.QueueValues({0.0f, 1.0f, 1.0f, 0.5f, 7.0f});
    script.QueueInts({4, 99});
    {
        // While this object lives, the shared generator draws from the script. The script is
        // declared outside the block so that it outlives the scope.
        ScopedRandomSource scoped(script);
        Random& shared = Random::Shared();
        EXPECT_EQ(shared.value(), 0.0f);
        EXPECT_EQ(shared.value(), 1.0f);
        // A float range scales the queued value: 1.0 gives 10 + 1.0 * 10 = 20, and the 0.5 after
        // it gives 15.
        EXPECT_EQ(shared.Range(10.0f, 20.0f), 20.0f);
        EXPECT_EQ(shared.Range(10.0f, 20.0f), 15.0f);
        EXPECT_EQ(shared.value(), 1.0f);  // clamped
        EXPECT_EQ(shared.Range(0, 10), 4);
        EXPECT_EQ(shared.Range(0, 10), 9);  // clamped into the range
        EXPECT_EQ(shared.Range(3, 3), 3);   // an empty range draws nothing
        EXPECT_EQ(script.pendingValues(), 0u);
        int fallback = shared.Range(0, 10);  // queue dry: the source's own generator
        EXPECT_GE(fallback, 0);
        EXPECT_LT(fallback, 10);
    }
    // Leaving the block must detach the script, or later users of the shared generator would draw
    // from a destroyed object.
    EXPECT_EQ(Random::Shared().source(), nullptr);
}

}  // namespace
}  // namespace platform
