// Effect, pickup and generic recorders: strict Advance, blocks, saturation and errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "replay/base_replay.h"
#include "replay/fx_recording_system.h"
#include "replay/generic_recording.h"
#include "replay/pickup_recording_system.h"
#include "replay/replay_error.h"
#include "replay_test_support.h"

namespace replay {
namespace {

using testing::ExpectNear;

// Two effects share the stamp 0.5. An effect is due once its stamp is smaller than the time given,
// so 0.5 plays neither and 0.50001 plays both, in the order they were added.
TEST(FxRecordingSystemTest, AdvanceIsStrictAndInOrder) {
    std::vector<int> played;
    FxRecordingSystem fx([&](int type, Vector3, Quaternion) { played.push_back(type); });
    fx.AddFxItem(1, 0.5f, {}, {});
    fx.AddFxItem(2, 0.5f, {}, {});
    // Adding leaves the cursor behind the newest item, so Reset has to rewind it before playback
    // can start at item 0.
    EXPECT_EQ(fx.current, 2);
    fx.Reset();
    fx.Advance(0.5f);
    EXPECT_TRUE(played.empty());
    fx.Advance(0.50001f);
    EXPECT_EQ(played, (std::vector<int>{1, 2}));
    fx.Advance(10.0f);
    EXPECT_EQ(played.size(), 2u);
}

TEST(FxRecordingSystemTest, BothCallbacksRunWhenSet) {
    std::vector<std::string> log;
    // The fourth lambda parameter selects the constructor for the callback with velocity; the
    // plain callback is then set through the result field, so both are present.
    FxRecordingSystem fx([&](int, Vector3, Quaternion, Vector3 v) { log.push_back("vel:" + std::to_string(v.y)); });
    fx.result = [&](int, Vector3, Quaternion) { log.push_back("plain"); };
    fx.AddFxItem(0, 0, {}, {}, {0, 2, 0});
    fx.Reset();
    fx.Advance(1);
    // The plain callback runs first. std::to_string prints a float with six decimals, hence
    // 2.000000.
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "vel:2.000000"}));
}

TEST(FxRecordingSystemTest, BlockRoundTripsAndDropsTinyVelocities) {
    FxRecordingSystem fx(FxRecordingSystem::Result{});
    const Quaternion rot{0.1f, 0.2f, 0.3f, -0.927362f};  // stored negated, as (-0.1, -0.2, -0.3)
    const Quaternion pos{0.1f, 0.2f, 0.3f, 0.927362f};
    // The velocity of 0.000001 is too small to be kept and reads back as exactly zero, which the
    // tolerance of 0 below checks.
    fx.AddFxItem(7, 0.25f, {1, 2, 3}, pos, {0, 0.000001f, 0});
    fx.AddFxItem(255, 1.5f, {-4, 5, 6}, rot, {0.5f, 0.25f, 0});
    ByteWriter w;
    fx.Write(w);
    FxRecordingSystem loaded(FxRecordingSystem::Result{});
    ByteReader r(w.bytes());
    loaded.Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(loaded.items.size(), 2u);
    EXPECT_EQ(loaded.current, 0);
    EXPECT_EQ(loaded.items[0].type, 7);
    EXPECT_NEAR(loaded.items[0].timestamp, 0.25f, 1e-5f);
    ExpectNear(loaded.items[0].position, {1, 2, 3}, 0);
    ExpectNear(loaded.items[0].rotation, pos, 1e-4f);
    ExpectNear(loaded.items[0].velocity, {}, 0);
    EXPECT_EQ(loaded.items[1].type, 255);
    ExpectNear(loaded.items[1].velocity, {0.5f, 0.25f, 0}, 0);
    // The same rotation: q and -q turn alike.
    ExpectNear(loaded.items[1].rotation, {-0.1f, -0.2f, -0.3f, 0.927362f}, 1e-4f);
}

