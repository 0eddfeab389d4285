// Pickup spawn order and claims of a replay, and their block.
#include "replay/pickup_recording_system.h"

#include <string>

#include "replay/replay_error.h"
#include "replay/replay_functions.h"

namespace replay {

// Keeps two lists, the spawn order and the claims, each with a cursor shared by recording and
// playback. Adding an entry moves its cursor forward, while playback walks the same cursor through
// the list, so Reset has to run between recording and playback or both lists look used up. Write
// and Read carry the lists but leave the cursors alone.
PickupRecordingSystem::PickupRecordingSystem(ApplyClaimedPickup apply) : applyClaimedPickup(std::move(apply)) {
    pickupsClaimed.reserve(20);
    pickupsOnField.reserve(20);
}

void PickupRecordingSystem::AddPickup(int i) {
    pickupsOnField.push_back(i);
    ++pickupOnFieldCurrent;
}

void PickupRecordingSystem::AddClaimedPickup(float timestamp, int pickupid, float duration) {
    pickupsClaimed.push_back(PickupItem{timestamp, pickupid, duration});
    ++pickupClaimedCurrent;
}

// With a spawn order of 4, 7 and the cursor at 0, calls give 4, 7 and then -1; the cursor stays at
// 2 from there on.
int PickupRecordingSystem::GetNextPickup() {
    if (pickupOnFieldCurrent < 0 || static_cast<std::size_t>(pickupOnFieldCurrent) >= pickupsOnField.size()) {
        return -1;
    }
    return pickupsOnField[static_cast<std::size_t>(pickupOnFieldCurrent++)];
}

// Stops at the first claim that is not yet due, so claims must be added in time order. With stamps
// 1.0, 2.0 and 2.5, a call with 2.0 applies only the first.
void PickupRecordingSystem::UpdateClaimedPickups(float timestamp) {
    while (pickupClaimedCurrent >= 0 && static_cast<std::size_t>(pickupClaimedCurrent) < pickupsClaimed.size() &&
           timestamp > pickupsClaimed[static_cast<std::size_t>(pickupClaimedCurrent)].timestamp) {
        if (!applyClaimedPickup) throw ReplayError("a claimed pickup fell due but applyClaimedPickup is unset");
        // A copy, so the values hold even if the callback changes the vector.
        const PickupItem item = pickupsClaimed[static_cast<std::size_t>(pickupClaimedCurrent)];
        applyClaimedPickup(item.pickupIndex, item.duration);
        ++pickupClaimedCurrent;
    }
}

void PickupRecordingSystem::Write(ByteWriter& writer) const {
    writer.WriteUInt16(VERSION);
    ReplayFunctions::WriteUInt8List(pickupsOnField, writer);
    const std::uint16_t n = ReplayFunctions::CountWord(pickupsClaimed.size());
    writer.WriteUInt16(n);
    // Read stops at the same point for a zero count, so nothing may follow it here.
    if (n == 0) return;
    std::vector<float> stamps;
    stamps.reserve(pickupsClaimed.size());
    for (const auto& claim : pickupsClaimed) stamps.push_back(claim.timestamp);
    ReplayFunctions::EncodeTimestamps(writer, stamps);
    for (const auto& claim : pickupsClaimed) {
        // The index is stored in one byte. A throw here leaves the earlier part of the block
        // already in the writer.
        if (claim.pickupIndex < 0 || claim.pickupIndex > 255) {
            throw ReplayOverflowError("pickup index " + std::to_string(claim.pickupIndex) + " does not fit a byte");
        }
        writer.WriteByte(static_cast<std::uint8_t>(claim.pickupIndex));
        writer.WriteFloat(claim.duration);
    }
}

void PickupRecordingSystem::Read(ByteReader& reader) {
    reader.ReadUInt16();  // version, not used
    ReplayFunctions::ReadUInt8List(reader, pickupsOnField);
    const std::size_t n = reader.ReadUInt16();
    if (n == 0) return;
    auto stamps = ReplayFunctions::DecodeTimestamps(reader, static_cast<int>(n));
    // Each claim takes 5 bytes after the stamps, 1 for the index and 4 for the duration, so three
    // claims need 15.
    reader.RequireItems(n, 5, "claimed pickups");
    // Filled aside and moved in at the end, so a read that throws midway leaves the old claims in
    // place.
    std::vector<PickupItem> read;
    read.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        PickupItem item;
        item.timestamp = stamps[i];
        item.pickupIndex = reader.ReadByte();
        item.duration = reader.ReadFloat();
        read.push_back(item);
    }
    pickupsClaimed = std::move(read);
}

}  // namespace replay
