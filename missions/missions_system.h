// MissionsSystem: the missions engine for a host game. Named 64-bit counters ("stats") complete
// achievements and missions grouped in sets, raise the player through ranks and move reward sets
// from offered to owed. All engine state is class-level; the component is what a host adds to a
// scene object (in practice a subclass that fills the virtual hooks). Nothing in the game itself
// creates it.
//
// This header declares the class, its enumerations and the records it nests; the records are
// defined in missions_config.h (the configuration) and missions_user.h (the progress file).
// Depends on platform (core, threads, resources, random), foundation (Persist, QuibixIO, Global,
// Translation) and the services' facades CloudConfig and DownloadCache (the remote check, behind
// the `patchServices` seam).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "missions/date_time.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/threads/semaphore.h"

class CloudConfig;
class DownloadCache;

namespace missions {

class StatsCollection;

class MissionsSystem : public platform::Component {
public:
    // ---- Enumerations
    enum class StatOp : int { Set = 0, Add = 1 };
    enum class Recurs : int { Never = 0, OnCompletion = 1, Once = 2, Daily = 3, Weekly = 4, Monthly = 5, Manually = 6 };
    enum class Comparison : int { Equal = 0, NotEqual = 1, Greater = 2, GreaterEqual = 3, Less = 4, LessEqual = 5 };

    // ---- Configuration records (missions_config.h)
    struct Config;
    struct Rank;
    struct Reward;
    struct RewardSet;
    struct AchReward;
    struct AchievementSet;
    struct Achievement;
    struct Condition;

    // ---- Progress records (missions_user.h)
    struct User;
    struct UserStat;
    struct UserAchSet;
    struct UserAch;

    // One queued stat change.
    struct StatMod {
        std::string name_;
        StatOp op_ = StatOp::Add;
        std::int64_t amount_ = 0;
    };

    // One announcement of a completed achievement or a rank-up; `onComplete` grants its reward.
    struct CompletionStubContainer {
        std::string id;
        std::string title;
        std::string desc;
        std::string image;
        std::function<void()> onComplete;
    };

    using Action = std::function<void()>;
    using StubEvent = platform::Event<const CompletionStubContainer&>;

    // Progress-view callbacks.
    using RankStubDelegate = std::function<void(int index, const std::string& name, const std::string& description,
                                                float progress, std::int64_t value, std::int64_t valueToNext)>;
    using OtherRankStubDelegate = std::function<void(int rank, const std::string& name, const std::string& description,
                                                     std::int64_t value, const std::string& reward, std::int64_t rewardQty)>;
    using AchievementStubsDelegate =
        std::function<void(const std::string& id, const std::string& name, const std::string& desc, float ratio,
                           const std::vector<std::string>& rewards, const std::vector<int>& qtys, const std::string& image)>;
    using ListDelegate = std::function<void(int count)>;
    using PerRewardDelegate = std::function<void(const std::string& rewardId, int quantity)>;

    // Seams of the remote check (tests replace them; unset, the services answer).
    using TextCallback = std::function<void(std::optional<std::string>)>;
    using MasterConfigCallback = std::function<void(std::shared_ptr<const CloudConfig>)>;
    struct PatchServices {
        // CloudConfig::GetCurrent when unset.
        std::function<void(MasterConfigCallback)> getCurrentConfig;
        // `cache`'s FetchText when unset.
        std::function<void(const std::string& address, TextCallback)> fetchText;
        // The expiry of `cache`'s record for the address; none without a record.
        std::function<std::optional<DateTime>(const std::string& address)> cacheExpiry;
        // The application's version text (platform::Application::version when unset).
        std::function<std::string()> appVersion;
    };
    // The assignment's random draws: an integer in [min, max) (the platform's shared generator
    // when unset).
    using RandomRangeFunc = std::function<int(int min, int max)>;

    static constexpr std::string_view MissionsFilename = "missions.json";
    static constexpr std::string_view UserFileName = "user-missions";
    // Host setting: a progress file larger than this is refused as damaged (the next copy is tried).
    static inline std::size_t maxProgressFileBytes = 16u << 20;

