// The camera rig: states and their transitions, the flight and crash framing, shakes and
// kicks, the viewport offset, and the follow camera under it.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/render/camera.h"
#include "run/camera_shaker.h"
#include "run/follow_camera.h"
#include "run/rocket_camera_controller.h"

#include "run_loop_support.h"

using platform::Quaternion;
using platform::Vector3;

namespace {

// The step length of the test engine. Expected values multiply step counts by it, so eased timers
// and shrinking distances match only while the two agree.
constexpr float kDt = 1.0f / 60.0f;

// Builds a rig of two objects. The parent carries the body, the follow camera and the controller;
// the child carries the camera and the shaker. Framing therefore shows in the parent's transform
// and shakes in the child's local one, and the tests can check them apart.
struct CameraRigTest : run_test::RunLoopFixture {
    platform::SceneObject* rig = nullptr;
    platform::SceneObject* cameraObject = nullptr;
    platform::PhysicsBody* body = nullptr;
    SmoothTrackingCamera* follow = nullptr;
    RocketCameraController* controller = nullptr;
    CameraShaker* shaker = nullptr;
    platform::Camera* camera = nullptr;
    RocketController* rocket = nullptr;

    void SetUp() override {
        RunLoopFixture::SetUp();
        // A stand-in for the run loop: only its current rocket is read.
        auto* managerObject = t->CreateObject("GameManager");
        // The object is switched off before the component goes on, and the static instance is then
        // assigned by hand so that the controller can reach the rocket through it.
        managerObject->SetActive(false);
        GameManager::instance = managerObject->AddComponent<GameManager>();
        auto* rocketObject = t->CreateObject("Rocket");
        rocketObject->SetPosition({0, 1, 0});
        rocket = rocketObject->AddComponent<RocketController>();
        rocket->SetEnabled(false);  // its fields are set by hand
        // Framing and crash cases give speeds as multiples of this value, so a velocity of 1 in a
        // table is 20 units per second.
        rocket->maxThrust = 20;
        GameManager::instance->currentRocket = rocket;

        rig = t->CreateObject("CameraRig");
        rig->SetPosition({0, 5, -30});
        cameraObject = t->CreateObject("Camera", rig);
        camera = cameraObject->AddComponent<platform::Camera>();
        camera->SetAspect(0.5f);
        shaker = cameraObject->AddComponent<CameraShaker>();
        body = rig->AddComponent<platform::PhysicsBody>();
        // Kinematic and free of gravity, so that forces don't move the rig and its place comes
        // from the camera code or from the test.
        body->SetIsKinematic(true);
        body->SetUseGravity(false);
        body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
        follow = rig->AddComponent<SmoothTrackingCamera>();
        // Added last, when the camera, the shaker and the follow camera are already on the rig.
        // Nothing is wired by hand: the first test expects the controller to have found all three.
        controller = rig->AddComponent<RocketCameraController>();
    }
    void TearDown() override {
        // The instance is static and outlives the test, so it is cleared here, ahead of the base
        // class's own teardown.
        GameManager::instance.reset();
        RunLoopFixture::TearDown();
    }
    // Gives x and y as fractions of the screen and z as the depth in front of the camera, which
    // the tests compare with the target distance.
    Vector3 RocketOnScreen() const { return camera->WorldToViewportPoint(rocket->sceneObject().position()); }
};

TEST_F(CameraRigTest, TheControllerFindsTheRigAndTheShippedConfig) {
    EXPECT_EQ(RocketCameraController::instance.get(), controller);
    EXPECT_EQ(controller->cam.get(), follow);
    EXPECT_EQ(controller->shaker.get(), shaker);
    EXPECT_EQ(controller->myCamera(), camera);
    EXPECT_NEAR(controller->config.menuCameraState.targetDistanceMin, 22, 1e-5);
    EXPECT_NEAR(controller->config.launchCameraState.zoomInSpeed, 0.1f, 1e-5);
    EXPECT_NEAR(controller->config.crashCameraState.zoomInSpeed, 10, 1e-5);
    // The curve isn't a straight line: at 0.4 of the time 0.3 of the turn is done.
    EXPECT_NEAR(controller->rotationCurve.Evaluate(0.4f), 0.3f, 1e-5);
    EXPECT_NEAR(controller->rotationCurve.Evaluate(1), 1, 1e-5);
}

TEST_F(CameraRigTest, TheMenuStateWithAResetSnapsRotationDistanceAndFraming) {
    controller->SetToMenuState(true);
    EXPECT_EQ(controller->state, RocketCameraController::State::Menu);
    ASSERT_EQ(follow->targets.size(), 1u);
    EXPECT_EQ(follow->targets[0].transform.get(), &rocket->sceneObject());
    EXPECT_FALSE(follow->targets[0].keepInView);
    // The timer runs from 0 to 1 along the rotation curve. At 1 nothing is left to ease, which is
    // how a snap shows.
    EXPECT_EQ(controller->rotationTimer, 1);
    EXPECT_LT(Quaternion::Angle(rig->rotation(), Quaternion::Euler(-10, 35, 0)), 0.01f);
    EXPECT_EQ(follow->currentPosVelocity, Vector3::zero());
    const Vector3 seen = RocketOnScreen();
    EXPECT_NEAR(seen.x, 0.65f, 1e-3);
    EXPECT_NEAR(seen.y, 0.3f, 1e-3);
    EXPECT_NEAR(seen.z, 22, 1e-3);
    // Stepping keeps the framing: the rocket on the pad stays where it is on screen.
    rocket->activeState = RocketState::Launchpad;
    // The controller keeps its own pointer to the rocket besides the manager's; it is set here so
    // that the steps below run with a rocket on the pad.
    controller->currentRocket = rocket;
    t.Step(30);
    EXPECT_NEAR(RocketOnScreen().x, 0.65f, 1e-3);
    EXPECT_NEAR(RocketOnScreen().z, 22, 1e-3);
}

TEST_F(CameraRigTest, AStateWithoutASnapEasesAlongTheRotationCurve) {
    controller->SetToMenuState(true);
    t.Step(2);
    controller->SetToCostumeScreenState();
    EXPECT_EQ(controller->state, RocketCameraController::State::CostumeScreen);
    // The costume state keeps the distance it had, and its rotation starts from the rig's own.
    EXPECT_NEAR(controller->startTargetDistance, 22, 1e-4);
    EXPECT_NEAR(follow->targetDistance, 22, 1e-4);
    EXPECT_EQ(controller->rotationTimer, 0);
    const Quaternion end = Quaternion::Euler(controller->config.cosmeticsScreenCameraState.rotation);
    // The turn has begun but not moved yet: the rig is still more than 10 degrees from the costume
    // rotation.
    EXPECT_GT(Quaternion::Angle(rig->rotation(), end), 10);
    // A state change without a snap, from the menu: the distance eases with the curve.
    controller->SetToMenuState(false);
    // Applying the state directly tests its easing alone, without the motion syncing and the shake
    // that SetToLaunchState adds.
    controller->ApplyCameraState(controller->config.launchCameraState);
    EXPECT_NEAR(controller->startTargetDistance, 22, 1e-4);
    EXPECT_NEAR(controller->endTargetDistance, 40, 1e-4);
    t.Step(60);
    // The timer gains 0.35 per second, so after 60 steps it is 60 / 60 * 0.35 = 0.35. The distance
    // is then 22 plus 18 times the curve's value at 0.35, not 0.35 of the way.
    const float timer = 60 * kDt * 0.35f;
    EXPECT_NEAR(controller->rotationTimer, timer, 1e-3);
    EXPECT_NEAR(follow->targetDistance, platform::Mathf::Lerp(22, 40, controller->rotationCurve.Evaluate(timer)), 1e-2);
    // 1 / 0.35 s after the change the turn is complete.
    t.StepSeconds(2.0);
    // Three seconds in all would make 3 * 0.35 = 1.05; the timer is held at exactly 1.
    EXPECT_EQ(controller->rotationTimer, 1);
    EXPECT_LT(Quaternion::Angle(rig->rotation(), Quaternion::Euler(15, 0, 0)), 0.05f);
    EXPECT_NEAR(follow->targetDistance, 40, 1e-3);
}

TEST_F(CameraRigTest, TrackingKeepsTheViewportPositionOnOneTarget) {
    // The arguments after the position are maintainViewportPos and keepInView. Two leftover
    // targets are set up so that tracking has to replace the list: it keeps the first one's screen
    // position, drops the second and turns keepInView off.
    follow->targets.emplace_back(nullptr, Vector3(0.2f, 0.7f, 0), true, true);
    follow->targets.emplace_back(nullptr, Vector3(0.9f, 0.1f, 0), true, true);
    controller->TrackCurrentRocket();
    ASSERT_EQ(follow->targets.size(), 1u);
    EXPECT_EQ(follow->targets[0].targetViewportPos, Vector3(0.2f, 0.7f, 0));
    EXPECT_TRUE(follow->targets[0].maintainViewportPos);
    EXPECT_FALSE(follow->targets[0].keepInView);
    EXPECT_EQ(controller->currentRocket.get(), rocket);
}

TEST_F(CameraRigTest, LaunchSyncsWithTheRocketAndReadsTheThrustRank) {
    controller->SetToMenuState(true);
    controller->SetToLaunchState();
    EXPECT_EQ(controller->state, RocketCameraController::State::Launch);
    EXPECT_EQ(follow->motionSyncingTarget.get(), &rocket->sceneObject());
    // Ranks count from 0, so the share is (rank + 1) / 9: rank 0 gives 1/9, rank 8 gives 1 and
    // rank 9 gives 10/9, which is above 1.
    EXPECT_NEAR(controller->thrusterRankPercentage, (UpgradeSystem::upgradeRankThrust() + 1) / 9.0f, 1e-6);
    EXPECT_NEAR(shaker->constantShakeTimer, 0.05f, 1e-6);
    EXPECT_NEAR(shaker->jitterMagnitude, 0.15f, 1e-6);
    // The launch's own shake is not one of the hits' shakes.
    EXPECT_TRUE(controller->shakes.empty());
}

// One row of the pitch table: a thrust rank and a current pitch, with the vertical follow speed
// they should produce.
struct PitchCase {
    int rank;
    float pitchTarget;
    // The pitch the controller starts from. It is negative, so it matches a target of 50 when it
    // is -50.
    float launchPitch;
    float smoothing;  // moveSpeed.y with L.moveSpeed.y 1
};

TEST_F(CameraRigTest, FlightPitchSetsTheVerticalSmoothing) {
    // The smoothing falls with the gap between the pitch and minus the target, reaching 0 at 38.25
    // degrees. For a target of 50, pitch -20 leaves a gap of 30 and gives 1 - 30 / 38.25 = 0.216;
    // pitch -11.75 leaves exactly 38.25 and gives 0; pitch -50 leaves no gap and gives 1. Rank 7
    // at pitch 0 has a gap of 40, which would be negative and is held at 0.
    const PitchCase cases[] = {
        {0, 25, 0, 1 - 25 / 38.25f},
        {7, 40, 0, 0},
        {9, 50, 0, 0},
        {9, 50, -11.75f, 0},
        {9, 50, -20, 1 - 30 / 38.25f},
        {9, 50, -50, 1},
    };
    rocket->activeState = RocketState::Flying;
    controller->currentRocket = rocket;
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.rank);
        // Set directly, with the same formula the launch uses, so that a row doesn't depend on the
        // saved upgrades.
        controller->thrusterRankPercentage = (c.rank + 1) / 9.0f;
        controller->launchPitch = c.launchPitch;
        controller->ProcessDynamicZoom(0);  // dt 0: the pitch holds
        EXPECT_NEAR(controller->launchPitch, c.launchPitch, 1e-6);
        EXPECT_NEAR(follow->moveSpeed.y, c.smoothing, 1e-4);
    }
    // The pitch eases toward minus the target.
    controller->thrusterRankPercentage = 1.0f / 9.0f;
    controller->launchPitch = 0;
    // In 0.4 s the pitch covers a tenth of the way from 0 to -25, so it should stand at -2.5.
    controller->ProcessDynamicZoom(0.4f);
    EXPECT_NEAR(controller->launchPitch, -25 * 0.1f, 1e-4);
}

