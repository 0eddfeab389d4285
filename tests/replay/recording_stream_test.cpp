// Recording streams: stretches, the local frame index, edge callbacks, damaged stretch lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "replay/base_recording_stream.h"
#include "replay/base_replay.h"
#include "replay/replay_error.h"
#include "replay_test_support.h"

namespace replay {
namespace {

// Records the frame index into each record and logs every slot and callback.
struct IndexFrame {
    int index = 0;
};

// Test stream whose records hold the index of their replay frame, so a test can see which two
// records reached Interpolate. The log keeps the callbacks in the order they came.
class IndexStream : public RecordingStream<IndexFrame> {
public:
    IndexStream() {
        CreateFrameList(16);
        OnStarted = [this] { log.push_back("started"); };
        OnFinished = [this] { log.push_back("finished"); };
        OnStartedPlayback = [this] { log.push_back("startedPlayback"); };
        OnFinishedPlayback = [this] { log.push_back("finishedPlayback"); };
    }
    void RecordFrame() override {
        // The replay has already counted the current frame when this runs, so the index of that
        // frame is frameCount - 1.
        BaseRecordingStream::RecordFrame();
        frames.push_back(IndexFrame{controller->frameCount - 1});
    }
    void Interpolate(const IndexFrame& a, const IndexFrame& b, float t, float frametime) override {
        lastPair = {a.index, b.index};
        lastT = t;
        lastFrametime = frametime;
        ++interpolations;
    }
    // Fills in blank records for stretch lists set by hand, where the number of frames must match
    // the lengths of the stretches.
    void AddFrames(int n) {
        for (int i = 0; i < n; ++i) frames.push_back(IndexFrame{});
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    std::pair<int, int> lastPair{-1, -1};
    float lastT = 0, lastFrametime = 0;
    int interpolations = 0;
};

class RecordingStreamTest : public testing::ReplayClockTest {
protected:
    void SetUp() override {
        ReplayClockTest::SetUp();
        stream = std::make_shared<IndexStream>();
        replay.AddRecorder(stream);
    }

    // Records 16 frames 0.1 s apart; the stream is on in frames 3..7 and 12..14.
    void RecordTwoStretches() {
        replay.state = BaseReplay::State::RECORDING;
        replay.Begin(0);
        for (int f = 0; f < 16; ++f) {
            // Starting before RecordFrame includes frame 3, and ending after frame 7 puts the stop
            // at 8. Stops are therefore exclusive: {3, 8, 12, 15} means 5 + 3 = 8 records.
            if (f == 3 || f == 12) stream->StartRecording();
            replay.RecordFrame();
            if (f == 7 || f == 14) stream->EndRecording();
            now += 0.1;
        }
        replay.Stop();
    }

    // Sets frame and clock by hand and plays this one stream, passing by the replay's own choice
    // of frame. The default lands halfway between two stamps 0.1 s apart.
    void PlayAt(int frameIter, float intoFrame = 0.05f) {
        replay.frameIter = frameIter;
        now = replay.timestampAtStart + replay.frameTimestamps[frameIter] + intoFrame;
        stream->PlayFrame();
    }

