/*
 * Pins the binary layout of the user record, byte by byte and in both directions. Records are
 * either serialised from a User and read back through Load, or assembled by hand with PutLE,
 * PutString and UserHead to get older versions and odd input. Damage is made by changing bytes at
 * offsets worked out from FullUser, so a change to that record's strings or stats moves those
 * offsets. Decoding reports failure by throwing MissionsError, while ReadUserFile turns it into a
 * false result and a new record.
 */
#include <gtest/gtest.h>

#include <vector>

#include "missions/missions_config.h"
#include "missions/missions_error.h"
#include "missions/missions_user.h"

using missions::BinaryReader;
using missions::BinaryWriter;
using missions::DateTime;
using missions::MissionsError;
using missions::MissionsSystem;
using User = MissionsSystem::User;
using UserAch = MissionsSystem::UserAch;
using UserAchSet = MissionsSystem::UserAchSet;
using UserStat = MissionsSystem::UserStat;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A fixed time handed to the reader, which uses it as the completion date of sets too old to store
// one. The version test compares against it exactly.
const DateTime kReadTime = DateTime::FromParts(2026, 12, 26, 9, 0, 0).value();

User Load(const Bytes& bytes) {
    BinaryReader reader(bytes, kReadTime);
    return User(reader);
}

// A record that uses every field, with dates that need every tick.
User FullUser() {
    User u;
    u.uuid_ = "0123456789abcdef0123456789abcdef";
    u.rankId_ = "gold";
    // Larger than 32 bits can hold, so a round counter narrowed on the way would show up.
    u.round_ = 1234567890123;
    u.roundActive_ = true;
    u.stats_["distance"] = UserStat{-42, 20260};
    u.stats_["distance_per_round"] = UserStat{7, 12};
    // Lengths are stored in groups of seven bits, low group first: 200 = 72 + 1 * 128 becomes 0xC8
    // 0x01. The two extreme values check that the full signed range survives.
    u.stats_[std::string(200, 'x')] = UserStat{INT64_MIN, INT64_MAX};  // a two-byte length
    UserAchSet set(DateTime{638'700'000'000'000'001});
    set.completedAchs_["first"].date_ = DateTime{638'600'000'000'000'007};
    set.completedAchs_["first"].statBases_["distance"] = 40;
    set.inProgressAchs_["second"].statBases_ = {{"coins", 3}, {"rounds", -9}};
    set.missions_ = {"second", "third"};
    set.missionsCompletedToday = 2;
    set.dayWeekMonth_ = 24305;
    u.achs_["daily"] = set;
    // Set dates are stored as file time, counted from this epoch, so this is the earliest date
    // that comes back unchanged. It is written as 0.
    u.achs_["empty"] = UserAchSet(DateTime{DateTime::FileTimeEpochTicks});
    u.lastProcessed_ = DateTime{638'712'345'678'901'234};
    u.lastAssignedMissions_ = DateTime{638'712'000'000'000'009};
    u.rewardOwedStr = "owed-set";
    u.rewardOfferedStr = "offered-set";
    return u;
}

// Writes the length as one byte, so the string must be shorter than 128 characters. From 128 on,
// the high bit would tell the reader that another length byte follows.
void PutString(Bytes& b, const std::string& s) {
    b.push_back(static_cast<std::uint8_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// Writes the low n bytes, lowest first. Negative values arrive converted to unsigned and keep
// their two's complement form: -7 in 4 bytes gives F9 FF FF FF.
void PutLE(Bytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A user record up to (excluding) the set count, with one stat.
Bytes UserHead(std::uint8_t version) {
    Bytes b;
    PutLE(b, User::Magic, 4);
    // Only this byte differs between the two user versions up to the set count; what differs in
    // layout comes after the sets.
    b.push_back(version);
    PutString(b, "uuid");
    PutString(b, "r2");
    PutLE(b, 5, 8);   // round
    b.push_back(2);   // round flag: any non-zero byte is true
    PutLE(b, 1, 4);   // one stat
    PutString(b, "coins");
    // The stat's own record version, followed by its two 8-byte numbers.
    b.push_back(1);
    PutLE(b, 99, 8);
    PutLE(b, 20000, 8);
    return b;
}

}  // namespace

TEST(MissionsUserFile, NewRecordIs74GoldenBytes) {
    Bytes expected = {0x00, 0x78, 0x9E, 0x3B, 0x02, 0x20};
    expected.insert(expected.end(), 32, 0x30);
    expected.push_back(0x00);                    // rank id ""
    // Round, round flag, stat count, set count, last processed and last assigned dates: 33 zero
    // bytes. With 38 bytes up to the uuid's end, 1 for the rank and 2 for the reward ids this
    // makes 74.
    expected.insert(expected.end(), 8 + 1 + 4 + 4 + 8 + 8, 0x00);
    expected.push_back(0x00);                    // owed reward id
    expected.push_back(0x00);                    // offered reward id
    ASSERT_EQ(expected.size(), 74u);
    const Bytes written = MissionsSystem::SerialiseUser(User{});
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Load(written), User{});
}

TEST(MissionsUserFile, RoundTripIsExactToTheTick) {
    const User u = FullUser();
    const Bytes bytes = MissionsSystem::SerialiseUser(u);
    const User back = Load(bytes);
    EXPECT_EQ(back, u);
    EXPECT_EQ(back.achs_.at("daily").missionsCompletedDate.ticks, 638'700'000'000'000'001);
    EXPECT_EQ(back.lastProcessed_.ticks, 638'712'345'678'901'234);
    EXPECT_TRUE(back.roundActive_);
    EXPECT_TRUE(back.hasHadMissionsAssignedBefore());
    // Writing what was read gives the same bytes: nothing is lost.
    EXPECT_EQ(MissionsSystem::SerialiseUser(back), bytes);
}

TEST(MissionsUserFile, VersionOneUserLoadsWithoutAssignmentOrRewardIds) {
    Bytes b = UserHead(1);
    PutLE(b, 0, 4);                                // no sets
    // A version 1 record ends with this date. Reading on for the assignment date or the reward ids
    // would run out of bytes and throw.
    PutLE(b, 638'000'000'000'000'000, 8);         // last processed
    const User u = Load(b);
    EXPECT_EQ(u.uuid_, "uuid");
    EXPECT_EQ(u.rankId_, "r2");
    EXPECT_EQ(u.round_, 5);
    EXPECT_TRUE(u.roundActive_);
    EXPECT_EQ(u.stats_.at("coins"), (UserStat{99, 20000}));
    EXPECT_EQ(u.lastProcessed_.ticks, 638'000'000'000'000'000);
    EXPECT_FALSE(u.hasHadMissionsAssignedBefore());
    EXPECT_EQ(u.rewardOwedStr, "");
    EXPECT_EQ(u.rewardOfferedStr, "");
    // The next write stores version 2.
    EXPECT_EQ(MissionsSystem::SerialiseUser(u)[4], 2);
}

TEST(MissionsUserFile, OlderSetAndAchievementVersionsLoad) {
    // One completed achievement of record version 1 (date only), then the version's tail.
    auto completed = [](Bytes& b) {
        PutLE(b, 1, 4);
        PutString(b, "done");
        b.push_back(1);
        PutLE(b, 638'100'000'000'000'003, 8);
    };
    // Record version 2 adds stat bases after the date: a count, then a name and an 8-byte value
    // for each.
    auto inProgress = [](Bytes& b) {
        PutLE(b, 1, 4);
        PutString(b, "going");
        b.push_back(2);
        PutLE(b, 0, 8);
        PutLE(b, 1, 4);
        PutString(b, "coins");
        PutLE(b, 12, 8);
    };
    auto missionList = [](Bytes& b) {
        PutLE(b, 2, 4);
        PutString(b, "going");
        PutString(b, "next");
    };
    // Each set version adds to the one before: 2 widens the day number to 8 bytes, 3 adds
    // achievements in progress, 4 the mission list, 5 the completion date and daily count. The day
    // number stays last in all of them.
    for (std::uint8_t version = 1; version <= 5; ++version) {
        SCOPED_TRACE(static_cast<int>(version));
        Bytes b = UserHead(2);
        PutLE(b, 1, 4);
        PutString(b, "set");
        b.push_back(version);
        completed(b);
        if (version >= 3) inProgress(b);
        if (version >= 4) missionList(b);
        if (version == 5) {
            PutLE(b, 133'000'000'000'000'005, 8);  // file time
            PutLE(b, 3, 4);
        }
        // The 4-byte form has to be widened with its sign, or -7 would load as 4294967289. The
        // 8-byte value would shrink to 1 if only its low half were read.
        if (version == 1) PutLE(b, static_cast<std::uint32_t>(-7), 4);
        else PutLE(b, 0x1'0000'0001, 8);
        // The rest of a version 2 user record: two dates and two reward ids. Without them the load
        // would fail after the set.
        PutLE(b, 0, 8);
        PutLE(b, 0, 8);
        PutString(b, "");
        PutString(b, "");

        const User loaded = Load(b);
        const UserAchSet& s = loaded.achs_.at("set");
        EXPECT_EQ(s.completedAchs_.at("done").date_.ticks, 638'100'000'000'000'003);
        EXPECT_TRUE(s.completedAchs_.at("done").statBases_.empty());
        EXPECT_EQ(s.dayWeekMonth_, version == 1 ? -7 : 0x1'0000'0001);
        EXPECT_EQ(s.inProgressAchs_.size(), version >= 3 ? 1u : 0u);
        if (version >= 3) {
            EXPECT_EQ(s.inProgressAchs_.at("going").statBases_.at("coins"), 12);
        }
        const std::vector<std::string> missions = version >= 4 ? std::vector<std::string>{"going", "next"} : std::vector<std::string>{};
        EXPECT_EQ(s.missions_, missions);
        if (version == 5) {
            EXPECT_EQ(s.missionsCompletedDate.ticks, 133'000'000'000'000'005 + DateTime::FileTimeEpochTicks);
            EXPECT_EQ(s.missionsCompletedToday, 3);
        } else {
            EXPECT_EQ(s.missionsCompletedDate, kReadTime);
            EXPECT_EQ(s.missionsCompletedToday, 0);
        }
    }
}

TEST(MissionsUserFile, LaterDuplicateKeyReplacesEarlier) {
    Bytes b;
    PutLE(b, User::Magic, 4);
    b.push_back(2);
    PutString(b, "u");
    PutString(b, "");
    PutLE(b, 0, 8);
    b.push_back(0);
    PutLE(b, 2, 4);
    // Both entries count towards the stored total of 2, yet the map ends with one. An insert that
    // keeps an existing key would leave 1 instead of 2.
    for (int v : {1, 2}) {
        PutString(b, "coins");
        b.push_back(1);
        PutLE(b, static_cast<std::uint64_t>(v), 8);
        PutLE(b, 0, 8);
    }
    PutLE(b, 0, 4);
    PutLE(b, 0, 8);
    PutLE(b, 0, 8);
    PutString(b, "");
    PutString(b, "");
    const User u = Load(b);
    ASSERT_EQ(u.stats_.size(), 1u);
    EXPECT_EQ(u.stats_.at("coins").value_, 2);
}

TEST(MissionsUserFile, TruncationAtEveryOffsetFails) {
    const Bytes bytes = MissionsSystem::SerialiseUser(FullUser());
    // Starts with empty input and stops one byte short of the whole record. No shorter prefix may
    // pass as a complete record.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(Load(cut), MissionsError) << "cut at " << n;
    }
}

TEST(MissionsUserFile, ForeignOrDamagedFilesFail) {
    const Bytes good = MissionsSystem::SerialiseUser(FullUser());
    // Offsets into the full record.
    const std::size_t statCountAt = 4 + 1 + 33 + 5 + 8 + 1;
    // The count sits at 52: magic 4, version 1, uuid 1 + 32, rank "gold" 1 + 4, round 8, flag 1.
    // The names start at 56 with "distance", the first key in map order.
    const std::size_t firstStatNameAt = statCountAt + 4;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // Byte 3 of the count is its highest, so 0x7F makes it huge and 0x80 negative. The length FF
    // FF FF 07 decodes to 16777215. Five 0x80 bytes before the real length make it six groups
    // long. The last case steps back over both reward ids and the assignment date to the top byte
    // of the last processed date, which makes its ticks negative.
    const Case cases[] = {
        {"foreign magic", [](Bytes& b) { b[0] ^= 1; }},
        {"user version 3", [](Bytes& b) { b[4] = 3; }},
        {"user version 0", [](Bytes& b) { b[4] = 0; }},
        {"stat count far beyond the bytes left", [&](Bytes& b) { b[statCountAt + 3] = 0x7F; }},
        {"negative stat count", [&](Bytes& b) { b[statCountAt + 3] = 0x80; }},
        {"string length beyond the bytes left", [&](Bytes& b) { b[firstStatNameAt] = 0xFF; b.insert(b.begin() + firstStatNameAt + 1, {0xFF, 0xFF, 0x07}); }},
        {"string length of six groups", [&](Bytes& b) { b.insert(b.begin() + firstStatNameAt, {0x80, 0x80, 0x80, 0x80, 0x80}); }},
        {"unknown stat record version", [&](Bytes& b) { b[firstStatNameAt + 1 + std::string("distance").size()] = 2; }},
        {"last processed before year 1", [](Bytes& b) { b[b.size() - (1 + 11) - (1 + 8) - 8 - 8 + 7] = 0xFF; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = good;
        c.damage(b);
        EXPECT_THROW(Load(b), MissionsError);
    }
}

TEST(MissionsUserFile, ReaderInstallsTheRecordOrANewOne) {
    auto config = std::make_shared<MissionsSystem::Config>();
    ASSERT_TRUE(config->Setup(std::string(R"({"ranks":[{"id":"rookie"},{"id":"ace"}]})"), nullptr));
    // Must be installed before the failing read, because the new record takes its first rank from
    // the configuration.
    MissionsSystem::config_ = config;

    const User full = FullUser();
    EXPECT_TRUE(MissionsSystem::ReadUserFile(MissionsSystem::SerialiseUser(full)));
    ASSERT_TRUE(MissionsSystem::user_);
    EXPECT_EQ(*MissionsSystem::user_, full);

    Bytes foreign = MissionsSystem::SerialiseUser(full);
    foreign[3] = 0;
    // Failure does not keep the record loaded before: the full user is replaced by a new one.
    EXPECT_FALSE(MissionsSystem::ReadUserFile(foreign));
    ASSERT_TRUE(MissionsSystem::user_);
    EXPECT_EQ(MissionsSystem::user_->rankId_, "rookie");
    EXPECT_EQ(MissionsSystem::user_->uuid_, std::string(32, '0'));
    EXPECT_TRUE(MissionsSystem::user_->stats_.empty());

    // These are class-level and no fixture clears them here, so they would reach later tests.
    MissionsSystem::config_.reset();
    MissionsSystem::user_.reset();
}

TEST(MissionsUserFile, WritingSaturatesDatesBeforeFileTime) {
    // The minimum date lies before the file time epoch and would need a negative number. Saving
    // stores 0 instead, so the date comes back as the epoch itself.
    UserAchSet s(DateTime::MinValue());
    BinaryWriter w;
    s.Save(w);
    BinaryReader r(w.bytes(), kReadTime);
    EXPECT_EQ(UserAchSet(r).missionsCompletedDate, DateTime{DateTime::FileTimeEpochTicks});
}