// One row of the framing table: the rocket's motion, tilt and height, and the screen position it
// should be given.
struct FramingCase {
    const char* what;
    platform::Vector2 velocity;  // in units of maxThrust
    float angle;
    float height;
    // Fractions of the screen, with 0.5 in the middle.
    float x, y;
};

TEST_F(CameraRigTest, FlightFramingFollowsSpeedAndHeading) {
    // Motion to the right puts the rocket left of the middle, leaving room ahead of it; a tilt to
    // the right does so more weakly even at rest, 0.4 against 0.3. Vertically, rest gives 0.35, a
    // full climb 0.3 and a full fall at 200 m 0.4. The half-speed fall at 75 m ends at 0.325,
    // below the value for rest, so height counts as well as speed.
    const FramingCase cases[] = {
        {"climbing straight up", {0, 1}, 0, 200, 0.5f, 0.3f},
        {"falling at full speed high up", {0, -1}, 0, 200, 0.5f, 0.4f},
        {"moving right at full speed", {1, 0}, 0, 200, 0.3f, 0.3f},
        {"at rest on the pad", {0, 0}, 0, 0.1f, 0.5f, 0.35f},
        {"falling slowly near the ground", {0, -0.5f}, 0, 75, 0.5f, 0.325f},
        {"tilted right", {0, 0}, -90, 200, 0.4f, 0.35f},
    };
    rocket->activeState = RocketState::Flying;
    controller->currentRocket = rocket;
    controller->TrackCurrentRocket();
    controller->thrusterRankPercentage = 1;
    // With the state's turn marked as done, the start distance of 22 set next has no part in the
    // result: a rocket at rest gets the full 40.
    controller->rotationTimer = 1;
    controller->startTargetDistance = 22;
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The size of this velocity, whatever its direction, also sets the distance: half speed
        // gives 40 + 160 * 0.5 = 120 and full speed 200.
        rocket->velocity = c.velocity * rocket->maxThrust;
        rocket->angle = c.angle;
        rocket->height = {0, c.height};
        controller->ProcessDynamicZoom(0);
        EXPECT_NEAR(follow->targets[0].targetViewportPos.x, c.x, 1e-4);
        EXPECT_NEAR(follow->targets[0].targetViewportPos.y, c.y, 1e-4);
        // The view widens with speed, clamped at the launch state's greatest distance.
        EXPECT_NEAR(follow->targetDistance, 40 + 160 * std::fmin(1.0f, c.velocity.magnitude()), 1e-3);
    }
    // Above full speed at rank 9 the widening still saturates.
    controller->thrusterRankPercentage = 10.0f / 9.0f;
    // Twice the full speed would ask for 40 + 160 * 2 = 360; the distance has to stay at 200.
    rocket->velocity = {0, 2 * rocket->maxThrust};
    controller->ProcessDynamicZoom(0);
    EXPECT_NEAR(follow->targetDistance, 200, 1e-3);
}