    BaseReplay replay;
    std::shared_ptr<IndexStream> stream;
};

TEST_F(RecordingStreamTest, TwoStretchesGiveTheirPairsAndLocalIndex) {
    RecordTwoStretches();
    EXPECT_EQ(stream->startStopFrames, (std::vector<int>{3, 8, 12, 15}));
    ASSERT_EQ(stream->frames.size(), 8u);
    EXPECT_EQ(stream->GetLocalTimestamps().size(), 8u);

    PlayAt(13);
    // local index 13 + 5 - 12 = 6: the records of replay frames 13 and 14
    EXPECT_EQ(stream->lastPair, (std::pair<int, int>{13, 14}));
    EXPECT_NEAR(stream->lastT, 0.5f, 1e-3f);
    EXPECT_NEAR(stream->lastFrametime, 0.1f, 1e-5f);
}

// Entering a stretch raises started and startedPlayback; its last frame raises finished.
// finishedPlayback waits for the last stretch, so frame 7 does not raise it and frame 14 does. The
// checks build on one another, so the frames have to be played in this order.
TEST_F(RecordingStreamTest, EdgeCallbacksFollowTheStretches) {
    RecordTwoStretches();
    using V = std::vector<std::string>;
    PlayAt(0);
    EXPECT_EQ(stream->TakeLog(), V{});
    EXPECT_FALSE(stream->bFirstFrameSet);
    PlayAt(3);
    EXPECT_EQ(stream->TakeLog(), (V{"started", "startedPlayback"}));
    PlayAt(4);
    EXPECT_EQ(stream->TakeLog(), V{});
    PlayAt(7);  // last frame of the first stretch: no hand-back yet
    EXPECT_EQ(stream->TakeLog(), V{"finished"});
    EXPECT_EQ(stream->lastFrameInterpolationState, BaseRecordingStream::FrameInterpolationState::AFTER_PLAYBACK);
    PlayAt(9);  // gap: nothing happens, indexes cleared
    EXPECT_EQ(stream->TakeLog(), V{});
    EXPECT_EQ(stream->firstTimeStampIdx, -1);
    EXPECT_EQ(stream->lastTimeStampIdx, -1);
    PlayAt(12);
    EXPECT_EQ(stream->TakeLog(), (V{"started", "startedPlayback"}));
    EXPECT_FALSE(stream->bLastFrameSet);
    PlayAt(14);
    EXPECT_EQ(stream->TakeLog(), (V{"finished", "finishedPlayback"}));
    EXPECT_TRUE(stream->bLastFrameSet);
    PlayAt(15);
    EXPECT_EQ(stream->TakeLog(), V{});
}

TEST_F(RecordingStreamTest, IgnoreResultsAdvancesStatesWithoutInterpolating) {
    RecordTwoStretches();
    stream->bIgnoreResults = true;
    PlayAt(4);
    PlayAt(5);
    EXPECT_EQ(stream->interpolations, 0);
    EXPECT_EQ(stream->lastFrameInterpolationState, BaseRecordingStream::FrameInterpolationState::DURING_PLAYBACK);
}

TEST_F(RecordingStreamTest, EqualStampsSkipTheInterpolation) {
    RecordTwoStretches();
    // A step of zero length would mean dividing by zero to get t. Frame 4 is therefore skipped,
    // while frame 5 now runs from 0.4 to 0.6 and is interpolated.
    replay.frameTimestamps[5] = replay.frameTimestamps[4];
    PlayAt(4, 0);
    EXPECT_EQ(stream->interpolations, 0);
    PlayAt(5);
    EXPECT_EQ(stream->interpolations, 1);
}

TEST_F(RecordingStreamTest, SingleFrameStretchGoesStraightToFinished) {
    replay.frameTimestamps = {0, 0.1f, 0.2f};
    // The stretch covers frame 1 alone. With no second record to blend with, the stream skips
    // started and goes to its end callbacks at once.
    stream->startStopFrames = {1, 2};
    stream->AddFrames(1);
    PlayAt(1);
    EXPECT_EQ(stream->TakeLog(), (std::vector<std::string>{"finished", "finishedPlayback"}));
    EXPECT_EQ(stream->interpolations, 0);
}

TEST_F(RecordingStreamTest, DisallowedOrEmptyStreamsCountAsFinished) {
    replay.frameTimestamps = {0, 0.1f};
    stream->PlayFrame();
    EXPECT_TRUE(stream->bFirstFrameSet);
    EXPECT_TRUE(stream->bLastFrameSet);
    auto other = std::make_shared<IndexStream>();
    other->startStopFrames = {0, 2};
    // A stretch exists here but playback is switched off. The end counts as reached, as for the
    // stream without stretches, and no callback is raised.
    other->bPlaybackAllowed = false;
    replay.AddRecorder(other);
    other->PlayFrame();
    EXPECT_TRUE(other->bLastFrameSet);
    EXPECT_TRUE(other->TakeLog().empty());
}

TEST_F(RecordingStreamTest, StretchListBlockRoundTripsIntoAFreshStream) {
    RecordTwoStretches();
    ByteWriter w;
    int n = 0;
    std::vector<float> ts;
    // WriteTimeStamps also returns the number of records and their stamps. The block holds just
    // the list: a 2-byte count and four 2-byte entries, 10 bytes.
    stream->WriteTimeStamps(w, n, ts);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(w.size(), 2u + 8u);
    auto fresh = std::make_shared<IndexStream>();
    // The fresh stream needs the same replay, because its stamps are taken from the replay's and
    // are not in the block.
    replay.AddRecorder(fresh);
    ByteReader r(w.bytes());
    std::vector<float> ts2;
    int n2 = 0;
    fresh->ReadTimeStamps(r, n2, ts2);
    EXPECT_EQ(fresh->startStopFrames, stream->startStopFrames);
    EXPECT_EQ(ts2, ts);
    // A stream that already holds more entries than the stored count refuses the block.
    auto full = std::make_shared<IndexStream>();
    replay.AddRecorder(full);
    full->startStopFrames = {0, 1, 2, 3, 4, 5};
    ByteReader r2(w.bytes());
    EXPECT_THROW(full->ReadTimeStamps(r2, n2, ts2), ReplayError);
}

// Damaged stretch lists raise errors on read and on playback; nothing is read out of bounds.
TEST_F(RecordingStreamTest, DamagedStretchListsRaiseErrors) {
    // Five stamps allow stops up to 5. The pair {0, 5} is valid on its own, but three of them
    // claim 15 records from 5 frames, so pairs have to be compared with each other too.
    replay.frameTimestamps = {0, 0.1f, 0.2f, 0.3f, 0.4f};
    struct Case {
        const char* name;
        std::vector<std::uint16_t> entries;
    } cases[] = {
        {"odd count", {0, 2, 3}},
        {"end past the stamps", {0, 9}},
        {"start after end", {3, 1}},
        {"overlapping pairs", {0, 5, 0, 5, 0, 5}},
        {"pairs out of order", {3, 4, 0, 2}},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        w.WriteUInt16(static_cast<std::uint16_t>(c.entries.size()));
        for (auto e : c.entries) w.WriteUInt16(e);
        auto s = std::make_shared<IndexStream>();
        replay.AddRecorder(s);
        ByteReader r(w.bytes());
        int n = 0;
        std::vector<float> ts;
        EXPECT_THROW(s->ReadTimeStamps(r, n, ts), ReplayError) << c.name;
    }

    // A count beyond the data fails before reading entries.
    ByteWriter lying;
    lying.WriteUInt16(60000);
    auto s = std::make_shared<IndexStream>();
    replay.AddRecorder(s);
    ByteReader r(lying.bytes());
    int n = 0;
    std::vector<float> ts;
    EXPECT_THROW(s->ReadTimeStamps(r, n, ts), ReplayError);

    // Playback over an odd list, a stretch past the stamps or too few frames.
    auto odd = std::make_shared<IndexStream>();
    replay.AddRecorder(odd);
    odd->startStopFrames = {0, 3, 4};
    replay.frameIter = 1;
    EXPECT_THROW(odd->PlayFrame(), ReplayError);
    auto past = std::make_shared<IndexStream>();
    replay.AddRecorder(past);
    past->startStopFrames = {3, 40};
    // 37 records match the stretch length 40 - 3, so the error must come from the five stamps and
    // not from the number of records.
    past->AddFrames(37);
    replay.frameIter = 4;
    EXPECT_THROW(past->PlayFrame(), ReplayError);
    auto few = std::make_shared<IndexStream>();
    replay.AddRecorder(few);
    few->startStopFrames = {0, 5};
    few->AddFrames(2);
    replay.frameIter = 3;
    EXPECT_THROW(few->PlayFrame(), ReplayError);
}

TEST_F(RecordingStreamTest, StretchEntriesBeyondSixteenBitsFailToWrite) {
    replay.frameTimestamps.assign(10, 0.0f);
    stream->startStopFrames = {0, 70000};
    ByteWriter w;
    int n = 0;
    std::vector<float> ts;
    EXPECT_THROW(stream->WriteTimeStamps(w, n, ts), ReplayError);
}

TEST_F(RecordingStreamTest, TurningRecordingOffDirectlyLeavesTheStretchOpen) {
    replay.state = BaseReplay::State::RECORDING;
    replay.Begin(0);
    stream->StartRecording();
    replay.RecordFrame();
    // SetRecordingActive stops the records but puts no stop in the list. The stretch {0, 3} then
    // covers three frames with two records, so lookups by local index no longer match;
    // EndRecording is the call that closes a stretch.
    stream->SetRecordingActive(false);
    replay.RecordFrame();
    stream->SetRecordingActive(true);
    replay.RecordFrame();
    stream->EndRecording();
    EXPECT_EQ(stream->startStopFrames, (std::vector<int>{0, 3}));
    EXPECT_EQ(stream->frames.size(), 2u);  // the documented broken invariant
}

TEST(FrameList, ABlockFromAReadComesBeforeFramesAddedOneByOne) {
    struct Counted {
        int value = 0;
    };
    const auto valueAt = [](const FrameList<Counted>& list, std::size_t i) { return list.at(i).value; };
    FrameList<Counted> list;
    list.push_back(Counted{99});
    // Assign drops the 99 and builds three frames through the callback: 10, 11 and 12. The frame
    // pushed next follows at index 3.
    list.Assign(3, [](std::size_t i, Counted& c) { c.value = 10 + static_cast<int>(i); });  // replaces it
    list.push_back(Counted{20});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(valueAt(list, 0), 10);
    EXPECT_EQ(valueAt(list, 2), 12);
    EXPECT_EQ(valueAt(list, 3), 20);
    EXPECT_EQ(list.back().value, 20);
    EXPECT_THROW(list.at(4), std::out_of_range);
    EXPECT_THROW(list.subspan(3, 2), std::out_of_range);
    FrameList<Counted> moved = std::move(list);
    EXPECT_EQ(valueAt(moved, 1), 11);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_THROW(moved.at(0), std::out_of_range);
}

// Frames added one by one past the capacity move to larger storage with what they own.
TEST(FrameList, GrowingKeepsEveryFrameAndWhatItOwns) {
    struct Owning {
        int value = 0;
        std::vector<int> items;
    };
    FrameList<Owning> list;
    // std::vector<int>(3, i) is three copies of i. The frames own memory, so growth has to move
    // them as objects; copying their bytes would leave two owners.
    for (int i = 0; i < 100; ++i) list.push_back(Owning{i, std::vector<int>(3, i)});
    ASSERT_EQ(list.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(list[i].value, i);
        EXPECT_EQ(list[i].items, std::vector<int>(3, i));
    }
}

// A read's frames take the storage of frames freed before them on this thread, and start from
// their defaults there; a fill that fails leaves the list as it was.
TEST(FrameList, AReadReusesTheStorageOfFreedFramesFromTheirDefaults) {
    struct Held {
        // The default is not zero, so both zeroed memory and a value left by an earlier frame
        // would show.
        int value = 7;
        std::vector<int> items;  // owns memory: made and freed once per frame
    };
    // Spares from earlier tests on this thread could be handed out instead and upset the address
    // check.
    ReleaseFrameSpares();
    const Held* firstAddress = nullptr;
    {
        FrameList<Held> list;
        list.Assign(50, [](std::size_t i, Held& h) {
            h.value = static_cast<int>(i);
            h.items.assign(3, 1);
        });
        firstAddress = &list[0];
    }
    FrameList<Held> again;
    // Fifty frames were freed, so forty fit in their storage. The fill does nothing, so what the
    // frames hold comes from their defaults: 7 and an empty list.
    again.Assign(40, [](std::size_t, Held&) {});
    EXPECT_EQ(&again[0], firstAddress);
    EXPECT_EQ(again[39].value, 7);
    EXPECT_TRUE(again[39].items.empty());

    const auto failAtFive = [](std::size_t i, Held& h) {
        // The vector is filled before the throw, so frames 0 to 5 own memory that has to be
        // released when the fill fails.
        h.items.assign(4, 2);
        if (i == 5) throw ReplayError("damaged");
    };
    FrameList<Held> failing;
    EXPECT_THROW(failing.Assign(10, failAtFive), ReplayError);
    EXPECT_TRUE(failing.empty());
    // The forty old frames stay in place until a new block is complete, so a fill that fails
    // half-way costs nothing.
    EXPECT_THROW(again.Assign(10, failAtFive), ReplayError);
    EXPECT_EQ(again.size(), 40u);
    EXPECT_EQ(&again[0], firstAddress);
    ReleaseFrameSpares();
}

// Frames freed on a thread after its spares are gone (a thread-local list made before them) free
// their storage at once.
TEST(FrameList, FramesFreedAfterTheThreadsSparesAreFreedAtOnce) {
    struct Empty {};
    std::thread([] {
        // Thread-local objects are destroyed in reverse order of construction. This list is built
        // before the spares are, so it still holds eight frames when they are already gone.
        thread_local FrameList<Empty> late;
        const auto none = [](std::size_t, Empty&) {};
        late.Assign(8, none);
        FrameList<Empty> early;
        early.Assign(2, none);
        early.clear();  // a spare now
        EXPECT_EQ(late.size(), 8u);
    }).join();
}

}  // namespace
}  // namespace replay
