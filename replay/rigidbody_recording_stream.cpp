// Rigid-body stream: recording, playback and its block.
#include "replay/rigidbody_recording_stream.h"

#include <algorithm>
#include <cfloat>
#include <cstddef>
#include <string>

#include "replay/replay_error.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace replay {

namespace {

// Frames [0, m) of a run at `out` from its decoded positions and velocities and its nine-byte
// blocks, four 16-byte stores a frame: the position and the velocity straight from their runs,
// the rotation and the angular velocity decoded four blocks at a time and turned from rows of
// fields into one vector a frame. Each store's fourth float spills into the next store, which
// comes later and overwrites it; the last one spills into the next frame, so `roomAfter` says
// whether the four bytes after frame m - 1 are storage that is written later. The frames
// without such room are built one field at a time.
void BuildFrames(const detail::VectorRun& p, const detail::VectorRun& v, const std::uint8_t* blocks, Vector3 lo,
                 Vector3 span, std::size_t m, bool roomAfter, RigidBodyFrame* out) {
    constexpr std::size_t kBlock = ReplayFunctions::ROT_AND_ANG_VEL_BYTES;
    // Both loops share k: the vector loop stops at the first group it may not store and the plain
    // loop carries on from there, so without SSE2 the plain loop builds the whole run.
    std::size_t k = 0;
#if defined(__SSE2__)
    static_assert(sizeof(RigidBodyFrame) == 13 * sizeof(float) && offsetof(RigidBodyFrame, velocity) == 12 &&
                      offsetof(RigidBodyFrame, rotation) == 24 && offsetof(RigidBodyFrame, angularVelocity) == 40,
                  "a frame is thirteen floats: position, velocity, rotation, angular velocity");
    float* const f = reinterpret_cast<float*>(out);
    // The last group of four may be stored here only if its spill has somewhere to land. With m =
    // 8 and no room, k = 0 passes (4 < 8), k = 4 fails (8 < 8 is false and roomAfter is unset),
    // and frames 4 to 7 are left to the plain loop.
    for (; k + 4 < m || (roomAfter && k + 4 == m); k += 4) {
        const detail::RotAndAngVel4 r = detail::DecodeRotAndAngVel4ByBlock(blocks + k * kBlock, lo, span);
        for (std::size_t j = 0; j < 4; ++j) {
            float* const frame = f + 13 * (k + j);
            // Each load takes four floats where a vector has three, so at frame m - 1 it reads
            // index 3m of the run. A VectorRun must keep that one extra float readable.
            _mm_storeu_ps(frame, _mm_loadu_ps(p.values + 3 * (k + j)));
            _mm_storeu_ps(frame + 3, _mm_loadu_ps(v.values + 3 * (k + j)));
            // The rotation fills floats 6 to 9 exactly. The next store covers 10 to 13, and float
            // 13 is already the next frame's position.x, so frames have to be written in ascending
            // order.
            _mm_storeu_ps(frame + 6, r.rotations[j]);
            _mm_storeu_ps(frame + 10, r.angularVelocities[j]);
        }
    }
#else
    (void)roomAfter;
#endif
    for (; k < m; ++k) {
        Quaternion rotation;
        Vector3 angularVelocity;
        detail::DecodeRotAndAngVelInSpan(blocks + k * kBlock, rotation, angularVelocity, lo, span);
        // Placement new constructs the frame in the storage at `out`, so no frame needs to have
        // been constructed there beforehand.
        new (out + k) RigidBodyFrame(p[k], v[k], rotation, angularVelocity);
    }
}

}  // namespace

// A negative count is taken as 0 before the cast; cast directly, -1 would become the largest
// std::size_t.
RigidBodyRecordingStream::RigidBodyRecordingStream(int framesToAllocate) {
    CreateFrameList(framesToAllocate > 0 ? static_cast<std::size_t>(framesToAllocate) : 0);
}

