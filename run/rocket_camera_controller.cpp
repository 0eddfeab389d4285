/*
 * Frames the rocket and, after a crash, the pilot's ragdoll. The setters each pass one state of
 * `config` to ApplyCameraState, which notes the present distance and rotation as the start of a
 * blend and the state's values as its end. The physics step then advances `rotationTimer`, reads
 * `rotationCurve` once and uses that value to turn the body and to set the follow camera's
 * distance, while the shaker is fed from the rocket's condition. The zoom goes by the rocket's own
 * activeState, not by `state`, so a setter only prepares what the next steps blend. The tracked
 * rocket and the first follow target must be set up before the screen position of a state can take
 * hold.
 */
#include "run/rocket_camera_controller.h"

#include "foundation/global.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/math/mathf.h"
#include "platform/math/same_bits.h"
#include "platform/resources/component_registry.h"
#include "run/game_manager.h"
#include "run/rocket_controller.h"
#include "run/upgrade_system.h"

using platform::Mathf;
using platform::Quaternion;
using platform::Vector3;

platform::Ref<RocketCameraController> RocketCameraController::instance;

void RocketCameraController::OnCreate() {
    instance = this;
    rb = sceneObject().GetComponent<platform::Rigidbody>();
    cam = sceneObject().GetComponent<SmoothTrackingCamera>();
    if (platform::SceneObject* child = sceneObject().Find("Camera")) shaker = child->GetComponent<CameraShaker>();
    if (auto loaded = CameraConfig::Load(Global::ResourceRoot().value_or("") + "/CameraConfig")) config = *loaded;
    // The blend starts slowly and ends gently: at 0.4 of the timer only 0.3 of the turn is done,
    // and the slope is zero at both ends.
    rotationCurve = platform::AnimationCurve({{0, 0, 0, 0}, {0.4f, 0.3f, 2.5f, 2.5f}, {1, 1, 0, 0}});
}

void RocketCameraController::OnDestroyed() {
    // A newer rig may already have taken `instance`; the old one must not clear it.
    if (instance.get() == this) instance.reset();
}

// Points into the `targets` vector, so the result is void once targets are cleared or added. It is
// null without a follow camera or without targets.
SmoothTrackingCamera::FollowTarget* RocketCameraController::FirstTarget() const {
    SmoothTrackingCamera* follow = cam.get();
    return follow && !follow->targets.empty() ? &follow->targets.front() : nullptr;
}

// ---- States

void RocketCameraController::ApplyCameraState(const CameraState& s) {
    if (SmoothTrackingCamera* follow = cam.get()) {
        // The old distance must be read before it is overwritten two lines below, since the zoom
        // blends from it to endTargetDistance.
        startTargetDistance = follow->targetDistance;
        follow->moveSpeed = s.moveSpeed;
        follow->targetDistance = s.targetDistanceMin;
        follow->zoomInSpeed = s.zoomInSpeed;
    }
    endTargetDistance = s.targetDistanceMin;
    if (auto* first = FirstTarget()) first->targetViewportPos = {s.viewportPosition.x, s.viewportPosition.y, 0};
    // Starting from the rig's actual rotation lets a state change in the middle of a turn carry on
    // without a jump.
    rotationStart = sceneObject().rotation();
    rotationEnd = Quaternion::Euler(s.rotation);
    rotationTimer = 0;
    launchPitch = 0;
    // Timer gain per second: 0.35 would complete the turn in about 2.9 seconds.
    rotationSpeed = s.rotationSpeed;
}

void RocketCameraController::TrackCurrentRocket() {
    trackRequests++;
    GameManager* manager = GameManager::instance.get();
    currentRocket = manager ? manager->currentRocket.get() : nullptr;
    SmoothTrackingCamera* follow = cam.get();
    if (!follow) return;
    // The screen position is copied before the clear so that the new target appears where the old
    // one was; with no earlier target it is zero. The target is added even without a rocket, with
    // a null object.
    const Vector3 viewport = follow->targets.empty() ? Vector3::zero() : follow->targets.front().targetViewportPos;
    follow->targets.clear();
    RocketController* rocket = currentRocket.get();
    follow->targets.emplace_back(rocket ? rocket->owner() : nullptr, viewport, true, false);
}

void RocketCameraController::SetToMenuState(bool resetZoom) {
    state = State::Menu;
    snapped = resetZoom;
    // Tracking comes first because ApplyCameraState writes the screen position into the first
    // target, and would drop it if the list were still empty.
    TrackCurrentRocket();
    ApplyCameraState(config.menuCameraState);
    if (resetZoom) ResetZoom();
    if (SmoothTrackingCamera* follow = cam.get()) follow->SetMotionSyncingTarget(nullptr);
}

