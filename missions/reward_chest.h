// RewardChest and RewardChestManager: a timed reward chest model for a host game. A chest of a
// tier opens a set time after its countdown starts; the one daily chest is re-armed each time it
// is consumed; other chests are listed and leave the list when consumed. The manager writes the
// chests as a little-endian section of the host's own binary save record. Time spans are ticks
// (100 ns). Main thread only. Depends on missions/date_time, missions/binary_io and the game's
// save game (GameData), which a countdown writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "missions/binary_io.h"
#include "missions/date_time.h"
#include "platform/core/event.h"

namespace missions {

class RewardChest : public std::enable_shared_from_this<RewardChest> {
public:
    enum class Status : int { New = 0, PreCountdown = 1, CountingDown = 2, ReadyToOpen = 3 };

    std::int32_t tier = 0;
    DateTime openDate = DateTime::MinValue();
    Status status = Status::New;

    // The waits of a tier chest and of the daily chest; the host sets both at start-up.
    static inline std::function<std::int64_t(std::int32_t tier)> TierChestOpenTimeFunc;
    static inline std::function<std::int64_t()> DailyChestOpenTimeFunc;
    static inline std::function<void()> onConsume;
    // Writes the save game after a countdown starts; GameData::Save in the background when unset.
    static inline std::function<void()> SaveGameFunc;

    RewardChest(std::int32_t tier, DateTime openDate, Status status) : tier(tier), openDate(openDate), status(status) {}
    explicit RewardChest(std::int32_t tier) : tier(tier) {}

    bool isReady() const;
    bool isDaily() const;
    // The wait of this chest; 0 (and one log line) while the matching function is unset.
    std::int64_t ThisChestOpenTime() const;
    void StartCountdown();
    std::int64_t GetTimeToUnlock() const;
    // "{hours}:{minutes:00}.{seconds:00}" of the time to unlock, each the span's own part (hours
    // within the day), negative after the open date.
    std::string GetStringTimeToUnlock() const;
    static std::string FormatTimeToUnlock(std::int64_t ticks);
    // The share of the wait still to run: 1 right after the countdown starts, 0 at the open date.
    float GetProgressionNormalized() const;
    void DecrementHatchDate(std::int64_t ticks);
    void Consume();
};

class RewardChestManager {
public:
    using ChestEvent = platform::Event<const std::shared_ptr<RewardChest>&>;

    std::shared_ptr<RewardChest> dailyChest = std::make_shared<RewardChest>(0);
    std::vector<std::shared_ptr<RewardChest>> chests;

    static inline ChestEvent onChestAdded;
    static inline ChestEvent onChestRemoved;

    static RewardChestManager& instance();
    // A fresh manager and no listeners (a host restarting, and tests).
    static void ResetForTests();

    void AddChest(std::shared_ptr<RewardChest> chest);
    void RemoveChest(const std::shared_ptr<RewardChest>& chest);
    int GetUntimedChestsCount() const;

    void Save(BinaryWriter& writer) const;
    static void WriteChestToFile(const RewardChest& chest, BinaryWriter& writer);
    // Reads the section. A short or damaged section raises MissionsError before anything changes;
    // otherwise the list is replaced and onChestAdded is raised for each loaded chest. The
    // version arguments are not used.
    void Load(BinaryReader& reader, int versionMinor, int versionMajor);
    static std::shared_ptr<RewardChest> ReadChestFromFile(BinaryReader& reader);

    static constexpr std::size_t kChestRecordSize = 16;
};

}  // namespace missions
