// The replay driver: recording cadence, playback catch-up, the completion latch, the timestamp
// block and the event-system facade.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/global.h"
#include "foundation/translation.h"
#include "platform/testing/test_engine.h"
#include "replay/base_recording_stream.h"
#include "replay/base_replay.h"
#include "replay/replay_error.h"
#include "replay_test_support.h"

namespace replay {
namespace {

// Drives BaseReplay on hand-set time: `frame` is the length of the current engine frame and `now`
// is the clock, so a test decides exactly when a recording or playback step falls due. The usual
// order is to add data or systems, set `state`, call Begin with a replay time, then call OnFrame
// once per engine frame and look at counters, cursors or callback logs. Recording starts from an
// empty replay, while playback mostly starts from evenly spaced stamps made by a helper. The text
// tests also replace process-wide translation state, which later tests share, so they reset it
// before they end.
class ReplayDriverTest : public testing::ReplayClockTest {
protected:
    // Runs `frames` engine frames of `dt` seconds while recording; answers the engine frames
    // (1-based) in which a replay frame was recorded.
    std::vector<int> RecordFrames(BaseReplay& r, double dt, int frames) {
        frame = dt;
        std::vector<int> recordedAt;
        for (int f = 1; f <= frames; ++f) {
            const int before = r.frameCount;
            r.OnFrame();
            if (r.frameCount != before) recordedAt.push_back(f);
            // The clock moves after OnFrame, so engine frame 1 still runs at the moment Begin was
            // called.
            now += dt;
        }
        return recordedAt;
    }

    // A recording of `n` frames 0.1 s apart starting at replay time 0.
    static void FillTimestamps(BaseReplay& r, int n) {
        for (int i = 0; i < n; ++i) r.frameTimestamps.push_back(0.1f * i);
        r.frameCount = n;
    }

    BaseReplay replay;
};

// The countdown restarts at 0.1 after each recorded frame and does not carry over what it
// overshot. With 0.03 s frames it passes 0.07, 0.04 and 0.01 and goes below zero on the fourth, so
// recordings fall on engine frames 1, 5, 9 and 13. Carrying the overshoot would pull later
// recordings closer together, towards an average of 0.1 s.
TEST_F(ReplayDriverTest, RecordsAtLeastATenthApartWithoutAveraging) {
    struct Case {
        double dt;
        std::vector<int> expected;
    } cases[] = {
        {0.03, {1, 5, 9, 13}},   // 0.12 s apart
        {0.05, {1, 4, 7, 10}},   // 0.15 s apart: the timer must fall below zero
        {0.1, {1, 3, 5, 7}},
        {0.25, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // A fresh replay per case keeps the countdown of the previous frame length from shifting
        // the first recording.
        BaseReplay r;
        r.state = BaseReplay::State::RECORDING;
        r.Begin(0);
        auto at = RecordFrames(r, c.dt, 13);
        // Thirteen engine frames give 13 recordings at 0.25 s but only 4 at 0.03 s, so the result
        // is cut to the four entries that each case lists.
        at.resize(std::min<std::size_t>(at.size(), 4));
        EXPECT_EQ(at, c.expected) << "dt " << c.dt;
    }
}

// Two conditions must both hold before OnFrame acts: the replay has begun, and its state is not
// NONE. Each half of the test leaves out one of them.
TEST_F(ReplayDriverTest, InactiveOrStatelessReplaysDoNothing) {
    replay.state = BaseReplay::State::RECORDING;
    frame = 0.2;
    replay.OnFrame();  // not begun
    EXPECT_EQ(replay.frameCount, 0);
    BaseReplay none;
    none.Begin(0);
    none.OnFrame();
    EXPECT_EQ(none.frameCount, 0);
    // The countdown is untouched too: had it run, a 0.2 s frame would have left it at a value
    // other than 0.
    EXPECT_EQ(none.timeTillNextFrame, 0.0f);
    EXPECT_EQ(none.state, BaseReplay::State::NONE);
}

// Calls RecordFrame directly, so the countdown plays no part in whether the frame is recorded. The
// stamp is the clock minus the clock at Begin: 50.25 - 50.0 = 0.25.
TEST_F(ReplayDriverTest, RecordFrameStampsReplayTimeAndRunsCallbacksInOrder) {
    std::vector<std::string> log;
    // Logs the number of stamps to show that the new one is already stored when this callback
    // runs; "before:1" rather than "before:0" is the expected entry.
    replay.onBeforeRecordFrame = [&] { log.push_back("before:" + std::to_string(replay.frameTimestamps.size())); };
    replay.onAfterRecordFrame = [&] { log.push_back("after"); };
    replay.state = BaseReplay::State::RECORDING;
    now = 50.0;
    replay.Begin(0);
    now = 50.25;
    replay.RecordFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"before:1", "after"}));
    EXPECT_NEAR(replay.frameTimestamps.back(), 0.25f, 1e-5f);
    // A direct call restarts the countdown as well, so the next automatic recording is at least a
    // tenth of a second away.
    EXPECT_FLOAT_EQ(replay.timeTillNextFrame, 0.1f);
    now = 50.4;
    // Measured from the last stamp and not from Begin: 50.4 - 50.25 = 0.15.
    EXPECT_NEAR(replay.TimeSinceLastFrame(), 0.15f, 1e-5f);
    replay.Stop();
    EXPECT_FALSE(replay.bActive);
    EXPECT_EQ(replay.state, BaseReplay::State::NONE);
    replay.RecordFrame();  // inactive: nothing
    EXPECT_EQ(replay.frameCount, 1);
}

