/*
 * Exercises how missions are handed out, cancelled and paid for through MissionsSystem's static
 * state. A test installs a JSON configuration, runs Process so that the user's set records exist,
 * then calls RefreshActiveMissions, CancelMission or the reward calls and reads the records,
 * events and save mark left behind. The fixture puts a queue of scripted draws in place of the
 * random hook, so shuffled orders can be predicted. Tests move the engine's clock themselves to
 * cross the daily limits.
 */
#include <algorithm>
#include <deque>

#include "platform/math/random.h"
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

namespace {

// Five achievements share one condition and differ by id alone, and number-active 3 leaves two of
// them over once the list is full. x stays far below 50 in these tests, so a mission ends here
// only when a test completes or cancels it.
const char* kFive = R"({"stats":["x"],"achSets":[{"id":"lim","number-active":3,"achievements":[
    {"id":"a","conditions":[{"stat":"x","comparison":"GreaterEqual","value":50}]},
    {"id":"b","conditions":[{"stat":"x","comparison":"GreaterEqual","value":50}]},
    {"id":"c","conditions":[{"stat":"x","comparison":"GreaterEqual","value":50}]},
    {"id":"d","conditions":[{"stat":"x","comparison":"GreaterEqual","value":50}]},
    {"id":"e","conditions":[{"stat":"x","comparison":"GreaterEqual","value":50}]}]}]})";

}  // namespace

class MissionsAssignment : public MissionsFixture {
protected:
    MissionsAssignment() {
        MissionsSystem::randomRange = [this](int min, int max) {
            if (draws_.empty()) return min;
            const int v = draws_.front();
            draws_.pop_front();
            // A scripted draw must lie in a range that starts at 0 and excludes max, so 4 is the
            // highest valid draw for five candidates.
            EXPECT_EQ(min, 0);
            EXPECT_LT(v, max);
            return v;
        };
    }
    // Looks the record up with at, which creates nothing, so a Process pass must have made the
    // set's record first.
    static MissionsSystem::UserAchSet& Record(const std::string& set = "lim") { return User().achs_.at(set); }
    // Writes the completion straight into the record with the current time. No evaluation runs,
    // and missions_ keeps the id.
    static void Complete(const std::string& id, const std::string& set = "lim") {
        MissionsSystem::UserAch done;
        done.date_ = DateTime::UtcNow();
        Record(set).completedAchs_[id] = done;
    }
    std::deque<int> draws_;
};

