// FxRecordingSystem: effects spawned during a recording, each with its replay time, type,
// position, rotation and velocity; on playback `Advance` hands every item whose time has passed
// to the callbacks, in order.
#pragma once

#include <functional>
#include <vector>

#include "replay/byte_stream.h"
#include "replay/replay_math.h"

namespace replay {

class FxRecordingSystem {
public:
    struct FxItem {
        float timestamp = 0;
        int type = 0;
        Vector3 position;
        Quaternion rotation;
        Vector3 velocity;
    };
    using Result = std::function<void(int type, Vector3 position, Quaternion rotation)>;
    using ResultWithVelocity = std::function<void(int type, Vector3 position, Quaternion rotation, Vector3 velocity)>;

    explicit FxRecordingSystem(Result result);
    explicit FxRecordingSystem(ResultWithVelocity resultWithVelocity);

    void AddFxItem(int type, float timestamp, Vector3 position, Quaternion rotation);
    void AddFxItem(int type, float timestamp, Vector3 position, Quaternion rotation, Vector3 velocity);
    // Plays every item stamped strictly before `timestamp` that has not been played yet.
    void Advance(float timestamp);
    void Reset() { current = 0; }

    // Effect block: i16 version, u16 count, then (when count > 0) the time stamps and the items:
    // type byte, position (three f32), rotation x, y, z with w >= 0 (three signed 16-bit fixed
    // point words; w is rebuilt), velocity flag, velocity (three f32). Blocks of version 1 kept
    // rotation and velocity in unsigned words of [0, 1) and still read. More than 32767 items
    // cannot be read back and fail to write; an unknown version fails to read.
    void Write(ByteWriter& writer) const;
    void Read(ByteReader& reader);

    int current = 0;
    std::vector<FxItem> items;
    Result result;
    ResultWithVelocity resultWithVelocity;
    static constexpr int VERSION = 2;
    static constexpr int VERSION_UNSIGNED_WORDS = 1;
};

}  // namespace replay
