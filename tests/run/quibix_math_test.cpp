// QuibixMath: the fill bars' bounded-acceleration mover and the exact spring.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/testing/test_engine.h"
#include "run/quibix_math.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Motion {
    float current;
    float velocity;
};

TEST(QuibixMathSmoothMove, RisesBrakesAndEndsExactlyOnTarget) {
    Motion m{0, 0};
    float previous = 0;
    int frames = 0;
    while (!(m.current == 1.0f && m.velocity == 0.0f) && frames < 600) {
        QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, kFrame);
        ASSERT_GE(m.current, previous) << "frame " << frames;
        ASSERT_LE(m.current, 1.0f) << "frame " << frames;
        ASSERT_LE(m.velocity, 2.0f + 1e-4f);  // peak speed of accelerate-then-brake over 1 m at 4 m/s²
        previous = m.current;
        ++frames;
    }
    EXPECT_EQ(m.current, 1.0f);
    EXPECT_EQ(m.velocity, 0.0f);
    // 1 s of bang-bang motion, give or take the snap.
    EXPECT_NEAR(frames, 60, 3);
    QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, kFrame);
    EXPECT_EQ(m.current, 1.0f);
    EXPECT_EQ(m.velocity, 0.0f);
}

// Coasting at the speed limit ends where the braking distance begins, in both directions
// (the distance is chosen so that the brake point falls inside a frame).
TEST(QuibixMathSmoothMove, MovesDownAsItMovesUp) {
    const float distance = 10.37f;
    Motion up{0, 0}, down{distance, 0};
    for (int i = 0; i < 400; ++i) {
        QuibixMath::SmoothMove(distance, up.current, up.velocity, 4, 2, kFrame);
        QuibixMath::SmoothMove(0, down.current, down.velocity, 4, 2, kFrame);
        ASSERT_NEAR(down.current, distance - up.current, 1e-4f) << "frame " << i;
        ASSERT_GE(down.current, 0.0f) << "frame " << i;
        ASSERT_LE(up.current, distance) << "frame " << i;
    }
    EXPECT_EQ(up.current, distance);
    EXPECT_EQ(down.current, 0.0f);
    EXPECT_EQ(down.velocity, 0.0f);
}

TEST(QuibixMathSmoothMove, MovingAwayBrakesFirstThenTurnsBack) {
    Motion m{0, -1};
    float lowest = 0;
    float previousVelocity = m.velocity;
    for (int i = 0; i < 240; ++i) {
        QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, kFrame);
        lowest = std::fmin(lowest, m.current);
        if (i < 10) {
            ASSERT_GT(m.velocity, previousVelocity) << "braking";
        }
        previousVelocity = m.velocity;
    }
    EXPECT_NEAR(lowest, -1.0f / 8.0f, 1e-3f);  // v² / 2a
    EXPECT_EQ(m.current, 1.0f);
    EXPECT_EQ(m.velocity, 0.0f);
}

TEST(QuibixMathSmoothMove, KeepsToTheSpeedLimit) {
    Motion m{0, 0};
    float top = 0;
    for (int i = 0; i < 6000 && m.current != 100.0f; ++i) {
        QuibixMath::SmoothMove(100, m.current, m.velocity, 4, 2, kFrame);
        top = std::fmax(top, m.velocity);
    }
    EXPECT_LE(top, 2.0f);
    EXPECT_NEAR(top, 2.0f, 1e-4f);
    EXPECT_EQ(m.current, 100.0f);
}

TEST(QuibixMathSmoothMove, NoTimeOrNoAccelerationChangesNothing) {
    struct Case { float acceleration, dt; };
    const Case cases[] = {{4, 0}, {4, -1}, {4, 1e-46}, {0, kFrame}, {-4, kFrame}, {4, NAN}};
    for (const auto& c : cases) {
        Motion m{0.25f, 0.5f};
        QuibixMath::SmoothMove(1, m.current, m.velocity, c.acceleration, 10, c.dt);
        EXPECT_EQ(m.current, 0.25f) << c.acceleration << " " << c.dt;
        EXPECT_EQ(m.velocity, 0.5f) << c.acceleration << " " << c.dt;
    }
}

// At rest just outside the snap distance, or handed a long slice from rest, the mover used to
// coast at zero speed and never arrive.
TEST(QuibixMathSmoothMove, NeverSticksShortOfTheTarget) {
    const float snapDistance = 4 * kFrame * 0.5f * kFrame;
    for (float gap : {1.01f * snapDistance, 1.5f * snapDistance, 1.99f * snapDistance}) {
        Motion m{1 - gap, 0};
        int frames = 0;
        while (m.current != 1.0f && frames < 10) {
            QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, kFrame);
            ++frames;
        }
        EXPECT_EQ(m.current, 1.0f) << gap;
        EXPECT_EQ(m.velocity, 0.0f) << gap;
        EXPECT_LE(frames, 3) << gap;
    }
    Motion m{0, 0};
    QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, 10.0f);
    EXPECT_EQ(m.current, 1.0f);
    EXPECT_EQ(m.velocity, 0.0f);
}