TEST_F(CameraRigTest, TheCrashFramesTheRagdollWithAKickAndAShake) {
    controller->SetToMenuState(true);
    controller->SetToLaunchState();
    rocket->activeState = RocketState::Flying;
    rocket->velocity = {0, 10};
    rocket->height = {0, 60};
    t.Step(3);
    auto* pelvisObject = t->CreateObject("Pelvis");
    pelvisObject->SetPosition({1, 3, 0});
    auto* pelvis = pelvisObject->AddComponent<platform::PhysicsBody>();
    pelvis->SetUseGravity(false);
    // The ragdoll has to be in place before SetToCrashState, which picks the body to follow from
    // the rocket.
    rocket->spawnedRagdollRoot = pelvis;
    // Distance, screen height and end rotation are read before the crash, because SetToCrashState
    // replaces them and the checks below compare the new values with the old.
    const float distance = follow->targetDistance;
    const float viewportY = RocketOnScreen().y;
    const Quaternion launchEnd = controller->rotationEnd;
    rocket->activeState = RocketState::Crashed;
    controller->SetToCrashState();
    EXPECT_EQ(controller->state, RocketCameraController::State::Crash);
    EXPECT_TRUE(controller->crashFollowsRagdoll);
    EXPECT_EQ(controller->ragdollPelvis.get(), pelvis);
    EXPECT_EQ(follow->targets[0].transform.get(), pelvisObject);
    EXPECT_NEAR(follow->targetDistance, 0.9f * distance, 1e-4);
    // The pelvis takes over the screen height the rocket had, so the picture doesn't jump when the
    // target changes.
    EXPECT_NEAR(follow->targets[0].targetViewportPos.y, viewportY, 1e-4);
    EXPECT_FALSE(follow->motionSyncingTarget);
    // The crash turn starts from the rotation the launch was heading for, even if the rig hadn't
    // reached it after three steps.
    EXPECT_EQ(controller->rotationStart, launchEnd);
    EXPECT_NEAR(shaker->kickTimer, 0.5f, 1e-6);
    // The kick pushes along the rocket's nose with a strength of 3, and moves the camera without
    // turning it.
    EXPECT_EQ(shaker->kickDirection, rocket->facingDirection() * 3.0f);
    EXPECT_TRUE(shaker->kickingPosition);
    EXPECT_FALSE(shaker->kickingRotation);
    ASSERT_FALSE(shaker->activeShakeTimers.empty());
    // Read from the back of the list, where the newest shake is, since the launch may have left
    // others before it.
    EXPECT_NEAR(shaker->activeShakeMagnitudes.back(), 1, 1e-6);
}

