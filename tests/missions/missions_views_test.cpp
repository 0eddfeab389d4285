/*
 * Checks what the engine tells a user interface: rank and achievement stubs passed to callbacks,
 * and announcements sent to listeners. The stub tests install a configuration, set the user's
 * record directly and gather what the callbacks receive. The announcement test also needs a host
 * component to receive granted rewards. Its steps build on each other, because listeners, held
 * announcements and the round state carry over from one to the next.
 */
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

class MissionsViews : public MissionsFixture {};

namespace {

// The -1 defaults are values that no case expects from a known rank, so an index of -1 means that
// the callback was not called.
struct RankStub {
    int index = -1;
    std::string name;
    float progress = -1;
    std::int64_t value = -1;
    std::int64_t valueToNext = -1;
};

RankStub ReadRankStub() {
    RankStub s;
    // The callback has to run before CreateRankStub returns, because the filled stub is returned
    // straight after it.
    MissionsSystem::CreateRankStub([&](int i, const std::string& name, const std::string&, float p, std::int64_t v, std::int64_t n) {
        s = {i, name, p, v, n};
    });
    return s;
}

}  // namespace

TEST_F(MissionsViews, RankStubReportsProgressToTheNextRank) {
    Install(R"({"ranks":[{"id":"r0","stat":"xp","value":0},{"id":"r1","stat":"xp","value":100,"title":"Pilot"},
                         {"id":"r2","stat":"xp","value":300},{"id":"r3","stat":"xp","value":300}]})");
    struct Case {
        const char* rank;
        std::optional<std::int64_t> xp;
        int index;
        float progress;
        std::int64_t value, valueToNext;
    };
    // With 150 xp, r1 begins at 100 and r2 at 300, so 50 of 200 is done: 0.25. A missing stat
    // gives 0 and not 0 - 100. At r2 the 400 xp are 100 past its start, but r3 also begins at 300,
    // which leaves a span of 0. The last rank is complete by definition.
    const Case cases[] = {
        {"r1", 150, 1, 0.25f, 50, 200},
        {"r1", std::nullopt, 1, 0.0f, 0, 200},  // the stat is missing
        {"r2", 400, 2, 0.0f, 100, 0},           // the next rank needs no more: no division by zero
        {"r3", 400, 3, 1.0f, 0, 0},             // the last rank
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        User().rankId_ = c.rank;
        // Removes the value of the case before, or the missing-stat case would still see 150.
        User().stats_.erase("xp");
        if (c.xp) User().stats_["xp"].value_ = *c.xp;
        const RankStub s = ReadRankStub();
        EXPECT_EQ(s.index, c.index);
        EXPECT_FLOAT_EQ(s.progress, c.progress);
        EXPECT_EQ(s.value, c.value);
        EXPECT_EQ(s.valueToNext, c.valueToNext);
    }
    User().rankId_ = "r1";
    EXPECT_EQ(ReadRankStub().name, "Pilot");
    // No rank matches this id, so no stub is made and the index keeps its default. The id stays
    // set for the listing below, which counts all four ranks.
    User().rankId_ = "unknown";
    EXPECT_EQ(ReadRankStub().index, -1);

    int listed = -1;
    std::vector<std::string> names;
    MissionsSystem::CreateOtherRankStubs([&](int n) { listed = n; },
                                         [&](int i, const std::string& name, const std::string&, std::int64_t v, const std::string&, std::int64_t) {
                                             names.push_back(std::to_string(i) + name + ":" + std::to_string(v));
                                         });
    EXPECT_EQ(listed, 4);
    // A rank without a title gets a name built from its id; "r0" gives "rank.r0.title".
    EXPECT_EQ(names.front(), "0rank.r0.title:0");
    EXPECT_EQ(names.back(), "3rank.r3.title:300");
}