    // ---- Class-level state
    static inline MissionsSystem* instance = nullptr;
    static inline platform::Semaphore semRequest{0, 32};
    static inline std::deque<Action> UpdateOnMainThreadActions;
    static inline std::mutex UpdateOnMainThreadActionsLock;  // guards UpdateOnMainThreadActions
    static inline bool needsGrantDigitalProductItemFinalize = false;
    static inline std::shared_ptr<Config> config_;
    // The packaged configuration was found and read without error (Allowed() answers false
    // otherwise; the log names the reason and the failing key).
    static inline bool configured = false;
    static inline std::shared_ptr<Config> nextConfig;
    static inline Action onChangedMissionsConfig;
    static inline std::vector<std::string> shippedStats;
    static inline std::shared_ptr<DownloadCache> cache;
    static inline PatchServices patchServices;
    static inline RandomRangeFunc randomRange;
    static inline bool patching = false;
    static inline DateTime patchContentExpires = DateTime::MinValue();
    static inline std::shared_ptr<StatsCollection> statsCollection_;
    static inline std::shared_ptr<User> user_;
    static inline StubEvent onMissionComplete;
    static inline StubEvent onMissionCompleteNotification;
    static inline std::vector<CompletionStubContainer> pendingMissionCompletes;
    static inline StubEvent onMissionCompleteToastie;
    static inline std::vector<CompletionStubContainer> pendingRankUps;
    static inline StubEvent onRankUpNotification;
    static inline std::deque<StatMod> statMods_;
    static inline bool bSavingRequired = false;
    static inline std::map<std::string, std::int32_t> progressiveStats;
    static inline Action onRewardOwedAwarded;
    static inline Action onRewardOffered;
    static inline Action onMissionsRefreshed;
    static inline DateTime utcNow;
    static inline std::int32_t year = 0;
    static inline std::int64_t day = 0;
    static inline std::int64_t week = 0;
    static inline std::int64_t month = 0;
    static inline Action onProcess;
    static inline Action onRewardOwed;

    // Game-time seconds of the last progressive report.
    double lastProgressiveStatUpdate = 0;

    ~MissionsSystem() override;

    // ---- Lifecycle (engine hooks)
    void OnCreate() override;
    void OnFrame() override;

    // ---- Hooks for a host subclass
    virtual bool _Allowed() { return true; }
    // The host reports the round's final stats here (the answer is ignored).
    virtual bool ApplySessionStats() { return false; }
    virtual void GrantDigitalProduct(const std::string& product, int quantity) {}
    virtual void GrantDigitalProductFinalize() {}
    virtual void LinkAnalytics() {}
    // Every 2.5 s of game time in a round: report running values through UpdateProgressiveStat
    // and answer whether any changed.
    virtual bool ApplyProgressiveStats() { return false; }
    virtual void _StartRound() {}
    virtual void _EndRound() {}

    // ---- Static interface
    // False also when the packaged configuration is missing or does not read.
    static bool Allowed();
    static bool Available() { return true; }
    static StatsCollection& Stats();
    static bool roundActive();
    static void IncrementStat(const std::string& name, int value);
    static void SetStat(const std::string& name, int value);
    static void AddStatMod(const std::string& name, StatOp op, std::int64_t amount);
    // Marks the record for writing; the frame driver writes it.
    static void Save() { bSavingRequired = true; }
    // Writes the record now.
    static void Save_();
    static void PushNextConfig(std::shared_ptr<Config> config) { nextConfig = std::move(config); }
    // For host threads: queues `action` for the frame driver and releases `semRequest` once.
    // With 32 signals already outstanding the release fails: nothing is queued and the answer is
    // false (in the calling thread). Safe from any thread.
    static bool QueueOnMainThread(Action action);
    static void StartRound();
    static void EndRound();
    static void CancelRound();
    static void ClearProgressiveStats() { progressiveStats.clear(); }
    static bool UpdateProgressiveStat(const std::string& stat, int value);
    // The packaged text at ResourceRoot + "/" + filename, else at that path without its
    // extension; nullopt when neither exists.
    static std::optional<std::string> LoadResourceJson(std::string_view filename);

