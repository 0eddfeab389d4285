// The missions engine's lifecycle: creation, the per-frame driver, rounds, progressive stats,
// the main-thread action queue and writing the progress record.
#include "missions/missions_system.h"

#include <exception>

#include "foundation/global.h"
#include "foundation/waiters.h"
#include "missions/missions_config.h"
#include "missions/missions_error.h"
#include "missions/missions_progress_store.h"
#include "missions/missions_user.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "services/download_cache.h"

namespace missions {

namespace {

constexpr double kProgressiveInterval = 2.5;                   // game-time seconds
constexpr std::int64_t kStatModInterval = 4 * DateTime::TicksPerSecond;  // UTC

// Queued changes are due 4 s of UTC after the last pass; a last pass in the future (the clock
// was set back) does not hold them back.
bool StatModsDue() {
    const std::int64_t elapsed = DateTime::UtcNow().ticks - MissionsSystem::user_->lastProcessed_.ticks;
    return elapsed >= kStatModInterval || elapsed < 0;
}

}  // namespace

MissionsSystem::~MissionsSystem() {
    if (instance == this) instance = nullptr;
}

// ---- Creation

void MissionsSystem::OnCreate() { CreateWith(LoadResourceJson(MissionsFilename)); }

void MissionsSystem::CreateWith(const std::optional<std::string>& text) {
    instance = this;
    LinkAnalytics();
    statMods_.clear();
    configured = false;
    if (!text || text->empty()) {
        platform::Log("MissionsSystem: the packaged configuration \"missions.json\" is missing; the engine is not started.");
        return;
    }
    // The new configuration is in force while it is read, so single rewards use its own ranks.
    // The reader is all-or-nothing: a failed read leaves the configuration empty.
    config_ = std::make_shared<Config>();
    try {
        if (config_->Setup(*text))
            configured = true;
        else
            platform::Log("MissionsSystem: the packaged configuration \"missions.json\" is not a JSON object; the engine runs without missions.");
    } catch (const MissionsError& e) {
        platform::Log(std::string("MissionsSystem: the packaged configuration \"missions.json\" does not read (") + e.what() +
                      "); the engine runs without missions.");
    }
    shippedStats = config_->stats_;
    cache = std::make_shared<DownloadCache>("missions", /*useTemporaryCache=*/false, /*capacity=*/-1, /*encrypt=*/false);
    DownloadMissionsConfig();

    if (!LoadProgressFile()) user_ = NewUser();
    AddStatMod("logged_in", StatOp::Add, 1);
    statsCollection_ = std::make_shared<StatsCollection>(
        std::shared_ptr<std::map<std::string, UserStat>>(user_, &user_->stats_));
    Process();
}

std::optional<std::string> MissionsSystem::LoadResourceJson(std::string_view filename) {
    return LoadPackagedText(filename);
}

// ---- Frame driver

void MissionsSystem::OnFrame() {
    // Without the application object nobody polls the main waiters, and the background writes
    // of the progress file would never be handed back (so no later write would start).
    if (!Global::instance) Waiters::Main().Poll();
    if (semRequest.TryWait()) {
        Action action;
        {
            std::lock_guard lock(UpdateOnMainThreadActionsLock);
            if (!UpdateOnMainThreadActions.empty()) {
                action = std::move(UpdateOnMainThreadActions.front());
                UpdateOnMainThreadActions.pop_front();
            }
        }
        if (action) {
            try {
                action();
            } catch (const std::exception& e) {
                platform::Log(std::string("MissionsSystem: a main-thread action failed: ") + e.what());
                return;
            }
        }
    }
    if (!user_ || !config_) return;

    const double now = platform::Time::time();
    if (roundActive() && now - lastProgressiveStatUpdate > kProgressiveInterval) {
        lastProgressiveStatUpdate = now;
        if (ApplyProgressiveStats()) {
            ApplyStatMods();
            Process();
        }
    } else if (!statMods_.empty() && StatModsDue()) {
        ApplyStatMods();
        Process();
    } else if (nextConfig) {
        config_ = std::move(nextConfig);
        nextConfig.reset();
        if (onChangedMissionsConfig) onChangedMissionsConfig();
        Process();
    } else if (patchExpired()) {
        DownloadMissionsConfig();
    }

    if (needsGrantDigitalProductItemFinalize) {
        GrantDigitalProductFinalize();
        needsGrantDigitalProductItemFinalize = false;
    }
    if (bSavingRequired) Save_();
}

// ---- Static interface

bool MissionsSystem::Allowed() { return instance && configured && instance->_Allowed(); }

StatsCollection& MissionsSystem::Stats() {
    if (!statsCollection_) throw MissionsError("MissionsSystem.Stats: the engine has not been created");
    return *statsCollection_;
}

bool MissionsSystem::roundActive() { return user_ && user_->roundActive_; }

void MissionsSystem::IncrementStat(const std::string& name, int value) {
    if (value == 0) return;
    AddStatMod(name, StatOp::Add, value);
}

void MissionsSystem::SetStat(const std::string& name, int value) { AddStatMod(name, StatOp::Set, value); }

void MissionsSystem::AddStatMod(const std::string& name, StatOp op, std::int64_t amount) {
    statMods_.push_back(StatMod{name, op, amount});
}

void MissionsSystem::Save_() {
    bSavingRequired = false;
    if (!user_) return;
    WriteProgressFile(SerialiseUser(*user_));
}

// ---- Rounds

bool MissionsSystem::QueueOnMainThread(Action action) {
    std::lock_guard lock(UpdateOnMainThreadActionsLock);
    // Signalled under the lock, so the main thread finds the action once it holds the lock.
    if (!semRequest.Release()) {
        platform::Log("MissionsSystem.QueueOnMainThread: 32 actions are already waiting; this one is refused.");
        return false;
    }
    UpdateOnMainThreadActions.push_back(std::move(action));
    return true;
}

void MissionsSystem::StartRound() {
    if (!user_) return;
    if (roundActive()) EndRound();
    if (instance) instance->_StartRound();
    user_->roundActive_ = true;
    user_->round_ += 1;
}

void MissionsSystem::EndRound() {
    if (!roundActive()) return;
    ClearProgressiveStats();
    if (instance) {
        instance->ApplySessionStats();
        instance->_EndRound();
    }
    DoPendingMissionCompletes();
    DoPendingRankUps();
    AddStatMod("rounds", StatOp::Add, 1);
    ApplyStatMods();  // still in the round, so "rounds_per_round" counts this one
    user_->roundActive_ = false;
    Process();
    Save();
}

void MissionsSystem::CancelRound() {
    if (!roundActive()) return;
    ClearProgressiveStats();
    if (instance) instance->_EndRound();
    // The round stays active: the next StartRound or EndRound ends and counts it.
}

bool MissionsSystem::UpdateProgressiveStat(const std::string& stat, int value) {
    auto it = progressiveStats.find(stat);
    if (it == progressiveStats.end()) {
        // The first report only sets the starting point.
        progressiveStats.emplace(stat, 0);
        return true;
    }
    if (it->second == value) return false;
    const std::int64_t difference = static_cast<std::int64_t>(value) - it->second;
    it->second = value;
    if (difference != 0) AddStatMod(stat, StatOp::Add, difference);
    return true;
}

// ---- State

void MissionsSystem::ResetState() {
    instance = nullptr;
    while (semRequest.TryWait()) {
    }
    {
        std::lock_guard lock(UpdateOnMainThreadActionsLock);
        UpdateOnMainThreadActions.clear();
    }
    needsGrantDigitalProductItemFinalize = false;
    configured = false;
    config_.reset();
    nextConfig.reset();
    onChangedMissionsConfig = nullptr;
    shippedStats.clear();
    cache.reset();
    patchServices = {};
    randomRange = nullptr;
    patching = false;
    patchContentExpires = DateTime::MinValue();
    statsCollection_.reset();
    user_.reset();
    onMissionComplete.Clear();
    onMissionCompleteNotification.Clear();
    pendingMissionCompletes.clear();
    onMissionCompleteToastie.Clear();
    pendingRankUps.clear();
    onRankUpNotification.Clear();
    statMods_.clear();
    bSavingRequired = false;
    progressiveStats.clear();
    onRewardOwedAwarded = nullptr;
    onRewardOffered = nullptr;
    onMissionsRefreshed = nullptr;
    utcNow = DateTime{};
    year = 0;
    day = week = month = 0;
    onProcess = nullptr;
    onRewardOwed = nullptr;
}

// ---- StatsCollection

std::int64_t StatsCollection::operator[](const std::string& name) const {
    auto it = stats_->find(name);
    if (it == stats_->end()) throw MissionsError("no stat named \"" + name + "\"");
    return it->second.value_;
}

bool StatsCollection::TryGetValue(const std::string& name, std::int64_t& value) const {
    auto it = stats_->find(name);
    value = it == stats_->end() ? 0 : it->second.value_;
    return it != stats_->end();
}

}  // namespace missions
