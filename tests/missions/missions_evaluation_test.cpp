/*
 * Checks how stat changes are applied and how a Process pass turns stat values into completions,
 * ranks, announcements and rewards. Apply brings a change into the user's stats and their suffixed
 * companions; Process then compares conditions with those values, counting plain stats from a
 * stored base and suffixed ones as they stand. Order matters in these tests, because a pass made
 * before a change fixes the base that the change is measured from. The tests also move the clock,
 * since days, weeks and mission ages follow it.
 */
#include <limits>

#include "missions/missions_error.h"
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

namespace {

// conditions is a whole JSON list, and setFields must start with a comma. The text lists coins as
// a known stat, which makes a condition on it count from 0 even before the stat exists.
std::string OneAch(const std::string& conditions, const std::string& setFields = "") {
    return R"({"stats":["coins"],"achSets":[{"id":"s")" + setFields +
           R"(,"achievements":[{"id":"a","conditions":)" + conditions + "}]}]}";
}

// A set without a record answers false, so tests may ask about sets that Process passed over.
bool Completed(const std::string& set = "s", const std::string& ach = "a") {
    auto it = MissionsSystem::user_->achs_.find(set);
    return it != MissionsSystem::user_->achs_.end() && it->second.completedAchs_.contains(ach);
}

}  // namespace

class MissionsStats : public MissionsFixture {};

TEST_F(MissionsStats, FirstChangeCreatesTheStatAndItsCompanions) {
    Install("{}");
    Apply("coins", StatOp::Add, 5);
    EXPECT_EQ(Value("coins"), 5);
    EXPECT_EQ(Value("coins_per_round"), 0);
    EXPECT_EQ(Value("coins_days"), 1);
    EXPECT_EQ(Value("coins_day_streak"), 1);
    // Day numbers are year * 365 + day of the year, here 739490 + 1 = 739491 for 1 January 2026.
    const std::int64_t today = 2026 * 365 + 1;
    EXPECT_EQ(MissionsSystem::day, today);
    // roundDay_ holds a day number for the stat itself but a round number for the per-round
    // companion.
    EXPECT_EQ(User().stats_.at("coins").roundDay_, today);
    EXPECT_EQ(User().stats_.at("coins_per_round").roundDay_, 0);  // the round number

    Apply("gems", StatOp::Set, 9);  // a Set on a new stat creates it too
    EXPECT_EQ(Value("gems"), 9);
}

TEST_F(MissionsStats, DaysAndStreakFollowTheCalendar) {
    Install("{}");
    Apply("coins", StatOp::Add, 1);
    Apply("coins", StatOp::Add, 1);  // same day
    EXPECT_EQ(Value("coins_days"), 1);
    EXPECT_EQ(Value("coins_day_streak"), 1);
    SetUtc(At(2026, 1, 2, 12));
    Apply("coins", StatOp::Add, 1);
    EXPECT_EQ(Value("coins_days"), 2);
    EXPECT_EQ(Value("coins_day_streak"), 2);
    // 3 January is skipped: the count of days goes on to 3 while the streak falls back to 1.
    // Setting the stat to 0 counts as use of the day all the same.
    SetUtc(At(2026, 1, 4, 1));
    Apply("coins", StatOp::Set, 0);
    EXPECT_EQ(Value("coins"), 0);
    EXPECT_EQ(Value("coins_days"), 3);
    EXPECT_EQ(Value("coins_day_streak"), 1);
}

TEST_F(MissionsStats, PerRoundCompanionRestartsEachRound) {
    Install("{}");
    MissionsSystem::StartRound();
    Apply("coins", StatOp::Add, 4);
    EXPECT_EQ(Value("coins_per_round"), 4);
    Apply("coins", StatOp::Add, 3);
    EXPECT_EQ(Value("coins_per_round"), 7);
    MissionsSystem::StartRound();  // ends the first round, starts the second
    Apply("coins", StatOp::Add, 2);
    // The total runs on over both rounds, 4 + 3 + 2 = 9, while the companion holds the 2 of the
    // second round.
    EXPECT_EQ(Value("coins"), 9);
    EXPECT_EQ(Value("coins_per_round"), 2);
    // A Set writes 5 into the companion as well, neither adding to its 2 nor taking the change
    // from 9 to 5.
    Apply("coins", StatOp::Set, 5);
    EXPECT_EQ(Value("coins_per_round"), 5);
}