// Begin(5) puts the replay time at 5 s at once while the frame index is still 0. OnFrame moves the
// index by at most one per call, so the first 50 calls give 1 to 50 although the clock stands
// still, and the last ten stay at 50.
TEST_F(ReplayDriverTest, LateStartCatchesUpOneFramePerEngineFrame) {
    FillTimestamps(replay, 100);
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(5);
    std::vector<int> iters;
    for (int i = 0; i < 60; ++i) {
        replay.OnFrame();
        iters.push_back(replay.GetCurrentFrameIter());
    }
    for (int i = 0; i < 50; ++i) EXPECT_EQ(iters[i], i + 1);
    EXPECT_EQ(iters[59], 50);  // stamp 5.0 (index 50) is the last not after 5 s
    // Replay time becomes 5.11, which passes stamp 5.1 at index 51 but not 5.2, so the index moves
    // by exactly one.
    now += 0.11;
    replay.OnFrame();
    EXPECT_EQ(replay.GetCurrentFrameIter(), 51);
}

TEST_F(ReplayDriverTest, FrameIndexNeverMovesBack) {
    FillTimestamps(replay, 10);
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    // At replay time 0 the stamps alone would select index 0; the index set here is ahead of the
    // clock and has to stay.
    replay.frameIter = 6;
    replay.OnFrame();
    EXPECT_EQ(replay.frameIter, 6);
}

// With no stamps the first played frame already counts as the last one. bHasPlayedLastFrame then
// latches, so the second OnFrame does not run the completion callback again.
TEST_F(ReplayDriverTest, EmptyReplayCompletesOnItsFirstPlayedFrameOnce) {
    int completions = 0;
    replay.onAfterPlaybackComplete = [&] { ++completions; };
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    replay.OnFrame();
    replay.OnFrame();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(replay.bHasPlayedLastFrame);

    // Without a completion callback the latch stays open, so the flag says that completion was
    // reported and not merely that the end was reached.
    BaseReplay unset;
    unset.state = BaseReplay::State::PLAYBACK;
    unset.Begin(0);
    unset.OnFrame();
    EXPECT_FALSE(unset.bHasPlayedLastFrame);
}

struct NoData {};

// A stream with empty items, used where only its frame ranges matter. startStopFrames holds pairs
// of start and stop, the stop being exclusive, and the constructor adds one item for each frame
// covered: {0, 5} gives 5 items.
class StretchStream : public RecordingStream<NoData> {
public:
    explicit StretchStream(std::vector<int> stretches) {
        startStopFrames = std::move(stretches);
        CreateFrameList(0);
        int n = 0;
        // Stepping by two with p + 1 in the condition reads whole pairs only, and an empty list
        // gives n = 0 without the size wrapping below zero.
        for (std::size_t p = 0; p + 1 < startStopFrames.size(); p += 2) n += startStopFrames[p + 1] - startStopFrames[p];
        for (int i = 0; i < n; ++i) frames.push_back(NoData{});
    }
};

// Eight calls are more than five frames need, so several calls happen while the replay is already
// at its end; the single "complete" shows that the latch holds through them.
TEST_F(ReplayDriverTest, CompletionRunsAgainOnlyAfterAStreamLeftItsLastFrame) {
    FillTimestamps(replay, 5);
    replay.AddRecorder(std::make_shared<StretchStream>(std::vector<int>{0, 5}));
    std::vector<std::string> log;
    replay.onBeforePlayFrame = [&] { log.push_back("before"); };
    replay.onAfterPlayFrame = [&] { log.push_back("after"); };
    replay.onAfterPlaybackComplete = [&] { log.push_back("complete"); };
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(10);  // far past the end: catch up one frame at a time
    for (int i = 0; i < 8; ++i) replay.OnFrame();
    int completes = static_cast<int>(std::count(log.begin(), log.end(), "complete"));
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(log[0], "before");
    // The first played frame logs no "complete" between its two entries, since it only reaches
    // index 1 of 4.
    EXPECT_EQ(log[1], "after");

    // Reset takes the replay back to its start and re-arms the completion, so a second pass
    // reports once more. State and Begin are set again because Reset leaves the replay inactive.
    replay.Reset();
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(10);
    log.clear();
    for (int i = 0; i < 8; ++i) replay.OnFrame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete"), 1);
}