TEST_F(MissionsAssignment, RefreshAssignsShuffledMissionsThatCountFromAssignment) {
    Install(kFive);
    Apply("x", StatOp::Add, 7);
    MissionsSystem::Process();  // the first pass makes the set's record
    int refreshed = 0;
    MissionsSystem::onMissionsRefreshed = [&] { ++refreshed; };
    // The expected order is that of swapping positions 0 to 4 in turn with the drawn index: e b c
    // d a, b e c d a, c e b d a, d e b c a, a e b c d. With three places the list takes a, e and
    // b.
    draws_ = {4, 0, 0, 0, 0};  // a b c d e -> a e b c d
    MissionsSystem::RefreshActiveMissions(true);
    EXPECT_TRUE(draws_.empty());
    EXPECT_EQ(Record().missions_, (std::vector<std::string>{"a", "e", "b"}));
    // The base is the value of x at assignment, so the 7 added earlier do not count toward the
    // mission's 50.
    EXPECT_EQ(Record().inProgressAchs_.at("e").statBases_.at("x"), 7);
    EXPECT_EQ(User().lastAssignedMissions_, DateTime::UtcNow());
    EXPECT_TRUE(MissionsSystem::bSavingRequired);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(MissionsSystem::GetAssignedMissionsRemaining(), 3);
    EXPECT_FALSE(MissionsSystem::AreAssignedMissionsCompleted());

    // A full list ends the refresh without a mark or an event.
    MissionsSystem::bSavingRequired = false;
    MissionsSystem::RefreshActiveMissions(true);
    EXPECT_FALSE(MissionsSystem::bSavingRequired);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(MissionsAssignment, DrawsComeFromThePlatformGeneratorByDefault) {
    // Removing the fixture's hook sends the draws to the platform's random source. Queued with the
    // same five numbers, it must give the same missions as the hook does.
    MissionsSystem::randomRange = nullptr;
    Install(kFive);
    MissionsSystem::Process();
    platform::ScriptedRandomSource source;
    source.QueueInts({4, 0, 0, 0, 0});
    platform::ScopedRandomSource scoped(source);
    MissionsSystem::RefreshActiveMissions(true);
    EXPECT_EQ(source.pendingInts(), 0u);
    EXPECT_EQ(Record().missions_, (std::vector<std::string>{"a", "e", "b"}));
}

TEST_F(MissionsAssignment, RollingAllowanceLimitsMissionsWithinADay) {
    Install(kFive);
    MissionsSystem::Process();
    MissionsSystem::RefreshActiveMissions(true);  // draws default to 0
    const auto first = Record().missions_;
    ASSERT_EQ(first.size(), 3u);
    for (const auto& id : first) Complete(id);
    EXPECT_TRUE(MissionsSystem::AreAssignedMissionsCompleted());

    // One hour on, the three finished missions move out of the list into the day's count, leaving
    // two achievements to hand out although the set has room for three.
    engine_.AdvanceUtc(3600);
    MissionsSystem::RefreshActiveMissions(true);
    EXPECT_EQ(Record().missionsCompletedToday, 3);
    ASSERT_EQ(Record().missions_.size(), 2u);  // 5 achievements - 3 done today
    for (const auto& id : Record().missions_) EXPECT_FALSE(std::count(first.begin(), first.end(), id) > 0);
    EXPECT_TRUE(Record().completedAchs_.empty());  // emptied to rebuild the candidates

    // More than 24 hours after the count began it starts again.
    for (const auto& id : Record().missions_) Complete(id);
    // The clock now stands 25 hours after the first refresh. The count restarts with the two
    // missions just finished, giving 2 rather than 3 + 2, and the list fills to three again.
    engine_.AdvanceUtc(24 * 3600);
    MissionsSystem::RefreshActiveMissions(true);
    EXPECT_EQ(Record().missionsCompletedToday, 2);
    EXPECT_EQ(Record().missionsCompletedDate, DateTime::UtcNow());
    EXPECT_EQ(Record().missions_.size(), 3u);
}

TEST_F(MissionsAssignment, RefreshWithoutAssigningTidiesOnlyTheFirstSet) {
    Install(R"({"achSets":[{"id":"s1","number-active":2,"achievements":[{"id":"a","conditions":[{"stat":"x","value":9}]},{"id":"b","conditions":[{"stat":"x","value":9}]}]},
                           {"id":"s2","number-active":2,"achievements":[{"id":"a","conditions":[{"stat":"x","value":9}]},{"id":"b","conditions":[{"stat":"x","value":9}]}]}]})");
    MissionsSystem::Process();
    for (const char* set : {"s1", "s2"}) {
        // Both sets get the same leftovers, an id that names no achievement and a finished
        // mission, so a difference afterwards shows which set was tidied.
        Record(set).missions_ = {"gone", "a"};
        Complete("a", set);
    }
    int refreshed = 0;
    MissionsSystem::onMissionsRefreshed = [&] { ++refreshed; };
    MissionsSystem::RefreshActiveMissions(false);
    EXPECT_TRUE(Record("s1").missions_.empty());  // the stale id dropped, the finished one moved out
    EXPECT_EQ(Record("s1").missionsCompletedToday, 1);
    EXPECT_EQ(Record("s2").missions_, (std::vector<std::string>{"gone", "a"}));
    EXPECT_EQ(refreshed, 0);
    EXPECT_FALSE(MissionsSystem::bSavingRequired);
}

TEST_F(MissionsAssignment, SetWithNoActiveMissionsEndsEveryRefresh) {
    Install(R"({"achSets":[{"id":"zero","number-active":0,"achievements":[{"id":"a","conditions":[{"stat":"x","value":9}]}]},
                           {"id":"lim","number-active":1,"achievements":[{"id":"a","conditions":[{"stat":"x","value":9}]}]}]})");
    MissionsSystem::Process();
    int refreshed = 0;
    MissionsSystem::onMissionsRefreshed = [&] { ++refreshed; };
    MissionsSystem::RefreshActiveMissions(true);
    // The first set's limit of 0 is met by its empty list, which ends the refresh before lim, the
    // second set, gets its mission.
    EXPECT_TRUE(Record().missions_.empty());
    EXPECT_EQ(refreshed, 0);
}

TEST_F(MissionsAssignment, CancelledMissionCountsAsCompletedWithoutAnnouncement) {
    Install(kFive);
    MissionsSystem::Process();
    MissionsSystem::RefreshActiveMissions(true);
    const std::string id = Record().missions_.front();
    int announced = 0;
    MissionsSystem::onMissionComplete.Add([&](const auto&) { ++announced; });
    MissionsSystem::bSavingRequired = false;
    MissionsSystem::CancelMission(id);
    EXPECT_TRUE(Record().completedAchs_.contains(id));
    EXPECT_EQ(Record().missions_.front(), id);  // stays until the next refresh
    EXPECT_EQ(MissionsSystem::GetAssignedMissionsRemaining(), 2);
    EXPECT_TRUE(MissionsSystem::bSavingRequired);
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(MissionsSystem::statMods_.empty());  // no "achievements_completed"

    // Cancelling it again ends at once, without a mark.
    MissionsSystem::bSavingRequired = false;
    MissionsSystem::CancelMission(id);
    EXPECT_FALSE(MissionsSystem::bSavingRequired);

    MissionsSystem::RefreshActiveMissions(true);
    // The cancelled mission is counted like a finished one, so cancelling uses up part of the
    // day's allowance.
    EXPECT_EQ(Record().missionsCompletedToday, 1);

    // A recurring set without a record gets one, stamped with the current day.
    Install(R"({"achSets":[{"id":"d","recurs":"Daily","achievements":[{"id":"q","conditions":[{"stat":"x","value":9}]}]}]})");
    User().achs_.clear();
    MissionsSystem::CancelMission("q");
    EXPECT_EQ(User().achs_.at("d").dayWeekMonth_, MissionsSystem::day);
    EXPECT_TRUE(User().achs_.at("d").completedAchs_.contains("q"));
}

