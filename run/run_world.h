// RunWorld: the run loop's calls into the world (obstacles, pickups, the scrolling world and
// its launch pad, the sky's clouds, destructible parts). Each is a delegate that the world's
// components install when they are created; an empty delegate does nothing.
#pragma once

#include <functional>

#include "platform/math/vector.h"

class RocketController;

struct RunWorld {
    // Called after ObstacleManager::Cleanup and StartBuilding (which the run loop calls itself).
    static std::function<void()> obstacleCleanup;
    static std::function<void()> obstacleStartBuilding;
    // PickupSpawner.InitRules.
    static std::function<void()> pickupInitRules;
    // Stops and clears the sky's cloud particles.
    static std::function<void()> clearClouds;
    // ScrollingWorld: its rocket, ResetLaunchpad, StartLaunchAnimation.
    static std::function<void(RocketController*)> setScrollingRocket;
    static std::function<void()> resetLaunchpad;
    static std::function<void()> startLaunchAnimation;
    // Throws the rocket's destructible parts off with a force.
    static std::function<void(RocketController&, const platform::Vector3&)> throwDestructibles;

    static void Call(const std::function<void()>& f) {
        if (f) f();
    }
    static void ResetForTests();
};