// One row of the crash table: the rocket's height and the ragdoll's vertical speed, with the
// screen height expected for the ragdoll.
struct CrashCase {
    const char* what;
    float height;
    float ragdollVy;  // in units of maxThrust
    float y;
};

TEST_F(CameraRigTest, CrashFramingCapsTheRagdollNearTheGround) {
    // Rest puts the ragdoll in the middle and a fast rise at 0.2. The same fast fall gives 0.8 at
    // 100 m, 0.66 at 60 m and 0.6 at 40 m, so the limit tightens toward the ground.
    const CrashCase cases[] = {
        {"rising fast at 60 m", 60, 1, 0.2f},
        {"falling fast at 60 m", 60, -1, 0.66f},
        {"falling fast below 50 m", 40, -1, 0.6f},
        {"falling fast at 100 m", 100, -1, 0.8f},
        {"at rest", 60, 0, 0.5f},
    };
    auto* pelvisObject = t->CreateObject("Pelvis");
    auto* pelvis = pelvisObject->AddComponent<platform::PhysicsBody>();
    pelvis->SetUseGravity(false);
    rocket->spawnedRagdollRoot = pelvis;
    // Gives the follow camera its one target, whose screen position the loop reads.
    controller->TrackCurrentRocket();
    rocket->activeState = RocketState::Crashed;
    controller->SetToCrashState();
    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.what);
        rocket->height = {0, c.height};
        // The speed that counts is the ragdoll's; the rocket's own velocity isn't set in this
        // test.
        pelvis->SetVelocity({0, c.ragdollVy * rocket->maxThrust, 0});
        controller->ProcessDynamicZoom(1);  // dt 1: the framing is reached at once
        EXPECT_NEAR(follow->targets[0].targetViewportPos.y, c.y, 1e-4);
        // Rising and falling widen the view alike: 10 at rest and 10 + 35 = 45 at full speed
        // either way.
        EXPECT_NEAR(follow->targetDistance, 10 + 35 * std::fabs(c.ragdollVy), 1e-3);
    }
}

