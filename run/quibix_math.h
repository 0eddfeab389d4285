// QuibixMath: two helpers that move a value toward a target over time. SmoothMove drives the
// screens' fill bars (bounded acceleration, speed limit, stops exactly on the target);
// SmoothDamp is an exact critically damped spring. Depends on platform/core/time for the
// frame time.
#pragma once

#include "platform/core/time.h"

class QuibixMath {
public:
    // Advances `current` and `velocity` by deltaTime seconds: accelerates toward `target` at
    // `acceleration`, coasts at up to `maxSpeed` and brakes to stop on it, splitting the slice
    // where the motion changes phase. Close to the target and slow enough, it snaps onto it.
    // A deltaTime below the smallest positive float, or an acceleration that is not above 0,
    // changes nothing.
    static void SmoothMove(float target, float& current, float& velocity, float acceleration,
                           float maxSpeed, float deltaTime);

    // Exact critically damped spring over the frame time; returns the new value and updates
    // `velocity`. No speed limit.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime) {
        return SmoothDamp(current, target, velocity, smoothTime,
                          static_cast<float>(platform::Time::deltaTime()));
    }
    // The same over an explicit time step.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime);

    // Most passes one SmoothMove call makes; a normal call needs at most four.
    static constexpr int kMaxPasses = 16;
};
