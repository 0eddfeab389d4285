// BaseRecordingStream: one recorded object of a replay. Keeps the stretches of replay frames in
// which the object was recorded (a flat list of [first, one past last) pairs) and its frame
// records; on playback finds the two records around the replay time, tracks the playback state,
// raises the edge callbacks and hands the records and the blend factor to its subclass.
//
// Damaged stretch lists (an odd number of entries, pairs that go backwards or past the replay's
// time stamps, fewer frames than the stretches claim) raise ReplayError on read or playback.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "replay/byte_stream.h"

namespace replay {

class BaseReplay;

class BaseRecordingStream {
public:
    struct Frame {
        virtual ~Frame() = default;
    };
    enum class FrameInterpolationState { BEFORE_PLAYBACK = 0, DURING_PLAYBACK = 1, AFTER_PLAYBACK = 2 };
    using Callback = std::function<void()>;

    BaseRecordingStream() = default;
    virtual ~BaseRecordingStream() = default;
    BaseRecordingStream(const BaseRecordingStream&) = delete;
    BaseRecordingStream& operator=(const BaseRecordingStream&) = delete;

    // ---- Slots
    virtual void RecordFrame();
    virtual void StartedPlayback();
    virtual void Interpolate(const Frame& fr1, const Frame& fr2, float interpolation, float frametime);
    virtual void FinishedPlayback();
    virtual void ReturnPhysics();
    virtual void Read(ByteReader& reader);
    virtual void Write(ByteWriter& writer);

    // ---- Recording
    void SetRecordingController(BaseReplay* replay) { controller = replay; }
    void StartRecording() { _bRecordingActive = true; }
    void EndRecording();
    bool bRecordingActive() const { return _bRecordingActive; }
    void SetRecordingActive(bool active) { _bRecordingActive = active; }
    void PushAnyPendingFrameIndexes();

    // ---- Playback
    void PlayFrame();
    std::vector<float> GetLocalTimestamps() const;

    // ---- Stretch list block: u16 count, then the entries as u16.
    void WriteTimeStamps(ByteWriter& writer, int& frameCount, std::vector<float>& timestamps);
    void ReadTimeStamps(ByteReader& reader, int& frameCount, std::vector<float>& timestamps);

    bool HasFrameList() const { return hasFrameList_; }

    std::vector<std::unique_ptr<Frame>> frames;
    BaseReplay* controller = nullptr;
    int firstTimeStampIdx = -1;
    int lastTimeStampIdx = -1;
    bool bReturnPhysics = true;
    std::vector<int> startStopFrames;
    bool bIgnoreResults = false;
    FrameInterpolationState lastFrameInterpolationState = FrameInterpolationState::BEFORE_PLAYBACK;
    bool bFirstFrameSet = false;
    bool bLastFrameSet = false;
    bool bPlaybackAllowed = true;
    Callback OnStartedPlayback;
    Callback OnFinishedPlayback;
    Callback OnStarted;
    Callback OnFinished;

protected:
    // Subclasses made with a frame capacity call this; a stream without a frame list cannot record.
    void CreateFrameList(std::size_t capacity);
    // Raises ReplayError unless recording is possible.
    void RequireFrameList() const;
    // Checks the stretch list against the replay's time stamps; raises ReplayError.
    void ValidateStretches() const;
    void ValidateStretches(const std::vector<int>& entries) const;

    bool hasFrameList_ = false;
    bool _bRecordingActive = false;
};

}  // namespace replay