// Negative components and speeds above 1 have to survive the block. For -90 degrees about z the
// half angle is -45 degrees, so z is -0.7071 and w is 0.7071; w is positive and no sign flip takes
// place.
TEST(FxRecordingSystemTest, NegativeRotationAndVelocityPlayBackAsRecorded) {
    const float h = std::sqrt(0.5f);
    const Quaternion turned{0, 0, -h, h};  // -90 degrees about z
    FxRecordingSystem fx(FxRecordingSystem::Result{});
    fx.AddFxItem(3, 0.5f, {10, -2, 7}, turned, {-3, 12, 0.5f});
    ByteWriter w;
    fx.Write(w);

    std::vector<FxRecordingSystem::FxItem> played;
    FxRecordingSystem playback([&](int type, Vector3 p, Quaternion q, Vector3 v) { played.push_back({0, type, p, q, v}); });
    ByteReader r(w.bytes());
    playback.Read(r);
    playback.Reset();
    playback.Advance(1.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].type, 3);
    ExpectNear(played[0].position, {10, -2, 7}, 0);
    ExpectNear(played[0].rotation, turned, 1e-4f);
    ExpectNear(played[0].velocity, {-3, 12, 0.5f}, 0);
}

TEST(FxRecordingSystemTest, VersionOneBlocksStillRead) {
    // Version 1 kept rotation and velocity as unsigned words of [0, 1).
    ByteWriter old;
    old.WriteInt16(1);
    old.WriteUInt16(1);
    old.WriteFloat(0.75f);  // the single time stamp
    old.WriteByte(9);
    for (float c : {1.0f, 2.0f, 3.0f}) old.WriteFloat(c);
    // Words are fractions of 65536, so 32768 / 65536 = 0.5, and w is not stored but comes out as
    // sqrt(1 - 0.25).
    for (std::uint16_t word : {0, 0, 32768}) old.WriteUInt16(word);  // z = 0.5
    old.WriteBool(true);
    for (std::uint16_t word : {16384, 0, 49152}) old.WriteUInt16(word);  // (0.25, 0, 0.75)
    FxRecordingSystem loaded(FxRecordingSystem::Result{});
    ByteReader r(old.bytes());
    loaded.Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    ASSERT_EQ(loaded.items.size(), 1u);
    EXPECT_EQ(loaded.items[0].type, 9);
    EXPECT_NEAR(loaded.items[0].timestamp, 0.75f, 1e-6f);
    ExpectNear(loaded.items[0].position, {1, 2, 3}, 0);
    ExpectNear(loaded.items[0].rotation, {0, 0, 0.5f, std::sqrt(0.75f)}, 1e-6f);
    ExpectNear(loaded.items[0].velocity, {0.25f, 0, 0.75f}, 0);

    // A version that is neither fails rather than reading another layout.
    ByteWriter future;
    future.WriteInt16(3);
    future.WriteUInt16(0);
    ByteReader f(future.bytes());
    EXPECT_THROW(loaded.Read(f), ReplayError);
}

// The four bytes are version 2 and count 0, two bytes each with the low byte first. Reading such a
// block does not clear the list, so the item added beforehand stays.
TEST(FxRecordingSystemTest, EmptyBlockIsFourBytesAndKeepsItems) {
    FxRecordingSystem empty(FxRecordingSystem::Result{});
    ByteWriter w;
    empty.Write(w);
    EXPECT_EQ(w.bytes(), (std::vector<std::uint8_t>{2, 0, 0, 0}));
    FxRecordingSystem loaded(FxRecordingSystem::Result{});
    loaded.AddFxItem(3, 0, {}, {});
    ByteReader r(w.bytes());
    loaded.Read(r);
    EXPECT_EQ(loaded.items.size(), 1u);
}

TEST(FxRecordingSystemTest, TypesAndCountsThatDoNotFitFail) {
    FxRecordingSystem fx(FxRecordingSystem::Result{});
    // The type is checked when the block is written, not when the item is added: 256 is one more
    // than a byte holds.
    fx.AddFxItem(256, 0, {}, {});
    ByteWriter w;
    EXPECT_THROW(fx.Write(w), ReplayOverflowError);
    FxRecordingSystem many(FxRecordingSystem::Result{});
    for (int i = 0; i < 32768; ++i) many.AddFxItem(0, 0.01f * i, {}, {});
    ByteWriter w2;
    EXPECT_THROW(many.Write(w2), ReplayOverflowError);
    // A count beyond the data fails before anything is built.
    ByteWriter lying;
    lying.WriteUInt16(1);
    // The block claims 30000 items. It brings three floats and then one word per item for the
    // stamps, but none of the item data that should come after them.
    lying.WriteUInt16(30000);
    lying.WriteFloat(0);
    lying.WriteFloat(1);
    lying.WriteFloat(0);
    for (int i = 0; i < 30000; ++i) lying.WriteUInt16(0);
    FxRecordingSystem loaded(FxRecordingSystem::Result{});
    ByteReader r(lying.bytes());
    EXPECT_THROW(loaded.Read(r), ReplayError);
    EXPECT_TRUE(loaded.items.empty());
}