void RigidBodyRecordingStream::RecordFrame() {
    RequireFrameList();
    // Tested before the base class records its part of the frame, so a missing body cannot leave
    // the base one frame ahead of `frames`; Write relies on the two agreeing.
    if (!target) throw ReplayError("rigid-body stream records without a body: call SetTargets first");
    BaseRecordingStream::RecordFrame();
    RigidBodyFrame frame;
    // The centre of mass is stored, not the body's origin; Interpolate converts back with the
    // body's local centre of mass.
    frame.position = target->worldCenterOfMass();
    frame.rotation = target->rotation();
    if (bUsingVelocity) {
        frame.velocity = target->velocity();
        frame.angularVelocity = target->angularVelocity();
    }
    frames.push_back(frame);
}

// Blends the centre of mass and the rotation separately, then derives the body's origin from both.
// The factor is clamped, so a value outside [0, 1] holds the nearer frame's pose instead of
// running past it.
void RigidBodyRecordingStream::Interpolate(const RigidBodyFrame& fr1, const RigidBodyFrame& fr2, float interpolation,
                                           float) {
    if (!target) return;
    const float a = Clamp01(interpolation);
    const Quaternion rotation = Nlerp(fr1.rotation, fr2.rotation, interpolation);
    const Vector3 centre = fr1.position + (fr2.position - fr1.position) * a;
    // The offset from origin to centre turns with the body, so the blended rotation has to be
    // known first. With a centre at (0, 1, 0), a local centre of (0, 0.5, 0) and no rotation, the
    // origin is placed at (0, 0.5, 0).
    target->SetPosition(centre - Rotate(rotation, target->localCenterOfMass()));
    target->SetRotation(rotation);
    if (bUsingVelocity) {
        target->SetVelocity(Lerp(fr1.velocity, fr2.velocity, a));
        target->SetAngularVelocity(Lerp(fr1.angularVelocity, fr2.angularVelocity, a));
    }
}

void RigidBodyRecordingStream::FinishedPlayback() {
    // The callback runs first, so it can still change bReturnPhysics, the target or the frames
    // before the body is handed back.
    if (OnFinishedPlayback) OnFinishedPlayback();
    if (bReturnPhysics) ReturnPhysics();
}

void RigidBodyRecordingStream::ReturnPhysics() {
    if (!target || frames.empty()) return;
    const RigidBodyFrame& last = frames.back();
    // The body stops being kinematic before it gets its velocities, so they go to a body that the
    // physics engine is already moving. With velocities off, only the kinematic flag changes.
    target->SetKinematic(false);
    if (bUsingVelocity) {
        target->SetVelocity(last.velocity);
        target->SetAngularVelocity(last.angularVelocity);
    }
}

void RigidBodyRecordingStream::Write(ByteWriter& writer) {
    writer.WriteUInt16(SAVE_FILE_VERSION);
    int n = 0;
    std::vector<float> timestamps;
    WriteTimeStamps(writer, n, timestamps);
    // An empty stream's block ends after the version and the timestamps; ReadV1 likewise reads
    // nothing more when it gets no timestamps.
    if (n == 0) return;
    // The reader takes its frame count from the timestamps alone, so a differing number of frames
    // would shift everything after them. The version and timestamps are already in the writer when
    // this throws.
    if (frames.size() != static_cast<std::size_t>(n)) {
        throw ReplayError("rigid-body stream holds " + std::to_string(frames.size()) + " frames but its stretches " +
                          std::to_string(n));
    }
    std::vector<Vector3> positions, velocities;
    std::vector<Quaternion> rotations;
    positions.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) positions.push_back(frameAt(i).position);
    ReplayFunctions::EncodePositions(writer, timestamps, positions);
    // ReadV1 chooses between these two layouts by its own bUsingVelocity, so the reading stream
    // must have the same setting as the one that wrote the block.
    if (bUsingVelocity) {
        velocities.reserve(frames.size());
        // The bounds start inverted so that the first angular velocity sets both. They need a full
        // pass of their own, because each block below is packed relative to the final lo and hi,
        // which the reader must have before the blocks.
        Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (std::size_t i = 0; i < frames.size(); ++i) {
            velocities.push_back(frameAt(i).velocity);
            ReplayFunctions::MinMax(lo, hi, frameAt(i).angularVelocity);
        }
        ReplayFunctions::EncodeVelocities(writer, velocities);
        ReplayFunctions::WriteVector3(lo, writer, false);
        ReplayFunctions::WriteVector3(hi, writer, false);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ReplayFunctions::EncodeRotAndAngVel(writer, frameAt(i).rotation, frameAt(i).angularVelocity, lo, hi);
        }
    } else {
        rotations.reserve(frames.size());
        for (std::size_t i = 0; i < frames.size(); ++i) rotations.push_back(frameAt(i).rotation);
        ReplayFunctions::EncodeRotations(writer, timestamps, rotations);
    }
}