TEST_F(MissionsViews, AchievementStubsListProgressInScanOrder) {
    Install(R"({"stats":["d","k"],"achSets":[
        {"id":"s","achievements":[
          {"id":"done","conditions":[{"stat":"d","comparison":"GreaterEqual","value":1}]},
          {"id":"fresh","title":"Fly {0}","conditions":[{"stat":"d","comparison":"GreaterEqual","value":10}],"rewards":[{"rewardId":"coins","qty":3}]},
          {"id":"half","conditions":[{"stat":"d","comparison":"GreaterEqual","value":10},{"stat":"k","comparison":"Equal","value":0},
                                      {"stat":"d_per_round","comparison":"GreaterEqual","value":1},{"stat":"k","comparison":"GreaterEqual","value":0}]},
          {"id":"unshipped","conditions":[{"stat":"z_days","comparison":"GreaterEqual","value":1}]}]},
        {"id":"lim","number-active":1,"achievements":[{"id":"m","conditions":[{"stat":"d","comparison":"GreaterEqual","value":10}]},
                                                      {"id":"n","conditions":[{"stat":"d","comparison":"GreaterEqual","value":10}]}]},
        {"id":"past","ends":"2020-01-01T00:00:00Z","achievements":[{"id":"old"}]}]})");
    // Makes "d" and "k" the known stats. "z_days" is not covered by them, so its achievement stays
    // hidden although it is in progress and its value of 5 is enough. "half" is still listed with
    // its "d_per_round" condition.
    MissionsSystem::shippedStats = MissionsSystem::config_->stats_;
    auto& s = User().achs_["s"];
    s.completedAchs_["done"].date_ = DateTime::UtcNow();
    s.inProgressAchs_["half"].statBases_ = {{"d", 0}, {"k", 0}};
    s.inProgressAchs_["unshipped"];
    User().achs_["lim"].missions_ = {"m"};
    // Progress counts from the base: (25 - 5) / 10 = 2. The set allows one active mission, and "n"
    // is not among the user's missions.
    User().achs_["lim"].inProgressAchs_["m"].statBases_ = {{"d", 5}};
    User().stats_["d"].value_ = 25;
    User().stats_["k"].value_ = 0;
    User().stats_["d_per_round"].value_ = 5;
    User().stats_["z_days"].value_ = 5;

    std::vector<std::string> order;
    std::map<std::string, float> ratios;
    int listed = -1;
    MissionsSystem::CreateAchievementStubs(
        [&](int n) {
            listed = n;
            // Records where the count arrives among the stubs, since the order of calls is part of
            // what is checked.
            order.push_back("list");
        },
        [&](const std::string& id, const std::string& name, const std::string&, float ratio, const std::vector<std::string>& rewards,
            const std::vector<int>& qtys, const std::string&) {
            order.push_back(id);
            ratios[id] = ratio;
            if (id == "fresh") {
                // The placeholder {0} takes the target value of the condition, 10.
                EXPECT_EQ(name, "Fly 10");
                EXPECT_EQ(rewards, std::vector<std::string>{"coins"});
                EXPECT_EQ(qtys, std::vector<int>{3});
            }
        });
    // The not-started one comes during the scan, before the count that leaves it out.
    EXPECT_EQ(order, (std::vector<std::string>{"fresh", "list", "done", "half", "m"}));
    // Counts "done", "half" and "m". "fresh" was reported before the count, "unshipped" and "n"
    // are left out, and the set "past" ended in 2020 while the test clock stands in 2026.
    EXPECT_EQ(listed, 3);
    EXPECT_FLOAT_EQ(ratios["done"], 1.0f);
    EXPECT_FLOAT_EQ(ratios["fresh"], 0.0f);
    // d 25/10 = 2.5 (not capped), k == 0 gives 1, per-round 0, k >= 0 with a zero target 0.
    EXPECT_FLOAT_EQ(ratios["half"], (2.5f + 1.0f + 0.0f + 0.0f) / 4);
    EXPECT_FLOAT_EQ(ratios["m"], 2.0f);  // counted from its base of 5
}

TEST_F(MissionsViews, AnnouncementsReachTheirListenersByRoundState) {
    // The host comes first, because creating it sets up its own configuration, which Install then
    // replaces along with the user. Without a host there would be nobody to record the granted
    // reward.
    auto* host = Create("{}");
    Install(R"({"ranks":[{"id":"r0"},{"id":"r1","stat":"xp","value":10,"rewardId":"gem","qty":2}]})");
    const auto& rank = MissionsSystem::config_->ranks_[1];
    std::vector<std::string> seen;
    // Notes the listener and the id, so one list shows both who was called and in which order.
    auto record = [&](const char* what) { return [&seen, what](const MissionsSystem::CompletionStubContainer& s) { seen.push_back(std::string(what) + ":" + s.id); }; };

    // Outside a round with no rank-up listener: the reward is granted at once.
    MissionsSystem::RankUp(MissionsSystem::CreateRankCompletion(rank));
    EXPECT_EQ(host->granted, (std::vector<std::pair<std::string, int>>{{"gem", 2}}));

    // In a round: held until the round ends with a listener.
    MissionsSystem::StartRound();
    MissionsSystem::RankUp(MissionsSystem::CreateRankCompletion(rank));
    EXPECT_EQ(MissionsSystem::pendingRankUps.size(), 1u);
    // Added while the rank-up is held, so the end of the round finds a listener and does not grant
    // the reward itself.
    MissionsSystem::onRankUpNotification.Add(record("rank"));
    MissionsSystem::EndRound();
    EXPECT_EQ(seen, std::vector<std::string>{"rank:r1"});
    EXPECT_TRUE(MissionsSystem::pendingRankUps.empty());
    EXPECT_EQ(host->granted.size(), 1u);  // a listener collects it, not the engine

    // A mission outside a round with no notification listener waits for a round that finds one.
    seen.clear();
    MissionsSystem::onMissionComplete.Add(record("complete"));
    MissionsSystem::CompletionStubContainer stub{"m", "t", "d", "", nullptr};
    // Two events are involved: onMissionComplete fires at once, while the notification has no
    // listener yet and is held.
    MissionsSystem::MissionComplete(stub);
    EXPECT_EQ(seen, std::vector<std::string>{"complete:m"});
    MissionsSystem::StartRound();
    MissionsSystem::EndRound();  // nobody to tell yet
    EXPECT_EQ(MissionsSystem::pendingMissionCompletes.size(), 1u);
    MissionsSystem::onMissionCompleteNotification.Add(record("notify"));
    MissionsSystem::StartRound();
    // The round begun just above is still active, so this call ends it and a new round is active
    // afterwards. Delivery raises only the notification and not "complete:m" again.
    MissionsSystem::StartRound();  // ends the round first, delivering what was held
    EXPECT_EQ(seen, (std::vector<std::string>{"complete:m", "notify:m"}));
    MissionsSystem::MissionComplete(stub);  // in a round: the toast, held for the end
    MissionsSystem::CancelRound();
    // Cancelling delivers nothing even though a listener exists. The count of 1 also shows that
    // the earlier entry was removed on delivery, or there would be two.
    EXPECT_EQ(MissionsSystem::pendingMissionCompletes.size(), 1u);
}
