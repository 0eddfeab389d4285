// GradingSystem: the coin tally of the current run. Every in-flight award is banked at once
// (at GameData::GetCoinValue, twice its face value); at the end of the run the height coins, one
// per full 100 m, are banked at face value and left, with their fly-in positions, for the
// end-of-run card. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/vector.h"

class GradingSystem {
public:
    static std::int32_t coinsEarned;
    static std::int32_t bonusCoinsEarned;
    static std::int32_t blingCoins;
    static std::vector<platform::Vector3> coinSpawnPositions;

    static void AwardBonusCoin(const platform::Vector3& position);
    static void AwardBonusCoins(std::int32_t amount, const platform::Vector3& position, float randomOffset);
    // Books the run's height coins and writes the save game once (asynchronously). A height
    // below 0 gives no coins.
    static void CalculateLevelCompleteResults(float height, bool newBestHeight = false);
    // floor(height / 100), never below 0.
    static std::int32_t HeightCoins(float height);
    static void ResetRunData();

    static std::int32_t GetCoinsEarned() { return coinsEarned; }
    static std::int32_t GetBonusCoinsEarned() { return bonusCoinsEarned; }
    static std::int32_t GetCoinsToBling() { return blingCoins; }
    static const std::vector<platform::Vector3>& GetCoinSpawnPositions() { return coinSpawnPositions; }

    static void ResetForTests();
};