// Ends the running blend at once. With the timer at 1 the curve gives 1, so the next physics step
// holds rotationEnd and, on the launchpad, endTargetDistance. It needs ApplyCameraState to have
// set rotationEnd beforehand.
void RocketCameraController::ResetZoom() {
    rotationTimer = 1;
    launchPitch = 0;
    platform::Rigidbody* body = rb.get();
    const auto interpolation = body ? body->interpolation() : platform::RigidbodyInterpolation::None;
    // Interpolation is off during the jump so that it is not smoothed over frames, and the body's
    // former mode is put back at the end.
    if (body) body->SetInterpolation(platform::RigidbodyInterpolation::None);
    sceneObject().SetRotation(rotationEnd);
    if (body) {
        body->SetRotation(rotationEnd);
        body->MoveRotation(rotationEnd);
    }
    if (SmoothTrackingCamera* follow = cam.get()) follow->SnapToDestination();
    if (body) body->SetInterpolation(interpolation);
}

// Refreshes `currentRocket` but leaves the follow targets alone, so the rocket must already be the
// target through TrackCurrentRocket.
void RocketCameraController::SetToLaunchState() {
    state = State::Launch;
    snapped = false;
    ApplyCameraState(config.launchCameraState);
    GameManager* manager = GameManager::instance.get();
    currentRocket = manager ? manager->currentRocket.get() : nullptr;
    if (SmoothTrackingCamera* follow = cam.get()) {
        RocketController* rocket = currentRocket.get();
        follow->SetMotionSyncingTarget(rocket ? rocket->owner() : nullptr);
    }
    // Rank 0 gives about 0.11 and rank 8 gives 1, so even the lowest rank widens the view a
    // little.
    thrusterRankPercentage = static_cast<float>(UpgradeSystem::upgradeRankThrust() + 1) / 9.0f;
    if (CameraShaker* s = shaker.get()) s->Shake(0.15f, 0.05f);
}

void RocketCameraController::SetToCrashState() {
    state = State::Crash;
    snapped = false;
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    crashFollowsRagdoll = rocket && rocket->spawnedRagdollRoot;

    SmoothTrackingCamera* follow = cam.get();
    // ApplyCameraState overwrites the rotation end, the distance and the screen position, so what
    // the crash view carries over is saved first.
    const Quaternion keptRotationEnd = rotationEnd;
    const float keptDistance = follow ? follow->targetDistance : 0;
    float keptViewportY = config.crashCameraState.viewportPosition.y;
    auto* first = FirstTarget();
    if (first && first->transform && follow->Cam()) {
        // The height at which the target is really seen, which can differ from the one asked for
        // while the camera lags behind. The crash framing eases away from here.
        keptViewportY = follow->Cam()->WorldToViewportPoint(first->transform->position()).y;
    }
    ApplyCameraState(config.crashCameraState);
    // Replaces the actual rotation just stored by ApplyCameraState: the crash turn starts from the
    // end of the previous state's turn.
    rotationStart = keptRotationEnd;

    RocketController* framed = currentRocket.get();
    ragdollPelvis = framed ? framed->spawnedRagdollRoot.get() : nullptr;
    if (first) {
        platform::Rigidbody* pelvis = ragdollPelvis.get();
        // `first` is still valid because nothing since FirstTarget has changed the target list.
        // Without a ragdoll the target has no object.
        first->transform = pelvis ? pelvis->owner() : nullptr;
    }
    if (follow) {
        // Moves in by a tenth from the distance before the crash, 20 becoming 18; the Crashed
        // branch of the zoom eases on from that value.
        follow->targetDistance = 0.9f * keptDistance;
        follow->SetMotionSyncingTarget(nullptr);
    }
    if (first) first->targetViewportPos.y = keptViewportY;
    if (CameraShaker* s = shaker.get()) {
        s->kickTimer = s->kickDuration = 0.5f;
        s->kickDirection = framed ? framed->facingDirection() * 3.0f : Vector3::zero();
        s->kickingRotation = false;
        s->kickingPosition = true;
        s->Shake(1, 0.2f);
    }
}

void RocketCameraController::SetToCostumeScreenState() {
    state = State::CostumeScreen;
    ApplyCameraState(config.cosmeticsScreenCameraState);
    // Puts back the distance that ApplyCameraState replaced with the state's minimum. With a
    // rocket on the launchpad the zoom then blends from it to that minimum; without a rocket it
    // simply stays.
    if (SmoothTrackingCamera* follow = cam.get()) follow->targetDistance = startTargetDistance;
}

void RocketCameraController::SetToUpgradeScreenState() {
    state = State::UpgradeScreen;
    ApplyCameraState(config.upgradeScreenCameraState);
    if (SmoothTrackingCamera* follow = cam.get()) follow->targetDistance = startTargetDistance;
}

