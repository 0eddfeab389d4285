// RigidBodyRecordingStream: records one rigid body (centre of mass, velocity, rotation, angular
// velocity) and poses it between two recorded frames on playback; at the end of the recording
// the body goes back to the physics engine with its last velocities.
#pragma once

#include <memory>

#include "replay/base_recording_stream.h"
#include "replay/replay_body.h"
#include "replay/replay_functions.h"

namespace replay {

// One recorded pose of the body.
struct RigidBodyFrame {
    RigidBodyFrame() = default;
    RigidBodyFrame(Vector3 position_, Vector3 velocity_, Quaternion rotation_, Vector3 angularVelocity_)
        : position(position_), velocity(velocity_), rotation(rotation_), angularVelocity(angularVelocity_) {}

    Vector3 position;  // centre of mass, world space
    Vector3 velocity;
    Quaternion rotation;
    Vector3 angularVelocity;
};

class RigidBodyRecordingStream : public RecordingStream<RigidBodyFrame> {
public:
    using RigidBodyFrame = replay::RigidBodyFrame;
    static constexpr int SAVE_FILE_VERSION = 1;

    // Without a frame capacity the stream can be read (the read creates the frame list) but
    // not recorded into.
    RigidBodyRecordingStream() = default;
    explicit RigidBodyRecordingStream(int framesToAllocate);

    void SetTargets(std::shared_ptr<ReplayBody> body) { target = std::move(body); }
    void DisableVelocityRecording() { bUsingVelocity = false; }

    void RecordFrame() override;
    void Interpolate(const RigidBodyFrame& fr1, const RigidBodyFrame& fr2, float interpolation,
                     float frametime) override;
    void FinishedPlayback() override;
    void ReturnPhysics() override;
    void Read(ByteReader& reader) override;
    void Write(ByteWriter& writer) override;

    const RigidBodyFrame& frameAt(std::size_t i) const { return frames.at(i); }

    std::shared_ptr<ReplayBody> target;
    bool bUsingVelocity = true;
    ReplayFunctions::InterpolateMode interpolateMode = ReplayFunctions::InterpolateMode::Parabolic;

private:
    void ReadV1(ByteReader& reader);
};

}  // namespace replay