// The after-play callback runs before the completion check, and that check looks at bActive again.
// An empty replay would otherwise complete on this very frame, so the count of 0 comes from the
// stop alone.
TEST_F(ReplayDriverTest, CompletionIsNotLatchedOnceStopped) {
    replay.onAfterPlayFrame = [&] { replay.bActive = false; };
    int completions = 0;
    replay.onAfterPlaybackComplete = [&] { ++completions; };
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    replay.PlayFrame();
    EXPECT_EQ(completions, 0);
}

// Puts every cursor at a value that a rewind has to change where the test can set it directly,
// then checks that stamps and effect items survive. A timestampAtStart of NaN marks a replay that
// has not begun.
TEST_F(ReplayDriverTest, ResetRewindsCursorsAndKeepsData) {
    FillTimestamps(replay, 4);
    replay.AddFxRecordingSystem([](int, Vector3, Quaternion) {});
    replay.AddPickupRecordingSystem([](int, float) {});
    replay.Begin(0);
    replay.AddFxItem(1, {}, {});
    replay.AddPickup(3);
    replay.AddClaimedPickup(3, 1.0f);
    replay.frameIter = 3;
    replay.timeTillNextFrame = 0.05f;
    replay.Reset();
    EXPECT_FALSE(replay.bActive);
    EXPECT_EQ(replay.frameIter, 0);
    EXPECT_TRUE(std::isnan(replay.timestampAtStart));
    EXPECT_EQ(replay.timeTillNextFrame, 0.0f);
    EXPECT_EQ(replay.fx->current, 0);
    EXPECT_EQ(replay.pickups->pickupOnFieldCurrent, 0);
    EXPECT_EQ(replay.pickups->pickupClaimedCurrent, 0);
    EXPECT_EQ(replay.frameTimestamps.size(), 4u);
    EXPECT_EQ(replay.fx->items.size(), 1u);
}

// Effect and pickup calls raise ReplayError until the matching system has been added. Reset and
// PlayFrame skip missing systems instead, because a replay may run with neither.
TEST_F(ReplayDriverTest, EventOperationsNeedTheirSystems) {
    EXPECT_THROW(replay.AddFxItem(1, {}, {}), ReplayError);
    EXPECT_THROW(replay.AddPickup(1), ReplayError);
    EXPECT_THROW(replay.GetNextPickup(), ReplayError);
    EXPECT_THROW(replay.UpdateClaimedPickups(), ReplayError);
    ByteWriter w;
    EXPECT_THROW(replay.WriteFxSystem(w), ReplayError);
    EXPECT_NO_THROW(replay.Reset());
    EXPECT_NO_THROW(replay.PlayFrame());
}

// Both events are stamped 0.2 and the clock moves to 0.3, so both are due. OnFrame fires the
// effect, while the claimed pickup waits until the host calls UpdateClaimedPickups itself.
TEST_F(ReplayDriverTest, PlaybackAdvancesEffectsButNotPickups) {
    FillTimestamps(replay, 10);
    std::vector<int> played;
    replay.AddFxRecordingSystem([&](int type, Vector3, Quaternion) { played.push_back(type); });
    int claims = 0;
    replay.AddPickupRecordingSystem([&](int, float) { ++claims; });
    replay.fx->AddFxItem(7, 0.2f, {}, {});
    replay.pickups->AddClaimedPickup(0.2f, 1, 2.0f);
    // Rewinds the event cursors after the items were added, so that playback starts from the first
    // item.
    replay.Reset();
    replay.state = BaseReplay::State::PLAYBACK;
    replay.Begin(0);
    now += 0.3;
    replay.OnFrame();
    EXPECT_EQ(played, std::vector<int>{7});
    EXPECT_EQ(claims, 0);
    replay.UpdateClaimedPickups();
    EXPECT_EQ(claims, 1);
}

TEST_F(ReplayDriverTest, ErrorMessagesComeFromTranslation) {
    std::vector<std::string> asked;
    // The lambda refers to the local `asked`, so it must not outlive this test; clearing the
    // translator below ends its use and returns lookups to Translation.
    ReplayHooks::SetTranslator([&](const std::string& key) {
        asked.push_back(key);
        return "text:" + key;
    });
    replay.lastError = BaseReplay::Error::OlderVersion;
    EXPECT_EQ(replay.GetErrorMsg(), "text:onlinereplays.OlderVersion");
    EXPECT_EQ(replay.GetError(), BaseReplay::Error::OlderVersion);
    ReplayHooks::SetTranslator(nullptr);
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); }, {});
    replay.lastError = BaseReplay::Error::RulesHashError;
    EXPECT_EQ(replay.GetErrorMsg(), "onlinereplays.RulesHashError");  // no table holds it
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests({}, {});
    // With no frame recorded there is no last stamp to measure from, and the result is 0.
    EXPECT_EQ(replay.TimeSinceLastFrame(), 0.0f);
}