TEST(QuibixMathSmoothMove, EndsWithinItsPassCapOnBadInput) {
    Motion m{NAN, 0};
    QuibixMath::SmoothMove(1, m.current, m.velocity, 4, 10, 1000.0f);  // returns
    Motion huge{0, 0};
    QuibixMath::SmoothMove(1e30f, huge.current, huge.velocity, 4, 10, 1e6f);
    EXPECT_GT(huge.current, 0.0f);
    EXPECT_LE(huge.velocity, 10.0f);
}

TEST(QuibixMathSmoothMove, AtRestOnlyWhereAMoveWouldChangeNoBit) {
    const float nan = std::nanf("");
    struct Case {
        float target, current, velocity, acceleration;
        bool atRest;
    };
    const Case cases[] = {
        {1, 1, 0, 4, true},
        {0, 0, 0, 10, true},
        {1, 1, -0.0f, 4, false},     // the move turns -0 into 0
        {0.0f, -0.0f, 0, 4, false},  // and lands on the target's own zero
        {1, 1, 0.001f, 4, false},
        {1, 0.999f, 0, 4, false},
        {1, 1, 0, 1e-42f, false},    // snap range below the smallest float: no snap
        {1, 1, 0, 0, false},
        {nan, nan, 0, 4, false},
        {1, 1, 0, nan, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QuibixMath::AtRest(c.target, c.current, c.velocity, c.acceleration), c.atRest)
            << c.target << " " << c.current << " " << c.velocity << " " << c.acceleration;
        if (!c.atRest) continue;
        for (float dt : {kFrame, 0.5f, 10.0f}) {
            Motion m{c.current, c.velocity};
            QuibixMath::SmoothMove(c.target, m.current, m.velocity, c.acceleration, 10, dt);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m.current), std::bit_cast<std::uint32_t>(c.current));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(m.velocity), std::bit_cast<std::uint32_t>(c.velocity));
        }
    }
    // Where it is not at rest, a move does change a bit (the cases above are not idle).
    Motion m{-0.0f, 0};
    QuibixMath::SmoothMove(0, m.current, m.velocity, 4, 10, kFrame);
    EXPECT_FALSE(std::signbit(m.current));
}

TEST(QuibixMathSmoothDamp, IsAnExactSpring) {
    // The closed form makes sixty small steps equal one large one.
    float v1 = 0, v60 = 0, x60 = 0;
    float x1 = QuibixMath::SmoothDamp(0, 10, v1, 0.5f, 1.0f);
    for (int i = 0; i < 60; ++i) x60 = QuibixMath::SmoothDamp(x60, 10, v60, 0.5f, kFrame);
    EXPECT_NEAR(x60, x1, 1e-3f);
    EXPECT_NEAR(v60, v1, 1e-3f);
    // x' = e^-ωt (x + (xω + v) t) with ω = 4.
    EXPECT_NEAR(x1, 10 - std::exp(-4.0f) * (10 + 40), 1e-4f);
}

TEST(QuibixMathSmoothDamp, LargeStepLandsNearWithoutOvershoot) {
    float velocity = 0;
    float x = QuibixMath::SmoothDamp(0, 10, velocity, 0.5f, 2.0f);
    EXPECT_LE(x, 10.0f);
    EXPECT_NEAR(x, 10, 0.05f);
    float still = 0;
    EXPECT_EQ(QuibixMath::SmoothDamp(3, 10, still, 0.5f, 0.0f), 3.0f);  // no time, no change
    EXPECT_EQ(still, 0.0f);
    float v0 = 0;
    EXPECT_NEAR(QuibixMath::SmoothDamp(3, 10, v0, 0.0f, kFrame), 10.0f, 1e-4f);  // no smoothing time
}

TEST(QuibixMathSmoothDamp, UsesTheFrameTime) {
    platform::testing::TestEngine engine(0.1);
    engine.Step();
    float v1 = 0, v2 = 0;
    EXPECT_EQ(QuibixMath::SmoothDamp(0, 10, v1, 0.5f), QuibixMath::SmoothDamp(0, 10, v2, 0.5f, 0.1f));
    EXPECT_EQ(v1, v2);
}

}  // namespace
