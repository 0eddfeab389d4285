// Binary form of the progress records. Counts are checked against the bytes left before
// anything is allocated; a later duplicate key replaces an earlier one.
#include "missions/missions_user.h"

#include "missions/missions_config.h"
#include "missions/missions_error.h"

namespace missions {

namespace {

using MS = MissionsSystem;

// Smallest encodings, for checking counts against the bytes left.
constexpr std::size_t kMinText = 1;
// Least bytes one stat entry can take: an empty name (1), the version byte (1), the value (8) and
// the round day (8), 18 in all. With 40 bytes left, at most two entries fit, so a count of 3 must
// be wrong. A minimum set too high would reject good records.
constexpr std::size_t kMinStat = kMinText + 1 + 8 + 8;
// Sized by the version 1 body, which holds just the date; version 2 adds to it, so 10 bytes
// remains the floor for either version.
constexpr std::size_t kMinAch = kMinText + 1 + 8;
// Again the version 1 body: one count and a 32-bit dayWeekMonth_. Later versions are longer.
constexpr std::size_t kMinSet = kMinText + 1 + 4 + 4;
constexpr std::size_t kMinBase = kMinText + 8;

// Never returns, so the switches below may end in it without a break. The version arrives as
// unsigned, so the message shows it as a number.
[[noreturn]] void UnknownVersion(const char* record, unsigned version) {
    throw MissionsError(std::string("unknown ") + record + " record version " + std::to_string(version));
}

}  // namespace

// ---- UserStat

MS::UserStat::UserStat(BinaryReader& reader) {
    const std::uint8_t version = reader.ReadByte();
    if (version != 1) UnknownVersion("stat", version);
    value_ = reader.ReadInt64();
    roundDay_ = reader.ReadInt64();
}

void MS::UserStat::Save(BinaryWriter& writer) const {
    writer.WriteByte(Version);
    writer.WriteInt64(value_);
    writer.WriteInt64(roundDay_);
}

// ---- UserAch

MS::UserAch::UserAch(BinaryReader& reader) {
    // A version 1 record leaves statBases_ empty, since only LoadV2 fills it.
    const std::uint8_t version = reader.ReadByte();
    switch (version) {
        case 1: LoadV1(reader); break;
        case 2: LoadV2(reader); break;
        default: UnknownVersion("achievement", version);
    }
}

void MS::UserAch::LoadV1(BinaryReader& reader) { date_ = reader.ReadTicks(); }

void MS::UserAch::LoadV2(BinaryReader& reader) {
    // Version 2 is version 1 with the stat bases appended, so the shared prefix is read first.
    LoadV1(reader);
    const std::size_t n = reader.ReadCount(kMinBase, "stat base");
    for (std::size_t i = 0; i < n; ++i) {
        // The name is read in its own statement because C++ does not fix the order in which call
        // arguments are evaluated, and the name comes before the value in the stream.
        std::string name = reader.ReadString();
        statBases_.insert_or_assign(std::move(name), reader.ReadInt64());
    }
}

void MS::UserAch::Save(BinaryWriter& writer) const {
    // Writes the current version whatever version was loaded, so an old record is upgraded by its
    // next save. The fields must keep the order in which LoadV2 reads them.
    writer.WriteByte(Version);
    writer.WriteInt64(date_.ticks);
    writer.WriteCount(statBases_.size());
    for (const auto& [name, base] : statBases_) {
        writer.WriteString(name);
        writer.WriteInt64(base);
    }
}

// ---- UserAchSet

MS::UserAchSet::UserAchSet(BinaryReader& reader) : missionsCompletedDate(reader.now()) {
    // Only version 5 stores missionsCompletedDate. For versions 1 to 4 the reader's now(), set in
    // the initialiser, stays, and missionsCompletedToday stays 0.
    const std::uint8_t version = reader.ReadByte();
    switch (version) {
        case 1: LoadV1(reader); break;
        case 2: LoadV2(reader); break;
        case 3: LoadV3(reader); break;
        case 4: LoadV4(reader); break;
        case 5: LoadV5(reader); break;
        default: UnknownVersion("achievement set", version);
    }
}

// Adds to the map without clearing it; the constructor starts with empty maps. The text in what
// names the record kind for ReadCount.
void MS::UserAchSet::ReadAchs(BinaryReader& reader, std::map<std::string, UserAch>& into, const char* what) {
    const std::size_t n = reader.ReadCount(kMinAch, what);
    for (std::size_t i = 0; i < n; ++i) {
        std::string id = reader.ReadString();
        // The nested constructor reads its own version byte, so achievements of different versions
        // can sit in one set.
        into.insert_or_assign(std::move(id), UserAch(reader));
    }
}

// Unlike the maps, the list keeps the stored order and any repeated id.
void MS::UserAchSet::ReadMissions(BinaryReader& reader) {
    const std::size_t n = reader.ReadCount(kMinText, "mission");
    missions_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) missions_.push_back(reader.ReadString());
}

void MS::UserAchSet::LoadV1(BinaryReader& reader) {
    ReadAchs(reader, completedAchs_, "completed achievement");
    // Version 1 stored this field in 32 bits; it is widened here. Reading 64 bits would take four
    // bytes of whatever follows and shift the rest of the file.
    dayWeekMonth_ = reader.ReadInt32();
}

void MS::UserAchSet::LoadV2(BinaryReader& reader) {
    ReadAchs(reader, completedAchs_, "completed achievement");
    dayWeekMonth_ = reader.ReadInt64();
}

void MS::UserAchSet::LoadV3(BinaryReader& reader) {
    ReadAchs(reader, completedAchs_, "completed achievement");
    ReadAchs(reader, inProgressAchs_, "in-progress achievement");
    dayWeekMonth_ = reader.ReadInt64();
}

