// Shared fixture of the missions engine tests: a test engine with scripted clocks and a clean
// class-level state.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/persist.h"
#include "foundation/quibix_io.h"
#include "foundation/translation.h"
#include "services/cloud_config.h"
#include "foundation/waiters.h"
#include "missions/missions_config.h"
#include "missions/missions_system.h"
#include "missions/missions_user.h"
#include "platform/core/scene_object.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"

namespace missions_test {

using missions::DateTime;
using missions::MissionsSystem;

// A host that takes its configuration text from the test and records what it is asked to do.
class TestHost : public MissionsSystem {
public:
    static inline std::optional<std::string> configText;
    std::vector<std::pair<std::string, int>> granted;
    std::vector<std::pair<std::string, int>> progressiveReports;  // reported at each cycle
    int progressiveCycles = 0;
    int startRounds = 0;
    int endRounds = 0;
    int sessionStats = 0;

    void OnCreate() override { CreateWith(configText); }
    void GrantDigitalProduct(const std::string& product, int quantity) override { granted.emplace_back(product, quantity); }
    bool ApplyProgressiveStats() override {
        ++progressiveCycles;
        bool changed = false;
        for (const auto& [stat, value] : progressiveReports) changed |= UpdateProgressiveStat(stat, value);
        return changed;
    }
    void _StartRound() override { ++startRounds; }
    void _EndRound() override { ++endRounds; }
    bool ApplySessionStats() override {
        ++sessionStats;
        return false;
    }
};

// A fresh data folder under the system's temporary folder, removed with its content.
class DataFolder {
public:
    DataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tr-missions-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~DataFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class MissionsFixture : public ::testing::Test {
protected:
    MissionsFixture() : engine_(0.25, 1'767'225'600'000'000LL) {  // 2026-01-01T00:00:00Z, frames of 0.25 s
        ResetEngineState();
        Translation::ResetForTests();
        Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); },
                                             [](const std::string&, std::function<void(std::optional<std::string>)> done) { done(std::nullopt); });
        QuibixIO::SetPersistentDataPath(data_.path());
        Persist::UseWorkerPool(&pool_);
        Persist::UseWaiters(&waiters_);
    }
    ~MissionsFixture() override {
        FinishWrites();
        Persist::UseWorkerPool(nullptr);
        Persist::UseWaiters(nullptr);
        QuibixIO::SetPersistentDataPath("");
        MissionsSystem::ResetState();
        Translation::SetPatchSourcesForTests(nullptr, nullptr);
        Translation::ResetForTests();
        TestHost::configText.reset();
    }

    // The engine's class-level state as at first use, with the remote check offline (it finds no
    // master configuration unless a test says otherwise).
    static void ResetEngineState() {
        MissionsSystem::ResetState();
        MissionsSystem::patchServices.getCurrentConfig = [](MissionsSystem::MasterConfigCallback done) { done(nullptr); };
    }

    // Lets every background write of the progress file finish and hands it back.
    void FinishWrites() {
        Persist::FinishPendingWrites();
        pool_.WaitForIdle();
        waiters_.Poll();
    }
    std::string DataFile(const std::string& name) const { return data_.path() + "/" + name; }

    void SetUtc(DateTime t) { engine_.SetUtcMicros((t.ticks - DateTime::UnixEpochTicks) / 10); }
    static DateTime At(int y, int mo, int d, int h = 0) { return DateTime::FromParts(y, mo, d, h).value(); }

    // Installs a configuration and a new record without a component.
    void Install(const std::string& json) {
        auto config = std::make_shared<MissionsSystem::Config>();
        MissionsSystem::config_ = config;
        ASSERT_TRUE(config->Setup(json));
        MissionsSystem::user_ = MissionsSystem::NewUser();
        MissionsSystem::statsCollection_ = std::make_shared<missions::StatsCollection>(
            std::shared_ptr<std::map<std::string, MissionsSystem::UserStat>>(MissionsSystem::user_,
                                                                             &MissionsSystem::user_->stats_));
    }
    TestHost* Create(const std::string& json) {
        TestHost::configText = json;
        return engine_->CreateObject("Missions")->AddComponent<TestHost>();
    }

    // Queues and applies one change now.
    static void Apply(const std::string& name, MissionsSystem::StatOp op, std::int64_t amount) {
        MissionsSystem::AddStatMod(name, op, amount);
        MissionsSystem::ApplyStatMods();
    }
    static std::int64_t Value(const std::string& name) { return MissionsSystem::user_->stats_.at(name).value_; }
    static MissionsSystem::User& User() { return *MissionsSystem::user_; }

    DataFolder data_;
    platform::WorkerPool pool_{1};
    Waiters waiters_;
    platform::testing::TestEngine engine_;
};

}  // namespace missions_test
