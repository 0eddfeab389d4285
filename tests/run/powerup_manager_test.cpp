/*
 * Checks the timers behind the powerups and how they relate to the rocket's own powerup flags.
 * PowerupManager keeps one record per kind, which counts scaled frame time up to its duration,
 * while the rocket switches its effect off on its own schedule and may stay protected after the
 * record has ended. SetUp creates the manager first and then gives it a rocket to track; the tests
 * activate powerups and step the engine frame by frame.
 */
#include <gtest/gtest.h>

#include "run/powerup_manager.h"
#include "run_loop_support.h"

namespace {

using run_test::RunLoopFixture;

struct PowerupTest : RunLoopFixture {
    RocketController* rocket = nullptr;
    void SetUp() override {
        RunLoopFixture::SetUp();
        RegisterPowerupComponents();
        PowerupManager::CreateInstance();
        rocket = MakeRocket();
        ASSERT_TRUE(rocket);
        PowerupManager::TrackRocket(rocket);
    }
    static const PowerupManager::ActivePowerup& Rec(Powerup p) { return *PowerupManager::Record(p); }
    // Rounds to the nearest whole frame at 60 a second, so a product such as 9.9 * 60 cannot lose
    // a frame to truncation.
    int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }
};

TEST_F(PowerupTest, RecordsStartWithTwoSecondsAndNothingActive) {
    for (int i = 0; i < PowerupManager::kPowerupCount; ++i) {
        const auto& r = Rec(static_cast<Powerup>(i));
        EXPECT_EQ(static_cast<int>(r.type), i);
        EXPECT_FLOAT_EQ(r.duration, 2);
        EXPECT_FALSE(r.active);
    }
}

TEST_F(PowerupTest, TimersRunInScaledFrameTimeAndStopWithTimeScaleZero) {
    PowerupManager::ActivatePowerup(Powerup::Laser, 10);
    t.Step(Frames(2));
    // Two of ten seconds give 0.2. The three seconds at time scale zero must add nothing, so eight
    // more seconds and one spare frame end the record.
    EXPECT_NEAR(PowerupManager::GetPowerupProgress(static_cast<int>(Powerup::Laser)), 0.2f, 1e-3f);
    t->time().timeScale = 0;
    t.Step(Frames(3));
    EXPECT_NEAR(PowerupManager::GetPowerupProgress(static_cast<int>(Powerup::Laser)), 0.2f, 1e-3f);
    t->time().timeScale = 1;
    t.Step(Frames(8) + 1);
    EXPECT_FALSE(Rec(Powerup::Laser).active);
}

TEST_F(PowerupTest, AShieldCollectedDuringAShieldRestartsItAndItsFlagOutlivesTheRecord) {
    PowerupManager::ActivatePowerup(Powerup::Shield, 10);
    t.Step(Frames(3));
    PowerupManager::ActivatePowerup(Powerup::Shield, 10);
    EXPECT_FLOAT_EQ(PowerupManager::GetPowerupProgress(0), 0);
    // The restart came 3 s in, so without it the record would have ended after 7 s of this wait.
    // At 9.9 s it is still active, at 10.1 s it is over.
    t.Step(Frames(9.9));
    EXPECT_TRUE(Rec(Powerup::Shield).active);
    t.Step(Frames(0.2));
    EXPECT_FALSE(Rec(Powerup::Shield).active);
    // The switch-off visuals still run: the rocket stays shielded until they end.
    EXPECT_TRUE(rocket->PowerupActive(Powerup::Shield));
    t.Step(Frames(0.5));
    EXPECT_FALSE(rocket->PowerupActive(Powerup::Shield));
}

TEST_F(PowerupTest, SwitchingOffEarlyEmptiesTheGaugeAtOnceAndEndsTheRecordNextPass) {
    // A duration of 500 s rules out that the record ends by itself during the test.
    PowerupManager::ActivatePowerup(Powerup::Boost, 500);
    t.Step(1);
    PowerupManager::DisablePowerup(Powerup::Boost);
    // Progress 1 means an empty gauge. For this one frame the record is still active although
    // PowerupRunning already says no, so the two are not interchangeable.
    EXPECT_FLOAT_EQ(PowerupManager::GetPowerupProgress(static_cast<int>(Powerup::Boost)), 1);
    EXPECT_TRUE(Rec(Powerup::Boost).active);
    EXPECT_FALSE(PowerupManager::PowerupRunning(Powerup::Boost));
    t.Step(1);
    EXPECT_FALSE(Rec(Powerup::Boost).active);
    t.Step(Frames(0.5));
    EXPECT_FALSE(rocket->PowerupActive(Powerup::Boost));
}

TEST_F(PowerupTest, AfterTheCrashNoPowerupTimesOutAndTheGaugesStay) {
    PowerupManager::ActivatePowerup(Powerup::Shield, 10);
    t.Step(Frames(1));
    PowerupManager::StopTrackingRocket(nullptr);  // the argument is not compared
    const float progress = PowerupManager::GetPowerupProgress(0);
    t.Step(Frames(20));
    EXPECT_FLOAT_EQ(PowerupManager::GetPowerupProgress(0), progress);
    EXPECT_TRUE(Rec(Powerup::Shield).active);
    // Without a rocket the record still updates; the rocket step is skipped.
    PowerupManager::ActivatePowerup(Powerup::Laser, 5);
    EXPECT_TRUE(Rec(Powerup::Laser).active);
    EXPECT_FALSE(rocket->PowerupActive(Powerup::Laser));
}

TEST(PowerupTargetHeight, FiveHundredMetresForEveryFullSevenHundredFifty) {
    const struct {
        // The target is 500 times the number of full 750s in the best height, with at least one
        // counted: 1499 holds one and gives 500, 1500 holds two and gives 1000, and both 0 and -10
        // fall back to 500.
        float best, target;
    } cases[] = {{0, 500}, {1499, 500}, {1500, 1000}, {2249, 1000}, {2250, 1500}, {-10, 500}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PowerupManager::GetBoostRewardTargetHeight(c.best), c.target) << c.best;
}

TEST_F(PowerupTest, RewardBoostsServeUntilCleared) {
    using Offer = MenuScreen::RewardOfferType;
    PowerupManager::ActivateRewardAdBoost(Offer::Armour);
    EXPECT_TRUE(PowerupManager::GetRewardAdBoostStatus(Offer::Armour));
    EXPECT_FALSE(PowerupManager::GetRewardAdBoostStatus(Offer::Fuel));
    PowerupManager::ClearRewardAdBoosts();
    EXPECT_FALSE(PowerupManager::GetRewardAdBoostStatus(Offer::Armour));
}

}  // namespace
