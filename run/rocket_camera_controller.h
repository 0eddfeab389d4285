// RocketCameraController: the camera rig's controller as far as the run reaches it: the state
// setters, the shake and the rocket tracking. It keeps the state it was put in; the camera's
// motion comes with the camera subsystem.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/vector.h"

class RocketCameraController : public platform::Component {
public:
    enum class State { Menu, Launch, Crash, CostumeScreen };
    static platform::Ref<RocketCameraController> instance;

    State state = State::Menu;
    bool snapped = false;
    // At the crash: whether the current rocket's ragdoll was already flying to be followed.
    bool crashFollowsRagdoll = false;
    int trackRequests = 0;
    struct ShakeRequest {
        float magnitude;
        float duration;
    };
    std::vector<ShakeRequest> shakes;

    void OnCreate() override { instance = this; }
    void SetToMenuState(bool resetZoom);
    void SetToLaunchState();
    void SetToCrashState();
    void SetToCostumeScreenState();
    void TrackCurrentRocket();
    void Shake(float magnitude, float duration);

    // The rig's up axis (world up without a rig).
    static platform::Vector3 UpAxis();
};
