// MathS, Parabola and BitMask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/quibix_math_helpers.h"
#include "platform/math/random.h"
#include "platform/physics/physics_world.h"
#include "platform/testing/test_engine.h"

namespace {

using platform::Vector3;

TEST(MathS, WithinIncludesBoundsBetweenExcludesThem) {
    EXPECT_TRUE(MathS::Within(5, 5, 10));
    EXPECT_FALSE(MathS::Between(5, 5, 10));
    EXPECT_TRUE(MathS::Within(5.0f, 5.0f, 10.0f));
    EXPECT_FALSE(MathS::Between(5.0f, 5.0f, 10.0f));
    // The byte cases test the upper bound, the int and float cases above the lower one.
    EXPECT_TRUE(MathS::Within(std::uint8_t{10}, std::uint8_t{5}, std::uint8_t{10}));
    EXPECT_FALSE(MathS::Between(std::uint8_t{10}, std::uint8_t{5}, std::uint8_t{10}));
    EXPECT_TRUE(MathS::Between(7, 5, 10));
    EXPECT_FALSE(MathS::Within(11.0f, 5.0f, 10.0f));
}

TEST(MathS, SampledCircleStartsOnXAndTurnsTowardsZ) {
    std::vector<Vector3> points = MathS::GetSampledCircle(4, 2);
    ASSERT_EQ(points.size(), 4u);
    // Four points are a quarter turn apart, so the second lies on +z. Sine and cosine of such
    // angles are not exact in float, hence the tolerance for x and z; y is exactly 0.
    const Vector3 expected[] = {{2, 0, 0}, {0, 0, 2}, {-2, 0, 0}, {0, 0, -2}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_EQ(points[i].y, 0) << i;
        EXPECT_NEAR(points[i].z, expected[i].z, 1e-5f) << i;
    }
    // The size of the buffer sets the number of points. With three, the second sits at 120
    // degrees, where the cosine is -0.5. The same buffer is returned, not a copy.
    std::vector<Vector3> buffer(3);
    EXPECT_EQ(&MathS::GetSampledCircle(buffer, 1), &buffer);
    EXPECT_NEAR(buffer[1].x, -0.5f, 1e-5f);
    EXPECT_TRUE(MathS::GetSampledCircle(0, 1).empty());
    EXPECT_TRUE(MathS::GetSampledCircle(-3, 1).empty());
}

TEST(MathS, WeightedRandomIndexFollowsTheDraw) {
    platform::ScriptedRandomSource script;
    platform::ScopedRandomSource scoped(script);
    // The draw is multiplied by the sum of the weights, and the first entry whose running sum
    // reaches the result wins. A draw of 1.0 gives 1, reached at index 1, so the trailing zero
    // weight is not picked.
    const std::vector<float> middle = {0, 1, 0};
    for (float draw : {1e-6f, 0.5f, 1.0f}) {
        script.QueueValues({draw});
        EXPECT_EQ(MathS::WeightedRandomIndex(middle), 1) << draw;
    }
    script.QueueValues({0.0f});
    EXPECT_EQ(MathS::WeightedRandomIndex(middle), 0);  // a zero draw picks the first entry
    const std::vector<float> weights = {1, 3};
    // The sum is 4: 0.25 gives 1, which the first weight just reaches, while 0.26 gives 1.04 and
    // passes on to the second.
    script.QueueValues({0.25f, 0.26f});
    EXPECT_EQ(MathS::WeightedRandomIndex(weights), 0);
    EXPECT_EQ(MathS::WeightedRandomIndex(weights), 1);
    const std::vector<float> one = {5};
    EXPECT_EQ(MathS::WeightedRandomIndex(one), 0);
    EXPECT_EQ(script.pendingValues(), 0u);  // no draw for a single entry
    EXPECT_EQ(MathS::WeightedRandomIndex({}), -1);
    const std::vector<float> negative = {-2, 1};  // 0.5 × -1 lies above every running sum
    script.QueueValues({0.5f});
    EXPECT_EQ(MathS::WeightedRandomIndex(negative), -1);
}

TEST(MathS, RandomIndexExcludingSkipsExcludedIndices) {
    const std::vector<int> excluded = {1, 3};
    {
        platform::ScriptedRandomSource script;
        platform::ScopedRandomSource scoped(script);
        // The draw counts allowed indices only. Without 1 and 3, the five indices leave 0, 2 and
        // 4, so draws 0, 1 and 2 pick them in turn.
        script.QueueInts({0, 1, 2});
        EXPECT_EQ(MathS::RandomIndexExcluding(5, excluded), 0);
        EXPECT_EQ(MathS::RandomIndexExcluding(5, excluded), 2);
        EXPECT_EQ(MathS::RandomIndexExcluding(5, excluded), 4);
        // Unsorted, repeated and out-of-range entries are tidied first.
        const std::vector<int> messy = {3, 1, 3, 9, -2};
        script.QueueInts({2});
        EXPECT_EQ(MathS::RandomIndexExcluding(5, messy), 4);
        const std::vector<int> all = {0, 1};
        // With no index left to choose the answer is -1, and no draw is queued for it.
        EXPECT_EQ(MathS::RandomIndexExcluding(2, all), -1);
        EXPECT_EQ(MathS::RandomIndexExcluding(0, {}), -1);
    }
    // Runs after the scripted source has gone out of scope, so the shared generator is used. The
    // fixed seed makes the counts repeatable, and the saved state is put back for later tests.
    platform::Random seeded(11);
    platform::Random& shared = platform::Random::Shared();
    platform::Random::State saved = shared.state();
    shared.SetState(seeded.state());
    int counts[5] = {};
    for (int i = 0; i < 3000; ++i) ++counts[MathS::RandomIndexExcluding(5, excluded)];
    shared.SetState(saved);
    EXPECT_EQ(counts[1] + counts[3], 0);
    // 3000 draws over three indices average 1000 each with a standard deviation of about 26, so a
    // margin of 100 is wide.
    for (int i : {0, 2, 4}) EXPECT_NEAR(counts[i], 1000, 100) << i;
}

TEST(MathS, FastInverseSquareRoot) {
    EXPECT_NEAR(MathS::fsqrt(4), 2, 0.01f);
    for (float x : {0.01f, 1.0f, 2.0f, 100.0f, 12345.0f}) {
        // The product should be 1 for every x, which makes the tolerance relative across inputs
        // from 0.01 to 12345.
        EXPECT_NEAR(MathS::Q_rsqrt(x) * std::sqrt(x), 1, 1e-4f) << x;
    }
    (void)MathS::Q_rsqrt(-4);  // defined for every bit pattern
}

TEST(Parabola, SolvesMissingQuantitiesFromStoredOnes) {
    Parabola p(0);
    p.SetAngle(0.6f);
    EXPECT_EQ(p.distance(), 0);  // speed not known yet: nothing solved or stored
    // The 0 returned for an unsolvable distance must not be stored, or it would still be returned
    // once the speed is known.
    EXPECT_FALSE(p._distance.has_value());
    p.SetSpeed(12);
    EXPECT_NEAR(p.maximumHeight(), std::pow(std::sin(0.6f) * 12, 2) / (2 * Parabola::gravity), 1e-4f);
    float d = p.distance();
    float t = p.flightTime();
    EXPECT_NE(d, 0);
    EXPECT_NEAR(d, std::cos(0.6f) * 12 * t, 1e-3f);
    p.SetSpeed(30);
    EXPECT_EQ(p.distance(), d);  // a stored value stays

    // Without a displacement the distance stays unsolved, while the maximum height needs only
    // angle and speed.
    Parabola noDisplacement;
    noDisplacement.SetAngle(0.6f);
    noDisplacement.SetSpeed(12);
    EXPECT_EQ(noDisplacement.distance(), 0);
    EXPECT_NE(noDisplacement.maximumHeight(), 0);

    Parabola fromDistance(0);
    fromDistance.SetSpeed(10);
    fromDistance.SetDistance(5);
    EXPECT_NEAR(fromDistance.angle(), std::asin(Parabola::gravity * 5 / 100) * 0.5f, 1e-6f);
    // The sine would have to be gravity times 100 over a squared speed of 1, far outside the range
    // of asin.
    EXPECT_TRUE(std::isnan(Parabola::SolveAngle(1, 100)));  // out of reach: NaN, as computed
}

TEST(Parabola, LaunchVelocityReachesTheTarget) {
    const Vector3 start(1, 2, 3);
    const Vector3 targets[] = {{11, 2, 3}, {1, 5, -7}, {-4, -1, 6}};
    for (const Vector3& end : targets) {
        Vector3 v = Parabola::FindLaunchVelocity(start, end, 45);
        Vector3 d = end - start;
        float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
        float vh = std::sqrt(v.x * v.x + v.z * v.z);
        // Horizontal speed does not change in flight, so distance over speed gives the arrival
        // time. Gravity carries its own sign and is therefore added. The targets lie level with,
        // above and below the start.
        float time = horizontal / vh;
        Vector3 landing = start + v * time + Vector3(0, 0.5f * Parabola::gravity * time * time, 0);
        EXPECT_NEAR(landing.x, end.x, 1e-3f);
        EXPECT_NEAR(landing.y, end.y, 1e-3f);
        EXPECT_NEAR(landing.z, end.z, 1e-3f);
    }
    Vector3 up = Parabola::FindLaunchVelocity({0, 0, 0}, {0, 5, 0}, 45);
    EXPECT_EQ(up.x, 0);  // straight above: heading along z
}

TEST(BitMask, GrowsOnDemandAndNeverShrinks) {
    BitMask bits;
    EXPECT_FALSE(bits.mask.has_value());
    bits.Set(20, true);
    ASSERT_TRUE(bits.mask.has_value());
    // Bit 20 is bit 4 of byte 2, as 20 = 2 × 8 + 4, so three bytes are enough.
    ASSERT_EQ(bits.mask->size(), 3u);
    EXPECT_EQ((*bits.mask)[2], 1 << 4);
    EXPECT_TRUE(bits.Has(20));
    EXPECT_FALSE(bits.Has(19));
    EXPECT_FALSE(bits.Has(100));
    // Asking for bit 100 has grown the mask as well: 100 / 8 is 12, which takes 13 bytes. Reading
    // can therefore change the size, but keeps the bits already set.
    EXPECT_EQ(bits.mask->size(), 13u);
    EXPECT_TRUE(bits.Has(20));
    bits.Set(20, false);
    EXPECT_FALSE(bits.Has(20));
    bits.Set(3, true);
    EXPECT_EQ(bits.mask->size(), 13u);
    EXPECT_FALSE(bits.Has(-1));
    bits.Set(-5, true);
    // Negative indices are ignored, so byte 0 holds only the bit 3 set above.
    EXPECT_EQ((*bits.mask)[0], 1 << 3);
}

}  // namespace

TEST(Parabola, TakesTheEngineGravityAtFirstUse) {
    {
        platform::testing::TestEngine engine;
        platform::Physics::SetGravity({0, -20, 0});
        // Gravity is kept in a static once read, so a value from an earlier test has to be dropped
        // before the new one can be picked up.
        Parabola::ForgetGravity();
        Parabola p(0);
        EXPECT_EQ(Parabola::gravity, -20);
        p.SetAngle(0.5f);
        p.SetSpeed(10);
        EXPECT_NEAR(p.maximumHeight(), std::pow(std::sin(0.5f) * 10, 2) / -40, 1e-5f);
        platform::Physics::SetGravity({0, -5, 0});  // read once: later changes are not seen
        // The static solver computes afresh and still matches the stored height, so it too uses
        // -20 and not -5.
        EXPECT_EQ(Parabola::SolveMaximumHeight(0.5f, 10), p.maximumHeight());
    }
    // Removes the -20 of the engine that has just ended, so that neither this check nor later
    // tests inherit it. With no engine, the value set by hand must survive the constructor.
    Parabola::ForgetGravity();
    Parabola::gravity = -9.81f;
    Parabola withoutEngine;
    EXPECT_EQ(Parabola::gravity, -9.81f);
}
