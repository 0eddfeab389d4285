// PickupRecordingSystem: the order in which pickups were spawned and the pickups that were
// claimed (replay time, pickup index, duration). Playback asks `GetNextPickup` for the recorded
// spawn order and applies due claims through `applyClaimedPickup`.
#pragma once

#include <functional>
#include <vector>

#include "replay/byte_stream.h"

namespace replay {

class PickupRecordingSystem {
public:
    struct PickupItem {
        float timestamp = 0;
        int pickupIndex = 0;
        float duration = 0;
    };
    using ApplyClaimedPickup = std::function<void(int pickupIndex, float duration)>;

    explicit PickupRecordingSystem(ApplyClaimedPickup apply);

    void AddPickup(int i);
    void AddClaimedPickup(float timestamp, int pickupid, float duration);
    // The next entry of the spawn order, or -1 once it is used up.
    int GetNextPickup();
    // Applies every claim stamped strictly before `timestamp` that has not been applied yet.
    void UpdateClaimedPickups(float timestamp);
    void Advance(float timestamp) { UpdateClaimedPickups(timestamp); }
    void Reset() {
        pickupOnFieldCurrent = 0;
        pickupClaimedCurrent = 0;
    }

    // Pickup block: u16 version, the spawn order as a byte list, u16 claim count, then (when
    // count > 0) the claim time stamps and the claims (byte index, f32 duration).
    void Write(ByteWriter& writer) const;
    void Read(ByteReader& reader);

    ApplyClaimedPickup applyClaimedPickup;
    std::vector<PickupItem> pickupsClaimed;
    std::vector<int> pickupsOnField;
    int pickupOnFieldCurrent = 0;
    int pickupClaimedCurrent = 0;
    static constexpr int VERSION = 1;
};

}  // namespace replay
