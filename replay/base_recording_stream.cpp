// Recording streams: stretches, playback state and the stretch list block.
#include "replay/base_recording_stream.h"

#include <limits>
#include <string>

#include "replay/base_replay.h"
#include "replay/replay_error.h"
#include "replay/replay_functions.h"

namespace replay {

// ---------------------------------------------------------------- storage of read frames

namespace {

// This thread's spare frame storage, newest last.
struct SpareStorage {
    // An owned block from operator new and its size in bytes.
    struct Spare {
        void* storage;
        std::size_t capacity;
    };
    std::vector<Spare> spares;
    // The sum of the capacities in `spares`. Taking and giving must both adjust it, because the
    // limit is checked against it alone.
    std::size_t bytes = 0;

    // Leaves an empty list that can be filled again, so it serves both thread exit and a release
    // on request.
    void Release() noexcept {
        for (const Spare& spare : spares) ::operator delete(spare.storage);
        spares.clear();
        bytes = 0;
    }
    ~SpareStorage();
};

thread_local SpareStorage tSpares;
// Set once the thread's spares are gone: blocks freed later (by objects that outlive them) free
// their storage at once.
thread_local bool tSparesGone = false;

// Defined below tSparesGone because it sets that flag. The flag is a plain bool with no
// destructor, so it can still be read after the list is gone.
SpareStorage::~SpareStorage() {
    Release();
    tSparesGone = true;
}

}  // namespace

void* detail::TakeFrameStorage(std::size_t bytes, std::size_t& capacity) {
    // The newest spare that fits without wasting more than half of it: blocks of one replay are
    // mostly of one size.
    if (!tSparesGone) {
        auto& spares = tSpares.spares;
        for (std::size_t k = spares.size(); k-- > 0;) {
            const auto spare = spares[k];
            // For a request of 600 bytes a spare of 1000 will do (half is 500), but one of 1300
            // will not (half is 650).
            if (spare.capacity < bytes || spare.capacity / 2 > bytes) continue;
            // Erasing in place keeps the rest in order of age, which the search from the back
            // relies on.
            spares.erase(spares.begin() + static_cast<std::ptrdiff_t>(k));
            tSpares.bytes -= spare.capacity;
            capacity = spare.capacity;
            return spare.storage;
        }
    }
    // The caller must hand this same figure back with the block, since it is what the spares are
    // counted by. A request for zero bytes still gets a real block, with capacity 0.
    capacity = bytes;
    return ::operator new(bytes == 0 ? 1 : bytes);
}

void detail::GiveFrameStorage(void* storage, std::size_t capacity) noexcept {
    // With 30 MiB already kept, a block of 3 MiB is freed and one of 2 MiB is kept. Blocks of
    // capacity 0 are freed, as they would never count towards the limit.
    if (!tSparesGone && capacity > 0 && tSpares.bytes + capacity <= kFrameSpareBytes) {
        try {
            tSpares.spares.push_back({storage, capacity});
            // Added only after push_back has succeeded, so a throw there leaves the sum right and
            // the block falls through to be freed.
            tSpares.bytes += capacity;
            return;
        } catch (...) {  // no room to note it: free it
        }
    }
    ::operator delete(storage);
}

void ReleaseFrameSpares() {
    if (!tSparesGone) tSpares.Release();
}

// ---------------------------------------------------------------- slots (base behaviour)

void BaseRecordingStream::RecordFrame() {
    if (!controller) throw ReplayError("recording stream has no replay: add it with BaseReplay::AddRecorder");
    // Only the first frame of a stretch sets the start, while the end moves on with each call. If
    // frameCount is 11 at the first call and 15 at the last, the stretch is [10, 15), five frames.
    if (firstTimeStampIdx == -1) firstTimeStampIdx = controller->frameCount - 1;
    lastTimeStampIdx = controller->frameCount;
}

void BaseRecordingStream::StartedPlayback() {
    if (OnStartedPlayback) OnStartedPlayback();
}

// Does nothing here; RecordingStream overrides it to pass two neighbouring records to Interpolate.
void BaseRecordingStream::InterpolateFrames(std::size_t, float, float) {}

void BaseRecordingStream::FinishedPlayback() {
    if (OnFinishedPlayback) OnFinishedPlayback();
}

void BaseRecordingStream::ReturnPhysics() {}
void BaseRecordingStream::Read(ByteReader&) {}
void BaseRecordingStream::Write(ByteWriter&) {}

// ---------------------------------------------------------------- recording

void BaseRecordingStream::EndRecording() {
    PushAnyPendingFrameIndexes();
    _bRecordingActive = false;
}

// Closes the open stretch. Resetting both ends to -1 makes a second call add nothing and lets the
// next RecordFrame open a new stretch. PlayFrame uses the same two fields for the stretch being
// played.
void BaseRecordingStream::PushAnyPendingFrameIndexes() {
    if (firstTimeStampIdx != -1 && lastTimeStampIdx != -1) {
        startStopFrames.push_back(firstTimeStampIdx);
        startStopFrames.push_back(lastTimeStampIdx);
        firstTimeStampIdx = -1;
        lastTimeStampIdx = -1;
    }
}

void BaseRecordingStream::RequireFrameList() const {
    if (!hasFrameList_) {
        throw ReplayError("recording into a stream made without a frame list: construct it with a frame capacity");
    }
}

// ---------------------------------------------------------------- stretches

void BaseRecordingStream::ValidateStretches() const { ValidateStretches(startStopFrames); }

// The parameter hides the member of the same name, so a list can be checked before the stream
// adopts it.
void BaseRecordingStream::ValidateStretches(const std::vector<int>& startStopFrames) const {
    if (startStopFrames.size() % 2 != 0) {
        throw ReplayError("stretch list has an odd number of entries (" + std::to_string(startStopFrames.size()) + ")");
    }
    // Without a replay there are no time stamps, so a stretch that ends above 0 is refused.
    const long long stamps = controller ? static_cast<long long>(controller->frameTimestamps.size()) : 0;
    long long previousEnd = 0;
    for (std::size_t p = 0; p < startStopFrames.size(); p += 2) {
        const long long start = startStopFrames[p];
        const long long end = startStopFrames[p + 1];
        // Stretches may touch or be empty: 0, 5, 5, 9 passes with 9 time stamps, whereas 0, 5, 4,
        // 9 fails because 4 lies before the previous end.
        if (start < previousEnd || end < start || end > stamps) {
            throw ReplayError("stretch [" + std::to_string(start) + ", " + std::to_string(end) +
                              ") is out of order or beyond the replay's " + std::to_string(stamps) + " time stamps");
        }
        previousEnd = end;
    }
}

std::vector<float> BaseRecordingStream::GetLocalTimestamps() const {
    ValidateStretches();
    std::vector<float> out;
    if (!controller) return out;
    const auto& ts = controller->frameTimestamps;
    for (std::size_t p = 0; p < startStopFrames.size(); p += 2) {
        // Joins the stretches without their gaps, so entry k belongs to frame record k. Stretches
        // [2, 4) and [7, 9) give the stamps of frames 2, 3, 7 and 8. The check above keeps these
        // iterators in range.
        out.insert(out.end(), ts.begin() + startStopFrames[p], ts.begin() + startStopFrames[p + 1]);
    }
    return out;
}

void BaseRecordingStream::WriteTimeStamps(ByteWriter& writer, int& frameCount, std::vector<float>& timestamps) {
    // Also validates the stretches, so a bad list throws before anything is written.
    timestamps = GetLocalTimestamps();
    writer.WriteUInt16(ReplayFunctions::CountWord(startStopFrames.size()));
    for (int entry : startStopFrames) {
        if (entry < 0 || entry > 65535) {
            throw ReplayOverflowError("stretch entry " + std::to_string(entry) + " does not fit 16 bits");
        }
        writer.WriteUInt16(static_cast<std::uint16_t>(entry));
    }
    frameCount = static_cast<int>(timestamps.size());
}

void BaseRecordingStream::ReadStretchList(ByteReader& reader) {
    const std::size_t count = reader.ReadUInt16();
    if (startStopFrames.size() > count) {
        throw ReplayError("stretch list read into a stream that already holds " +
                          std::to_string(startStopFrames.size()) + " entries");
    }
    reader.RequireItems(count, 2, "stretch list");
    // Works on a copy that starts with the entries already held, so the new ones must follow on
    // from them: 0, 5 held and 8, 12 read become 0, 5, 8, 12.
    std::vector<int> entries = startStopFrames;
    entries.reserve(entries.size() + count);
    for (std::size_t i = 0; i < count; ++i) entries.push_back(reader.ReadUInt16());
    ValidateStretches(entries);  // a damaged list leaves the stream as it was
    startStopFrames = std::move(entries);
}

void BaseRecordingStream::ReadTimeStamps(ByteReader& reader, int& frameCount, std::vector<float>& timestamps) {
    ReadStretchList(reader);
    timestamps = GetLocalTimestamps();
    frameCount = static_cast<int>(timestamps.size());
}

std::span<const float> BaseRecordingStream::ReadTimeStamps(ByteReader& reader, std::vector<float>& storage) {
    ReadStretchList(reader);  // checks the stretches against the replay's time stamps
    // A single stretch is one unbroken run of the replay's stamps and needs no copy: entries 3, 8
    // give a view of 5 stamps from index 3.
    if (controller && startStopFrames.size() == 2) {
        const auto first = static_cast<std::size_t>(startStopFrames[0]);
        return std::span<const float>(controller->frameTimestamps)
            .subspan(first, static_cast<std::size_t>(startStopFrames[1]) - first);
    }
    storage = GetLocalTimestamps();
    return storage;
}

// ---------------------------------------------------------------- playback

void BaseRecordingStream::PlayFrame() {
    if (!bPlaybackAllowed) {
        // A stream barred from playback reports both ends as reached and raises no callbacks.
        bFirstFrameSet = true;
        bLastFrameSet = true;
        return;
    }
    if (!controller) throw ReplayError("recording stream has no replay: add it with BaseReplay::AddRecorder");
    const auto& ss = startStopFrames;
    if (ss.size() % 2 != 0) {
        throw ReplayError("stretch list has an odd number of entries (" + std::to_string(ss.size()) + ")");
    }
    const int frameIter = controller->frameIter;

    // Find the stretch (or gap) that holds the current frame, summing the lengths passed.
    long long sum = 0;
    // Steps by one entry, so even p is a stretch and odd p the gap after it. With entries 2, 5, 9,
    // 12 and frame 10, the first stretch adds 3 to the sum and p = 2 matches. If nothing matches,
    // the two indexes keep their earlier values, and the tests below place the frame before or
    // after that stretch.
    for (std::size_t p = 0; p + 1 < ss.size(); ++p) {
        if (ss[p] <= frameIter && frameIter < ss[p + 1]) {
            if (p % 2 == 0) {
                firstTimeStampIdx = ss[p];
                lastTimeStampIdx = ss[p + 1];
            } else {
                firstTimeStampIdx = -1;
                lastTimeStampIdx = -1;
            }
            break;
        }
        if (p % 2 == 0) sum += static_cast<long long>(ss[p + 1]) - ss[p];
    }

    bFirstFrameSet = ss.empty() || frameIter >= ss.front();
    bLastFrameSet = ss.empty() || frameIter >= ss.back() - 1;

    // In a gap the playback state stays as it was.
    if (firstTimeStampIdx == -1 || lastTimeStampIdx == -1) return;
    if (frameIter < firstTimeStampIdx) {
        lastFrameInterpolationState = FrameInterpolationState::BEFORE_PLAYBACK;
        return;
    }
    // The last frame of a stretch has no successor to blend with, so [9, 12) blends from frames 9
    // and 10, and frame 11 counts as finished. A stretch of one frame goes straight to the
    // finished branch.
    if (frameIter < lastTimeStampIdx - 1) {
        if (lastFrameInterpolationState != FrameInterpolationState::DURING_PLAYBACK) {
            if (OnStarted) OnStarted();
            if (bFirstFrameSet) StartedPlayback();
            lastFrameInterpolationState = FrameInterpolationState::DURING_PLAYBACK;
        }
        const auto& ts = controller->frameTimestamps;
        if (frameIter < 0 || static_cast<std::size_t>(frameIter) + 1 >= ts.size()) {
            throw ReplayError("playback frame " + std::to_string(frameIter) + " lies beyond the replay's " +
                              std::to_string(ts.size()) + " time stamps");
        }
        const float frametime = ts[frameIter + 1] - ts[frameIter];
        // Two stamps that are equal or run backwards give nothing to divide by, so the blend is
        // skipped.
        if (frametime > std::numeric_limits<float>::denorm_min()) {
            // Turns the replay frame into a record index. In the example above, frame 10 gives 10
            // + 3 - 9 = 4. Record 5 must be held as well, hence the + 1 in the check.
            const long long local = frameIter + sum - firstTimeStampIdx;
            const std::size_t held = FrameCount();
            if (local < 0 || static_cast<std::size_t>(local) + 1 >= held) {
                throw ReplayError("stream holds " + std::to_string(held) +
                                  " frames, fewer than its stretches claim");
            }
            // Skips only the blend; the state, callbacks and checks above still run.
            if (!bIgnoreResults) {
                // Stamps 2.0 and 2.5 at replay time 2.2 give 0.4. The factor is not clamped here.
                const float interpolation = (controller->ReplayTimeNow() - ts[frameIter]) / frametime;
                InterpolateFrames(static_cast<std::size_t>(local), interpolation, frametime);
            }
        }
    } else if (lastFrameInterpolationState != FrameInterpolationState::AFTER_PLAYBACK) {
        if (OnFinished) OnFinished();
        // With entries 2, 5, 9, 12, frame 4 raises OnFinished alone, while frame 11 also calls
        // FinishedPlayback because it ends the last stretch.
        if (bLastFrameSet) FinishedPlayback();
        lastFrameInterpolationState = FrameInterpolationState::AFTER_PLAYBACK;
    }
}

}  // namespace replay
