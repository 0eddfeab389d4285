// The missions configuration: ranks, a reward catalogue, reward sets, achievement sets with
// their achievements and conditions, the known stats, a change stamp and the app-version
// bounds of a downloaded replacement. Read from JSON (nlohmann::ordered_json); a value of the
// wrong kind raises MissionsError. Once read, a configuration is not changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "missions/date_time.h"
#include "missions/missions_system.h"
#include "missions/version.h"

namespace missions {

using Json = nlohmann::ordered_json;

struct MissionsSystem::Rank {
    std::string id_;
    std::string title_;  // "t9n:rank.{id}.title" when absent
    std::string desc_;   // "t9n:rank.{id}.desc" when absent
    std::string stat_;   // the stat whose value reaches this rank
    std::int64_t value_ = 0;
    std::string rewardId_;
    std::int64_t qty_ = 0;
    std::string image_;
    double multiplier = 1.0;

    Rank() = default;
    explicit Rank(const Json& obj);
};

struct MissionsSystem::Reward {
    std::string id_;
    std::string title_;

    Reward() = default;
    explicit Reward(const Json& obj);
    Json ToDictionary() const;
};

struct MissionsSystem::AchReward {
    std::string rankId_;
    std::string rewardId_;
    std::int64_t qty_ = 0;

    AchReward() = default;
    explicit AchReward(const Json& obj);
    AchReward(std::string rankId, std::string rewardId, std::int64_t qty)
        : rankId_(std::move(rankId)), rewardId_(std::move(rewardId)), qty_(qty) {}
    Json ToDictionary() const;
};

struct MissionsSystem::RewardSet {
    std::vector<AchReward> rewards;
    std::string id;

    RewardSet() = default;
    explicit RewardSet(const Json& obj);
};

struct MissionsSystem::Condition {
    std::string stat_;
    Comparison comparison_ = Comparison::Equal;
    std::vector<std::int64_t> value__;  // one target per tier
    std::int64_t value_ = 0;           // the target in use (tier 0); 0 without a "value"

    Condition() = default;
    Condition(const Json& obj, int tier);
    bool hasValue() const { return !value__.empty(); }
    Json ToDictionary() const;
};

struct MissionsSystem::Achievement {
    std::string id_;
    std::string title_;  // "t9n:ach.{id}.title" when absent
    std::string desc_;   // "t9n:ach.{id}.desc" when absent
    std::vector<Condition> conditions_;
    std::vector<AchReward> rewards_;
    std::string image_;
    std::int32_t tier_ = 0;

    Achievement() = default;
    // `ranksInForce` expands a single "reward" into one reward per rank.
    Achievement(const Json& obj, const std::vector<Rank>& ranksInForce);
    bool hasRewards() const { return !rewards_.empty(); }
};

struct MissionsSystem::AchievementSet {
    std::string id_;
    std::string name_;
    DateTime starts_ = DateTime::MinValue();
    DateTime ends_ = DateTime::MaxValue();
    Recurs recurs_ = Recurs::Never;
    std::vector<Achievement> achievements_;
    std::int32_t activeCount_ = -1;

    AchievementSet() = default;
    AchievementSet(const Json& obj, const std::vector<Rank>& ranksInForce);
    bool activeLimited() const { return activeCount_ != -1; }
};

struct MissionsSystem::Config {
    std::vector<Rank> ranks_;
    std::vector<Reward> rewards_;
    std::optional<std::vector<RewardSet>> rewardSets;  // absent: reward sets are off
    std::vector<AchievementSet> achSets_;
    std::vector<std::string> stats_;
    std::optional<std::string> rawJson;
    DateTime lastUpdated_ = DateTime::MinValue();
    std::optional<Version> minimumVersion;
    std::optional<Version> maximumVersion;

    bool usingRanks() const { return !ranks_.empty(); }
    bool usingRewards() const { return !rewards_.empty(); }
    bool usingRewardSets() const { return rewardSets.has_value(); }
    bool hasAchievementSets() const { return true; }

    // Reads a JSON text. Not an object (or not JSON): answers false and changes nothing.
    // Otherwise keeps the text in `rawJson` and reads the map; a value of the wrong kind raises
    // MissionsError and leaves this configuration as it was. Single rewards are expanded over
    // the ranks of `inForce` (the engine's configuration when not given; this configuration's
    // own ranks when `inForce` is this one, as at the engine's creation).
    bool Setup(const std::string& jsonstring);
    bool Setup(const std::string& jsonstring, const Config* inForce);
    void Setup(const Json& map);
    void Setup(const Json& map, const Config* inForce);

    // Ordinal equality with the text this configuration was read from.
    bool JsonStringMatches(const std::string& str) const { return rawJson && *rawJson == str; }
};

// Member names of the enumerations, as the configuration spells them.
const char* ToString(MissionsSystem::Comparison c);
const char* ToString(MissionsSystem::Recurs r);

// qty x multiplier in double precision, cut toward zero, saturated to the 64-bit range.
std::int64_t ScaleQuantity(std::int64_t qty, double multiplier);

}  // namespace missions