TEST_F(MissionsStats, AdditionSaturates) {
    Install("{}");
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    Apply("big", StatOp::Set, kMax - 1);
    // The sum would be kMax + 9, and signed overflow is undefined in C++, so it has to stop at the
    // limit.
    Apply("big", StatOp::Add, 10);
    EXPECT_EQ(Value("big"), kMax);
    Apply("big", StatOp::Set, std::numeric_limits<std::int64_t>::min());
    Apply("big", StatOp::Add, -1);
    EXPECT_EQ(Value("big"), std::numeric_limits<std::int64_t>::min());
}

TEST_F(MissionsStats, CollectionReadsAppliedValues) {
    Install("{}");
    auto& stats = MissionsSystem::Stats();
    stats.Add("coins", 3);
    // Starts at -1 so that the 0 written on a failed lookup can be seen.
    std::int64_t v = -1;
    EXPECT_FALSE(stats.TryGetValue("coins", v));  // queued, not applied
    EXPECT_EQ(v, 0);
    // Indexing throws for a stat not yet applied instead of creating it as a map would.
    EXPECT_THROW(stats["coins"], missions::MissionsError);
    MissionsSystem::ApplyStatMods();
    EXPECT_TRUE(stats.TryGetValue("coins", v));
    EXPECT_EQ(v, 3);
    EXPECT_EQ(stats["coins"], 3);

    // An increment of 0 changes nothing and is dropped, but a Set to 0 has to be queued because it
    // may replace another value, here 3.
    MissionsSystem::IncrementStat("coins", 0);
    EXPECT_TRUE(MissionsSystem::statMods_.empty());
    MissionsSystem::SetStat("coins", 0);
    ASSERT_EQ(MissionsSystem::statMods_.size(), 1u);
    EXPECT_EQ(MissionsSystem::statMods_.front().op_, StatOp::Set);
}

TEST_F(MissionsStats, DateNumbers) {
    SetUtc(At(2024, 12, 31, 23));
    // The date numbers are kept in static fields, so they must be refreshed after the clock is
    // moved.
    MissionsSystem::RefreshDate();
    const auto lastOfLeapYear = MissionsSystem::day;
    SetUtc(At(2025, 1, 1, 1));
    MissionsSystem::RefreshDate();
    EXPECT_EQ(MissionsSystem::day, lastOfLeapYear);  // 2024 * 365 + 366 == 2025 * 365 + 1
    EXPECT_EQ(MissionsSystem::week, 1);
    // The month number goes on over the year's end, from 24300 for December 2024 to 24301, while
    // the week number starts at 1 again.
    EXPECT_EQ(MissionsSystem::month, 2025 * 12 + 1);
    EXPECT_EQ(MissionsSystem::year, 2025);
}

class MissionsProcess : public MissionsFixture {};

TEST_F(MissionsProcess, PlainStatCountsFromFirstLook) {
    Install(OneAch(R"([{"stat":"distance","comparison":"GreaterEqual","value":10}])"));
    // These 40 come before the achievement's first look and become its base. Process then sees 40
    // - 40 = 0, 49 - 40 = 9 and 50 - 40 = 10, and the last one completes it.
    Apply("distance", StatOp::Add, 40);
    MissionsSystem::Process();
    EXPECT_FALSE(Completed());
    Apply("distance", StatOp::Add, 9);
    MissionsSystem::Process();
    EXPECT_FALSE(Completed());
    Apply("distance", StatOp::Add, 1);
    MissionsSystem::Process();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(User().achs_.at("s").completedAchs_.at("a").date_, DateTime::UtcNow());
    // Completion queues "achievements_completed".
    ASSERT_FALSE(MissionsSystem::statMods_.empty());
    EXPECT_EQ(MissionsSystem::statMods_.back().name_, "achievements_completed");
}

TEST_F(MissionsProcess, KnownStatNotYetPresentCountsFromZero) {
    Install(OneAch(R"([{"stat":"coins","comparison":"GreaterEqual","value":10}])"));
    MissionsSystem::Process();
    // The stat does not exist yet, but the stats list names it, so the pass can already store a
    // base of 0. The 10 added next then count in full.
    EXPECT_EQ(User().achs_.at("s").inProgressAchs_.at("a").statBases_.at("coins"), 0);
    Apply("coins", StatOp::Add, 10);
    MissionsSystem::Process();
    EXPECT_TRUE(Completed());
}