// GetNextPickup hands out the spawned indexes in the order they were added and then keeps
// returning -1. Claims run separately and, like effects, are due once their stamp is smaller than
// the time.
TEST(PickupRecordingSystemTest, SpawnOrderAndStrictClaims) {
    std::vector<std::pair<int, float>> applied;
    PickupRecordingSystem p([&](int i, float d) { applied.push_back({i, d}); });
    p.AddPickup(4);
    p.AddPickup(7);
    p.AddClaimedPickup(1.0f, 4, 2.5f);
    p.AddClaimedPickup(2.0f, 7, 1.0f);
    p.Reset();
    EXPECT_EQ(p.GetNextPickup(), 4);
    EXPECT_EQ(p.GetNextPickup(), 7);
    EXPECT_EQ(p.GetNextPickup(), -1);
    EXPECT_EQ(p.GetNextPickup(), -1);
    p.UpdateClaimedPickups(1.0f);
    EXPECT_TRUE(applied.empty());
    // Advance applies claims just as UpdateClaimedPickups does. At 1.5 the claim stamped 1.0 is
    // due and the one stamped 2.0 is not.
    p.Advance(1.5f);
    EXPECT_EQ(applied, (std::vector<std::pair<int, float>>{{4, 2.5f}}));
}

TEST(PickupRecordingSystemTest, BlockRoundTripsAndRefusesFullSystems) {
    PickupRecordingSystem p([](int, float) {});
    p.AddPickup(4);
    p.AddPickup(200);
    p.AddClaimedPickup(0.5f, 3, 2.0f);
    ByteWriter w;
    p.Write(w);
    PickupRecordingSystem loaded(nullptr);
    ByteReader r(w.bytes());
    loaded.Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(loaded.pickupsOnField, (std::vector<int>{4, 200}));
    ASSERT_EQ(loaded.pickupsClaimed.size(), 1u);
    EXPECT_EQ(loaded.pickupsClaimed[0].pickupIndex, 3);
    EXPECT_FLOAT_EQ(loaded.pickupsClaimed[0].duration, 2.0f);
    EXPECT_EQ(loaded.pickupOnFieldCurrent, 0);
    // A claim falling due without a callback is an error.
    EXPECT_THROW(loaded.UpdateClaimedPickups(1.0f), ReplayError);

    PickupRecordingSystem full(nullptr);
    // Three entries are already there and the block brings two; Read refuses it rather than
    // replacing or mixing the lists.
    full.pickupsOnField = {1, 2, 3};
    ByteReader r2(w.bytes());
    EXPECT_THROW(full.Read(r2), ReplayError);

    PickupRecordingSystem bad(nullptr);
    bad.AddPickup(300);
    ByteWriter w2;
    EXPECT_THROW(bad.Write(w2), ReplayOverflowError);
}

struct Marker {
    int id = 0;
    std::string name;
};

// The item callbacks run per item, the list callbacks once per block. The list writer puts in a 9
// and the list reader adds up what it finds, so a total of 9 shows one call that met the right
// byte.
TEST(GenericRecordingSystemTest, RoundTripWithListCallbacks) {
    std::vector<int> results;
    int listReads = 0;
    GenericRecordingSystem<Marker> sys(
        [&](const Marker& m) { results.push_back(m.id); },
        [](ByteReader& r) { return Marker{r.ReadInt32(), ""}; },
        [](ByteWriter& w, const Marker& m) { w.WriteInt32(m.id); },
        [&](ByteReader& r, GenericRecordingSystem<Marker>&) { listReads += r.ReadByte(); },
        [](ByteWriter& w, const GenericRecordingSystem<Marker>&) { w.WriteByte(9); });
    sys.AddItem(0.2f, {5, "a"});
    sys.AddItem(0.4f, {6, "b"});
    // The result tells whether items are still waiting at the cursor: adding leaves it at the end,
    // so this is false, and after Read it is true.
    EXPECT_FALSE(sys.active());
    ByteWriter w;
    sys.Write(w);
    sys.items.clear();
    sys.Reset();
    ByteReader r(w.bytes());
    sys.Read(r);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(listReads, 9);
    ASSERT_EQ(sys.GetItems().size(), 2u);
    EXPECT_TRUE(sys.active());
    sys.Advance(0.2f);
    EXPECT_TRUE(results.empty());
    // 0.3 lies between the stamps 0.2 and 0.4, so item 5 is due and item 6 is not.
    sys.Advance(0.3f);
    EXPECT_EQ(results, std::vector<int>{5});
}

