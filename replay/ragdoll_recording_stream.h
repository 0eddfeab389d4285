// RagdollRecordingStream: records a ragdoll (the root body's position and velocity, every limb's
// rotation and angular velocity, and the limbs' velocities at the last recorded frame). Playback
// poses the limbs kinematically; at the end of the recording the limbs go back to the physics
// engine with their final velocities and the colliders are enabled.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "replay/base_recording_stream.h"
#include "replay/replay_body.h"
#include "replay/replay_functions.h"

namespace replay {

// One limb's recorded rotation and angular velocity.
struct RagdollBone {
    Quaternion rotation;
    Vector3 angularVelocity;
};

// One recorded pose of the root body; its limbs are bones [firstBone, firstBone + boneCount)
// of the stream's bone list.
struct RagdollFrame {
    Vector3 rootBonePosition;
    Vector3 rootBoneVelocity;
    std::uint32_t firstBone = 0;
    std::uint32_t boneCount = 0;
};

class RagdollRecordingStream : public RecordingStream<RagdollFrame> {
public:
    using Bone = RagdollBone;
    static constexpr int SAVE_FILE_VERSION = 1;

    RagdollRecordingStream() = default;
    explicit RagdollRecordingStream(int framesToAllocate);

    void SetTargets(std::shared_ptr<ReplayBody> root, std::vector<std::shared_ptr<ReplayBody>> limbs) {
        target = std::move(root);
        targetLimbs = std::move(limbs);
    }

    void RecordFrame() override;
    void Interpolate(const RagdollFrame& fr1, const RagdollFrame& fr2, float interpolation,
                     float frametime) override;
    void FinishedPlayback() override;
    void ReturnPhysics() override;
    void Read(ByteReader& reader) override;
    void Write(ByteWriter& writer) override;

    const RagdollFrame& frameAt(std::size_t i) const { return frames.at(i); }
    // The limbs of a frame of this stream.
    std::span<const Bone> limbsOf(const RagdollFrame& frame) const {
        return bones.subspan(frame.firstBone, frame.boneCount);
    }
    std::span<const Bone> limbsAt(std::size_t i) const { return limbsOf(frameAt(i)); }

    // Every frame's limbs, frame after frame.
    FrameList<Bone> bones;

    std::vector<Vector3> ragdollFinalVelocities;
    std::shared_ptr<ReplayBody> target;
    std::vector<std::shared_ptr<ReplayBody>> targetLimbs;
    ReplayFunctions::InterpolateMode interpolateMode = ReplayFunctions::InterpolateMode::Parabolic;

private:
    void ReadV1(ByteReader& reader);
};

}  // namespace replay
