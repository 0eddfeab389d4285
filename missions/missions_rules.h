// Small rules the missions engine's passes and views share: stat kinds by suffix, comparisons,
// lookups, saturating arithmetic and the 32-bit cut of quantities. Internal to missions/.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "missions/missions_config.h"
#include "missions/missions_user.h"

namespace missions::rules {

using MS = MissionsSystem;

// The low 32 bits as the host's quantity type takes them (modular, never undefined).
inline int Low32(std::int64_t v) {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
    return low <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())
               ? static_cast<int>(low)
               : static_cast<int>(static_cast<std::int64_t>(low) - (std::int64_t{1} << 32));
}

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

inline std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return r;
}

inline bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

inline bool IsPerRound(std::string_view name) { return EndsWith(name, MS::UserStat::PER_ROUND_SUFFIX); }

inline bool IsPlain(std::string_view name) {
    return !IsPerRound(name) && !EndsWith(name, MS::UserStat::FOR_DAYS_SUFFIX) &&
           !EndsWith(name, MS::UserStat::FOR_DAYS_STREAK_SUFFIX);
}

// The stat a companion belongs to: one suffix removed ("_per_round", else "_days", else
// "_day_streak").
inline std::string_view BaseStatName(std::string_view name) {
    for (std::string_view suffix : {MS::UserStat::PER_ROUND_SUFFIX, MS::UserStat::FOR_DAYS_SUFFIX, MS::UserStat::FOR_DAYS_STREAK_SUFFIX})
        if (EndsWith(name, suffix)) return name.substr(0, name.size() - suffix.size());
    return name;
}

inline bool Holds(MS::Comparison c, std::int64_t value, std::int64_t target) {
    switch (c) {
        case MS::Comparison::Equal: return value == target;
        case MS::Comparison::NotEqual: return value != target;
        case MS::Comparison::Greater: return value > target;
        case MS::Comparison::GreaterEqual: return value >= target;
        case MS::Comparison::Less: return value < target;
        case MS::Comparison::LessEqual: return value <= target;
    }
    return true;
}

// The date number a recurring set's record belongs to; nullopt for sets that do not recur so.
inline std::optional<std::int64_t> RecurrenceNumber(MS::Recurs r) {
    switch (r) {
        case MS::Recurs::Daily: return MS::day;
        case MS::Recurs::Weekly: return MS::week;
        case MS::Recurs::Monthly: return MS::month;
        default: return std::nullopt;
    }
}

inline const MS::Achievement* FindAchievement(const MS::AchievementSet& set, const std::string& id) {
    for (const auto& a : set.achievements_)
        if (a.id_ == id) return &a;
    return nullptr;
}

inline bool Contains(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// A new record for a set, stamped with its recurrence number.
inline MS::UserAchSet NewSetRecord(const MS::AchievementSet& set, DateTime now) {
    MS::UserAchSet fresh(now);
    if (auto number = RecurrenceNumber(set.recurs_)) fresh.dayWeekMonth_ = *number;
    return fresh;
}

// a / b as floats; 0 when b is 0.
inline float Ratio(std::int64_t a, std::int64_t b) {
    return b == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(b);
}

}  // namespace missions::rules
