// RocketConfig: the rocket's tuning data asset (resource root + "/RocketConfig"). Each entry is a
// lowest and a highest value and a progression curve evaluated at an upgrade progress (rank / 9).
// This header holds the entries the world builder reads so far; the rocket's own entries grow here.
//
// JSON: {"obstacleSpacing": {"lowestRankValue": 1, "highestRankValue": 1.5,
//        "progressionCurve": [[0, 0, 1, 1], [1, 1, 1, 1]]}, ...}  (keys: time, value, in, out)
#pragma once

#include <optional>
#include <string_view>

#include "platform/math/curve.h"
#include "platform/math/vector.h"
#include "platform/resources/resources.h"

class RocketConfig {
public:
    struct ConfigEntry {
        float lowestRankValue = 10;
        float highestRankValue = 100;
        platform::AnimationCurve progressionCurve;

        // lowest + (highest - lowest) * clamp(curve(t), 0, 1).
        float GetValue(float t) const;
    };

    ConfigEntry fuelCapacity;
    ConfigEntry thrusterForce;
    ConfigEntry turningSpeed;
    ConfigEntry strafeForce;
    ConfigEntry inputRate;
    ConfigEntry ragdollLaunchForce;
    platform::Vector3 ragdollCrashAngularVelocity{0, 0, 0};
    platform::Vector3 rocketCrashAngularVelocity{0, 0, 0};
    float boostZoneThrustMultiplier = 2;
    ConfigEntry obstacleSpacing{1, 1, {}};
    ConfigEntry simulationDistance{100, 100, {}};

    // Reads the asset at `path`; a missing or malformed asset logs one line and answers none.
    // A malformed entry is reported the same way; absent entries keep their defaults.
    static std::optional<RocketConfig> Load(std::string_view path);
    static std::optional<RocketConfig> FromJson(const platform::Json& json, std::string_view source);
    // Load, with the last config read without a complaint kept until the resource cache is
    // dropped (Resources::SetRoot, ClearCache); a faulty asset is read, and logged, every time.
    static std::optional<RocketConfig> LoadKept(std::string_view path);

private:
    // FromJson; `complained` tells whether it logged.
    static std::optional<RocketConfig> Read(const platform::Json& json, std::string_view source, bool& complained);
};