TEST_F(MissionsProcess, FailedMultiConditionRestartsEveryCondition) {
    Install(OneAch(R"([{"stat":"coins","comparison":"GreaterEqual","value":5},
                       {"stat":"jumps_per_round","comparison":"GreaterEqual","value":3}])"));
    MissionsSystem::StartRound();
    Apply("coins", StatOp::Add, 2);
    MissionsSystem::Process();  // base of coins: 0 (listed); coins 2 < 5
    Apply("coins", StatOp::Add, 4);
    Apply("jumps", StatOp::Add, 2);
    MissionsSystem::Process();  // coins 6 >= 5 but jumps 2 < 3: both restart
    EXPECT_FALSE(Completed());
    // The restart moves the base of coins up to its present 6 and clears the per-round stat, which
    // has no base to move.
    EXPECT_EQ(User().achs_.at("s").inProgressAchs_.at("a").statBases_.at("coins"), 6);
    EXPECT_EQ(Value("jumps_per_round"), 0);
    Apply("jumps", StatOp::Add, 3);
    MissionsSystem::Process();  // jumps ok now, coins 0 since restart
    EXPECT_FALSE(Completed());
    Apply("coins", StatOp::Add, 5);
    Apply("jumps", StatOp::Add, 3);
    // Both conditions hold in the same pass at last: coins is 11 - 6 = 5 and jumps_per_round is at
    // least 3.
    MissionsSystem::Process();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(Value("jumps_per_round"), 0);  // cleared on completion
}

TEST_F(MissionsProcess, ComparisonsTable) {
    struct Case {
        const char* comparison;
        std::int64_t value;
        bool completes;
    };
    const Case cases[] = {
        {"Equal", 3, true},    {"Equal", 4, false},       {"NotEqual", 4, true}, {"NotEqual", 3, false},
        {"Greater", 2, true},  {"Greater", 3, false},     {"GreaterEqual", 3, true}, {"Less", 4, true},
        {"Less", 3, false},    {"LessEqual", 3, true},    {"LessEqual", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + std::to_string(c.value));
        // Each row needs a fresh user, or the completion of the row before would still stand.
        ResetEngineState();
        Install(OneAch(R"([{"stat":"hits_days","comparison":")" + std::string(c.comparison) +
                       R"(","value":)" + std::to_string(c.value) + "}]"));
        // Creates hits_days, which is then set to 3, so a row asks whether 3 compares with its
        // value as named: 3 > 2 holds, 3 > 3 doesn't.
        Apply("hits", StatOp::Add, 1);
        MissionsSystem::user_->stats_.at("hits_days").value_ = 3;  // a suffixed stat has no base
        MissionsSystem::Process();
        EXPECT_EQ(Completed(), c.completes);
    }
}

TEST_F(MissionsProcess, RankUpGoesStraightToTheHighestReached) {
    auto* host = Create("{}");  // a component to receive the grant
    Install(R"({"ranks":[{"id":"r1","stat":"xp","value":0},{"id":"r2","stat":"xp","value":10},
                         {"id":"r3","stat":"xp","value":20},{"id":"r4","stat":"xp","value":30,"rewardId":"gem","qty":2},
                         {"id":"r5","stat":"xp","value":40}]})");
    EXPECT_EQ(User().rankId_, "r1");
    int notifications = 0;
    // 35 passes the thresholds 10, 20 and 30 in one pass, so the rank moves from r1 to r4 without
    // stopping between.
    Apply("xp", StatOp::Add, 35);
    MissionsSystem::Process();
    EXPECT_EQ(User().rankId_, "r4");
    // Outside a round with no rank-up listener the reward is granted at once.
    ASSERT_EQ(host->granted.size(), 1u);
    EXPECT_EQ(host->granted[0], (std::pair<std::string, int>{"gem", 2}));
    // With a listener present the news goes there. r5 has no title, so the stub carries the
    // default key with its t9n: prefix removed.
    MissionsSystem::onRankUpNotification.Add([&](const MissionsSystem::CompletionStubContainer& stub) {
        ++notifications;
        EXPECT_EQ(stub.id, "r5");
        EXPECT_EQ(stub.title, "rank.r5.title");
    });
    Apply("xp", StatOp::Add, 10);
    MissionsSystem::Process();
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(host->granted.size(), 1u);
}