// ---- Queries and shakes

Vector3 RocketCameraController::GetViewportOffset(const platform::Vector2& viewportPos) const {
    platform::Camera* camera = myCamera();
    if (!camera) return Vector3::zero();
    return camera->ViewportToWorldPoint({viewportPos.x, viewportPos.y, sceneObject().position().z});
}

platform::Camera* RocketCameraController::myCamera() const {
    SmoothTrackingCamera* follow = cam.get();
    return follow ? follow->Cam() : nullptr;
}

void RocketCameraController::Shake(float magnitude, float duration) {
    // The record is capped by dropping the oldest request. The launch and crash shakes call the
    // shaker directly and do not appear in it.
    if (shakes.size() >= 64) shakes.erase(shakes.begin());
    shakes.push_back({magnitude, duration});
    if (CameraShaker* s = shaker.get()) s->Shake(magnitude, duration);
}

Vector3 RocketCameraController::UpAxis() {
    RocketCameraController* rig = instance.get();
    return rig ? rig->sceneObject().up() : Vector3(0, 1, 0);
}

// ---- Physics step

void RocketCameraController::OnPhysicsStep() {
    const float dt = static_cast<float>(engine().time().deltaTime);
    rotationTimer = Mathf::Clamp01(rotationTimer + dt * rotationSpeed);
    // The turn and the zoom read the same point of the rotation curve.
    const float c = rotationCurve.Evaluate(rotationTimer);
    TurnRig(c);
    ApplyDynamicZoom(dt, c);
    ProcessShake();
}

// Advances the same timer as the physics step, so calling it in addition to that step makes the
// turn run faster.
void RocketCameraController::ProcessRotation(float dt) {
    rotationTimer = Mathf::Clamp01(rotationTimer + dt * rotationSpeed);
    TurnRig(rotationCurve.Evaluate(rotationTimer));
}

// The blend is compared bit for bit with its inputs, so setters can change the start or end
// rotation without having to reset the cache.
void RocketCameraController::TurnRig(float c) {
    platform::Rigidbody* body = rb.get();
    if (!body) return;
    // Once the turn is over the same rotation is sent every step: it is kept, not blended again.
    if (!turnCached_ || !platform::SameBits(c, turnAt_) || !platform::SameBits(rotationStart, turnFrom_) ||
        !platform::SameBits(rotationEnd, turnTo_)) {
        turnAt_ = c;
        turnFrom_ = rotationStart;
        turnTo_ = rotationEnd;
        turn_ = Quaternion::Slerp(rotationStart, rotationEnd, c);
        turnCached_ = true;
    }
    body->MoveRotation(turn_);
}

void RocketCameraController::ProcessDynamicZoom(float dt) {
    ApplyDynamicZoom(dt, rotationCurve.Evaluate(rotationTimer));
}

