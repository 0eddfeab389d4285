// RagdollRecordingStream: records a ragdoll (the root body's position and velocity, every limb's
// rotation and angular velocity, and the limbs' velocities at the last recorded frame). Playback
// poses the limbs kinematically; at the end of the recording the limbs go back to the physics
// engine with their final velocities and the colliders are enabled.
#pragma once

#include <memory>
#include <vector>

#include "replay/base_recording_stream.h"
#include "replay/replay_body.h"
#include "replay/replay_functions.h"

namespace replay {

class RagdollRecordingStream : public BaseRecordingStream {
public:
    struct RagdollFrame : Frame {
        struct Bone {
            Quaternion rotation;
            Vector3 angularVelocity;
        };
        std::vector<Bone> limbs;
        Vector3 rootBonePosition;
        Vector3 rootBoneVelocity;
    };
    static constexpr int SAVE_FILE_VERSION = 1;

    RagdollRecordingStream() = default;
    explicit RagdollRecordingStream(int framesToAllocate);

    void SetTargets(std::shared_ptr<ReplayBody> root, std::vector<std::shared_ptr<ReplayBody>> limbs) {
        target = std::move(root);
        targetLimbs = std::move(limbs);
    }

    void RecordFrame() override;
    void Interpolate(const Frame& fr1, const Frame& fr2, float interpolation, float frametime) override;
    void FinishedPlayback() override;
    void ReturnPhysics() override;
    void Read(ByteReader& reader) override;
    void Write(ByteWriter& writer) override;

    const RagdollFrame& frameAt(std::size_t i) const { return static_cast<const RagdollFrame&>(*frames.at(i)); }

    std::vector<Vector3> ragdollFinalVelocities;
    std::shared_ptr<ReplayBody> target;
    std::vector<std::shared_ptr<ReplayBody>> targetLimbs;
    ReplayFunctions::InterpolateMode interpolateMode = ReplayFunctions::InterpolateMode::Parabolic;

private:
    void ReadV1(ByteReader& reader);
};

}  // namespace replay