void MS::UserAchSet::LoadV4(BinaryReader& reader) {
    ReadAchs(reader, completedAchs_, "completed achievement");
    ReadAchs(reader, inProgressAchs_, "in-progress achievement");
    ReadMissions(reader);
    dayWeekMonth_ = reader.ReadInt64();
}

// The layout that Save writes. A change to the field order here must be made there too, and a new
// layout needs a new version number so that existing files still load.
void MS::UserAchSet::LoadV5(BinaryReader& reader) {
    ReadAchs(reader, completedAchs_, "completed achievement");
    ReadAchs(reader, inProgressAchs_, "in-progress achievement");
    ReadMissions(reader);
    missionsCompletedDate = reader.ReadFileTime();
    missionsCompletedToday = reader.ReadInt32();
    dayWeekMonth_ = reader.ReadInt64();
}

void MS::UserAchSet::Save(BinaryWriter& writer) const {
    writer.WriteByte(Version);
    // Completed achievements go first, then those in progress. Nothing in the stream labels the
    // two lists, so only this order tells them apart on reading.
    for (const auto* achs : {&completedAchs_, &inProgressAchs_}) {
        writer.WriteCount(achs->size());
        for (const auto& [id, ach] : *achs) {
            writer.WriteString(id);
            ach.Save(writer);
        }
    }
    writer.WriteCount(missions_.size());
    for (const auto& id : missions_) writer.WriteString(id);
    // Stored as a file time and read back with ReadFileTime, while the other dates in these
    // records are stored as plain ticks.
    writer.WriteInt64(missionsCompletedDate.ToFileTime());
    writer.WriteInt32(missionsCompletedToday);
    writer.WriteInt64(dayWeekMonth_);
}

// ---- User

MS::User::User(BinaryReader& reader) {
    // The magic is checked before the version byte, so a foreign file is reported as such and not
    // as an unknown version.
    const std::uint32_t magic = reader.ReadUInt32();
    if (magic != Magic) throw MissionsError("not a missions progress file (foreign magic)");
    const std::uint8_t version = reader.ReadByte();
    switch (version) {
        case 1: LoadV1(reader); break;
        case 2: LoadV2(reader); break;
        default: UnknownVersion("user", version);
    }
}

void MS::User::LoadV1(BinaryReader& reader) {
    uuid_ = reader.ReadString();
    rankId_ = reader.ReadString();
    round_ = reader.ReadInt64();
    roundActive_ = reader.ReadBool();
    const std::size_t statCount = reader.ReadCount(kMinStat, "stat");
    for (std::size_t i = 0; i < statCount; ++i) {
        std::string name = reader.ReadString();
        stats_.insert_or_assign(std::move(name), UserStat(reader));
    }
    const std::size_t setCount = reader.ReadCount(kMinSet, "achievement set");
    for (std::size_t i = 0; i < setCount; ++i) {
        std::string id = reader.ReadString();
        // Each set picks its layout from its own version byte, independent of the user record's
        // version.
        achs_.insert_or_assign(std::move(id), UserAchSet(reader));
    }
    lastProcessed_ = reader.ReadTicks();
}

void MS::User::LoadV2(BinaryReader& reader) {
    // Version 2 only appends fields. After a version 1 load lastAssignedMissions_ keeps the
    // minimum date, so hasHadMissionsAssignedBefore() returns false, and both reward strings stay
    // empty.
    LoadV1(reader);
    lastAssignedMissions_ = reader.ReadTicks();
    // Owed comes before offered, the reverse of the declaration order in User. Both are strings,
    // so swapping them would raise no error and would exchange the values.
    rewardOwedStr = reader.ReadString();
    rewardOfferedStr = reader.ReadString();
}

// Mirrors LoadV1 followed by the version 2 additions. The maps iterate in key order, so equal
// users give the same sequence of entries.
void MS::User::Save(BinaryWriter& writer) const {
    writer.WriteUInt32(Magic);
    writer.WriteByte(Version);
    writer.WriteString(uuid_);
    writer.WriteString(rankId_);
    writer.WriteInt64(round_);
    writer.WriteBool(roundActive_);
    writer.WriteCount(stats_.size());
    for (const auto& [name, stat] : stats_) {
        writer.WriteString(name);
        stat.Save(writer);
    }
    writer.WriteCount(achs_.size());
    for (const auto& [id, set] : achs_) {
        writer.WriteString(id);
        set.Save(writer);
    }
    writer.WriteInt64(lastProcessed_.ticks);
    writer.WriteInt64(lastAssignedMissions_.ticks);
    writer.WriteString(rewardOwedStr);
    writer.WriteString(rewardOfferedStr);
}

// ---- Engine side

std::string MS::FirstRankId() {
    // Gives an empty id when there is no configuration or it has no ranks.
    return config_ && !config_->ranks_.empty() ? config_->ranks_.front().id_ : std::string();
}

std::shared_ptr<MS::User> MS::NewUser() {
    auto user = std::make_shared<User>();
    user->rankId_ = FirstRankId();
    return user;
}

std::vector<std::uint8_t> MS::SerialiseUser(const User& user) {
    BinaryWriter writer;
    user.Save(writer);
    return writer.Take();
}

// Returns true when the bytes were read. On any standard exception the previous user_ is replaced
// by a new user and the result is false, so user_ holds a User after either return.
bool MS::ReadUserFile(std::span<const std::uint8_t> bytes) {
    try {
        BinaryReader reader(bytes);
        // The assignment happens only once the constructor has finished, so a half-read record
        // never becomes user_.
        user_ = std::make_shared<User>(reader);
        return true;
    } catch (const std::exception&) {
        user_ = NewUser();
        return false;
    }
}

}  // namespace missions