TEST_F(MissionsProcess, RecurringSetsRestart) {
    Install(R"({"achSets":[{"id":"d","recurs":"Daily","achievements":[{"id":"a","conditions":[{"stat":"x_days","comparison":"GreaterEqual","value":1}]}]},
                           {"id":"w","recurs":"Weekly","achievements":[{"id":"a","conditions":[{"stat":"x_days","comparison":"GreaterEqual","value":1}]}]},
                           {"id":"o","recurs":"OnCompletion","achievements":[{"id":"a","conditions":[{"stat":"x_days","comparison":"GreaterEqual","value":1}]}]}]})");
    SetUtc(At(2024, 12, 31, 10));
    Apply("x", StatOp::Add, 1);
    MissionsSystem::Process();
    EXPECT_TRUE(Completed("d"));
    EXPECT_TRUE(Completed("w"));
    EXPECT_TRUE(Completed("o"));
    // The next pass restarts the OnCompletion set with an empty record, which then completes again.
    const auto firstDate = User().achs_.at("o").completedAchs_.at("a").date_;
    SetUtc(At(2024, 12, 31, 11));
    MissionsSystem::Process();
    EXPECT_TRUE(Completed("o"));
    EXPECT_GT(User().achs_.at("o").completedAchs_.at("a").date_, firstDate);

    // 1 January of the next year has the same day number: the daily set does not restart.
    SetUtc(At(2025, 1, 1, 10));
    MissionsSystem::Process();
    // Both dates give 739126, so the stamp of 31 December still counts as today.
    EXPECT_EQ(User().achs_.at("d").dayWeekMonth_, 2024 * 365 + 366);
    EXPECT_EQ(User().achs_.at("d").completedAchs_.at("a").date_, At(2024, 12, 31, 10));

    // Week 10 of the next year matches a record stamped with week 10: no restart.
    SetUtc(At(2025, 3, 3, 10));  // week 10 of 2025
    MissionsSystem::Process();
    const auto stamped = User().achs_.at("w").completedAchs_.at("a").date_;
    SetUtc(At(2026, 3, 3, 10));  // week 10 of 2026
    ASSERT_EQ(DateTime::UtcNow().WeekOfYear(), 10);
    MissionsSystem::Process();
    EXPECT_EQ(User().achs_.at("w").completedAchs_.at("a").date_, stamped);
}

TEST_F(MissionsProcess, SetWindowAndLimits) {
    Install(R"({"achSets":[{"id":"late","starts":"2030-01-01T00:00:00Z","achievements":[{"id":"a","conditions":[]}]},
                           {"id":"bad","ends":"junk","achievements":[{"id":"a","conditions":[]}]},
                           {"id":"lim","number-active":1,"achievements":[{"id":"a","conditions":[]},{"id":"b","conditions":[]}]},
                           {"id":"now","achievements":[{"id":"a"}]}]})");
    MissionsSystem::Process();
    EXPECT_FALSE(MissionsSystem::user_->achs_.contains("late"));
    // An unreadable ends is read as the minimum date, so this window closed long ago.
    EXPECT_FALSE(MissionsSystem::user_->achs_.contains("bad"));
    EXPECT_TRUE(Completed("now"));  // no conditions: completes at once
    // A limited set evaluates what missions_ lists; while the list is empty, even achievements
    // without conditions stay open.
    EXPECT_FALSE(Completed("lim", "a"));
    User().achs_.at("lim").missions_ = {"b"};
    MissionsSystem::Process();
    EXPECT_TRUE(Completed("lim", "b"));
    EXPECT_FALSE(Completed("lim", "a"));
}

TEST_F(MissionsProcess, MissionAnnouncementsFollowTheRound) {
    Install(OneAch(R"([{"stat":"coins","comparison":"GreaterEqual","value":10}])", R"(,"recurs":"OnCompletion")"));
    std::vector<std::string> seen;
    MissionsSystem::onMissionComplete.Add([&](const auto& s) { seen.push_back("complete:" + s.title); });
    MissionsSystem::onMissionCompleteToastie.Add([&](const auto& s) { seen.push_back("toast"); });
    MissionsSystem::Process();  // the achievement first looks at "coins": it counts from 0
    MissionsSystem::StartRound();
    Apply("coins", StatOp::Add, 10);
    MissionsSystem::Process();
    EXPECT_EQ(seen, (std::vector<std::string>{"complete:ach.a.title", "toast"}));
    // During the round the completion is announced and then also held back, for the notification
    // that EndRound sends.
    EXPECT_EQ(MissionsSystem::pendingMissionCompletes.size(), 1u);
    seen.clear();
    MissionsSystem::onMissionCompleteNotification.Add([&](const auto& s) { seen.push_back("notify"); });
    MissionsSystem::EndRound();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "notify");
    EXPECT_TRUE(MissionsSystem::pendingMissionCompletes.empty());
}

