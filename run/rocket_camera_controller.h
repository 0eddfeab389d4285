// RocketCameraController: the camera rig's controller on the rig object (a kinematic rigid body
// with SmoothTrackingCamera, and a child "Camera" with the engine camera and CameraShaker).
// Decides what the follow camera follows, where on screen and how far away; turns the rig
// between the orientations of the camera states along `rotationCurve`; widens the view with the
// rocket's speed in flight, frames the pilot's ragdoll after the crash and shakes the view.
// Works in the physics step, after the rocket and the world builder, before the follow camera.
// A rig without body, follow camera or shaker keeps its state and skips what needs the part.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/curve.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "run/camera_config.h"
#include "run/camera_shaker.h"
#include "run/follow_camera.h"

class RocketController;

class RocketCameraController : public platform::Component {
public:
    using CameraState = CameraStateRecord;
    // The setter that ran last (the framing itself follows the rocket's state).
    enum class State { Menu, Launch, Crash, CostumeScreen, UpgradeScreen };
    static constexpr int kExecutionOrder = 200;
    static platform::Ref<RocketCameraController> instance;

    State state = State::Menu;
    // Whether the last menu state snapped (ResetZoom).
    bool snapped = false;
    // At the crash: whether the current rocket's ragdoll was already flying to be followed.
    bool crashFollowsRagdoll = false;
    int trackRequests = 0;
    struct ShakeRequest {
        float magnitude;
        float duration;
    };
    // The shakes asked for through Shake (the latest 64).
    std::vector<ShakeRequest> shakes;

    CameraConfig config;
    platform::Ref<platform::Rigidbody> rb;
    platform::Ref<SmoothTrackingCamera> cam;
    platform::Ref<CameraShaker> shaker;
    platform::Ref<RocketController> currentRocket;
    float thrusterRankPercentage = 0;
    float launchPitch = 0;
    platform::Ref<platform::Rigidbody> ragdollPelvis;
    float startTargetDistance = 0;
    float endTargetDistance = 0;
    platform::AnimationCurve rotationCurve;
    platform::Quaternion rotationStart = platform::Quaternion::identity();
    platform::Quaternion rotationEnd = platform::Quaternion::identity();
    float rotationTimer = 0;
    float rotationSpeed = 0.35f;

    int ExecutionOrder() const override { return kExecutionOrder; }
    void OnCreate() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

    void SetToMenuState(bool resetZoom);
    void SetToLaunchState();
    void SetToCrashState();
    void SetToCostumeScreenState();
    void SetToUpgradeScreenState();
    void TrackCurrentRocket();
    void ApplyCameraState(const CameraState& cameraState);
    void ResetZoom();
    // The engine camera's world point at viewport (x, y) and the rig's world z as depth; zero
    // without a camera.
    platform::Vector3 GetViewportOffset(const platform::Vector2& viewportPos) const;
    void Shake(float magnitude, float duration);
    platform::Camera* myCamera() const;

    void ProcessRotation(float dt);
    void ProcessDynamicZoom(float dt);
    void ProcessShake();

    // The rig's up axis (world up without a rig).
    static platform::Vector3 UpAxis();

private:
    SmoothTrackingCamera::FollowTarget* FirstTarget() const;
    // The rig's turn and zoom at point c of the rotation curve.
    void TurnRig(float c);
    void ApplyDynamicZoom(float dt, float c);
    // The last blended turn and what it was blended from.
    bool turnCached_ = false;
    float turnAt_ = 0;
    platform::Quaternion turnFrom_, turnTo_, turn_;
};

// Registers "RocketCameraController", "SmoothTrackingCamera" and "CameraShaker" with their
// field loaders.
void RegisterCameraComponents();
