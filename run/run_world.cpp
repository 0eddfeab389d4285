/*
 * Defines the delegate slots, which start empty, and a reset that empties them again so handlers
 * installed by one test cannot reach the next.
 */
#include "run/run_world.h"

std::function<void()> RunWorld::pickupInitRules;
std::function<void()> RunWorld::clearClouds;
std::function<void(RocketController*)> RunWorld::setScrollingRocket;
std::function<void()> RunWorld::resetLaunchpad;
std::function<void()> RunWorld::startLaunchAnimation;

void RunWorld::ResetForTests() {
    pickupInitRules = {};
    clearClouds = {};
    setScrollingRocket = {};
    resetLaunchpad = {};
    startLaunchAnimation = {};
}