    // ---- Stat updates and evaluation (missions_evaluation.cpp)
    static void RefreshDate();
    static void ApplyStatMods();
    static void Process();

    // ---- Assignment (missions_evaluation.cpp, missions_assignment.cpp)
    static int GetAssignedMissionsRemaining();
    static bool AreAssignedMissionsCompleted();
    static bool HasHadMissionsAssignedBefore();
    // Time spans in ticks (100 ns); 0 when nothing was ever assigned.
    static std::int64_t GetTimeSinceAssignedMissionsLast();
    // Negative once a day has passed since the last assignment.
    static std::int64_t GetTimeTillAssignedMissionsRefresh();
    static void RefreshActiveMissions(bool shouldAssignNewMissions);
    static void CancelMission(const std::string& name);
    static void CancelAllMissions();
    static const RewardSet* RewardSetById(const std::string& id);

    // ---- Reward sets (missions_assignment.cpp)
    static void SetOfferedReward(const std::string& id);
    static bool RewardOffered();
    static bool RewardOwed();
    static void GetOfferedRewards(const PerRewardDelegate& perReward);
    static void GetOwedRewards(const PerRewardDelegate& perReward);
    static void MoveOfferedRewardToOwedReward();
    static bool AwardOwedReward();

    // ---- Announcements (missions_completion.cpp)
    static CompletionStubContainer CreateMissionCompletion(const Achievement& ach);
    static CompletionStubContainer CreateRankCompletion(const Rank& rank);
    static void MissionComplete(const CompletionStubContainer& stub);
    static void RankUp(const CompletionStubContainer& stub);
    static void DoPendingMissionCompletes();
    static void DoPendingRankUps();
    static std::string GetText(const std::string& text, int qty);
    static std::string GetText(const std::string& text);

    // ---- Progress views (missions_views.cpp)
    static void CreateRankStub(const RankStubDelegate& onCreateStub);
    static void CreateOtherRankStubs(const ListDelegate& onCreateList, const OtherRankStubDelegate& onCreateStub);
    static void CreateAchievementStubs(const ListDelegate& onCreateList, const AchievementStubsDelegate& onCreateStub);

    // ---- Remote replacement (missions_patch.cpp)
    static void DownloadMissionsConfig();
    static bool patchExpired();

    // ---- Progress file (missions_user.cpp)
    // The id of the configuration's first rank, or "" without ranks.
    static std::string FirstRankId();
    // A new progress record whose rank is the first rank of the configuration in force.
    static std::shared_ptr<User> NewUser();
    // The progress record as the bytes of the file (before encryption).
    static std::vector<std::uint8_t> SerialiseUser(const User& user);
    // Reads a progress file's bytes: on success installs the record as `user_` and answers
    // true; on any fault (a foreign magic or version, a short file, a bad count, length or
    // date) installs a new record and answers false, so the next copy of the file is tried.
    static bool ReadUserFile(std::span<const std::uint8_t> bytes);

    // Returns every class-level field to its state at first use (a host restarting the engine,
    // and tests).
    static void ResetState();

protected:
    // Creation with a given configuration text (OnCreate passes the packaged one); without a
    // text, or with an empty one, the engine is not started.
    void CreateWith(const std::optional<std::string>& text);
};

// The host's read and write view over the player's stats (the record's map, shared).
class StatsCollection {
public:
    explicit StatsCollection(std::shared_ptr<std::map<std::string, MissionsSystem::UserStat>> stats)
        : stats_(std::move(stats)) {}

    // The applied value; raises MissionsError for a stat that does not exist.
    std::int64_t operator[](const std::string& name) const;
    // Whether the stat exists; `value` is 0 when it does not.
    bool TryGetValue(const std::string& name, std::int64_t& value) const;
    // Queue a change; reads see it only after it is applied.
    void Add(const std::string& name, std::int64_t amount) { MissionsSystem::AddStatMod(name, MissionsSystem::StatOp::Add, amount); }
    void Set(const std::string& name, std::int64_t amount) { MissionsSystem::AddStatMod(name, MissionsSystem::StatOp::Set, amount); }

private:
    std::shared_ptr<std::map<std::string, MissionsSystem::UserStat>> stats_;
};

}  // namespace missions