void RigidBodyRecordingStream::Read(ByteReader& reader) {
    // Any other version returns with just these two bytes consumed and the recorded frames
    // untouched.
    if (reader.ReadUInt16() != SAVE_FILE_VERSION) return;
    const std::vector<int> before = startStopFrames;
    try {
        ReadV1(reader);
    } catch (...) {
        startStopFrames = before;  // a damaged block leaves the stream as it was
        throw;
    }
}

void RigidBodyRecordingStream::ReadV1(ByteReader& reader) {
    std::vector<float> storage;
    const std::span<const float> timestamps = ReadTimeStamps(reader, storage);
    const std::size_t n = timestamps.size();
    FrameList<RigidBodyFrame> read;
    if (n > 0) {
        // One pass: each run of positions and velocities (or rotations) is decoded and its
        // frames built from it at once.
        const auto count = static_cast<std::size_t>(n);
        // The order of these declarations is the order of the block: positions, velocities, the
        // two bounds, then the packed rotations. Moving one would decode another's bytes.
        const detail::LineSeries positions(reader, timestamps);
        detail::VectorRun p, v;
        if (bUsingVelocity) {
            const detail::RangeSeries velocities(reader, count);
            const Vector3 lo = ReplayFunctions::ReadVector3(reader, false);
            const Vector3 hi = ReplayFunctions::ReadVector3(reader, false);
            constexpr std::size_t kBlock = ReplayFunctions::ROT_AND_ANG_VEL_BYTES;
            // The block must hold all `count` items before the product below is used to take them.
            // The pointer is then read by each run, so those bytes must stay alive until
            // AssignInRuns returns.
            reader.RequireItems(count, kBlock, "rotations");
            const std::uint8_t* const blocks = reader.ReadBytes(count * kBlock).data();
            const Vector3 span = detail::AngVelSpan(lo, hi);
            // A run may spill into the next one's first frame, which is correct only if runs are
            // filled in ascending order. For 100 frames in runs of 64, the first run has room (64
            // < 100) and the second does not (64 + 36 < 100 is false), so nothing is written past
            // the list.
            const auto fill = [&, lo, span, blocks, count](std::size_t first, std::size_t m, RigidBodyFrame* out) {
                positions.DecodeRun(first, m, p);
                velocities.DecodeRun(first, m, v);
                BuildFrames(p, v, blocks + first * kBlock, lo, span, m, first + m < count, out);
            };
            read.AssignInRuns(count, detail::kDecodeRun, fill);
        } else {
            const detail::LineSeries rotations(reader, timestamps);
            // Without velocities, `v` carries the three stored components of each rotation, which
            // FixedToQuaternion turns back into a quaternion.
            const auto fill = [&](std::size_t first, std::size_t m, RigidBodyFrame* out) {
                positions.DecodeRun(first, m, p);
                rotations.DecodeRun(first, m, v);
                for (std::size_t k = 0; k < m; ++k) {
                    new (out + k) RigidBodyFrame(p[k], Vector3{}, ReplayFunctions::FixedToQuaternion(v[k]), Vector3{});
                }
            };
            read.AssignInRuns(count, detail::kDecodeRun, fill);
        }
    }
    // The old frames are replaced only now, once every run has decoded; a throw earlier leaves
    // them in place while Read restores startStopFrames. A block with no timestamps ends here too
    // and gives an empty list.
    CreateFrameList(0);
    frames = std::move(read);
}

}  // namespace replay