// A host's application object that loads the shared online texts, as the game's does.
class OnlineTextsGlobal : public Global {
public:
    // Adds the "Online" table to those that are loaded. Without it the lookup would give back the
    // bare key, as it does for a key that no table holds.
    std::optional<std::vector<std::string>> GetAdditionalCommonTranslationFiles() override {
        return std::vector<std::string>{"Online"};
    }
};

// The statics are cleared before the component is added, so that texts loaded by an earlier test
// cannot answer the lookup, and cleared again at the end for the tests that follow.
TEST_F(ReplayDriverTest, UnsetTranslatorReadsThePackagedTexts) {
    platform::testing::TestEngine engine;
    Global::ResetStaticsForTests();
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests([](CloudConfig::Callback done) { done(nullptr); }, {});
    engine->CreateObject("Global")->AddComponent<OnlineTextsGlobal>();
    replay.lastError = BaseReplay::Error::OlderVersion;
    EXPECT_EQ(replay.GetErrorMsg(), "This replay was recorded with an older version of the game.");
    replay.lastError = BaseReplay::Error::None;
    EXPECT_EQ(replay.GetErrorMsg(), "No error.");
    Translation::ResetForTests();
    Translation::SetPatchSourcesForTests({}, {});
    Global::ResetStaticsForTests();
}

// The i % 3 term moves stamps 0, 0.013 or 0.026 s off an even spacing, so the stored offsets are
// not all zero.
TEST_F(ReplayDriverTest, TimestampBlockRoundTripsAndKeepsEarlierStamps) {
    for (int i = 0; i < 300; ++i) replay.frameTimestamps.push_back(0.1f * i + 0.013f * (i % 3));
    ByteWriter w;
    replay.WriteTimeStamps(w);
    BaseReplay loaded;
    // Reading appends: the stamp of -1 stays in front and the loaded ones start at index 1.
    // frameCount takes the count from the block, 300, and not the vector's size of 301.
    loaded.frameTimestamps.push_back(-1.0f);
    ByteReader r(w.bytes());
    loaded.ReadTimeStamps(r);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(loaded.frameCount, 300);
    ASSERT_EQ(loaded.frameTimestamps.size(), 301u);
    EXPECT_EQ(loaded.frameTimestamps[0], -1.0f);
    for (int i = 0; i < 300; ++i) EXPECT_NEAR(loaded.frameTimestamps[i + 1], replay.frameTimestamps[i], 1e-4f);

    BaseReplay empty;
    ByteWriter w2;
    EXPECT_THROW(empty.WriteTimeStamps(w2), ReplayError);
}

// The count is stored in 16 bits and read back as signed, so 32767 is the largest that survives;
// one more must fail on writing rather than come back negative.
TEST_F(ReplayDriverTest, MoreThan32767FramesFail) {
    replay.frameTimestamps.assign(32768, 0.0f);
    for (std::size_t i = 0; i < replay.frameTimestamps.size(); ++i) replay.frameTimestamps[i] = 0.1f * i;
    ByteWriter w;
    EXPECT_THROW(replay.WriteTimeStamps(w), ReplayOverflowError);
    replay.frameTimestamps.resize(32767);
    EXPECT_NO_THROW(replay.WriteTimeStamps(w));

    // A block whose count reads negative fails on reading.
    ByteWriter bad;
    bad.WriteUInt16(32768);
    // 3 + 16384 floats are 65548 bytes, just what 32768 stamps need: a 12-byte header and 2 bytes
    // each. The block is therefore long enough, and only the count, which reads as -32768, can
    // make it fail.
    for (int i = 0; i < 3 + 32768 * 2 / 4; ++i) bad.WriteFloat(0);
    BaseReplay loaded;
    ByteReader r(bad.bytes());
    EXPECT_THROW(loaded.ReadTimeStamps(r), ReplayError);
    EXPECT_TRUE(loaded.frameTimestamps.empty());
    // A count beyond the bytes that remain fails before allocating.
    ByteWriter lying;
    lying.WriteUInt16(30000);
    lying.WriteFloat(0);
    ByteReader r2(lying.bytes());
    EXPECT_THROW(loaded.ReadTimeStamps(r2), ReplayError);
    EXPECT_EQ(loaded.frameCount, 0);
}

}  // namespace
}  // namespace replay