TEST_F(CameraRigTest, FlightShakesNearTheGroundWhileSteeringAndWhenOverheating) {
    controller->currentRocket = rocket;
    rocket->activeState = RocketState::Flying;
    rocket->height = {0, 2};
    controller->ProcessShake();
    EXPECT_NEAR(shaker->constantShakeTimer, 0.25f, 1e-6);
    EXPECT_NEAR(shaker->jitterMagnitude, 0.15f, 1e-6);
    // ProcessShake is called without stepping the engine, so nothing counts the timer down. It is
    // cleared by hand to show whether the next call starts it again.
    shaker->constantShakeTimer = 0;
    rocket->height = {0, 50};
    controller->ProcessShake();
    // At 50 m without steering no shake starts, yet the magnitude is still updated, to half its
    // value near the ground.
    EXPECT_EQ(shaker->constantShakeTimer, 0);
    EXPECT_NEAR(shaker->jitterMagnitude, 0.075f, 1e-6);
    rocket->steeringLeft = true;
    controller->ProcessShake();
    EXPECT_NEAR(shaker->constantShakeTimer, 0.25f, 1e-6);
    rocket->steeringLeft = false;
    // Overheating brings the magnitude back to 0.15 although the rocket is still at 50 m.
    rocket->overheatTimer = 2;
    controller->ProcessShake();
    EXPECT_NEAR(shaker->jitterMagnitude, 0.15f, 1e-6);
    // Not while on the pad.
    shaker->constantShakeTimer = 0;
    rocket->activeState = RocketState::Launchpad;
    controller->ProcessShake();
    EXPECT_EQ(shaker->constantShakeTimer, 0);
}

