// A host replay end to end: record bodies and a ragdoll with effects and pickups, save the
// container, load it into a fresh replay and play it back against the recording.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/translation.h"
#include "replay/base_replay.h"
#include "replay/ragdoll_recording_stream.h"
#include "replay/rigidbody_recording_stream.h"
#include "replay_test_support.h"

namespace replay {
namespace {

using testing::ExpectNear;
using testing::FakeBody;

// A replay with one body, a ragdoll, effects and pickups. SaveData and LoadData must go through
// their parts in the same order, because a part is read from where the one before it ended. The
// frame stamps come first, since the stretch lists of the streams refer to them.
class SceneReplay : public BaseReplay {
public:
    SceneReplay() {
        body = std::make_shared<FakeBody>();
        rigid = std::make_shared<RigidBodyRecordingStream>(64);
        rigid->SetTargets(body);
        AddRecorder(rigid);
        root = std::make_shared<FakeBody>();
        for (int i = 0; i < 2; ++i) limbs.push_back(std::make_shared<FakeBody>());
        ragdoll = std::make_shared<RagdollRecordingStream>(64);
        ragdoll->SetTargets(root, {limbs.begin(), limbs.end()});
        AddRecorder(ragdoll);
        // The callbacks hold this, so the replay has to stay at the address where it was built.
        AddFxRecordingSystem([this](int type, Vector3, Quaternion) { effects.push_back(type); });
        AddPickupRecordingSystem([this](int index, float) { claims.push_back(index); });
    }

    void SaveHeader(ByteWriter& w) override { w.WriteUInt16(3); }
    void SaveData(ByteWriter& w) override {
        WriteTimeStamps(w);
        rigid->Write(w);
        ragdoll->Write(w);
        WriteFxSystem(w);
        WritePickupSystem(w);
    }
    void SaveFooter(ByteWriter& w) override { w.WriteUInt32(0xC0FFEE00); }
    // The error is set before returning false so that the caller can learn the reason: major 2
    // gives OlderVersion, 4 gives NewerVersion.
    bool LoadHeader(ByteReader& r, std::uint16_t& major, std::uint16_t&) override {
        major = r.ReadUInt16();
        if (major != 3) {
            lastError = major < 3 ? Error::OlderVersion : Error::NewerVersion;
            return false;
        }
        return true;
    }
    bool LoadData(ByteReader& r, std::uint16_t, std::uint16_t) override {
        ReadTimeStamps(r);
        rigid->Read(r);
        ragdoll->Read(r);
        ReadFxSystem(r);
        ReadPickupSystem(r);
        return r.remaining() == 0;
    }
    bool LoadFooter(ByteReader& r, std::uint16_t, std::uint16_t) override { return r.ReadUInt32() == 0xC0FFEE00; }
    using BaseReplay::LoadData;