void RocketCameraController::ApplyDynamicZoom(float dt, float c) {
    RocketController* rocket = currentRocket.get();
    SmoothTrackingCamera* follow = cam.get();
    if (!rocket || !follow) return;
    const float maxThrust = rocket->maxThrust;
    // Speeds are measured as a share of the rocket's thrust; a thrust of zero gives 0 instead of a
    // division by zero.
    auto perThrust = [maxThrust](float v) { return maxThrust > 0 ? v / maxThrust : 0.0f; };
    auto* first = FirstTarget();
    switch (rocket->activeState) {
        case RocketState::Launchpad:
            follow->targetDistance = Mathf::Lerp(startTargetDistance, endTargetDistance, c);
            break;
        case RocketState::Flying: {
            const CameraState& L = config.launchCameraState;
            const float s = perThrust(rocket->velocity.magnitude());
            // The distance grows with both thruster rank and speed. With limits 10 and 20, a rank
            // share of 0.5 and a speed of half maxThrust, the inner value is 12.5, reached when c
            // is 1.
            follow->targetDistance = Mathf::Lerp(
                startTargetDistance, Mathf::Lerp(L.targetDistanceMin, L.targetDistanceMax, thrusterRankPercentage * s), c);
            const float P = Mathf::Max(config.minAccelerationPitchAngle,
                                       config.maxAccelerationPitchAngle * thrusterRankPercentage);
            // launchPitch closes a quarter of its gap to -P per second, and here it only releases
            // the vertical follow speed. With a maximum angle of 20 and P = 10, range is 17 and
            // the speed factor climbs from about 0.41 to 1; with P = 20 it starts at 0, so a
            // stronger rocket first pulls further ahead of the camera.
            launchPitch = Mathf::Lerp(launchPitch, -P, 0.25f * dt);
            const float range = 0.85f * config.maxAccelerationPitchAngle;
            follow->moveSpeed.y = L.moveSpeed.y * (range != 0 ? Mathf::Clamp01(1 - (P + launchPitch) / range) : 0.0f);
            const float sigma = rocket->velocity.y >= 0 ? 1.0f : -1.0f;
            // D is 1 in a climb at full speed, 0.5 at rest and 0 in a fall at full speed.
            float D = Mathf::Clamp01((1 + sigma * s) * 0.5f);
            // Near the ground a fall is framed more like a climb: at height 75 this adds 0.5, and
            // from 150 up nothing.
            if (D < 0.5f && rocket->height.y > 0.1f) D += Mathf::Clamp01((150 - rocket->height.y) / 150);
            // Sideways speed shifts H by up to 0.5 and tilt by up to 0.25 around the centre. A
            // velocity.x of half maxThrust with an angle of -45 gives 0.25 + 0.125 + 0.5 = 0.875,
            // which is a screen x of 0.35.
            const float H = Mathf::Clamp(perThrust(rocket->velocity.x), -1.0f, 1.0f) * 0.5f +
                            Mathf::Clamp(rocket->angle / -90.0f, -1.0f, 1.0f) * 0.25f + 0.5f;
            if (first) {
                first->targetViewportPos = {Mathf::Lerp(0.7f, 0.3f, H),
                                            Mathf::Lerp(1 - 2 * L.viewportPosition.y, L.viewportPosition.y, D), 0};
            }
            break;
        }
        case RocketState::Crashed: {
            const CameraState& K = config.crashCameraState;
            platform::Rigidbody* pelvis = ragdollPelvis.get();
            const Vector3 v = pelvis ? pelvis->velocity() : Vector3::zero();
            const float r = Mathf::Clamp01(config.ragdollVelocityScaler * perThrust(v.magnitude()));
            // Eases from its own last value by dt, so it starts from the distance SetToCrashState
            // left and does not use the rotation curve. Without a pelvis the speed counts as zero
            // and the view closes in to the minimum.
            follow->targetDistance =
                Mathf::Lerp(follow->targetDistance, Mathf::Lerp(K.targetDistanceMin, K.targetDistanceMax, r), dt);
            const float sigma = v.y >= 0 ? 1.0f : -1.0f;
            float y = 0.5f - sigma * r * K.viewportPosition.y;
            if (rocket->height.y < 100) {
                // Limits how high the pilot may sit on screen near the ground. With a viewport y
                // of 0.4 the cap is 0.6 up to height 50, 0.8 at 75 and 1 at 100; the uncapped y is
                // at most 0.9, so the cap fades out without a jump.
                y = Mathf::Clamp(y, 0.0f, 0.6f + K.viewportPosition.y * Mathf::Clamp01((rocket->height.y - 50) / 50));
            }
            if (first) first->targetViewportPos.y = Mathf::Lerp(first->targetViewportPos.y, y, dt);
            break;
        }
    }
}

void RocketCameraController::ProcessShake() {
    RocketController* rocket = currentRocket.get();
    CameraShaker* s = shaker.get();
    if (!rocket || !s || rocket->activeState != RocketState::Flying) return;
    if (rocket->height.y < 5) {
        s->constantShakeTimer = 0.25f;
        s->jitterMagnitude = 0.15f;
    } else {
        // Higher up only the strength is set; the timer is renewed just for steering or
        // overheating.
        s->jitterMagnitude = 0.075f;
    }
    if (rocket->steeringLeft || rocket->steeringRight) s->constantShakeTimer = 0.25f;
    // Comes last so that overheating overrides the strength chosen above: a timer of 2 gives 0.15,
    // one just over 0.5 only about 0.04.
    if (rocket->overheatTimer > 0.5f) {
        s->constantShakeTimer = 0.25f;
        s->jitterMagnitude = rocket->overheatTimer * 0.075f;
    }
}

// ---- Registration

void RegisterCameraComponents() {
    using platform::ComponentRegistry;
    using platform::TemplateContext;
    // Has no field loader: its tuning comes from the CameraConfig asset in OnCreate.
    ComponentRegistry::Register<RocketCameraController>("RocketCameraController");
    ComponentRegistry::Register<SmoothTrackingCamera>("SmoothTrackingCamera", [](SmoothTrackingCamera& c, TemplateContext& f) {
        f.Read("targetDistance", c.targetDistance);
        f.Read("minYValue", c.minYValue);
        f.Read("moveSpeed", c.moveSpeed);
        f.Read("zoomInSpeed", c.zoomInSpeed);
        f.Read("maxOffsetDistance", c.maxOffsetDistance);
    });
    ComponentRegistry::Register<CameraShaker>("CameraShaker", [](CameraShaker& s, TemplateContext& f) {
        f.Read("jitterMagnitude", s.jitterMagnitude);
    });
}