TEST_F(CameraRigTest, AShakeJittersForItsDurationThenTheCameraRests) {
    controller->Shake(0.5f, 0.1f);
    // A shake asked for through the controller is recorded in its list, unlike the launch's own.
    ASSERT_EQ(controller->shakes.size(), 1u);
    EXPECT_TRUE(shaker->jittering);
    // The offset of a single frame may happen to be tiny, so it is enough that one of the six
    // frames moves the camera.
    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        t.Step(1);
        EXPECT_LE(cameraObject->localPosition().magnitude(), 1.0f + 1e-5f);
        moved = moved || cameraObject->localPosition().magnitude() > 0;
    }
    EXPECT_TRUE(moved);
    // The 0.1 s shake covers about six steps. Three more leave room for rounding in the timer and
    // for the frame that puts the camera back.
    t.Step(3);
    EXPECT_EQ(cameraObject->localPosition(), Vector3::zero());
    EXPECT_EQ(cameraObject->localRotation(), Quaternion::identity());
    EXPECT_TRUE(shaker->activeShakeTimers.empty());
    // A shake of no duration still counts in one frame.
    shaker->Shake(0.5f, 0);
    t.Step(1);
    EXPECT_GT(cameraObject->localPosition().magnitude(), 0);
    // The timer is dropped in the same frame that shows the offset; the camera returns to rest in
    // the next one.
    EXPECT_TRUE(shaker->activeShakeTimers.empty());
    t.Step(1);
    EXPECT_EQ(cameraObject->localPosition(), Vector3::zero());
}

TEST_F(CameraRigTest, AKickTurnsOrMovesTheCameraButNotBoth) {
    shaker->Kick({3, 0, 0}, 0.5f, true);
    // The last argument of Kick chooses between turning (true) and moving (false). Twelve steps
    // are 0.2 s, well inside the 0.5 s of the kick.
    t.Step(12);
    EXPECT_EQ(cameraObject->localPosition(), Vector3::zero());
    EXPECT_GT(Quaternion::Angle(cameraObject->localRotation(), Quaternion::identity()), 1);
    // This kick arrives while 0.3 s of the first remain. It replaces it, and the leftover turn has
    // to be gone.
    shaker->Kick({3, 0, 0}, 0.5f, false);
    t.Step(12);
    EXPECT_EQ(cameraObject->localRotation(), Quaternion::identity());
    EXPECT_GT(cameraObject->localPosition().x, 0.5f);
    EXPECT_NEAR(cameraObject->localPosition().y, 0, 1e-6);
    // Longer than the 0.3 s still to run, so the kick ends and the position returns to exactly
    // zero.
    t.StepSeconds(0.5);
    EXPECT_EQ(shaker->kickTimer, 0);
    EXPECT_EQ(cameraObject->localPosition(), Vector3::zero());
}

TEST_F(CameraRigTest, TheViewportOffsetUsesTheRigDepth) {
    // The rig's z of 10 also serves as the depth, so the point found lies at z 10 + 10 = 20. At
    // aspect 1 the right edge is 10 * tan(30°) = 5.77 to the side, half of a 60 degree view.
    rig->SetPosition({0, 0, 10});
    rig->SetRotation(Quaternion::identity());
    camera->SetAspect(1);
    const Vector3 right = controller->GetViewportOffset({1, 0.5f});
    EXPECT_NEAR(right.x, 10 * std::tan(30 * platform::Mathf::Deg2Rad), 1e-4);
    EXPECT_NEAR(right.y, 0, 1e-4);
    EXPECT_NEAR(right.z, 20, 1e-4);
    const Vector3 centre = controller->GetViewportOffset({0.5f, 0.5f});
    EXPECT_NEAR(centre.x, 0, 1e-4);
}

TEST(CameraRigWithoutParts, ABareRigKeepsItsStateAndRotation) {
    platform::testing::TestEngine t;
    // The static instance may still refer to a controller of an earlier test.
    RocketCameraController::instance.reset();
    auto* rig = t->CreateObject("Rig");
    rig->SetEulerAngles({20, 0, 0});
    auto* controller = rig->AddComponent<RocketCameraController>();
    controller->SetToLaunchState();
    controller->SetToCrashState();
    // With no follow camera, camera or shaker on the rig, these calls still have to record the
    // state and the shake; what needs the absent parts is passed over, and the viewport offset
    // comes out as zero.
    controller->Shake(1, 0.25f);
    t.Step(3);
    EXPECT_EQ(controller->state, RocketCameraController::State::Crash);
    EXPECT_EQ(controller->shakes.size(), 1u);
    EXPECT_EQ(controller->GetViewportOffset({0.5f, 0.5f}), Vector3::zero());
    EXPECT_NEAR(rig->eulerAngles().x, 20, 1e-3);
}

