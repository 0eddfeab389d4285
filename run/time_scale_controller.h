// TimeScaleController: the only owner of the engine's time scale. Pause and resume switch it at
// once; the slow (0.25), fast (3) and normal (1) speeds are reached by a critically damped
// spring in real time, so easing goes on while game time is slow.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object_ref.h"

class TimeScaleController : public platform::Component {
public:
    static platform::Ref<TimeScaleController> instance;

    float velocityDamp = 0.05f;
    float slowSpeed = 0.25f;
    float normalSpeed = 1.0f;
    float fastSpeed = 3.0f;
    bool speedUp = false;
    bool slowDown = false;
    bool overridePause = false;
    float velocity = 0;
    float slowMoEndTime = -1;  // real seconds

    bool isPaused() const { return isPaused_; }
    void SetIsPaused(bool paused) { isPaused_ = paused; }

    void Pause(bool pause);
    void Reset();
    void ToggleSlowSpeed();
    void SlowMo(float duration);

    void OnCreate() override;
    void OnFrame() override;

private:
    bool isPaused_ = false;
};
