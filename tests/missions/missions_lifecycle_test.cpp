#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/global.h"
#include "platform/resources/resources.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "missions_test_support.h"

using namespace missions_test;
using StatOp = MissionsSystem::StatOp;

class MissionsLifecycle : public MissionsFixture {};

TEST_F(MissionsLifecycle, CreationInstallsConfigurationRecordAndFirstPass) {
    Create(R"({"ranks":[{"id":"rookie"},{"id":"ace"}],"stats":["coins"]})");
    ASSERT_TRUE(MissionsSystem::config_);
    EXPECT_TRUE(MissionsSystem::Allowed());
    EXPECT_EQ(MissionsSystem::shippedStats, std::vector<std::string>{"coins"});
    ASSERT_TRUE(MissionsSystem::user_);
    EXPECT_EQ(User().rankId_, "rookie");
    EXPECT_EQ(User().lastProcessed_, DateTime::UtcNow());
    ASSERT_EQ(MissionsSystem::statMods_.size(), 1u);
    EXPECT_EQ(MissionsSystem::statMods_.front().name_, "logged_in");
    // The stats view shares the record's map.
    User().stats_["coins"].value_ = 12;
    EXPECT_EQ(MissionsSystem::Stats()["coins"], 12);
}

TEST_F(MissionsLifecycle, MissingConfigurationLeavesTheEngineStopped) {
    platform::LogCapture log;
    TestHost::configText.reset();
    engine_->CreateObject("Missions")->AddComponent<TestHost>();
    EXPECT_FALSE(MissionsSystem::config_);
    EXPECT_FALSE(MissionsSystem::user_);
    EXPECT_TRUE(log.Contains("missions.json"));
    engine_.Step(20);  // the frame driver does nothing
    EXPECT_FALSE(MissionsSystem::roundActive());
}

TEST_F(MissionsLifecycle, QueuedChangesWaitFourSecondsAfterThePass) {
    Create("{}");
    engine_.Step(15);  // 3.75 s
    EXPECT_FALSE(User().stats_.contains("logged_in"));
    engine_.Step(1);  // 4 s
    ASSERT_TRUE(User().stats_.contains("logged_in"));
    EXPECT_EQ(Value("logged_in"), 1);
    EXPECT_TRUE(MissionsSystem::statMods_.empty());
}

TEST_F(MissionsLifecycle, ClockSetBackDoesNotHoldChangesBack) {
    Create("{}");
    SetUtc(At(2025, 6, 1));  // a year before the creation's pass
    engine_.Step(1);
    ASSERT_TRUE(User().stats_.contains("logged_in"));
    EXPECT_EQ(User().lastProcessed_, DateTime::UtcNow());
}

TEST_F(MissionsLifecycle, ProgressiveCycleRunsInGameTimeDuringARound) {
    auto* host = Create("{}");
    MissionsSystem::StartRound();
    host->progressiveReports = {{"distance", 5}};
    engine_.StepSeconds(3);  // one cycle, at 2.75 s; the first report only sets the start
    EXPECT_EQ(host->progressiveCycles, 1);
    EXPECT_FALSE(User().stats_.contains("distance"));
    host->progressiveReports = {{"distance", 8}};
    engine_.StepSeconds(3);
    EXPECT_EQ(host->progressiveCycles, 2);
    EXPECT_EQ(Value("distance"), 8);
    EXPECT_EQ(Value("distance_per_round"), 8);

    // While the time scale is 0 the cycle stands still; queued changes apply after 4 s of UTC.
    platform::Time::SetTimeScale(0);
    MissionsSystem::IncrementStat("coins", 2);
    engine_.StepSeconds(5);
    EXPECT_EQ(host->progressiveCycles, 2);
    EXPECT_EQ(Value("coins"), 2);
    platform::Time::SetTimeScale(1);

    // A stat reported once in a round adds nothing.
    MissionsSystem::EndRound();
    MissionsSystem::StartRound();
    host->progressiveReports = {{"once", 100}};
    engine_.StepSeconds(3);
    host->progressiveReports = {};
    engine_.StepSeconds(3);
    EXPECT_EQ(host->progressiveCycles, 4);
    EXPECT_FALSE(User().stats_.contains("once"));
}

TEST_F(MissionsLifecycle, RoundsCountAndDeliverPendingAnnouncements) {
    auto* host = Create(R"({"achSets":[{"id":"s","achievements":[{"id":"a","conditions":[{"stat":"rounds","comparison":"GreaterEqual","value":1}]}]}]})");
    MissionsSystem::StartRound();
    EXPECT_TRUE(MissionsSystem::roundActive());
    EXPECT_EQ(User().round_, 1);
    EXPECT_FALSE(MissionsSystem::bSavingRequired);  // starting does not mark the record
    int notified = 0;
    MissionsSystem::onMissionCompleteNotification.Add([&](const auto&) { ++notified; });
    MissionsSystem::StartRound();  // ends the first round first
    EXPECT_EQ(host->endRounds, 1);
    EXPECT_EQ(host->sessionStats, 1);
    EXPECT_EQ(host->startRounds, 2);
    EXPECT_EQ(Value("rounds"), 1);
    EXPECT_EQ(Value("rounds_per_round"), 1);  // applied while the round was still active
    EXPECT_EQ(User().round_, 2);
    EXPECT_TRUE(MissionsSystem::bSavingRequired);

    // "rounds" first looked at when it was 1: counts from there, so completes at 2 rounds more.
    MissionsSystem::EndRound();
    EXPECT_FALSE(MissionsSystem::roundActive());
    MissionsSystem::EndRound();  // nothing without a round
    EXPECT_EQ(Value("rounds"), 2);

    // CancelRound ends the host's round but keeps it active; the next EndRound counts it.
    MissionsSystem::StartRound();
    MissionsSystem::CancelRound();
    EXPECT_TRUE(MissionsSystem::roundActive());
    EXPECT_EQ(host->endRounds, 3);
    MissionsSystem::EndRound();
    EXPECT_EQ(Value("rounds"), 3);
    EXPECT_GE(notified, 1);
    EXPECT_TRUE(MissionsSystem::pendingMissionCompletes.empty());
}

