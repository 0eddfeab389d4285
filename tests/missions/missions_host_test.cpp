// What a host game without the rest of the framework relies on: progress saved without the
// application object, rewards kept until a component can pay them, and a configuration that
// does not read reported through Allowed() and the log.
#include "foundation/global.h"
#include "missions/missions_progress_store.h"
#include "platform/core/log.h"
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

class MissionsHost : public MissionsFixture {
protected:
    // The stat as the progress file on disk holds it (the record in memory is put back after).
    std::optional<std::int64_t> SavedValue(const std::string& stat) {
        auto inMemory = MissionsSystem::user_;
        std::optional<std::int64_t> value;
        if (missions::LoadProgressFile()) {
            auto it = MissionsSystem::user_->stats_.find(stat);
            if (it != MissionsSystem::user_->stats_.end()) value = it->second.value_;
        }
        MissionsSystem::user_ = inMemory;
        return value;
    }
};

TEST_F(MissionsHost, SavesEveryChangeWithoutTheApplicationObject) {
    // The writes complete through the main waiters, which only the engine polls here.
    Persist::UseWaiters(nullptr);
    ASSERT_FALSE(Global::instance);
    Create(R"({"stats":["coins"]})");
    for (int value : {5, 9, 14}) {
        MissionsSystem::SetStat("coins", value);
        MissionsSystem::ApplyStatMods();
        MissionsSystem::Save();
        engine_.Step(1);  // the frame driver writes
        pool_.WaitForIdle();
        engine_.Step(1);  // the write's completion is handed back
        EXPECT_EQ(SavedValue("coins"), value);
    }
    EXPECT_FALSE(Persist::IsWriteInFlight(missions::ProgressFileBase() + ".dat"));
    Persist::UseWaiters(&waiters_);
}

TEST_F(MissionsHost, RewardsWaitForAComponentThatCanPay) {
    const std::string json = R"({"ranks":[{"id":"rookie"},{"id":"ace","rewardId":"gems","qty":3}],
                                "rewardSets":[{"id":"daily","rewards":[{"rewardId":"coins","qty":50}]}]})";
    TestHost* host = Create(json);
    User().rewardOwedStr = "daily";
    engine_->Destroy(host);
    engine_.Step(1);
    ASSERT_EQ(MissionsSystem::instance, nullptr);

    // Nobody to pay: the owed set and the rank reward are kept.
    EXPECT_FALSE(MissionsSystem::AwardOwedReward());
    EXPECT_TRUE(MissionsSystem::RewardOwed());
    MissionsSystem::RankUp(MissionsSystem::CreateRankCompletion(MissionsSystem::config_->ranks_.at(1)));
    ASSERT_EQ(MissionsSystem::pendingRankUps.size(), 1u);

    // A component again (one that keeps the state already installed) pays both.
    TestHost::configText.reset();
    auto* payer = engine_->CreateObject("Payer")->AddComponent<TestHost>();
    ASSERT_EQ(MissionsSystem::instance, payer);
    EXPECT_TRUE(MissionsSystem::AwardOwedReward());
    EXPECT_FALSE(MissionsSystem::RewardOwed());
    MissionsSystem::onRankUpNotification.Add([](const MissionsSystem::CompletionStubContainer& stub) { stub.onComplete(); });
    MissionsSystem::DoPendingRankUps();
    EXPECT_EQ(payer->granted, (std::vector<std::pair<std::string, int>>{{"coins", 50}, {"gems", 3}}));
}

TEST_F(MissionsHost, ConfigurationThatDoesNotReadIsReported) {
    struct Case {
        std::optional<std::string> text;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "\"missions.json\" is missing"},
        {"[1, 2]", "not a JSON object"},
        {R"({"ranks":[{"id":"a"}],"achSets":[{"id":"s","recurs":"Hourly"}]})", "recurs"},
        {R"({"ranks":[{"id":"a","value":"ten"}]})", "value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        ResetEngineState();
        platform::LogCapture log;
        TestHost::configText = c.text;
        engine_->CreateObject("Missions")->AddComponent<TestHost>();
        EXPECT_FALSE(MissionsSystem::Allowed());
        EXPECT_TRUE(log.Contains(c.logged));
        // All or nothing: nothing of a failed read is in force.
        if (MissionsSystem::config_) {
            EXPECT_TRUE(MissionsSystem::config_->ranks_.empty());
        }
    }
    ResetEngineState();
    TestHost::configText = R"({"ranks":[{"id":"a"}]})";
    engine_->CreateObject("Missions")->AddComponent<TestHost>();
    EXPECT_TRUE(MissionsSystem::Allowed());
}
