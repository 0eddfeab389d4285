// Rigid-body and ragdoll streams: round trips with and without velocities, playback poses and
// clamps, the hand-back to physics, block sizes and damaged blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "replay/base_replay.h"
#include "replay/ragdoll_recording_stream.h"
#include "replay/replay_error.h"
#include "replay/rigidbody_recording_stream.h"
#include "replay_test_support.h"

namespace replay {
namespace {

using testing::ExpectNear;
using testing::FakeBody;

// q and -q are the same rotation, but the comparisons go component by component. Decoded rotations
// come back with w not below zero, so the recorded one is brought to that sign first: {0, 0, 0.6,
// -0.8} becomes {0, 0, -0.6, 0.8}.
Quaternion Positive(Quaternion q) { return q.w < 0 ? Quaternion{-q.x, -q.y, -q.z, -q.w} : q; }

// Shared setup for the stream tests: a replay that is already recording, driven by the test clock
// `now`. A test adds a stream to `replay`, records a scripted motion, writes the stream and reads
// the bytes into a second one to compare.
class BodyStreamTest : public testing::ReplayClockTest {
protected:
    // The base class prepares the clock before the replay begins on it, and the state is chosen
    // before Begin, as the playback tests also do.
    void SetUp() override {
        ReplayClockTest::SetUp();
        replay.state = BaseReplay::State::RECORDING;
        replay.Begin(0);
    }

    // Moves `body` along a curved path with spin for frame i.
    static void Pose(FakeBody& body, int i) {
        // One frame is 0.1 of time, the same step by which RecordBody moves the clock. `vel` is
        // the exact derivative of `pos` (3 sin t gives 3 cos t, 2t gives 2), so position and
        // velocity agree; `angVel` is a separate ramp and does not follow from `rot`.
        const float t = 0.1f * i;
        body.pos = {std::sin(t) * 3, t * 2, std::cos(t * 0.5f)};
        body.rot = Quaternion::Euler(10 * i, 17 * i, -5 * i);
        body.vel = {std::cos(t) * 3, 2, -0.5f * std::sin(t * 0.5f)};
        body.angVel = {0.2f * i, -1, 3 - 0.1f * i};
    }

    // The stream needs its targets and its place in `replay` before this call, since the frames
    // are taken through replay.RecordFrame. The body is copied before each frame and the clock
    // moves after it, so frame i is taken 0.1 * i after the start. `recorded` is appended to and
    // not cleared: its indices match the frames only for the first recording of a test.
    void RecordBody(RigidBodyRecordingStream& stream, FakeBody& body, int frames) {
        stream.StartRecording();
        for (int i = 0; i < frames; ++i) {
            Pose(body, i);
            recorded.push_back(body);
            replay.RecordFrame();
            now += 0.1;
        }
        stream.EndRecording();
    }

