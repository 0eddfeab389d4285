// Ragdoll stream: recording, playback and its block.
#include "replay/ragdoll_recording_stream.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "replay/replay_error.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace replay {

namespace {

// Bones [0, m) of a run at `out` from their nine-byte blocks, two 16-byte stores a bone: the
// rotation, then the angular velocity, whose fourth float spills into the next bone's rotation,
// written later. `roomAfter` says whether the four bytes after bone m - 1 are storage that is
// written later; the bones without such room are built one field at a time.
void BuildBones(const std::uint8_t* blocks, Vector3 lo, Vector3 span, std::size_t m, bool roomAfter,
                RagdollBone* out) {
    constexpr std::size_t kBlock = ReplayFunctions::ROT_AND_ANG_VEL_BYTES;
    std::size_t k = 0;
#if defined(__SSE2__)
    static_assert(sizeof(RagdollBone) == 7 * sizeof(float) && offsetof(RagdollBone, angularVelocity) == 16,
                  "a bone is seven floats: rotation, angular velocity");
    float* const f = reinterpret_cast<float*>(out);
    // A group of four is stored wide only if something is written after it. With m = 8 and no
    // room, the group at 0 passes (4 < 8) and the one at 4 does not, so bones 4 to 7 go to the
    // loop below.
    for (; k + 4 < m || (roomAfter && k + 4 == m); k += 4) {
        const detail::RotAndAngVel4 r = detail::DecodeRotAndAngVel4ByBlock(blocks + k * kBlock, lo, span);
        for (std::size_t j = 0; j < 4; ++j) {
            float* const bone = f + 7 * (k + j);
            _mm_storeu_ps(bone, r.rotations[j]);
            // Fills floats 4 to 7 of the bone, and float 7 is the next bone's rotation.x, so the
            // bones have to be stored in ascending order.
            _mm_storeu_ps(bone + 4, r.angularVelocities[j]);
        }
    }
#else
    (void)roomAfter;
#endif
    for (; k < m; ++k) {
        RagdollBone bone;
        detail::DecodeRotAndAngVelInSpan(blocks + k * kBlock, bone.rotation, bone.angularVelocity, lo, span);
        new (out + k) RagdollBone(bone);
    }
}

}  // namespace

// A negative size counts as zero; cast directly it would become a huge std::size_t.
RagdollRecordingStream::RagdollRecordingStream(int framesToAllocate) {
    CreateFrameList(framesToAllocate > 0 ? static_cast<std::size_t>(framesToAllocate) : 0);
}

// Appends the limbs to the shared bone list and a frame that keeps where they start: with 15 limbs
// the third frame has firstBone 30. Root and limbs are checked before the base class is called, so
// a missing one throws with neither list changed.
void RagdollRecordingStream::RecordFrame() {
    RequireFrameList();
    if (!target) throw ReplayError("ragdoll stream records without a root body: call SetTargets first");
    for (const auto& limb : targetLimbs) {
        if (!limb) throw ReplayError("ragdoll stream has an empty limb");
    }
    BaseRecordingStream::RecordFrame();
    if (bones.size() + targetLimbs.size() > UINT32_MAX) throw ReplayError("ragdoll stream holds too many bones");
    RagdollFrame frame;
    frame.firstBone = static_cast<std::uint32_t>(bones.size());
    frame.boneCount = static_cast<std::uint32_t>(targetLimbs.size());
    frame.rootBonePosition = target->position();
    frame.rootBoneVelocity = target->velocity();
    for (const auto& limb : targetLimbs) bones.push_back({limb->rotation(), limb->angularVelocity()});
    frames.push_back(frame);
    // Replaced at every frame, so that in the end they are the velocities of the last one.
    ragdollFinalVelocities.clear();
    for (const auto& limb : targetLimbs) ragdollFinalVelocities.push_back(limb->velocity());
}