TEST_F(MissionsProcess, StubTextsAndRewardsForTheCurrentRank) {
    auto* host = Create("{}");
    Install(R"({"ranks":[{"id":"r1"},{"id":"r2","multiplier":2}],
                "achSets":[{"id":"s","achievements":[{"id":"a","title":"Fly {0} m","desc":"t9n:ach.fly",
                  "conditions":[{"stat":"d","comparison":"GreaterEqual","value":[500,900]}],"reward":{"rewardId":"coins","qty":30}}]}]})");
    const auto& ach = MissionsSystem::config_->achSets_[0].achievements_[0];
    auto stub = MissionsSystem::CreateMissionCompletion(ach);
    // {0} takes the first of the listed values, 500, and the t9n: prefix is dropped from the
    // description.
    EXPECT_EQ(stub.title, "Fly 500 m");
    EXPECT_EQ(stub.desc, "ach.fly");
    User().rankId_ = "r2";  // the rank when the reward is collected decides
    stub.onComplete();
    ASSERT_EQ(host->granted.size(), 1u);
    // 30 times the multiplier 2 of r2; r1 would have given 30.
    EXPECT_EQ(host->granted[0], (std::pair<std::string, int>{"coins", 60}));
}

TEST_F(MissionsProcess, StaleMissionsAreCancelledWhenRewardSetsAreOn) {
    Install(R"({"rewardSets":[{"id":"daily","rewards":[]}],
                "achSets":[{"id":"lim","number-active":2,"achievements":[
                  {"id":"a","conditions":[{"stat":"x","value":99}]},{"id":"b","conditions":[{"stat":"x","value":99}]}]}]})");
    MissionsSystem::Process();
    User().achs_.at("lim").missions_ = {"a", "b"};
    User().lastAssignedMissions_ = DateTime::UtcNow();
    User().rewardOfferedStr = "daily";
    EXPECT_EQ(MissionsSystem::GetAssignedMissionsRemaining(), 2);
    // A full day after the assignment the missions are out of date, and the next pass cancels
    // them: they count as completed and leave the list.
    SetUtc(DateTime{DateTime::UtcNow().ticks + DateTime::TicksPerDay});
    MissionsSystem::Process();
    EXPECT_EQ(MissionsSystem::GetAssignedMissionsRemaining(), 0);
    EXPECT_TRUE(User().achs_.at("lim").missions_.empty());
    EXPECT_TRUE(Completed("lim", "a"));
    EXPECT_EQ(User().rewardOfferedStr, "daily");  // not earned
    EXPECT_EQ(User().rewardOwedStr, "");
    EXPECT_TRUE(MissionsSystem::bSavingRequired);
}

TEST_F(MissionsProcess, FinishingTheLastMissionMakesTheOfferOwed) {
    Install(R"({"rewardSets":[{"id":"daily","rewards":[]}],
                "achSets":[{"id":"lim","number-active":1,"achievements":[{"id":"a","conditions":[{"stat":"x_days","value":1}]}]}]})");
    MissionsSystem::Process();
    User().achs_.at("lim").missions_ = {"a"};
    User().lastAssignedMissions_ = DateTime::UtcNow();
    User().rewardOfferedStr = "daily";
    int owed = 0;
    MissionsSystem::onRewardOwed = [&] { ++owed; };
    // The change creates x_days with 1, which meets the condition by the default Equal. With the
    // single mission done, the same pass moves the offer to owed.
    Apply("x", StatOp::Add, 1);
    MissionsSystem::Process();
    EXPECT_EQ(owed, 1);
    EXPECT_EQ(User().rewardOwedStr, "daily");
    EXPECT_EQ(User().rewardOfferedStr, "");
    EXPECT_EQ(User().lastProcessed_, DateTime::UtcNow());
}
