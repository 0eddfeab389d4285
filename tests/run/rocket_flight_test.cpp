// The rocket's flight model at both physics steps of the quality governor.
#include "run_loop_support.h"

using run_test::RunLoopFixture;

namespace {

// Runs each test at both physics steps, with a rocket already in flight. The pad state is entered
// after the tuning is set and before flying, so the tank and limits come from the flat test
// values.
struct FlightTest : RunLoopFixture, ::testing::WithParamInterface<double> {
    RocketController* rocket = nullptr;
    float dt = 0;
    void SetUp() override {
        RunLoopFixture::SetUp();
        SetStep(GetParam());
        dt = static_cast<float>(GetParam());
        rocket = MakeRocket();
        ASSERT_TRUE(rocket);
        rocket->EnterLaunchpadState();
        rocket->EnterFlyingState();
    }
    // Rounds to whole steps, halves away from zero: 0.25 s is 15 steps of 1/60 s, but 7.5 becomes
    // 8 at 1/30 s. Exact expectations therefore multiply dt by the step count instead of using the
    // seconds asked for.
    int Steps(double seconds) const { return static_cast<int>(std::lround(seconds / GetParam())); }
};

INSTANTIATE_TEST_SUITE_P(Steps, FlightTest, ::testing::Values(1.0 / 60.0, 1.0 / 30.0),
                         [](const auto& info) { return info.param < 0.02 ? std::string("Step60") : std::string("Step30"); });

TEST_P(FlightTest, InputBuildsUpWhileHeldAndDecaysAfterRelease) {
    Touch(100);  // left half
    t.Step(1);   // the touch is read in this frame; the steps of the next frames use it
    const int n = Steps(0.25);
    t.Step(n);
    // Input grows by the rate of 2 per second: 15 steps of 1/60 s give 0.5, and 8 steps of 1/30 s
    // give 0.533.
    EXPECT_NEAR(rocket->inputValue, 2.0f * dt * n, 1e-4f);
    Untouch();
    t.Step(2);  // the ended touch is still read in its frame
    const float held = rocket->inputValue;
    t.Step(1);
    // The decay is a share of what is left, not a fixed amount. At 1/60 s each step keeps 29/30 of
    // the input, so it nears zero without crossing it.
    EXPECT_NEAR(rocket->inputValue, held * (1 - 2.0f * dt), 1e-5f);
    t.Step(Steps(5));
    EXPECT_NEAR(rocket->inputValue, 0.0f, 1e-3f);
}

TEST_P(FlightTest, FullInputTurnsOneDegreePerStep) {
    // Starting at full input leaves the build-up out of the count. Steering left raises the angle.
    rocket->inputValue = 1;
    rocket->steeringLeft = true;
    const float before = rocket->angle;
    for (int i = 0; i < Steps(1); ++i) rocket->ProcessSteering(dt);
    // 60 degrees per second with the 1/60 s step, 30 with the 1/30 s step.
    EXPECT_NEAR(rocket->angle - before, static_cast<float>(Steps(1)), 1e-3f);
    EXPECT_FLOAT_EQ(rocket->inputValue, 1.0f);  // clamped
}

TEST_P(FlightTest, BothSidesHeldKeepTheInput) {
    rocket->inputValue = 0.4f;
    // With both sides held the input neither builds up nor decays.
    rocket->steeringLeft = rocket->steeringRight = true;
    rocket->ProcessSteering(dt);
    EXPECT_FLOAT_EQ(rocket->inputValue, 0.4f);
}

TEST_P(FlightTest, VelocityStaysWithinItsLimits) {
    rocket->angle = 80;
    rocket->direction = RocketController::DegreeToVector2(170);
    rocket->velocity = {-100, 500};
    rocket->ProcessThrusters(dt);
    // Sideways and upward speed are bounded by the tuned thrust of 25, while a fall without fuel
    // has a much wider limit of its own.
    EXPECT_GE(rocket->velocity.x, -25.0f);
    EXPECT_LE(rocket->velocity.y, 25.0f);
    rocket->fuel = 0;
    rocket->velocity = {0, -500};
    // High enough that one step at the fastest fall stays far from the ground, whose handling
    // would change the velocity.
    rocket->height = {0, 5000};
    rocket->ProcessThrusters(dt);
    EXPECT_GE(rocket->velocity.y, -196.2f);
}

TEST_P(FlightTest, TheRocketClimbsAndFuelBurnsOneUnitPerSecond) {
    t.Step(Steps(2));
    EXPECT_GT(rocket->height.y, 10.0f);
    // Two seconds should leave 8 of 10 units. The tolerance allows two steps of burn either way,
    // since the flight steps need not match the frames exactly.
    EXPECT_NEAR(rocket->fuel, 10.0f - 2.0f, 2 * dt + 1e-3f);
    EXPECT_EQ(rocket->activeState, RocketState::Flying);
}

TEST_P(FlightTest, TheLaunchBoostBurnsNoFuelAndEndsWithAShield) {
    PowerupManager::CreateInstance();
    PowerupManager::ActivateRewardAdBoost(MenuScreen::RewardOfferType::Skip);
    // The pad is entered again now that the reward is active, and the rocket is tracked before it
    // flies, so the boost is in place when the flight begins.
    rocket->EnterLaunchpadState();
    PowerupManager::TrackRocket(rocket);
    rocket->EnterFlyingState();
    ASSERT_TRUE(rocket->boostingLaunch);
    EXPECT_FLOAT_EQ(rocket->boostTargetHeight, 500.0f);  // no best height yet
    // Read before the boost runs, to be compared once it ends. The frame limit in the loop below
    // turns a boost that never ends into a failure instead of a hang.
    const float fuel = rocket->fuel;
    while (rocket->boostingLaunch && t->time().frameCount < 5000) t.Step(1);
    EXPECT_FALSE(rocket->boostingLaunch);
    EXPECT_GE(rocket->height.y, 500.0f);
    EXPECT_FLOAT_EQ(rocket->fuel, fuel);
    EXPECT_TRUE(PowerupManager::PowerupRunning(Powerup::Shield));
    EXPECT_FALSE(PowerupManager::PowerupRunning(Powerup::Boost));
    // The shield is still on 4.9 s after the boost and must be gone one second later.
    t.Step(Steps(4.9));
    EXPECT_TRUE(rocket->PowerupActive(Powerup::Shield));
    t.Step(Steps(1));
    EXPECT_FALSE(PowerupManager::PowerupRunning(Powerup::Shield));
}

TEST_P(FlightTest, MarksPassedTogetherArePaidOnePerStep) {
    GameData::Load();
    rocket->height.y = 450;
    rocket->greatestHeight = 450;
    rocket->heightMilestoneReached = 0;
    const int coins = GameData::GetTotalCoinCount();
    // Marks lie 200 m apart. At 450 m both 200 and 400 are due, but each step pays one, and the
    // third step pays nothing because 600 is still ahead.
    rocket->ProcessThrusters(dt);
    EXPECT_FLOAT_EQ(rocket->heightMilestoneReached, 200.0f);
    EXPECT_EQ(GameData::GetTotalCoinCount(), coins + 2);  // one coin banked at twice its value
    EXPECT_EQ(GradingSystem::blingCoins, 2);
    rocket->ProcessThrusters(dt);
    EXPECT_FLOAT_EQ(rocket->heightMilestoneReached, 400.0f);
    EXPECT_EQ(GameData::GetTotalCoinCount(), coins + 4);
    rocket->ProcessThrusters(dt);
    EXPECT_FLOAT_EQ(rocket->heightMilestoneReached, 400.0f);
}

TEST_P(FlightTest, CostumeMissionsAreTestedAgainstTheFloorMarkNotTheMarkPaid) {
    // Costume 2 unlocks by reaching 1000 m. Best height 1250 with 400 paid: the step pays the
    // 600 mark and tests the missions with 1200, the mark the rocket has passed.
    GameData::Load();
    auto* managerObject = t->CreateObject("GameManager");
    // The manager is put on an inactive object and registered by hand, since this test needs only
    // its list of missions.
    managerObject->SetActive(false);
    GameManager::instance = managerObject->AddComponent<GameManager>();
    GameManager::instance->activeCostumeMissions = {2};
    rocket->height.y = 1250;
    rocket->greatestHeight = 1250;
    rocket->heightMilestoneReached = 400;
    rocket->ProcessThrusters(dt);
    EXPECT_FLOAT_EQ(rocket->heightMilestoneReached, 600.0f);
    EXPECT_TRUE(GameManager::instance->activeCostumeMissions.empty()) << "announced and taken off the list";
}

TEST_P(FlightTest, AnEmptyTankSelfDestructsAfterFallingForOneAndAHalfSeconds) {
    // From this height the rocket cannot reach the ground within the time tested, so the empty
    // tank is the only cause of the crash.
    rocket->height.y = 3000;
    rocket->greatestHeight = 3000;
    rocket->fuel = 0;
    rocket->velocity = {0, -1};
    int steps = 0;
    while (rocket->activeState == RocketState::Flying && steps < 1000) {
        rocket->OnPhysicsStep();
        ++steps;
    }
    EXPECT_EQ(rocket->crashType, RocketController::CrashType::NoFuel);
    // That is 90 steps of 1/60 s or 45 of 1/30 s, give or take one.
    EXPECT_NEAR(steps * dt, 1.5f, dt + 1e-4f);
}

TEST_P(FlightTest, RefuellingKeepsTheSelfDestructTime) {
    rocket->height.y = 3000;
    rocket->fuel = 0;
    rocket->velocity = {0, -1};
    // One second of falling stops short of the 1.5 s limit, so the rocket is still flying when it
    // is refuelled.
    for (int i = 0; i < Steps(1); ++i) rocket->OnPhysicsStep();
    const float spent = rocket->selfDestructTimer;
    EXPECT_NEAR(spent, 1.0f, dt);
    rocket->ChangeFuelLevel(5);
    rocket->OnPhysicsStep();
    // A step with fuel neither advances the timer nor sets it back, so the second already spent
    // stays on it.
    EXPECT_FLOAT_EQ(rocket->selfDestructTimer, spent);
    EXPECT_GT(rocket->thrust, 0.0f);
}

TEST_P(FlightTest, OverheatingNeedsATiltAbove25Degrees) {
    // The limit itself does not heat, and the smallest excess does. One step of heating raises the
    // multiplier by exactly dt.
    for (float tilt : {25.0f, 25.01f}) {
        rocket->overheatMultiplier = 0;
        rocket->overheatTimer = 0;
        rocket->angle = tilt;
        rocket->maxThrust = 25;
        // Sideways speed equals the thrust limit, so in this test the tilt alone decides whether
        // the engine heats.
        rocket->velocity.x = -25;
        rocket->ProcessOverheating(dt);
        if (tilt == 25.0f) EXPECT_LE(rocket->overheatMultiplier, 0.0f) << tilt;
        else EXPECT_FLOAT_EQ(rocket->overheatMultiplier, dt) << tilt;
    }
}

TEST_P(FlightTest, HeatingWithoutABreakFailsTheEngineAfterSixAndAHalfSeconds) {
    rocket->maxThrust = 25;
    int steps = 0;
    while (rocket->activeState == RocketState::Flying && steps < 2000) {
        // Tilt and speed are set again before each step, so that nothing in the flight can
        // interrupt the heating.
        rocket->angle = 30;
        rocket->velocity.x = 25;
        rocket->ProcessOverheating(dt);
        ++steps;
    }
    EXPECT_EQ(rocket->crashType, RocketController::CrashType::Overheat);
    // In the first second the multiplier climbs from 0 to 1 and the timer gains about 0.5. At the
    // full rate it then takes another 5.5 s to reach 6.
    EXPECT_NEAR(steps * dt, 6.5f, 2 * dt);
}

TEST_P(FlightTest, TheGroundCrashesOnlyARocketThatWasAboveFiveMetres) {
    struct Case {
        float greatest;
        bool crashes;
    };
    for (Case c : {Case{4.9f, false}, Case{5.0f, false}, Case{5.1f, true}}) {
        // Going back through the pad clears the previous case, so each one starts from a fresh
        // flight.
        rocket->EnterLaunchpadState();
        rocket->EnterFlyingState();
        rocket->fuel = 0;
        rocket->greatestHeight = c.greatest;
        // At 10 m/s downwards one step covers at least 0.16 m, so the rocket meets the ground
        // within this single call.
        rocket->height.y = 0.01f;
        rocket->velocity.y = -10;
        rocket->ProcessThrusters(dt);
        EXPECT_EQ(rocket->activeState == RocketState::Crashed, c.crashes) << c.greatest;
        if (c.crashes) {
            EXPECT_EQ(rocket->crashType, RocketController::CrashType::Crashed);
            EXPECT_FLOAT_EQ(rocket->velocity.y, 0.0f);
        }
    }
}

TEST_P(FlightTest, AboveOneHundredMetresTheWorldMovesInsteadOfTheRocket) {
    rocket->height.y = 99;
    rocket->rocketPosition = {0, 99};
    // At 25 m/s the 0.2 s below cover about 5 m, enough to pass 100 m and start the scrolling.
    rocket->velocity = {0, 25};
    rocket->thrust = 25;
    for (int i = 0; i < Steps(0.2); ++i) rocket->ProcessThrusters(dt);
    ASSERT_TRUE(rocket->scrollingWorld);
    const auto scenePosition = rocket->rocketPosition;
    for (int i = 0; i < Steps(1); ++i) rocket->ProcessThrusters(dt);
    EXPECT_FLOAT_EQ(rocket->rocketPosition.y, scenePosition.y);
    // The world sinks by whatever height the rocket does not show in the scene. For a rocket held
    // at 100 with a height of 125, the world stands at -25.
    EXPECT_NEAR(rocket->worldPosition.y, rocket->rocketPosition.y - rocket->height.y, 1e-3f);
    EXPECT_LT(rocket->worldPosition.y, -20.0f);
}

TEST_F(RunLoopFixture, TouchZonesSplitTheScreen) {
    struct Case {
        const char* rocket;
        float x;  // fraction of the width
        bool left, right;
    };
    // The classic rocket splits the screen at the middle, which itself counts as left. The
    // satellite has a dead band in between: 0.3 steers left, 0.71 right, and 0.5 and 0.69 do
    // nothing.
    const Case cases[] = {
        {"Rocket_Classic", 0.5f, true, false},     {"Rocket_Classic", 0.51f, false, true},
        {"Rocket_Satellite", 0.5f, false, false},  {"Rocket_Satellite", 0.69f, false, false},
        {"Rocket_Satellite", 0.3f, true, false},   {"Rocket_Satellite", 0.71f, false, true},
    };
    for (const Case& c : cases) {
        RocketController* r = MakeRocket(c.rocket);
        ASSERT_TRUE(r);
        r->EnterLaunchpadState();
        r->EnterFlyingState();
        Touch(1000 * c.x);
        t.Step(1);
        EXPECT_EQ(r->steeringLeft, c.left) << c.rocket << " " << c.x;
        EXPECT_EQ(r->steeringRight, c.right) << c.rocket << " " << c.x;
        Untouch();
        // The rocket is removed and one frame run, so that the next case has neither the old
        // rocket nor the old touch.
        r->DestroySelf();
        t.Step(1);
    }
}

TEST_F(RunLoopFixture, EnteringTheLaunchPadClearsWhatAnAbandonedFlightLeft) {
    RocketController* rocket = MakeRocket();
    ASSERT_TRUE(rocket);
    rocket->EnterFlyingState();
    // Each value differs from what the pad must leave behind, so a field that the reset skipped
    // would show up.
    rocket->inputValue = 0.7f;
    rocket->overheatMultiplier = -3;
    rocket->boostingLaunch = true;
    rocket->enginesOn = true;
    rocket->EnterLaunchpadState();
    EXPECT_EQ(rocket->inputValue, 0.0f);
    EXPECT_EQ(rocket->overheatMultiplier, 0.0f);
    EXPECT_FALSE(rocket->boostingLaunch);
    EXPECT_FALSE(rocket->enginesOn);
    EXPECT_EQ(rocket->activeState, RocketState::Launchpad);
}

TEST_F(RunLoopFixture, DegenerateTuningGivesDefinedNumbers) {
    RocketController* rocket = MakeRocket();
    ASSERT_TRUE(rocket);
    // The last point of armour counts as nothing: 1 of 2 already reads as 0. With a maximum of 1
    // there is no span left to divide by, and the answer must still be 0.
    rocket->maxArmour = 1;
    rocket->armour = 1;
    EXPECT_EQ(rocket->armourPercent(), 0.0f);
    // Thrust serves as a limit and as the base of a percentage, so zero and negative values would
    // expose a division by zero. Steering and a starting velocity bring the movement formulas into
    // play.
    for (float thrust : {0.0f, -5.0f}) {
        rocket->config.thrusterForce = {thrust, thrust, {}};
        rocket->EnterLaunchpadState();
        rocket->EnterFlyingState();
        rocket->steeringLeft = true;
        rocket->velocity = {3, 4};
        for (int i = 0; i < 30; ++i) rocket->OnPhysicsStep();
        EXPECT_TRUE(std::isfinite(rocket->velocity.x) && std::isfinite(rocket->velocity.y)) << thrust;
        EXPECT_TRUE(std::isfinite(rocket->overheatTimer)) << thrust;
        EXPECT_EQ(rocket->currentThrustPercentage(), 0.0f) << thrust;
    }
}

}  // namespace

