// CameraShaker: on the rig's child "Camera". Every frame it rebuilds the child's local offset and
// rotation from a constant jitter, any number of added timed shakes and one kick (a push or a
// turn along a direction, shaped by `kickCurve`); with nothing running the child rests at the
// rig's origin with identity rotation. Random points come from the platform's shared generator.
// Depends on: core, math.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/math/curve.h"
#include "platform/math/vector.h"

class CameraShaker : public platform::Component {
public:
    float jitterMagnitude = 0.05f;
    float constantShakeTimer = 0;
    std::vector<float> activeShakeTimers;
    std::vector<float> activeShakeMagnitudes;
    bool jittering = false;
    bool kickingRotation = false;
    bool kickingPosition = false;
    float kickTimer = 0;
    float kickDuration = 0;
    platform::Vector3 kickDirection{0, 0, 0};
    platform::AnimationCurve kickCurve;

    // Added shakes are capped so a caller shaking every frame cannot grow the lists without end.
    static constexpr std::size_t kMaxActiveShakes = 64;

    CameraShaker();
    void OnFrame() override;

    void Shake(float magnitude, float duration);
    void Kick(const platform::Vector3& direction, float duration, bool kickRotation);
};