    std::shared_ptr<FakeBody> body, root;
    std::vector<std::shared_ptr<FakeBody>> limbs;
    std::shared_ptr<RigidBodyRecordingStream> rigid;
    std::shared_ptr<RagdollRecordingStream> ragdoll;
    std::vector<int> effects, claims;
};

class HostReplayTest : public testing::ReplayClockTest {};

TEST_F(HostReplayTest, RecordSaveLoadAndPlayBack) {
    SceneReplay rec;
    rec.state = BaseReplay::State::RECORDING;
    rec.Begin(0);
    rec.rigid->StartRecording();
    rec.ragdoll->StartRecording();
    frame = 1.0 / 30.0;
    std::vector<Vector3> path;
    for (int f = 0; f < 90; ++f) {  // three seconds at 30 frames per second
        const float t = static_cast<float>(f) / 30.0f;
        rec.body->pos = {t * 2, std::sin(t), 0};
        rec.body->vel = {2, std::cos(t), 0};
        rec.root->pos = {0, t, 0};
        for (auto& limb : rec.limbs) limb->rot = Quaternion::Euler(0, 40 * t, 0);
        if (f == 10) rec.AddFxItem(4, {}, {});
        if (f == 20) {
            rec.AddPickup(2);
            rec.AddClaimedPickup(2, 1.5f);
        }
        // OnFrame records on some calls and not on others. Comparing the count keeps just the
        // recorded poses in path, so that path[i] belongs to frame i.
        const int before = rec.frameCount;
        rec.OnFrame();
        if (rec.frameCount != before) path.push_back(rec.body->pos);
        now += frame;
    }
    rec.rigid->EndRecording();
    rec.ragdoll->EndRecording();
    rec.Stop();
    ASSERT_EQ(rec.frameCount, 30);  // every third frame of 1/30 s (the timer falls just below 0)
    const auto bytes = rec.SaveDataToMemory();
    ASSERT_TRUE(bytes.has_value());

    SceneReplay play;
    play.rigid->frames.clear();
    ASSERT_TRUE(play.LoadDataFromMemory(*bytes, false));
    EXPECT_EQ(play.GetError(), BaseReplay::Error::None);
    EXPECT_EQ(play.rigid->frames.size(), 30u);
    EXPECT_EQ(play.fx->items.size(), 1u);
    EXPECT_EQ(play.GetNextPickup(), 2);

    int completions = 0;
    play.onAfterPlaybackComplete = [&] { ++completions; };
    play.state = BaseReplay::State::PLAYBACK;
    play.Begin(0);
    // The first completion ends the loop; the limit of 400 steps of 1/60 s, about 6.7 s, is well
    // above the three seconds recorded and stops the test from hanging.
    for (int f = 0; f < 400 && completions == 0; ++f) {
        play.OnFrame();
        play.UpdateClaimedPickups();
        const int i = play.GetCurrentFrameIter();
        // The pose is compared just as a recorded frame begins, where hardly any blending has
        // taken place: 1e-4 s at 2 units per second moves x by 0.0002, below the tolerance of
        // 0.002. Frame 29 is left out because it has no next frame to blend towards.
        if (i < 29 && now - play.timestampAtStart < play.frameTimestamps[i] + 1e-4) {
            ExpectNear(play.body->worldCenterOfMass(), path[i], 2e-3f);
        }
        now += 1.0 / 60.0;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(play.effects, std::vector<int>{4});
    EXPECT_EQ(play.claims, std::vector<int>{2});
    // The last pose is the final blend towards the last frame; the body then carries on with physics.
    EXPECT_GE(play.body->pos.x, path[28].x - 2e-3f);
    // Recorded frames are three steps of 1/30 s apart, in which x grows by 0.2; the body must end
    // within that last step.
    EXPECT_LE(play.body->pos.x, path[29].x + 2e-3f);
    EXPECT_FALSE(play.body->kinematic);
    EXPECT_FALSE(play.limbs[0]->kinematic);
}

TEST_F(HostReplayTest, VersionChecksOfTheHostSetTheError) {
    // Saving goes through the virtual SaveHeader, so this override alone makes a container of
    // major version 2.
    class OldReplay : public SceneReplay {
        void SaveHeader(ByteWriter& w) override { w.WriteUInt16(2); }
    } old;
    old.frameTimestamps = {0, 0.1f};
    const auto bytes = old.SaveDataToMemory();
    ASSERT_TRUE(bytes.has_value());
    SceneReplay fresh;
    EXPECT_FALSE(fresh.LoadDataFromMemory(*bytes, true));
    EXPECT_EQ(fresh.GetError(), BaseReplay::Error::OlderVersion);
    // Without a table that holds it, the message is the key itself.
    Translation::ResetForTests();
    // The patch source answers at once with null, so no table arrives and the lookup falls back to
    // the key.
    Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); }, {});
    EXPECT_EQ(fresh.GetErrorMsg(), "onlinereplays.OlderVersion");
    Translation::ResetForTests();
    // Empty sources replace the stub so that later tests do not meet it.
    Translation::SetPatchSourcesForTests({}, {});

    // A replay without frames cannot be saved: its timestamp block cannot be encoded.
    SceneReplay empty;
    int reports = 0;
    // The failure inside saving does not reach the caller as an exception: it goes to the reporter
    // once and the result is an empty optional.
    ReplayHooks::SetExceptionReporter([&](const std::exception&) { ++reports; });
    EXPECT_FALSE(empty.SaveDataToMemory().has_value());
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace replay
