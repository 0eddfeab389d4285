/*
 * Checks that the player's record survives a restart through an encrypted file and two fallback
 * copies. Each test puts files in place or lets the engine write them, resets the class-level
 * state and creates a host, whose creation loads the record. The files must be there before that
 * creation, because the tests then read what was loaded from MissionsSystem::user_.
 */
#include "missions_test_support.h"

using namespace missions_test;
using Bytes = std::vector<std::uint8_t>;
using StatOp = MissionsSystem::StatOp;

namespace {

constexpr const char* kRanks = R"({"ranks":[{"id":"rookie"},{"id":"ace"}]})";

// The uuid tells which copy was loaded. The rank "ace" and the 77 coins rule out a new record,
// which starts as "rookie" without stats.
MissionsSystem::User Sample(const std::string& uuid) {
    MissionsSystem::User u;
    u.uuid_ = uuid;
    u.rankId_ = "ace";
    u.round_ = 3;
    u.stats_["coins"] = MissionsSystem::UserStat{77, 9};
    return u;
}

}  // namespace

class MissionsProgressFile : public MissionsFixture {
protected:
    // A failed ASSERT_TRUE leaves only this void helper, and the calling test goes on.
    void Put(const std::string& suffix, const Bytes& bytes, bool encrypted = true) {
        ASSERT_TRUE(Persist::WriteAllBytes(DataFile("user-missions" + suffix), bytes, encrypted));
    }
};

TEST_F(MissionsProgressFile, NothingSavedIsLostAcrossRestarts) {
    Create(kRanks);
    MissionsSystem::StartRound();
    Apply("coins", StatOp::Add, 12);
    User().achs_.emplace("set", MissionsSystem::UserAchSet(DateTime::UtcNow()));
    User().rewardOfferedStr = "daily";
    MissionsSystem::Save();
    engine_.Step(1);  // the frame driver writes
    EXPECT_FALSE(MissionsSystem::bSavingRequired);
    FinishWrites();
    // Copied by value, because the reset below drops the live record that the reloaded one is
    // compared with.
    const MissionsSystem::User saved = User();

    auto onDisk = Persist::ReadAllBytes(DataFile("user-missions.dat"), /*encrypted=*/true);
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(*onDisk, MissionsSystem::SerialiseUser(saved));
    EXPECT_FALSE(Persist::ReadAllBytes(DataFile("user-missions.dat"), /*encrypted=*/false) == onDisk);

    // Stands in for a restart: the state in memory goes, while the data folder belongs to the
    // fixture and stays.
    ResetEngineState();
    Create(kRanks);
    EXPECT_EQ(User().uuid_, saved.uuid_);
    EXPECT_EQ(User().stats_.at("coins").value_, 12);
    EXPECT_EQ(User().achs_, saved.achs_);
    EXPECT_EQ(User().rewardOfferedStr, "daily");
    EXPECT_TRUE(MissionsSystem::roundActive());  // a round active when written is still active
    EXPECT_EQ(User().round_, 1);
}

TEST_F(MissionsProgressFile, DamagedCopiesFallBackToTheNextOne) {
    const Bytes good = MissionsSystem::SerialiseUser(Sample("good-tmp"));
    const Bytes older = MissionsSystem::SerialiseUser(Sample("good-old"));
    Bytes foreignMagic = good;
    foreignMagic[0] = 0x01;
    Bytes foreignVersion = good;
    foreignVersion[4] = 9;
    // The last byte is the zero length of the empty offered reward id, so even a cut of one byte
    // has to count as damage.
    const Bytes truncated(good.begin(), good.end() - 1);

    struct Case {
        const char* name;
        // An empty optional means that the copy does not exist, which must lead on to the next
        // copy just as damage does.
        std::optional<Bytes> dat, tmp, old;
        bool plainDat = false;
        const char* expectedUuid;  // nullptr: a new record
    };
    const Case cases[] = {
        {"foreign magic: the temporary copy loads", foreignMagic, good, older, false, "good-tmp"},
        {"foreign version: the temporary copy loads", foreignVersion, good, std::nullopt, false, "good-tmp"},
        {"truncated file and copy: the backup loads", truncated, truncated, older, false, "good-old"},
        {"unencrypted file: the backup loads", good, std::nullopt, older, true, "good-old"},
        {"every copy damaged: a new record", foreignMagic, foreignVersion, truncated, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading can itself write files, as the promotion check below shows, so leftovers of one
        // case would decide the next.
        for (const char* suffix : {".dat", ".tmp", ".old"}) std::filesystem::remove(DataFile(std::string("user-missions") + suffix));
        if (c.dat) Put(".dat", *c.dat, !c.plainDat);
        if (c.tmp) Put(".tmp", *c.tmp);
        if (c.old) Put(".old", *c.old);
        ResetEngineState();
        Create(kRanks);
        ASSERT_TRUE(MissionsSystem::user_);
        if (c.expectedUuid) {
            EXPECT_EQ(User().uuid_, c.expectedUuid);
            EXPECT_EQ(User().stats_.at("coins").value_, 77);
        } else {
            EXPECT_EQ(User().uuid_, std::string(32, '0'));
            EXPECT_EQ(User().rankId_, "rookie");
            EXPECT_TRUE(User().stats_.empty());
        }
    }
    // A temporary copy that loads is promoted to the file.
    for (const char* suffix : {".dat", ".tmp", ".old"}) std::filesystem::remove(DataFile(std::string("user-missions") + suffix));
    Put(".dat", foreignMagic);
    Put(".tmp", good);
    ResetEngineState();
    Create(kRanks);
    EXPECT_EQ(Persist::ReadAllBytes(DataFile("user-missions.dat"), true), good);
}

TEST_F(MissionsProgressFile, ACopyLargerThanTheHostsBoundIsRefusedAsDamaged) {
    const Bytes good = MissionsSystem::SerialiseUser(Sample("good-old"));
    Put(".dat", MissionsSystem::SerialiseUser(Sample("big-dat-" + std::string(40, 'b'))));
    Put(".old", good);
    // The backup's own size becomes the limit, so a copy of exactly that size must still load. The
    // main file's uuid has 48 characters against 8, which makes it larger though it is otherwise
    // valid.
    const auto bound = std::filesystem::file_size(DataFile("user-missions.old"));
    ASSERT_GT(std::filesystem::file_size(DataFile("user-missions.dat")), bound);
    const std::size_t savedBound = MissionsSystem::maxProgressFileBytes;
    MissionsSystem::maxProgressFileBytes = bound;
    ResetEngineState();
    Create(kRanks);
    MissionsSystem::maxProgressFileBytes = savedBound;
    EXPECT_EQ(User().uuid_, "good-old");
}
