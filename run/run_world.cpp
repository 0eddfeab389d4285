#include "run/run_world.h"

std::function<void()> RunWorld::obstacleCleanup;
std::function<void()> RunWorld::obstacleStartBuilding;
std::function<void()> RunWorld::pickupInitRules;
std::function<void()> RunWorld::clearClouds;
std::function<void(RocketController*)> RunWorld::setScrollingRocket;
std::function<void()> RunWorld::resetLaunchpad;
std::function<void()> RunWorld::startLaunchAnimation;
std::function<void(RocketController&, const platform::Vector3&)> RunWorld::throwDestructibles;

void RunWorld::ResetForTests() {
    obstacleCleanup = {};
    obstacleStartBuilding = {};
    pickupInitRules = {};
    clearClouds = {};
    setScrollingRocket = {};
    resetLaunchpad = {};
    startLaunchAnimation = {};
    throwDestructibles = {};
}