TEST_F(MissionsAssignment, RefreshTimesFollowTheLastAssignment) {
    Install(kFive);
    EXPECT_EQ(MissionsSystem::GetTimeTillAssignedMissionsRefresh(), 0);
    EXPECT_EQ(MissionsSystem::GetTimeSinceAssignedMissionsLast(), 0);
    MissionsSystem::Process();
    MissionsSystem::RefreshActiveMissions(true);
    engine_.AdvanceUtc(3600);
    EXPECT_EQ(MissionsSystem::GetTimeSinceAssignedMissionsLast(), 3600 * DateTime::TicksPerSecond);
    EXPECT_EQ(MissionsSystem::GetTimeTillAssignedMissionsRefresh(), 23 * 3600 * DateTime::TicksPerSecond);
    engine_.AdvanceUtc(24 * 3600);
    // 25 hours after the assignment the remainder is one hour below zero; it is not held at 0.
    EXPECT_LT(MissionsSystem::GetTimeTillAssignedMissionsRefresh(), 0);
}

TEST_F(MissionsAssignment, RewardSetGoesFromOfferedToOwedToPaid) {
    auto* host = Create("{}");
    // The quantity 4294967297 is 2^32 + 1 and becomes 1 when narrowed to a 32-bit int. The zero
    // quantity and the empty id are listed as offered but must not reach the host.
    Install(R"({"rewardSets":[{"id":"daily","rewards":[{"rewardId":"coins","qty":50},{"rewardId":"gems","qty":0},
                                                       {"rewardId":"","qty":5},{"rewardId":"wrap","qty":4294967297}]},
                              {"id":"other","rewards":[]}],
                "achSets":[{"id":"lim","number-active":1,"achievements":[{"id":"a","conditions":[{"stat":"x","value":9}]}]}]})");
    std::vector<std::string> events;
    MissionsSystem::onRewardOffered = [&] { events.push_back("offered"); };
    MissionsSystem::onRewardOwed = [&] { events.push_back("owed"); };
    MissionsSystem::onRewardOwedAwarded = [&] { events.push_back("awarded"); };

    MissionsSystem::SetOfferedReward("nope");  // names no set: nothing changes
    EXPECT_FALSE(MissionsSystem::RewardOffered());
    EXPECT_FALSE(MissionsSystem::AwardOwedReward());

    MissionsSystem::SetOfferedReward("daily");
    EXPECT_TRUE(MissionsSystem::RewardOffered());
    EXPECT_FALSE(MissionsSystem::bSavingRequired);
    std::vector<std::pair<std::string, int>> listed;
    MissionsSystem::GetOfferedRewards([&](const std::string& id, int q) { listed.emplace_back(id, q); });
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"coins", 50}, {"gems", 0}, {"", 5}, {"wrap", 1}}));

    // Not while a mission remains.
    MissionsSystem::Process();
    // Puts an unfinished mission on the list by hand, which holds the offer back until the list is
    // cleared below.
    User().achs_.at("lim").missions_ = {"a"};
    MissionsSystem::MoveOfferedRewardToOwedReward();
    EXPECT_FALSE(MissionsSystem::RewardOwed());
    User().achs_.at("lim").missions_.clear();
    MissionsSystem::MoveOfferedRewardToOwedReward();
    EXPECT_TRUE(MissionsSystem::RewardOwed());
    EXPECT_FALSE(MissionsSystem::RewardOffered());

    EXPECT_TRUE(MissionsSystem::AwardOwedReward());
    EXPECT_EQ(host->granted, (std::vector<std::pair<std::string, int>>{{"coins", 50}, {"wrap", 1}}));
    EXPECT_FALSE(MissionsSystem::RewardOwed());
    EXPECT_EQ(User().rewardOwedStr, "");
    EXPECT_FALSE(MissionsSystem::AwardOwedReward());
    // Three events in order also show that the refused calls along the way raised none.
    EXPECT_EQ(events, (std::vector<std::string>{"offered", "owed", "awarded"}));

    // Reward sets off: nothing is found.
    Install("{}");
    // Writes the field directly, since there is no set to offer. RewardOffered must go by the
    // configuration too, not by a non-empty field alone.
    User().rewardOfferedStr = "daily";
    EXPECT_FALSE(MissionsSystem::RewardOffered());
}
