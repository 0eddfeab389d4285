/*
 * Checks how the time scale controller drives the engine's global time scale and how the touch
 * controller publishes the touches of a frame. Pausing and resuming act at once, while slow-down,
 * speed-up and timed slow motion choose a target that the scale eases towards over the following
 * steps. Touch state is static, so its test resets it at both ends.
 */
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/testing/test_engine.h"
#include "run/time_scale_controller.h"
#include "run/touch_controller.h"

using platform::Time;
using platform::testing::TestEngine;

struct TimeScaleTest : ::testing::Test {
    // At this fixed step, 60 steps make one second.
    TestEngine t{1.0 / 60.0};
    TimeScaleController* c = nullptr;
    void SetUp() override { c = t->CreateObject("GameManager")->AddComponent<TimeScaleController>(); }
};

TEST_F(TimeScaleTest, PauseIsIdempotentAndResumeRestoresOneAtOnce) {
    c->Pause(true);
    EXPECT_EQ(Time::timeScale(), 0);
    // A second pause that wrote again would turn this 0.5 back into 0.
    Time::SetTimeScale(0.5);  // someone else touched it
    c->Pause(true);           // no change of state: nothing happens
    EXPECT_EQ(Time::timeScale(), 0.5);
    c->Pause(false);
    EXPECT_EQ(Time::timeScale(), 1);
    t.Step();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(TimeScaleController::instance.get(), c);
}

TEST_F(TimeScaleTest, SlowDownEasesInRealTimeWithoutOvershootAndBack) {
    c->slowDown = true;
    float previous = 1;
    for (int i = 0; i < 60; ++i) {
        t.Step();
        float now = static_cast<float>(Time::timeScale());
        // Equality is allowed because the scale may stop changing once it reaches its target.
        EXPECT_LE(now, previous);
        EXPECT_GE(now, 0.25f);
        previous = now;
    }
    EXPECT_NEAR(Time::timeScale(), 0.25, 1e-3);
    c->slowDown = false;
    for (int i = 0; i < 60; ++i) {
        t.Step();
        EXPECT_LE(Time::timeScale(), 1.0 + 1e-6);
    }
    EXPECT_NEAR(Time::timeScale(), 1.0, 1e-3);
}

TEST_F(TimeScaleTest, TargetPriority) {
    struct Case {
        bool slowDown, speedUp, timedSlowMo;
        double target;
    };
    // Slow-down beats speed-up, speed-up beats timed slow motion, and with nothing set the target
    // is 1.
    for (const Case& k : {Case{true, true, false, 0.25}, Case{false, true, true, 3}, Case{false, false, true, 0.25},
                          Case{false, false, false, 1}}) {
        c->Reset();
        // 1.5 is no case's target, so even the last case has to move the scale.
        Time::SetTimeScale(1.5);
        c->slowDown = k.slowDown;
        c->speedUp = k.speedUp;
        // Long enough to outlast the 120 steps below.
        if (k.timedSlowMo) c->SlowMo(100);
        t.Step(120);
        EXPECT_NEAR(Time::timeScale(), k.target, 1e-3) << k.slowDown << k.speedUp << k.timedSlowMo;
    }
}

TEST(TouchControllerTest, TouchesAreEmptyUntilTheFirstFrameAndTappingOnlyOnTheFirst) {
    TestEngine t;
    TouchController::ResetForTests();
    EXPECT_TRUE(TouchController::touches()->empty());
    auto& input = t->Service<platform::InputService>();
    // A fed event shows in the controller only after the next step.
    input.Feed(platform::InputEvent::TouchBegan(1, {10, 20}));
    t.Step();
    EXPECT_TRUE(TouchController::tappingThisFrame);
    ASSERT_EQ(TouchController::touchCount(), 1);
    EXPECT_FLOAT_EQ((*TouchController::touches())[0].x, 10);
    auto held = TouchController::touches();
    input.Feed(platform::InputEvent::TouchBegan(2, {30, 40}));
    t.Step();
    EXPECT_FALSE(TouchController::tappingThisFrame);  // a second finger is not a new tap
    EXPECT_EQ(TouchController::touchCount(), 2);
    EXPECT_EQ(held->size(), 1u);  // an array read earlier stays as it was
    TouchController::ResetForTests();
}