// Poses the root and limbs between two frames, which must belong to this stream because their
// limbs are looked up in its bone list.
void RagdollRecordingStream::Interpolate(const RagdollFrame& fr1, const RagdollFrame& fr2, float interpolation,
                                         float) {
    const float a = Clamp01(interpolation);
    if (target) {
        target->SetPosition(fr1.rootBonePosition + (fr2.rootBonePosition - fr1.rootBonePosition) * a);
        target->SetVelocity(Lerp(fr1.rootBoneVelocity, fr2.rootBoneVelocity, a));
    }
    // Surplus bones in a frame are ignored; too few would make the loop below read past its spans.
    if (fr1.boneCount < targetLimbs.size() || fr2.boneCount < targetLimbs.size()) {
        throw ReplayError("ragdoll frame holds fewer bones than the ragdoll has limbs");
    }
    const auto limbs1 = limbsOf(fr1), limbs2 = limbsOf(fr2);
    for (std::size_t i = 0; i < targetLimbs.size(); ++i) {
        auto& limb = targetLimbs[i];
        if (!limb) continue;
        limb->SetRotation(Nlerp(limbs1[i].rotation, limbs2[i].rotation, interpolation));
        limb->SetAngularVelocity(Vector3{});
        limb->SetKinematic(true);
    }
}

// Tells the listener first, then hands the limbs back if bReturnPhysics is set. The velocities
// follow ReturnPhysics, when the limbs are no longer kinematic.
void RagdollRecordingStream::FinishedPlayback() {
    if (OnFinishedPlayback) OnFinishedPlayback();
    if (!bReturnPhysics) return;
    ReturnPhysics();
    for (std::size_t i = 0; i < targetLimbs.size() && i < ragdollFinalVelocities.size(); ++i) {
        if (targetLimbs[i]) targetLimbs[i]->SetVelocity(ragdollFinalVelocities[i]);
    }
}

// Undoes the kinematic state that Interpolate sets on the limbs. The root only gets its colliders
// back, as Interpolate leaves its kinematic state alone.
void RagdollRecordingStream::ReturnPhysics() {
    for (auto& limb : targetLimbs) {
        if (limb) limb->SetKinematic(false);
    }
    if (target) target->EnableColliders();
}

// ReadV1 takes the parts in exactly the order written here, so the two have to change together. A
// recording without frames ends after its time stamps.
void RagdollRecordingStream::Write(ByteWriter& writer) {
    writer.WriteUInt16(SAVE_FILE_VERSION);
    int n = 0;
    std::vector<float> timestamps;
    WriteTimeStamps(writer, n, timestamps);
    if (n == 0) return;
    const std::size_t limbs = targetLimbs.size();
    if (frames.size() != static_cast<std::size_t>(n)) {
        throw ReplayError("ragdoll stream holds " + std::to_string(frames.size()) + " frames but its stretches " +
                          std::to_string(n));
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The block stores a single limb count, from which the reader works out where each frame's
        // bones lie.
        if (frameAt(i).boneCount != limbs) {
            throw ReplayError("ragdoll frames do not match the ragdoll's limbs: call SetTargets before writing");
        }
    }
    if (ragdollFinalVelocities.size() != limbs) {
        throw ReplayError("ragdoll final velocities do not match its limbs");
    }
    // One range serves the bones' angular velocities and the limbs' final velocities, and it
    // contains zero from the start. A wide range means coarse steps: from -10 to 30, a bone's
    // 12-bit field moves by 40 / 4095, about 0.0098.
    Vector3 lo{}, hi{};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (const auto& bone : limbsAt(i)) ReplayFunctions::MinMax(lo, hi, bone.angularVelocity);
    }
    for (const auto& v : ragdollFinalVelocities) ReplayFunctions::MinMax(lo, hi, v);
    ReplayFunctions::WriteVector3(lo, writer, false);
    ReplayFunctions::WriteVector3(hi, writer, false);
    writer.WriteUInt16(ReplayFunctions::CountWord(limbs));
    std::vector<Vector3> positions, velocities;
    positions.reserve(frames.size());
    velocities.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        positions.push_back(frameAt(i).rootBonePosition);
        velocities.push_back(frameAt(i).rootBoneVelocity);
    }
    ReplayFunctions::EncodePositions(writer, timestamps, positions);
    ReplayFunctions::EncodeVelocities(writer, velocities);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (const auto& bone : limbsAt(i)) {
            ReplayFunctions::EncodeRotAndAngVel(writer, bone.rotation, bone.angularVelocity, lo, hi);
        }
    }
    for (const auto& v : ragdollFinalVelocities) ReplayFunctions::WriteVector3(v, lo, hi, writer);
}