    BaseReplay replay;
    std::vector<FakeBody> recorded;
};

TEST_F(BodyStreamTest, RigidBodyRoundTripsWithVelocities) {
    auto body = std::make_shared<FakeBody>();
    // An offset centre of mass makes the body's origin and its centre of mass differ, so the
    // position check below fails if the stream stores the origin.
    body->com = {0.1f, -0.2f, 0.3f};
    auto stream = std::make_shared<RigidBodyRecordingStream>(64);
    stream->SetTargets(body);
    replay.AddRecorder(stream);
    RecordBody(*stream, *body, 20);
    ByteWriter w;
    stream->Write(w);

    auto loaded = std::make_shared<RigidBodyRecordingStream>();
    // The block holds no times, and positions are coded against a line over time. The reader gets
    // the times from the replay it belongs to, so it is added before Read.
    replay.AddRecorder(loaded);
    ByteReader r(w.bytes());
    loaded->Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(loaded->frames.size(), 20u);
    // The pair is the first frame and one past the last.
    EXPECT_EQ(loaded->startStopFrames, (std::vector<int>{0, 20}));
    for (int i = 0; i < 20; ++i) {
        const auto& f = loaded->frameAt(i);
        ExpectNear(f.position, recorded[i].worldCenterOfMass(), 2e-3f);
        ExpectNear(f.velocity, recorded[i].vel, 1e-3f);
        ExpectNear(f.rotation, Positive(recorded[i].rot), 0.03f);
        // The tolerance is one part in 4095 of a width of 4, plus a little float slack. Over 20
        // frames the x axis covers the most, from 0 to 3.8, so a width of 4 bounds each axis.
        ExpectNear(f.angularVelocity, recorded[i].angVel, 4.0f / 4095 + 1e-4f);
    }
}

// A read builds its frames run by run; over several runs and a partial last one, every frame
// holds exactly what the series decoders give for the block, with and without velocities. The
// frame counts end the last run with two frames after its groups of four, and with a group
// whose blocks end the bytes.
TEST_F(BodyStreamTest, RigidBodyReadOverSeveralRunsMatchesTheSeriesDecoders) {
    // The replay is not restarted between the cases, so the clock runs on and the later recordings
    // start at later times. That is why the times below come from the loaded stream.
    for (const auto& [withVelocity, kFrames] : {std::pair{true, 150}, {true, 152}, {false, 150}}) {
        SCOPED_TRACE(std::string(withVelocity ? "with velocities, " : "pose only, ") + std::to_string(kFrames));
        auto body = std::make_shared<FakeBody>();
        auto stream = std::make_shared<RigidBodyRecordingStream>(kFrames);
        stream->SetTargets(body);
        if (!withVelocity) stream->DisableVelocityRecording();
        replay.AddRecorder(stream);
        RecordBody(*stream, *body, kFrames);
        ByteWriter w;
        stream->Write(w);

        auto loaded = std::make_shared<RigidBodyRecordingStream>();
        // Nothing in the block says whether velocities are present, so the reader has to be set
        // the same way as the writer before it reads.
        if (!withVelocity) loaded->DisableVelocityRecording();
        replay.AddRecorder(loaded);
        ByteReader r(w.bytes());
        loaded->Read(r);
        ASSERT_EQ(loaded->frames.size(), static_cast<std::size_t>(kFrames));

        ByteReader series(w.bytes());
        // The list is a 16-bit count of its entries (2) followed by two 16-bit entries, which with
        // the 16-bit version makes eight bytes.
        series.ReadBytes(2 + 2 + 4);  // version and the stretch list of one pair
        const std::vector<float> stamps = loaded->GetLocalTimestamps();
        const auto positions = ReplayFunctions::DecodePositions(series, stamps);
        // For the pose-only case these stay zero, which is also what the loaded frames must then
        // hold.
        std::vector<Vector3> velocities(kFrames), angularVelocities(kFrames);
        std::vector<Quaternion> rotations;
        if (withVelocity) {
            velocities = ReplayFunctions::DecodeVelocities(series, kFrames);
            // The angular velocity range stands once, ahead of the blocks, and each block needs it
            // to be decoded. The reads here follow the order of the bytes: positions, velocities,
            // range, then one block per frame.
            const Vector3 lo = ReplayFunctions::ReadVector3(series, false);
            const Vector3 hi = ReplayFunctions::ReadVector3(series, false);
            rotations.resize(kFrames);
            for (int i = 0; i < kFrames; ++i) {
                ReplayFunctions::DecodeRotAndAngVel(series, rotations[i], angularVelocities[i], lo, hi);
            }
        } else {
            rotations = ReplayFunctions::DecodeRotations(series, stamps);
        }
        EXPECT_EQ(series.remaining(), 0u);
        // Both sides decode the same bytes, so the results must be equal to the bit and no
        // tolerance is allowed. A faster path that rounds differently fails here.
        const auto same = [](Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        for (int i = 0; i < kFrames; ++i) {
            const auto& f = loaded->frameAt(i);
            EXPECT_TRUE(same(f.position, positions[i])) << i;
            EXPECT_TRUE(same(f.velocity, velocities[i])) << i;
            EXPECT_TRUE(same(f.angularVelocity, angularVelocities[i])) << i;
            const Quaternion q = rotations[i];
            EXPECT_TRUE(f.rotation.x == q.x && f.rotation.y == q.y && f.rotation.z == q.z && f.rotation.w == q.w)
                << i;
        }
    }
}

// Blocks of arbitrary bytes (fields at both ends of their range, rotations whose w is rebuilt
// from a negative square) read into exactly what the block decoder gives for each, wherever a
// frame falls in its run.
TEST_F(BodyStreamTest, RigidBodyReadDecodesArbitraryBlocksAsTheBlockDecoder) {
    constexpr int kFrames = 139;
    // Nothing is recorded in this test, so the times that Read needs are put into the replay by
    // hand.
    for (int i = 0; i < kFrames; ++i) replay.frameTimestamps.push_back(0.1f * i);
    // The fixed seed gives the same bytes on each run, so a failing frame index can be reproduced.
    std::mt19937 random(7);
    std::vector<std::uint8_t> blocks(kFrames * ReplayFunctions::ROT_AND_ANG_VEL_BYTES);
    for (auto& b : blocks) b = static_cast<std::uint8_t>(random());
    // The first block has all its fields at their lowest value and the second all at their
    // highest.
    std::fill_n(blocks.begin(), 9, 0x00);
    std::fill_n(blocks.begin() + 9, 9, 0xFF);
    const Vector3 lo{-3, 0.5f, -100}, hi{2, 7.25f, 1e4f};
    ByteWriter w;
    w.WriteUInt16(RigidBodyRecordingStream::SAVE_FILE_VERSION);
    w.WriteUInt16(2);
    w.WriteUInt16(0);
    w.WriteUInt16(kFrames);
    // The start is (0, 1, 2), the end (5, 4, 3) and the range (1, 1, 1). These nine floats are the
    // 36 bytes that precede the six bytes per frame of a position series.
    for (float f : {0.f, 1.f, 2.f, 5.f, 4.f, 3.f, 1.f, 1.f, 1.f}) w.WriteFloat(f);  // line start, end, range
    for (int i = 0; i < 3 * kFrames; ++i) w.WriteUInt16(static_cast<std::uint16_t>(random()));
    for (float f : {-1.f, -2.f, -3.f, 1.f, 2.f, 3.f}) w.WriteFloat(f);  // velocity range
    for (int i = 0; i < 3 * kFrames; ++i) w.WriteUInt16(static_cast<std::uint16_t>(random()));
    ReplayFunctions::WriteVector3(lo, w, false);
    ReplayFunctions::WriteVector3(hi, w, false);
    w.WriteBytes(blocks);

    auto loaded = std::make_shared<RigidBodyRecordingStream>();
    replay.AddRecorder(loaded);
    ByteReader r(w.bytes());
    loaded->Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(loaded->frames.size(), static_cast<std::size_t>(kFrames));
    // The expected values are decoded from the blocks alone, so they do not depend on the reader
    // having found the right offset in the whole stream.
    ByteReader blockReader(blocks);
    for (int i = 0; i < kFrames; ++i) {
        Quaternion q;
        Vector3 angVel;
        ReplayFunctions::DecodeRotAndAngVel(blockReader, q, angVel, lo, hi);
        const auto& f = loaded->frameAt(i);
        EXPECT_TRUE(f.rotation.x == q.x && f.rotation.y == q.y && f.rotation.z == q.z && f.rotation.w == q.w) << i;
        EXPECT_TRUE(f.angularVelocity.x == angVel.x && f.angularVelocity.y == angVel.y &&
                    f.angularVelocity.z == angVel.z)
            << i;
    }
    EXPECT_EQ(loaded->frameAt(1).rotation.w, 0.0f);  // x, y and z of 1 leave a negative square
}

TEST_F(BodyStreamTest, RigidBodyWithoutVelocitiesStoresPoseOnly) {
    auto body = std::make_shared<FakeBody>();
    auto stream = std::make_shared<RigidBodyRecordingStream>(16);
    stream->SetTargets(body);
    stream->DisableVelocityRecording();
    replay.AddRecorder(stream);
    RecordBody(*stream, *body, 10);
    ByteWriter w;
    stream->Write(w);
    // version, stretch list of one pair, positions and rotations against the line
    EXPECT_EQ(w.size(), 2u + 2u + 4u + (36u + 60u) + (36u + 60u));

    auto loaded = std::make_shared<RigidBodyRecordingStream>();
    loaded->DisableVelocityRecording();
    replay.AddRecorder(loaded);
    ByteReader r(w.bytes());
    loaded->Read(r);
    ASSERT_EQ(loaded->frames.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        ExpectNear(loaded->frameAt(i).rotation, Positive(recorded[i].rot), 1e-3f);
        ExpectNear(loaded->frameAt(i).velocity, {}, 0);
    }

    auto target = std::make_shared<FakeBody>();
    // The 9s are a marker: a stream without velocities must leave the body's own velocity alone,
    // both while posing it and when ReturnPhysics clears the kinematic flag.
    target->vel = {9, 9, 9};
    target->kinematic = true;
    loaded->SetTargets(target);
    loaded->Interpolate(loaded->frames[2], loaded->frames[3], 0.5f, 0.1f);
    ExpectNear(target->vel, {9, 9, 9}, 0);
    loaded->ReturnPhysics();
    EXPECT_FALSE(target->kinematic);
    ExpectNear(target->vel, {9, 9, 9}, 0);
}

TEST_F(BodyStreamTest, PlaybackPlacesTheCentreOfMassAndClamps) {
    auto body = std::make_shared<FakeBody>();
    body->com = {0, 1, 0};
    RigidBodyRecordingStream stream(4);
    stream.SetTargets(body);
    RigidBodyRecordingStream::RigidBodyFrame a, b;
    a.position = {0, 0, 0};
    b.position = {10, 0, 0};
    a.rotation = Quaternion::identity();
    b.rotation = Quaternion::Euler(0, 0, 90);
    a.velocity = {1, 0, 0};
    b.velocity = {3, 0, 0};

    // Halfway gives a centre of mass at x = 5 and a velocity of (1 + 3) / 2 = 2. The body is
    // turned as well, so its origin has to be offset by the rotated (0, 1, 0) for the centre of
    // mass to land on the line.
    stream.Interpolate(a, b, 0.5f, 0.1f);
    ExpectNear(body->worldCenterOfMass(), {5, 0, 0}, 1e-5f);
    ExpectNear(body->vel, {2, 0, 0}, 1e-6f);
    EXPECT_FALSE(body->kinematic);  // the stream never makes the body kinematic

    // A factor outside 0 to 1 is held at the nearer end. Without that, 1.7 would place the body at
    // x = 17 and -0.2 at x = -2.
    stream.Interpolate(a, b, 1.7f, 0.1f);
    ExpectNear(body->worldCenterOfMass(), {10, 0, 0}, 1e-5f);
    ExpectNear(body->rot, b.rotation, 1e-6f);
    ExpectNear(body->vel, b.velocity, 0);
    stream.Interpolate(a, b, -0.2f, 0.1f);
    ExpectNear(body->worldCenterOfMass(), {0, 0, 0}, 1e-6f);
    ExpectNear(body->rot, a.rotation, 1e-6f);
    ExpectNear(body->vel, a.velocity, 0);
}

TEST_F(BodyStreamTest, RigidBodyHandsBackToPhysicsAtTheEnd) {
    auto body = std::make_shared<FakeBody>();
    auto stream = std::make_shared<RigidBodyRecordingStream>(16);
    stream->SetTargets(body);
    replay.AddRecorder(stream);
    RecordBody(*stream, *body, 5);
    replay.Stop();
    // The body is put in the opposite state first, kinematic and at rest, so the checks at the end
    // can only pass if the stream itself hands it back.
    body->kinematic = true;
    body->vel = {};
    int finished = 0;
    stream->OnFinishedPlayback = [&] { ++finished; };
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    // Five frames span 0.4 and these eight steps reach 0.7, so playback passes the end and keeps
    // being updated. The finish callback must still run just once.
    for (int i = 0; i < 8; ++i) {
        replay.OnFrame();
        now += 0.1;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(body->kinematic);
    // The stream was not written and read back, so the last frame still holds the exact recorded
    // values and the tolerance can be zero.
    ExpectNear(body->vel, recorded.back().vel, 0);
    ExpectNear(body->angVel, recorded.back().angVel, 0);
}

TEST_F(BodyStreamTest, RecordingNeedsAFrameListAndUnknownVersionsAreSkipped) {
    auto body = std::make_shared<FakeBody>();
    auto stream = std::make_shared<RigidBodyRecordingStream>();
    stream->SetTargets(body);
    replay.AddRecorder(stream);
    stream->StartRecording();
    // A stream built without a size has no list to record into. The failed frame must not mark the
    // recording as begun, so the first timestamp index stays at -1.
    EXPECT_THROW(replay.RecordFrame(), ReplayError);
    EXPECT_EQ(stream->firstTimeStampIdx, -1);

    ByteWriter w;
    w.WriteUInt16(2);
    w.WriteUInt16(2);
    ByteReader r(w.bytes());
    RigidBodyRecordingStream other;
    // `other` lives on the stack, so the shared pointer gets an empty deleter and does not free
    // it.
    replay.AddRecorder(std::shared_ptr<RigidBodyRecordingStream>(&other, [](auto*) {}));
    other.Read(r);
    // Of the four bytes only the version is consumed. For a version it does not know, the stream
    // reads nothing further and stays empty.
    EXPECT_EQ(r.remaining(), 2u);
    EXPECT_TRUE(other.startStopFrames.empty());
}

TEST_F(BodyStreamTest, DamagedRigidBodyBlocksRaiseAtEveryTruncation) {
    auto body = std::make_shared<FakeBody>();
    auto stream = std::make_shared<RigidBodyRecordingStream>(16);
    stream->SetTargets(body);
    replay.AddRecorder(stream);
    RecordBody(*stream, *body, 12);
    ByteWriter w;
    stream->Write(w);
    // The cuts start at two bytes, so the version itself is whole and the failure lies in what
    // follows. A failed read must leave no partial result: frames and stretches are both empty
    // afterwards.
    for (std::size_t n = 2; n < w.size(); ++n) {
        auto fresh = std::make_shared<RigidBodyRecordingStream>();
        replay.AddRecorder(fresh);
        ByteReader r(std::span<const std::uint8_t>(w.bytes()).first(n));
        EXPECT_THROW(fresh->Read(r), ReplayError) << n;
        EXPECT_TRUE(fresh->frames.empty()) << n;
        EXPECT_TRUE(fresh->startStopFrames.empty()) << n;
    }
}

// Adds a root body and three limbs to the recording replay, all held by one ragdoll stream. The
// tests keep the FakeBody pointers, so they can look at what playback does to the bodies.
class RagdollTest : public BodyStreamTest {
protected:
    void SetUp() override {
        BodyStreamTest::SetUp();
        root = std::make_shared<FakeBody>();
        for (int i = 0; i < 3; ++i) limbs.push_back(std::make_shared<FakeBody>());
        // The 16 does not limit a recording: one test below records 30 frames with this stream and
        // reads 30 back.
        stream = std::make_shared<RagdollRecordingStream>(16);
        stream->SetTargets(root, {limbs.begin(), limbs.end()});
        replay.AddRecorder(stream);
    }

    // The root and all limbs are posed before the single RecordFrame that captures them together.
    // The values depend on both frame and limb, so swapped bones or frames show up as mismatches.
    // Afterwards the bodies keep the last frame's pose, which the round-trip test compares with.
    void Record(int frames) {
        stream->StartRecording();
        for (int i = 0; i < frames; ++i) {
            Pose(*root, i);
            for (int l = 0; l < 3; ++l) {
                limbs[l]->rot = Quaternion::Euler(20 * i + l, -11 * i, 7 * l);
                limbs[l]->angVel = {0.3f * l - i * 0.1f, 1.0f * l, -2};
                limbs[l]->vel = {static_cast<float>(l), 4 - i * 0.5f, 1.5f};
            }
            replay.RecordFrame();
            now += 0.1;
        }
        stream->EndRecording();
    }

    // A vector of FakeBody pointers does not convert to a vector of ReplayBody pointers, so a new
    // one is built element by element; the bodies themselves are shared.
    std::vector<std::shared_ptr<ReplayBody>> LimbTargets() const { return {limbs.begin(), limbs.end()}; }

    std::shared_ptr<FakeBody> root;
    std::vector<std::shared_ptr<FakeBody>> limbs;
    std::shared_ptr<RagdollRecordingStream> stream;
};

// Bones are decoded run by run; over several runs and a partial last one every bone holds
// exactly what the nine-byte decoder gives for its block, and each frame names its own bones.
TEST_F(RagdollTest, ReadBonesOverSeveralRunsMatchTheBlockDecoder) {
    constexpr int kFrames = 30;  // 90 bones
    Record(kFrames);
    ByteWriter w;
    stream->Write(w);
    auto loaded = std::make_shared<RagdollRecordingStream>();
    replay.AddRecorder(loaded);
    ByteReader r(w.bytes());
    loaded->Read(r);
    ASSERT_EQ(loaded->frames.size(), static_cast<std::size_t>(kFrames));

    ByteReader series(w.bytes());
    series.ReadBytes(2 + 2 + 4);  // version and the stretch list of one pair
    // In a ragdoll block the angular range comes right after the stretch list, ahead of the limb
    // count and the root series, not directly before the bone blocks as in a rigid-body block.
    const Vector3 lo = ReplayFunctions::ReadVector3(series, false);
    const Vector3 hi = ReplayFunctions::ReadVector3(series, false);
    series.ReadBytes(2 + (36 + 6 * kFrames) + (24 + 6 * kFrames));  // limb count, root positions and velocities
    // Bones are stored frame by frame and, within a frame, limb by limb. The loops must keep this
    // nesting, because `series` moves on nine bytes with each decode.
    for (int i = 0; i < kFrames; ++i) {
        const auto bones = loaded->limbsAt(i);
        ASSERT_EQ(bones.size(), 3u);
        for (int l = 0; l < 3; ++l) {
            Quaternion q;
            Vector3 angVel;
            ReplayFunctions::DecodeRotAndAngVel(series, q, angVel, lo, hi);
            const Quaternion got = bones[l].rotation;
            EXPECT_TRUE(got.x == q.x && got.y == q.y && got.z == q.z && got.w == q.w) << i << " " << l;
            EXPECT_TRUE(bones[l].angularVelocity.x == angVel.x && bones[l].angularVelocity.y == angVel.y &&
                        bones[l].angularVelocity.z == angVel.z)
                << i << " " << l;
        }
    }
}

TEST_F(RagdollTest, BlockSizesAndRoundTrip) {
    Record(10);
    ByteWriter w;
    stream->Write(w);
    // In order: version, stretch list, angular range, limb count, root positions and root
    // velocities, 214 bytes in all. Then come 270 bytes of bones and six bytes of final velocity
    // per limb, 502 together.
    const std::size_t prefix = 2 + 2 + 4 + 24 + 2 + (36 + 60) + (24 + 60);
    EXPECT_EQ(w.size(), prefix + 10 * 3 * 9 + 3 * 6);

    auto loaded = std::make_shared<RagdollRecordingStream>();
    replay.AddRecorder(loaded);
    ByteReader r(w.bytes());
    loaded->Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(loaded->frames.size(), 10u);
    ASSERT_EQ(loaded->ragdollFinalVelocities.size(), 3u);
    for (int l = 0; l < 3; ++l) {
        // The final velocities share the angular range [-2.9, 4]; the top of it reads just below.
        ExpectNear(loaded->ragdollFinalVelocities[l], limbs[l]->vel, 7.0f / 65536 + 1e-4f);
    }
    const auto& f = loaded->frameAt(9);
    const auto bones = loaded->limbsOf(f);
    ASSERT_EQ(bones.size(), 3u);
    ExpectNear(f.rootBonePosition, root->pos, 1e-3f);
    ExpectNear(f.rootBoneVelocity, root->vel, 1e-3f);
    ExpectNear(bones[2].rotation, Positive(limbs[2]->rot), 0.03f);
    ExpectNear(bones[2].angularVelocity, limbs[2]->angVel, 7.0f / 4095 + 1e-4f);

    // A loaded ragdoll cannot be written before its limbs are set.
    ByteWriter again;
    EXPECT_THROW(loaded->Write(again), ReplayError);
    loaded->SetTargets(root, LimbTargets());
    EXPECT_NO_THROW(loaded->Write(again));
}

TEST_F(RagdollTest, PlaybackPosesLimbsKinematicallyAndHandsThemBack) {
    Record(6);
    replay.Stop();
    std::vector<Vector3> finals = stream->ragdollFinalVelocities;
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    // Half a step places the first playback update between the first two recorded frames, so the
    // limbs are being posed and not yet handed back.
    now += 0.05;
    replay.OnFrame();
    for (auto& limb : limbs) {
        EXPECT_TRUE(limb->kinematic);
        ExpectNear(limb->angVel, {}, 0);
    }
    // The root is treated differently from the limbs: it does not become kinematic, but its
    // colliders are switched off until playback ends.
    EXPECT_FALSE(root->kinematic);
    EXPECT_EQ(root->collidersEnabled, 0);
    // Six frames span 0.5, so ten more steps carry playback well past the end. The limbs then get
    // back their final recorded velocities and the root its colliders.
    for (int i = 0; i < 10; ++i) {
        now += 0.1;
        replay.OnFrame();
    }
    for (int l = 0; l < 3; ++l) {
        EXPECT_FALSE(limbs[l]->kinematic);
        ExpectNear(limbs[l]->vel, finals[l], 0);
    }
    EXPECT_EQ(root->collidersEnabled, 1);
}

TEST_F(RagdollTest, WithoutReturnPhysicsTheLimbsStayPosed) {
    Record(4);
    replay.Stop();
    // With the flag off, reaching the end still reports the finish once, but the limbs stay
    // kinematic and the colliders stay off.
    stream->bReturnPhysics = false;
    int finished = 0;
    stream->OnFinishedPlayback = [&] { ++finished; };
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    for (int i = 0; i < 8; ++i) {
        now += 0.1;
        replay.OnFrame();
    }
    EXPECT_EQ(finished, 1);
    for (auto& limb : limbs) EXPECT_TRUE(limb->kinematic);
    EXPECT_EQ(root->collidersEnabled, 0);
}

TEST_F(RagdollTest, DamagedBlocksRaiseAtEveryTruncationAndLyingLimbCounts) {
    Record(5);
    ByteWriter w;
    stream->Write(w);
    for (std::size_t n = 2; n < w.size(); ++n) {
        auto fresh = std::make_shared<RagdollRecordingStream>();
        replay.AddRecorder(fresh);
        ByteReader r(std::span<const std::uint8_t>(w.bytes()).first(n));
        EXPECT_THROW(fresh->Read(r), ReplayError) << n;
        EXPECT_TRUE(fresh->frames.empty()) << n;
        EXPECT_TRUE(fresh->startStopFrames.empty()) << n;
    }
    // A limb count of 65535 with a handful of bytes behind it fails before building frames.
    auto bytes = w.bytes();
    // The count follows the version, the stretch list and the six floats of the range, at byte 32.
    // Both of its bytes are set to 0xFF, which gives 65535 in either byte order.
    const std::size_t limbCountAt = 2 + 2 + 4 + 24;
    bytes[limbCountAt] = 0xFF;
    bytes[limbCountAt + 1] = 0xFF;
    auto fresh = std::make_shared<RagdollRecordingStream>();
    replay.AddRecorder(fresh);
    ByteReader r(bytes);
    EXPECT_THROW(fresh->Read(r), ReplayError);
}

}  // namespace
}  // namespace replay