namespace {

TEST_F(RunLoopFixture, TheFuelBoostDoublesTheTankRoundingHalvesToEven) {
    // The reward is activated before any rocket enters the pad, and it applies to each rocket in
    // turn.
    PowerupManager::ActivateRewardAdBoost(MenuScreen::RewardOfferType::Fuel);
    // 12.5 doubles to 25 exactly, while 12.25 gives 24.5, which goes to the even 24. An empty tank
    // must read as 0 percent, not as 0 divided by 0.
    for (auto [capacity, tank] : {std::pair{12.5f, 25.0f}, std::pair{12.25f, 24.0f}, std::pair{0.0f, 0.0f}}) {
        RocketController* rocket = MakeRocket();
        ASSERT_TRUE(rocket);
        rocket->config.fuelCapacity = {capacity, capacity, {}};
        rocket->EnterLaunchpadState();
        rocket->EnterFlyingState();
        EXPECT_EQ(rocket->maxFuel, tank) << capacity;
        EXPECT_EQ(rocket->fuel, tank) << capacity;
        EXPECT_EQ(rocket->fuelPercent(), tank > 0 ? 1.0f : 0.0f) << capacity;
        rocket->DestroySelf();
    }
}

TEST_F(RunLoopFixture, ThePilotIsNeverLaunchedDownwards) {
    struct Case {
        platform::Vector2 velocity;
        platform::Vector3 launch;  // in multiples of the launch force
    };
    // A velocity longer than 1 is cut to length 1, so (20, 0) launches at the full force of 20. A
    // shorter one keeps its length: (0.3, 0.4) gives (6, 8). Falling or standing still gives no
    // launch.
    for (Case c : {Case{{0, -20}, {0, 0, 0}}, Case{{0, 0}, {0, 0, 0}}, Case{{20, 0}, {1, 0, 0}}, Case{{0.3f, 0.4f}, {0.3f, 0.4f, 0}}}) {
        RocketController* rocket = MakeRocket();
        ASSERT_TRUE(rocket);
        rocket->config.ragdollLaunchForce = {20, 20, {}};
        rocket->EnterLaunchpadState();
        rocket->EnterFlyingState();
        rocket->velocity = c.velocity;
        rocket->EnterCrashState(RocketController::CrashType::Crashed);
        ASSERT_TRUE(rocket->spawnedRagdollRoot);
        // Read before any physics step, so gravity has not yet changed the launch velocity.
        const platform::Vector3 v = rocket->spawnedRagdollRoot->velocity();
        EXPECT_NEAR(v.x, c.launch.x * 20, 1e-3f);
        EXPECT_NEAR(v.y, c.launch.y * 20, 1e-3f);
        EXPECT_TRUE(rocket->spawnedRagdoll->activeSelf());
        EXPECT_FALSE(rocket->posedRagdoll->activeSelf());
        rocket->DestroySelf();
        t.Step(1);
    }
}

}  // namespace
