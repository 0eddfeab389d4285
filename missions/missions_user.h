// The player's missions progress: the User record with its stats, per-set progress and
// per-achievement progress, and their binary form in the progress file "user-missions".
// Every record carries its own one-byte version; older versions are still read. Readers raise
// MissionsError on any fault, including a version they do not know.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "missions/binary_io.h"
#include "missions/date_time.h"
#include "missions/missions_system.h"

namespace missions {

struct MissionsSystem::UserStat {
    static constexpr std::uint8_t Version = 1;
    static constexpr std::string_view PER_ROUND_SUFFIX = "_per_round";
    static constexpr std::string_view FOR_DAYS_SUFFIX = "_days";
    static constexpr std::string_view FOR_DAYS_STREAK_SUFFIX = "_day_streak";

    std::int64_t value_ = 0;
    std::int64_t roundDay_ = 0;  // day number of the last change; the round number for a per-round stat

    UserStat() = default;
    UserStat(std::int64_t value, std::int64_t roundDay) : value_(value), roundDay_(roundDay) {}
    explicit UserStat(BinaryReader& reader);
    void Save(BinaryWriter& writer) const;

    friend bool operator==(const UserStat&, const UserStat&) = default;
};

struct MissionsSystem::UserAch {
    static constexpr std::uint8_t Version = 2;

    DateTime date_ = DateTime::MinValue();  // completion time; the minimum date while in progress
    std::map<std::string, std::int64_t> statBases_;

    UserAch() = default;
    explicit UserAch(BinaryReader& reader);
    void Save(BinaryWriter& writer) const;

    friend bool operator==(const UserAch&, const UserAch&) = default;

private:
    void LoadV1(BinaryReader& reader);
    void LoadV2(BinaryReader& reader);
};

struct MissionsSystem::UserAchSet {
    static constexpr std::uint8_t Version = 5;

    std::map<std::string, UserAch> completedAchs_;
    std::map<std::string, UserAch> inProgressAchs_;
    std::int64_t dayWeekMonth_ = 0;
    std::vector<std::string> missions_;
    std::int32_t missionsCompletedToday = 0;
    DateTime missionsCompletedDate;  // start of the current 24-hour count

    explicit UserAchSet(DateTime now = DateTime::UtcNow()) : missionsCompletedDate(now) {}
    explicit UserAchSet(BinaryReader& reader);
    void Save(BinaryWriter& writer) const;

    friend bool operator==(const UserAchSet&, const UserAchSet&) = default;

private:
    void ReadAchs(BinaryReader& reader, std::map<std::string, UserAch>& into, const char* what);
    void ReadMissions(BinaryReader& reader);
    void LoadV1(BinaryReader& reader);
    void LoadV2(BinaryReader& reader);
    void LoadV3(BinaryReader& reader);
    void LoadV4(BinaryReader& reader);
    void LoadV5(BinaryReader& reader);
};

struct MissionsSystem::User {
    static constexpr std::uint32_t Magic = 0x3B9E7800;
    static constexpr std::uint8_t Version = 2;

    std::string uuid_ = std::string(32, '0');
    std::string rankId_;
    std::int64_t round_ = 0;
    bool roundActive_ = false;
    std::map<std::string, UserStat> stats_;
    std::map<std::string, UserAchSet> achs_;
    DateTime lastProcessed_ = DateTime::MinValue();
    DateTime lastAssignedMissions_ = DateTime::MinValue();
    std::string rewardOfferedStr;
    std::string rewardOwedStr;

    User() = default;
    // Raises MissionsError for a foreign magic, an unknown version or any fault in the body.
    explicit User(BinaryReader& reader);
    void Save(BinaryWriter& writer) const;

    bool hasHadMissionsAssignedBefore() const { return lastAssignedMissions_ != DateTime::MinValue(); }

    friend bool operator==(const User&, const User&) = default;

private:
    void LoadV1(BinaryReader& reader);
    void LoadV2(BinaryReader& reader);
};

}  // namespace missions