// A block of another version is passed over without an error and leaves the stream unchanged.
void RagdollRecordingStream::Read(ByteReader& reader) {
    if (reader.ReadUInt16() != SAVE_FILE_VERSION) return;
    // ReadV1 replaces the frames, bones and final velocities only at its end, so startStopFrames
    // is what has to be put back after a failure.
    const std::vector<int> before = startStopFrames;
    try {
        ReadV1(reader);
    } catch (...) {
        startStopFrames = before;  // a damaged block leaves the stream as it was
        throw;
    }
}

void RagdollRecordingStream::ReadV1(ByteReader& reader) {
    // The time stamps may lie in this storage and `positions` keeps a view of them, so it has to
    // outlive the decoding.
    std::vector<float> storage;
    const std::span<const float> timestamps = ReadTimeStamps(reader, storage);
    const std::size_t n = timestamps.size();
    if (n == 0) {
        CreateFrameList(0);
        bones.clear();
        return;
    }
    const Vector3 lo = ReplayFunctions::ReadVector3(reader, false);
    const Vector3 hi = ReplayFunctions::ReadVector3(reader, false);
    const std::size_t limbs = reader.ReadUInt16();
    const auto count = static_cast<std::size_t>(n);
    // Both series take their headers and words from the reader now, in the order of Write, and
    // decode them later, run by run.
    const detail::LineSeries positions(reader, timestamps);
    const detail::RangeSeries velocities(reader, count);
    constexpr std::size_t kBlock = ReplayFunctions::ROT_AND_ANG_VEL_BYTES;
    reader.RequireItems(count * limbs, kBlock, "ragdoll bones");
    const std::uint8_t* const blocks = reader.ReadBytes(count * limbs * kBlock).data();
    // One pass over the bones, then one over the frames: each run of root positions and
    // velocities is decoded and its frames built from it at once.
    const Vector3 span = detail::AngVelSpan(lo, hi);
    const std::size_t boneTotal = count * limbs;
    FrameList<Bone> readBones;
    const auto fillBones = [blocks, lo, span, boneTotal](std::size_t first, std::size_t m, Bone* out) {
        BuildBones(blocks + first * kBlock, lo, span, m, first + m < boneTotal, out);
    };
    readBones.AssignInRuns(boneTotal, detail::kDecodeRun, fillBones);
    detail::VectorRun p, v;
    FrameList<RagdollFrame> read;
    const auto boneCount = static_cast<std::uint32_t>(limbs);
    read.AssignInRuns(count, detail::kDecodeRun, [&](std::size_t first, std::size_t m, RagdollFrame* out) {
        positions.DecodeRun(first, m, p);
        velocities.DecodeRun(first, m, v);
        for (std::size_t k = 0; k < m; ++k) {
            // Bones lie frame after frame, so a frame's first bone is its index times the limb
            // count: frame 66 of 15 limbs starts at bone 990.
            new (out + k) RagdollFrame{p[k], v[k], static_cast<std::uint32_t>((first + k) * limbs), boneCount};
        }
    });
    reader.RequireItems(limbs, 6, "ragdoll final velocities");
    std::vector<Vector3> finals;
    finals.reserve(limbs);
    for (std::size_t i = 0; i < limbs; ++i) finals.push_back(ReplayFunctions::ReadVector3(reader, lo, hi));
    // Reached once the whole block has been decoded, so damage found above leaves the old lists in
    // place.
    CreateFrameList(0);
    frames = std::move(read);
    bones = std::move(readBones);
    ragdollFinalVelocities = std::move(finals);
}

}  // namespace replay
