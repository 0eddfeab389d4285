// RunWorld: the run loop's calls into the world (pickups, the scrolling world and
// its launch pad, the sky's clouds, destructible parts). Each is a delegate that the world's
// components install when they are created; an empty delegate does nothing.
#pragma once

#include <functional>

#include "platform/math/vector.h"

class RocketController;

struct RunWorld {
    // PickupSpawner.InitRules.
    static std::function<void()> pickupInitRules;
    // Stops and clears the sky's cloud particles.
    static std::function<void()> clearClouds;
    // ScrollingWorld: its rocket, ResetLaunchpad, StartLaunchAnimation.
    static std::function<void(RocketController*)> setScrollingRocket;
    static std::function<void()> resetLaunchpad;
    static std::function<void()> startLaunchAnimation;

    static void Call(const std::function<void()>& f) {
        if (f) f();
    }
    static void ResetForTests();
};
