// QuibixMath: two helpers that move a value toward a target over time. SmoothMove drives the
// screens' fill bars (bounded acceleration, speed limit, stops exactly on the target);
// SmoothDamp is an exact critically damped spring. Depends on platform/core/time for the
// frame time.
#pragma once

#include "platform/core/time.h"
#include "platform/math/same_bits.h"

class QuibixMath {
public:
    // Advances `current` and `velocity` by deltaTime seconds: accelerates toward `target` at
    // `acceleration`, coasts at up to `maxSpeed` and brakes to stop on it, splitting the slice
    // where the motion changes phase. Close to the target and slow enough, it snaps onto it.
    // A deltaTime below the smallest positive float, or an acceleration that is not above 0,
    // changes nothing.
    static void SmoothMove(float target, float& current, float& velocity, float acceleration,
                           float maxSpeed, float deltaTime);

    // Whether SmoothMove leaves `current` and `velocity` as they are, whatever the time step:
    // resting exactly on the target, where its first pass snaps onto the target again.
    static bool AtRest(float target, float current, float velocity, float acceleration) {
        return current == target && platform::SameBits(current, target) && platform::SameBits(velocity, 0.0f) &&
               acceleration * kSnapFrame * 0.5f * kSnapFrame > 0 && acceleration * kSnapFrame > 0;
    }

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
    // The frame SmoothMove's snap distance and speed are measured over.
    static constexpr float kSnapFrame = 1.0f / 60.0f;
};
