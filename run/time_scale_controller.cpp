/*
 * Chooses a target time scale each frame and eases the engine's scale towards it, except that
 * Pause and Reset set the scale directly. Both also clear the spring velocity, so no earlier
 * easing carries over into the next one.
 */
#include "run/time_scale_controller.h"

#include "platform/core/time.h"
#include "platform/math/mathf.h"

platform::Ref<TimeScaleController> TimeScaleController::instance;

using platform::Time;

void TimeScaleController::OnCreate() { instance = this; }

void TimeScaleController::Pause(bool pause) {
    // Repeating the current state changes nothing, so a second resume does not break off a slow or
    // fast speed.
    if (isPaused_ == pause) return;
    isPaused_ = pause;
    velocity = 0;
    Time::SetTimeScale(pause ? 0.0 : 1.0);
}

void TimeScaleController::Reset() {
    isPaused_ = false;
    speedUp = false;
    slowDown = false;
    overridePause = false;
    velocity = 0;
    // Lies before any real clock time, so no slow motion is pending.
    slowMoEndTime = -1;
    Time::SetTimeScale(1.0);
}

void TimeScaleController::ToggleSlowSpeed() {
    speedUp = false;
    slowDown = !slowDown;
}

void TimeScaleController::SlowMo(float duration) {
    // At clock time 10 a duration of 2 lasts until 12; a new call replaces the old end.
    slowMoEndTime = static_cast<float>(Time::realtimeSinceStartup()) + duration;
}

void TimeScaleController::OnFrame() {
    float target = 0;
    if (!isPaused_ || overridePause) {
        target = isPaused_ ? 0.0f : normalSpeed;
        // Slow beats fast, and both beat a timed SlowMo. With overridePause set these can also
        // move the scale during a pause.
        if (slowDown) {
            target = slowSpeed;
        } else if (speedUp) {
            target = fastSpeed;
        } else if (static_cast<float>(Time::realtimeSinceStartup()) <= slowMoEndTime) {
            target = slowSpeed;
        }
    }
    float scale = static_cast<float>(Time::timeScale());
    if (scale == target) return;
    float next = platform::Mathf::SmoothDamp(scale, target, velocity, velocityDamp, platform::Mathf::Infinity,
                                             static_cast<float>(Time::unscaledDeltaTime()));
    Time::SetTimeScale(next);
}