TEST_F(MissionsLifecycle, ReplacementWaitsForAQuietFrame) {
    Create(R"({"stats":["old"]})");
    auto next = std::make_shared<MissionsSystem::Config>();
    auto third = std::make_shared<MissionsSystem::Config>();
    int changed = 0;
    MissionsSystem::onChangedMissionsConfig = [&] { ++changed; };
    MissionsSystem::IncrementStat("burst", 1);
    engine_.Step(15);  // 3.75 s: the queued changes are not due yet
    MissionsSystem::PushNextConfig(next);
    engine_.Step(1);  // 4 s: the changes are due and applied; the swap waits
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(Value("burst"), 1);
    engine_.Step(1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(MissionsSystem::config_, next);
    EXPECT_FALSE(MissionsSystem::nextConfig);

    // Changes queued but not yet due do not hold a swap back.
    MissionsSystem::IncrementStat("burst", 1);
    MissionsSystem::PushNextConfig(third);
    engine_.Step(1);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(MissionsSystem::config_, third);
    EXPECT_EQ(Value("burst"), 1);
}

TEST_F(MissionsLifecycle, MainThreadQueueRunsOneActionPerFrame) {
    Create("{}");
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            {
                std::lock_guard lock(MissionsSystem::UpdateOnMainThreadActionsLock);
                MissionsSystem::UpdateOnMainThreadActions.push_back([&ran, i] { ran.push_back(i); });
            }
            MissionsSystem::semRequest.Release();
        }
    });
    worker.join();
    engine_.Step(1);
    EXPECT_EQ(ran, std::vector<int>{0});
    engine_.Step(2);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    // A failing action releases the lock and skips the rest of the frame's steps.
    {
        std::lock_guard lock(MissionsSystem::UpdateOnMainThreadActionsLock);
        MissionsSystem::UpdateOnMainThreadActions.push_back([] { throw std::runtime_error("boom"); });
    }
    MissionsSystem::semRequest.Release();
    MissionsSystem::Save();
    platform::LogCapture log;
    engine_.Step(1);
    EXPECT_TRUE(log.Contains("boom"));
    EXPECT_TRUE(MissionsSystem::bSavingRequired);  // the write step was skipped
    engine_.Step(1);
    EXPECT_FALSE(MissionsSystem::bSavingRequired);
}

TEST_F(MissionsLifecycle, FrameDriverFinalisesGrants) {
    struct Finalising : TestHost {
        int finalised = 0;
        void GrantDigitalProductFinalize() override { ++finalised; }
    };
    TestHost::configText = "{}";
    auto* host = engine_->CreateObject("Missions")->AddComponent<Finalising>();
    MissionsSystem::needsGrantDigitalProductItemFinalize = true;
    engine_.Step(1);
    EXPECT_EQ(host->finalised, 1);
    EXPECT_FALSE(MissionsSystem::needsGrantDigitalProductItemFinalize);
    engine_.Step(1);
    EXPECT_EQ(host->finalised, 1);
}

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A host that keeps the engine's own creation (the packaged configuration).
class PackagedHost : public MissionsSystem {};

}  // namespace

TEST_F(MissionsLifecycle, CreationReadsThePackagedConfiguration) {
    DataFolder assets;
    platform::Resources::SetRoot(assets.path());
    Global::ResetStaticsForTests();
    WriteFile(std::filesystem::path(assets.path()) / "ResourceRoot.txt", "Game\n");

    // "missions.json" itself, else the name without its extension.
    EXPECT_FALSE(MissionsSystem::LoadResourceJson("missions.json"));
    WriteFile(std::filesystem::path(assets.path()) / "Game" / "missions.txt", R"({"stats":["bare"]})");
    EXPECT_EQ(MissionsSystem::LoadResourceJson("missions.json"), R"({"stats":["bare"]})");
    WriteFile(std::filesystem::path(assets.path()) / "Game" / "missions.json", R"({"ranks":[{"id":"cadet"}],"stats":["coins"]})");
    EXPECT_EQ(MissionsSystem::LoadResourceJson("missions.json"), R"({"ranks":[{"id":"cadet"}],"stats":["coins"]})");

    engine_->CreateObject("Missions")->AddComponent<PackagedHost>();
    ASSERT_TRUE(MissionsSystem::config_);
    EXPECT_EQ(MissionsSystem::shippedStats, std::vector<std::string>{"coins"});
    EXPECT_EQ(User().rankId_, "cadet");

    platform::Resources::SetRoot({});
    Global::ResetStaticsForTests();
}