// ---- The follow camera on its own

struct FollowCameraTest : ::testing::Test {
    platform::testing::TestEngine t;
    platform::SceneObject* rig = nullptr;
    SmoothTrackingCamera* follow = nullptr;
    platform::SceneObject* target = nullptr;
    void SetUp() override {
        rig = t->CreateObject("Rig");
        auto* camObject = t->CreateObject("Camera", rig);
        camObject->AddComponent<platform::Camera>()->SetAspect(1);
        follow = rig->AddComponent<SmoothTrackingCamera>();
        target = t->CreateObject("Target");
        target->SetPosition({0, 0, 10});
        // One step lets the components start before the tests call the follow camera's methods
        // directly. The target list is still empty, so the rig stays at the origin.
        t.Step(1);
    }
};

TEST_F(FollowCameraTest, WithoutKeepInViewThePullBackShrinksToZero) {
    follow->targets.emplace_back(target, Vector3(0.5f, 0.5f, 0), true, false);
    follow->targetDistance = 10;
    // The pull-back shrinks by this speed times the step: 5 - 1/60 = 4.983. The target is at z 10
    // with a distance of 10, so the rig is wanted at the origin and ends 4.983 behind it.
    follow->zoomInSpeed = 1;
    follow->offsetDistance = 5;
    follow->CalculateMovePositions();
    EXPECT_NEAR(follow->offsetDistance, 5 - kDt, 1e-5);
    // Backs away from the target along the line of sight.
    EXPECT_NEAR(follow->targetPos.z, -(5 - kDt), 1e-4);
    // Less than the 1/60 a step takes off, so the result has to stop at 0 instead of going
    // negative, which would push the camera toward the target.
    follow->offsetDistance = 0.001f;
    follow->CalculateMovePositions();
    EXPECT_EQ(follow->offsetDistance, 0);
    EXPECT_EQ(follow->targetPos, Vector3::zero());
}

TEST_F(FollowCameraTest, TwoMaintainingTargetsAverageTheirWantedPositions) {
    auto* second = t->CreateObject("Second");
    second->SetPosition({4, 0, 10});
    follow->targets.emplace_back(target, Vector3(0.5f, 0.5f, 0), true, false);
    follow->targets.emplace_back(second, Vector3(0.5f, 0.5f, 0), true, false);
    follow->targetDistance = 10;
    // One step of shrinking takes off 1/60 and leaves a pull-back of exactly 1, so the expected
    // offset is a plain unit vector.
    follow->offsetDistance = 1 + kDt;
    follow->CalculateMovePositions();
    // Wanted positions (0, 0, 0) and (4, 0, 0); the pull-back runs toward the later target.
    const Vector3 toSecond = Vector3(4, 0, 10).normalized();
    // The average of the two wanted positions is (2, 0, 0). The unit vector toward (4, 0, 10) is
    // about (0.371, 0, 0.928), so the result is near (1.629, 0, -0.928).
    EXPECT_NEAR(follow->targetPos.x, 2 - toSecond.x, 1e-4);
    EXPECT_NEAR(follow->targetPos.z, -toSecond.z, 1e-4);
}

TEST_F(FollowCameraTest, AKeepInViewTargetInTheOuterAreaStopsTheShrinking) {
    follow->targetDistance = 10;
    follow->offsetDistance = 3;
    follow->targets.emplace_back(target, Vector3(0.5f, 0.5f, 0), true, true);
    // With the target in the middle the pull-back shrinks by one step. The second call, with the
    // target at the edge, has to leave it as it is.
    follow->CalculateMovePositions();
    EXPECT_NEAR(follow->offsetDistance, 3 - kDt, 1e-5);
    target->SetPosition({9, 0, 10});  // far right on screen
    follow->CalculateMovePositions();
    EXPECT_NEAR(follow->offsetDistance, 3 - kDt, 1e-5);
    EXPECT_GT(follow->targets[0].viewPortPos.x, 0.9f);
}