TEST(GenericRecordingSystemTest, WritesStampsWithoutOnWriteAndNeedsOnReadToRead) {
    GenericRecordingSystem<int> sys(nullptr, nullptr, nullptr);
    sys.AddItem(1.0f, 1);
    sys.AddItem(2.0f, 2);
    ByteWriter w;
    sys.Write(w);
    // Two items take 4 bytes of count, 12 bytes of floats and one 16-bit word per stamp. Without a
    // write callback no item content follows.
    EXPECT_EQ(w.size(), 4u + 12u + 4u);
    ByteReader r(w.bytes());
    EXPECT_THROW(sys.Read(r), ReplayError);

    GenericRecordingSystem<int> empty(nullptr, nullptr, nullptr);
    ByteWriter w2;
    empty.Write(w2);
    EXPECT_EQ(w2.size(), 4u);
}

class GenericStreamTest : public testing::ReplayClockTest {};

TEST_F(GenericStreamTest, RecordsAndPlaysThroughCallbacks) {
    float value = 0;
    std::vector<std::tuple<float, float, float>> plays;
    using Stream = GenericRecordingStream<float, std::string>;
    // Declared before it is built because the read and write callbacks capture it by reference.
    // They run later, when the pointer has been set.
    std::shared_ptr<Stream> stream;
    stream = std::make_shared<Stream>(
        8, [&](const float& a, const float& b, float t, float) { plays.emplace_back(a, b, t); },
        [&] { return value; },
        [&](ByteReader& r) {
            ReplayFunctions::ReadInt32List(r, stream->startStopFrames);
            std::vector<float> values;
            ReplayFunctions::ReadFloatList(r, values);
            for (float v : values) stream->AddFrame(v);
        },
        [&](ByteWriter& w) {
            ReplayFunctions::WriteInt32List(stream->startStopFrames, w);
            std::vector<float> values;
            for (std::size_t i = 0; i < stream->frames.size(); ++i) values.push_back(stream->frameData(i));
            ReplayFunctions::WriteFloatList(values, w);
        });
    stream->SetTargets("ghost");
    BaseReplay replay;
    replay.AddRecorder(stream);
    replay.state = BaseReplay::State::RECORDING;
    replay.Begin(0);
    stream->StartRecording();
    for (int i = 0; i < 3; ++i) {
        value = 10.0f * i;
        replay.RecordFrame();
        now += 0.1;
    }
    stream->EndRecording();
    ByteWriter w;
    stream->Write(w);
    stream->frames.clear();
    stream->startStopFrames.clear();
    ByteReader r(w.bytes());
    stream->Read(r);
    ASSERT_EQ(stream->frames.size(), 3u);

    replay.frameIter = 1;
    // Half of the 0.1 s between records 1 and 2 has passed, so t is 0.05 / 0.1 = 0.5.
    now = replay.timestampAtStart + replay.frameTimestamps[1] + 0.05;
    stream->PlayFrame();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(std::get<0>(plays[0]), 10.0f);
    EXPECT_EQ(std::get<1>(plays[0]), 20.0f);
    EXPECT_NEAR(std::get<2>(plays[0]), 0.5f, 1e-3f);
    // frameIter stays at 1, so 1.05 s count against the same 0.1 s step and t becomes about 10.5.
    now += 1.0;  // interpolation is handed over unclamped
    stream->PlayFrame();
    EXPECT_GT(std::get<2>(plays.back()), 1.0f);
}

}  // namespace
}  // namespace replay
