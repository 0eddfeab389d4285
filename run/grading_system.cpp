/*
 * Keeps the coin tally in static fields that all callers share. An award adds its coin value to
 * the run total and to the collected coins, and replaces the previous award's count and fly-in
 * positions. The end-of-run step overwrites the total with the height coins, so ResetRunData has
 * to come before the next run's first award.
 */
#include "run/grading_system.h"

#include <algorithm>
#include <cmath>

#include "platform/math/random.h"
#include "run/game_data.h"
#include "services/analytics.h"

std::int32_t GradingSystem::coinsEarned = 0;
std::int32_t GradingSystem::bonusCoinsEarned = 0;
std::int32_t GradingSystem::blingCoins = 0;
std::vector<platform::Vector3> GradingSystem::coinSpawnPositions;

namespace {

// An award never asks for more fly-in positions than this.
constexpr std::int32_t kMaxSpawnPositions = 10000;

}  // namespace

void GradingSystem::AwardBonusCoin(const platform::Vector3& position) {
    const std::int32_t v = GameData::GetCoinValue(1);
    blingCoins = v;
    coinsEarned += v;
    // The lower bound matters too: a negative count cast to size_t would ask for a huge vector.
    // Above 10000 only the positions are cut; the full value is still banked.
    coinSpawnPositions.assign(static_cast<std::size_t>(std::clamp(v, 0, kMaxSpawnPositions)), position);
    GameData::AddCollectedCoins(v);
}

void GradingSystem::AwardBonusCoins(std::int32_t amount, const platform::Vector3& position, float randomOffset) {
    const std::int32_t v = GameData::GetCoinValue(amount);
    blingCoins = v;
    coinsEarned += v;
    coinSpawnPositions.clear();
    auto& random = platform::Random::Shared();
    for (std::int32_t i = 0; i < std::clamp(v, 0, kMaxSpawnPositions); ++i) {
        platform::Vector2 p = random.insideUnitCircle() * randomOffset;
        coinSpawnPositions.emplace_back(position.x + p.x, position.y + p.y, position.z);
    }
    GameData::AddCollectedCoins(v);
}

std::int32_t GradingSystem::HeightCoins(float height) {
    // The negated test also turns NaN into 0. A height of 250 gives 2 coins, 99.9 gives none.
    if (!(height > 0)) return 0;
    const double coins = std::floor(static_cast<double>(height) / 100.0);
    // The cap precedes the cast because converting a double outside the int32 range is undefined.
    return static_cast<std::int32_t>(std::min(coins, 1e9));
}

void GradingSystem::CalculateLevelCompleteResults(float height, bool) {
    // Needs the total of the in-flight awards, so it must run before coinsEarned is replaced
    // below.
    bonusCoinsEarned = GameData::GetCoinValue(coinsEarned);
    const std::int32_t h = HeightCoins(height);
    coinsEarned = h;
    blingCoins = h;
    coinSpawnPositions.clear();
    auto& random = platform::Random::Shared();
    for (std::int32_t i = 0; i < std::min(h, kMaxSpawnPositions); ++i) {
        float x = random.Range(-1.5f, 1.5f);
        float y = random.Range(-1.5f, 1.5f);
        coinSpawnPositions.emplace_back(x, y, 0.0f);
    }
    GameData::AddCollectedCoins(h);
    Analytics::EarnCoins("run-completed", "CoreGameplay", h, true);
    GameData::Save(false);
}

void GradingSystem::ResetRunData() {
    coinsEarned = 0;
    bonusCoinsEarned = 0;
    blingCoins = 0;
}

void GradingSystem::ResetForTests() {
    ResetRunData();
    coinSpawnPositions.clear();
}
