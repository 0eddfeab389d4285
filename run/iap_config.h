// IAPConfig: the upgrade configuration data asset (<ResourceRoot>/IAPConfig): the coin amount that
// decides when the upgrade screen offers its earn-coins video, and four price curves.
//
//   {"fuelUpgradePrice": {"lowestRankValue": 100, "highestRankValue": 10000,
//                         "progressionCurve": [[time, value, inTangent, outTangent], ...]},
//    "thrustUpgradePrice": {...}, "turnUpgradePrice": {...}, "armourUpgradePrice": {...},
//    "rewardAdCoinAmount": 50}
//
// Every key is optional; a missing one keeps its default. Depends on: platform (math, resources).
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/math/curve.h"

class IAPConfig {
public:
    struct RoundConfigEntry {
        std::int32_t lowestRankValue = 100;
        std::int32_t highestRankValue = 10000;
        platform::AnimationCurve progressionCurve;

        // The price on the curve at t, rounded to a multiple of 5 (halves to even).
        std::int32_t GetValue(float t) const;
    };

    RoundConfigEntry fuelUpgradePrice;
    RoundConfigEntry thrustUpgradePrice;
    RoundConfigEntry turnUpgradePrice;
    RoundConfigEntry armourUpgradePrice;
    std::int32_t rewardAdCoinAmount = 50;

    // The asset from its JSON form; values of the wrong type are logged and keep their defaults.
    static IAPConfig FromJson(const nlohmann::ordered_json& json);
    // The packaged asset at `path`; the defaults (with one log line) when it is missing.
    static IAPConfig Load(std::string_view path);
};