TEST_F(FollowCameraTest, SnappingLeavesNoSmoothingVelocity) {
    follow->targets.emplace_back(target, Vector3(0.5f, 0.5f, 0), true, false);
    follow->targetDistance = 4;
    follow->currentPosVelocity = {3, 3, 3};
    follow->SnapToDestination();
    EXPECT_EQ(follow->currentPosVelocity, Vector3::zero());
    // Target z 10 less the distance 4. The rig and currentPos must agree after the snap, or the
    // next smoothing would start from the old place.
    EXPECT_EQ(rig->position(), Vector3(0, 0, 6));
    EXPECT_EQ(follow->currentPos, Vector3(0, 0, 6));
}

TEST_F(FollowCameraTest, TheGroundClampLiftsTheRigToExactlyTheLeastHeight) {
    auto* ground = t->CreateObject("Ground");
    ground->AddComponent<platform::BoxCollider>()->SetSize({50, 1, 50});  // top at y 0.5
    rig->SetPosition({3, 4, 0});
    // There are no targets, so the ground clamp is what can move the rig here.
    follow->OnLateFrame();
    EXPECT_NEAR(rig->position().y, 4, 1e-5);  // nothing within 2 m below
    rig->SetPosition({3, 1.5f, 0});
    follow->OnLateFrame();
    // The least height is 2 above the ground: the top at 0.5 plus 2 is 2.5. The rig stood just 1
    // above it and is lifted straight up, with x unchanged.
    EXPECT_NEAR(rig->position().y, 2.5f, 1e-4);
    EXPECT_NEAR(rig->position().x, 3, 1e-5);
    // The smoothed position is lifted too; otherwise the next frame would ease on from below the
    // ground limit.
    EXPECT_NEAR(follow->currentPos.y, 2.5f, 1e-4);
}

TEST_F(FollowCameraTest, MotionSyncingCarriesTheRigExactly) {
    auto* carrier = t->CreateObject("Carrier");
    carrier->SetPosition({1, 1, 1});
    follow->SetMotionSyncingTarget(carrier);
    EXPECT_EQ(follow->motionSyncingTargetLastPos, Vector3(1, 1, 1));
    // With both positions equal the smoothing has nothing to add, so the carrier's movement is all
    // that can show: 3 + 7 = 10 after a single call.
    follow->currentPos = follow->targetPos = {0, 3, 0};
    carrier->Translate({0, 7, 0});
    follow->ApplyTargetPositions();
    EXPECT_NEAR(follow->currentPos.y, 10, 1e-4);
    EXPECT_NEAR(rig->position().y, 10, 1e-4);
    // Clearing the target also forgets its last position, so that a later one isn't measured
    // against it.
    follow->SetMotionSyncingTarget(nullptr);
    EXPECT_EQ(follow->motionSyncingTargetLastPos, Vector3::zero());
}

TEST(FollowCameraLines, ClosestPointsAndIntersections) {
    Vector3 a, b;
    // The outputs come first, then a point and a direction for each line. The directions (1, 0, 0)
    // and (2, 0, 0) are parallel, so there is no single closest pair and the result is false.
    EXPECT_FALSE(SmoothTrackingCamera::TwoLineClosestPoint(a, b, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}));
    EXPECT_EQ(a, Vector3::zero());
    // The x axis and an upright line at z 1 pass each other at a distance of 1. The closest points
    // lie on either side of that gap.
    EXPECT_TRUE(SmoothTrackingCamera::TwoLineClosestPoint(a, b, {-3, 0, 0}, {1, 0, 0}, {0, 5, 1}, {0, 1, 0}));
    EXPECT_EQ(a, Vector3(0, 0, 0));
    EXPECT_EQ(b, Vector3(0, 0, 1));
    Vector3 hit;
    // The second line runs straight down from (2, 5, 0) and crosses the x axis at x 2.
    EXPECT_TRUE(SmoothTrackingCamera::TwoLineIntersection(hit, {-3, 0, 0}, {1, 0, 0}, {2, 5, 0}, {0, -1, 0}));
    EXPECT_EQ(hit, Vector3(2, 0, 0));
    // These lines don't touch, so the hit from the call before must be overwritten with zero as
    // well as false returned.
    EXPECT_FALSE(SmoothTrackingCamera::TwoLineIntersection(hit, {-3, 0, 0}, {1, 0, 0}, {0, 5, 1}, {0, 1, 0}));
    EXPECT_EQ(hit, Vector3::zero());
}

}  // namespace
