/*
 * Runs chest countdowns as tick arithmetic on openDate, with the waits supplied by functions the
 * host sets. The remaining time is worked out from the clock on each request, so nothing has to
 * tick. Chests and their manager depend on each other: a chest asks the single manager instance
 * whether it is the daily one, and consuming any other chest removes it from the manager's list.
 * Save and Load pass the daily chest, a count and the listed chests through one fixed record
 * layout.
 */
#include "missions/reward_chest.h"

#include <algorithm>
#include <limits>

#include "missions/missions_error.h"
#include "run/game_data.h"
#include "platform/core/log.h"

namespace missions {

namespace {

// Holds the single manager. Being a resettable pointer and not a plain static object, it lets
// ResetForTests drop the manager and the next instance() call build a new one.
std::unique_ptr<RewardChestManager>& Manager() {
    static std::unique_ptr<RewardChestManager> manager;
    return manager;
}

std::int64_t Now() { return DateTime::UtcNow().ticks; }

// Clamped to the calendar's range, so a wild wait never wraps.
DateTime Clamp(__int128 ticks) {
    if (ticks < 0) return DateTime::MinValue();
    if (ticks > DateTime::MaxTicks) return DateTime::MaxValue();
    return DateTime{static_cast<std::int64_t>(ticks)};
}

// Pads the digits and puts the sign in front: 7 gives "07", -5 gives "-05", and 123 stays "123".
std::string Pad2(std::int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(0, 1, '0');
    return (v < 0 ? "-" : "") + digits;
}

}  // namespace

// ---- RewardChest

bool RewardChest::isReady() const { return DateTime::UtcNow() > openDate; }

// Decided by identity, not by tier or contents, so a copy of the daily chest is not daily.
bool RewardChest::isDaily() const { return RewardChestManager::instance().dailyChest.get() == this; }

std::int64_t RewardChest::ThisChestOpenTime() const {
    if (isDaily()) {
        if (DailyChestOpenTimeFunc) return DailyChestOpenTimeFunc();
        platform::Log("RewardChest: DailyChestOpenTimeFunc is not set; set it at start-up.");
        return 0;
    }
    if (TierChestOpenTimeFunc) return TierChestOpenTimeFunc(tier);
    platform::Log("RewardChest: TierChestOpenTimeFunc is not set; set it at start-up.");
    return 0;
}

void RewardChest::StartCountdown() {
    // One operand is widened before the addition, so the sum is made in 128 bits and cannot
    // overflow before Clamp sees it.
    openDate = Clamp(static_cast<__int128>(Now()) + ThisChestOpenTime());
    status = Status::CountingDown;
    // The save comes last so that it can record the new date and status.
    if (SaveGameFunc) SaveGameFunc();
    else GameData::Save(/*sync=*/false);
}

std::int64_t RewardChest::GetTimeToUnlock() const { return openDate.ticks - Now(); }

// 93784 seconds is 1 day, 2 hours, 3 minutes and 4 seconds and gives "2:03.04"; the day is not
// shown. Each part carries its own sign, so -65 seconds gives "0:-01.-05".
std::string RewardChest::FormatTimeToUnlock(std::int64_t ticks) {
    const std::int64_t seconds = ticks / DateTime::TicksPerSecond;  // toward zero, like the parts of a span
    const std::int64_t hours = (seconds / 3600) % 24;
    const std::int64_t minutes = (seconds / 60) % 60;
    const std::int64_t secs = seconds % 60;
    return std::to_string(hours) + ":" + Pad2(minutes) + "." + Pad2(secs);
}

std::string RewardChest::GetStringTimeToUnlock() const { return FormatTimeToUnlock(GetTimeToUnlock()); }

float RewardChest::GetProgressionNormalized() const {
    // The wait is asked for again here and not remembered from the start, so a changed answer
    // changes the share. With a wait of 1000 ticks and 250 left the result is 0.25. It is not
    // clamped and goes negative after the open date.
    const std::int64_t wait = ThisChestOpenTime();
    // Also keeps the division below away from zero.
    if (wait <= 0) return 1.0f;
    return static_cast<float>(openDate.ticks - Now()) / static_cast<float>(wait);
}

// Positive ticks bring the opening closer, negative ones put it off. Neither the status nor the
// save game is touched.
void RewardChest::DecrementHatchDate(std::int64_t ticks) { openDate = Clamp(static_cast<__int128>(openDate.ticks) - ticks); }

void RewardChest::Consume() {
    auto& manager = RewardChestManager::instance();
    if (isDaily()) {
        // The daily chest stays in place and only gets a new date; its status is left as it was.
        openDate = Clamp(static_cast<__int128>(Now()) + ThisChestOpenTime());
    } else {
        // A chest not held by a shared pointer cannot be listed; listeners still hear of it.
        std::shared_ptr<RewardChest> self = weak_from_this().lock();
        manager.RemoveChest(self ? self : std::make_shared<RewardChest>(*this));
    }
    // Called last, so the listener finds the chest already re-armed or removed.
    if (onConsume) onConsume();
}

// ---- RewardChestManager

RewardChestManager& RewardChestManager::instance() {
    auto& m = Manager();
    if (!m) m = std::make_unique<RewardChestManager>();
    return *m;
}

void RewardChestManager::ResetForTests() {
    Manager().reset();
    // The events and functions are static and outlive the manager, so they are cleared separately.
    onChestAdded.Clear();
    onChestRemoved.Clear();
    RewardChest::TierChestOpenTimeFunc = nullptr;
    RewardChest::DailyChestOpenTimeFunc = nullptr;
    RewardChest::onConsume = nullptr;
    RewardChest::SaveGameFunc = nullptr;
}

void RewardChestManager::AddChest(std::shared_ptr<RewardChest> chest) {
    chests.push_back(chest);
    onChestAdded.Invoke(chest);
}

// The parameter may refer to an element of chests itself, and erasing would then change what it
// refers to; the local copy avoids that. The event is raised even when the chest was not listed.
void RewardChestManager::RemoveChest(const std::shared_ptr<RewardChest>& chest) {
    const std::shared_ptr<RewardChest> held = chest;  // the listener sees it after it left the list
    if (auto at = std::find(chests.begin(), chests.end(), held); at != chests.end()) chests.erase(at);
    onChestRemoved.Invoke(held);
}

// Goes by status alone, so New and PreCountdown count whatever their openDate. The daily chest is
// held outside the list and is not included.
int RewardChestManager::GetUntimedChestsCount() const {
    return static_cast<int>(std::count_if(chests.begin(), chests.end(), [](const auto& c) {
        return c->status != RewardChest::Status::CountingDown && c->status != RewardChest::Status::ReadyToOpen;
    }));
}

// Writes 4 + 8 + 4 = 16 bytes, which must stay equal to kChestRecordSize, and in the order
// ReadChestFromFile reads.
void RewardChestManager::WriteChestToFile(const RewardChest& chest, BinaryWriter& writer) {
    writer.WriteInt32(chest.tier);
    writer.WriteInt64(chest.openDate.ticks);
    writer.WriteInt32(static_cast<std::int32_t>(chest.status));
}

// The section takes 16 bytes for the daily chest, 4 for the count and 16 for each listed chest:
// three chests make 68 bytes.
void RewardChestManager::Save(BinaryWriter& writer) const {
    WriteChestToFile(*dailyChest, writer);
    if (chests.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw MissionsError("RewardChestManager.Save: too many chests");
    writer.WriteInt32(static_cast<std::int32_t>(chests.size()));
    for (const auto& c : chests) WriteChestToFile(*c, writer);
}

std::shared_ptr<RewardChest> RewardChestManager::ReadChestFromFile(BinaryReader& reader) {
    // Separate statements fix the reading order, which arguments inside the make_shared call would
    // not.
    const std::int32_t tier = reader.ReadInt32();
    const DateTime openDate = reader.ReadTicks();
    const auto status = static_cast<RewardChest::Status>(reader.ReadInt32());
    return std::make_shared<RewardChest>(tier, openDate, status);
}

void RewardChestManager::Load(BinaryReader& reader, int /*versionMinor*/, int /*versionMajor*/) {
    // Everything is read before anything changes.
    auto daily = ReadChestFromFile(reader);
    // Zero or a negative count means an empty list. With 40 bytes left, 40 / 16 allows two
    // records, so a count of 3 raises the error.
    const std::int32_t n = reader.ReadInt32();
    std::vector<std::shared_ptr<RewardChest>> loaded;
    if (n > 0) {
        // A count the bytes left cannot hold is a damaged section, not an allocation.
        if (static_cast<std::size_t>(n) > reader.remaining() / kChestRecordSize)
            throw MissionsError("reward chest count " + std::to_string(n) + " exceeds the bytes left");
        loaded.reserve(static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) loaded.push_back(ReadChestFromFile(reader));
    }

    // The old chests go without onChestRemoved, so a listener that mirrors the list must drop its
    // own entries on a load.
    chests.clear();
    dailyChest = std::move(daily);
    // The daily chest is already replaced when the first onChestAdded is raised. The loop walks
    // loaded and not chests, so a listener that changes the list does not disturb it.
    for (auto& c : loaded) AddChest(std::move(c));
}

}  // namespace missions
