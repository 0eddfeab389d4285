// BaseRecordingStream: one recorded object of a replay. Keeps the stretches of replay frames in
// which the object was recorded (a flat list of [first, one past last) pairs); on playback finds
// the two frame records around the replay time, tracks the playback state, raises the edge
// callbacks and hands the records and the blend factor to its subclass. RecordingStream<Record>
// holds the records themselves, plain values in one contiguous list.
//
// Damaged stretch lists (an odd number of entries, pairs that go backwards or past the replay's
// time stamps, fewer frames than the stretches claim) raise ReplayError on read or playback.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "replay/byte_stream.h"

namespace replay {

class BaseReplay;

// The frame records of a stream: plain values of type T, in order, in one contiguous block. The
// block's storage goes back to the thread that frees it, which keeps up to kFrameSpareBytes of
// it for the frames of later reads (memory already in use costs no page faults), until
// ReleaseFrameSpares().
inline constexpr std::size_t kFrameSpareBytes = std::size_t{32} << 20;
// Frees the storage this thread keeps for later frame lists.
void ReleaseFrameSpares();

namespace detail {
// Storage of at least `bytes` (its size in `capacity`): a spare of this thread or new.
void* TakeFrameStorage(std::size_t bytes, std::size_t& capacity);
// Hands storage back: kept as a spare while the spares stay within kFrameSpareBytes, else freed.
void GiveFrameStorage(void* storage, std::size_t capacity) noexcept;
}  // namespace detail

template <typename T>
class FrameList {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "frame storage is aligned as operator new aligns");

public:
    FrameList() = default;
    FrameList(FrameList&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacityBytes_(std::exchange(other.capacityBytes_, 0)) {}
    FrameList& operator=(FrameList&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacityBytes_ = std::exchange(other.capacityBytes_, 0);
        }
        return *this;
    }
    FrameList(const FrameList&) = delete;
    FrameList& operator=(const FrameList&) = delete;
    ~FrameList() { clear(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacityBytes_ / sizeof(T); }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    const T& at(std::size_t i) const {
        if (i >= size_) throw std::out_of_range("frame index out of range");
        return data_[i];
    }
    const T& back() const { return data_[size_ - 1]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    std::span<const T> subspan(std::size_t first, std::size_t count) const {
        if (first > size_ || count > size_ - first) throw std::out_of_range("frame range out of range");
        return {data_ + first, count};
    }

    void reserve(std::size_t n) {
        if (n > capacity()) Regrow(n);
    }
    void push_back(T frame) {
        if (size_ == capacity()) Regrow(size_ < 4 ? 8 : 2 * size_);
        new (data_ + size_) T(std::move(frame));
        ++size_;
    }
    // Destroys the frames and hands the storage back.
    void clear() noexcept {
        for (std::size_t i = size_; i-- > 0;) data_[i].~T();
        if (data_) detail::GiveFrameStorage(data_, capacityBytes_);
        data_ = nullptr;
        size_ = 0;
        capacityBytes_ = 0;
    }
    // Replaces the list with `count` frames, frame i built in place from make(i)'s answer (its
    // members are written once, not set to their defaults first). A make that throws leaves
    // the list as it was. `make` is a copy of its own, so that what it holds stays in
    // registers while the frames are written.
    template <typename Make>
    void AssignMade(std::size_t count, Make make) {
        if (count == 0) {
            clear();
            return;
        }
        FrameList made;
        made.Regrow(count);
        T* const out = made.data_;
        for (std::size_t& i = made.size_; i < count; ++i) new (out + i) T(make(i));
        *this = std::move(made);
    }
    // The same a run at a time, for frames that need no destruction: fill(first, m, out)
    // builds frames first to first + m - 1 in place at out (placement new, or its bytes stored
    // straight for a trivially copyable frame), for runs of `run` frames (the last may be
    // shorter). While frames follow a run, a fill may spill into the next run's first bytes,
    // which the next call writes again.
    template <typename FillRun>
    void AssignInRuns(std::size_t count, std::size_t run, FillRun fill) {
        static_assert(std::is_trivially_destructible_v<T>, "a run that fails part-way leaves no frame to destroy");
        if (count == 0) {
            clear();
            return;
        }
        FrameList made;
        made.Regrow(count);
        for (std::size_t first = 0; first < count; first += run) {
            const std::size_t m = count - first < run ? count - first : run;
            fill(first, m, made.data_ + first);
            made.size_ = first + m;
        }
        *this = std::move(made);
    }
    // The same with `count` frames from their defaults, fill(i, frame) filling each in order.
    template <typename Fill>
    void Assign(std::size_t count, Fill&& fill) {
        AssignMade(count, [&fill](std::size_t i) {
            T frame{};
            fill(i, frame);
            return frame;
        });
    }

private:
    // Moves the frames into storage for at least n of them.
    void Regrow(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        std::size_t bytes = 0;
        T* const grown = static_cast<T*>(detail::TakeFrameStorage(n * sizeof(T), bytes));
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (size_ > 0) std::memcpy(static_cast<void*>(grown), data_, size_ * sizeof(T));
        } else {
            static_assert(std::is_nothrow_move_constructible_v<T>, "frames move without throwing");
            for (std::size_t i = 0; i < size_; ++i) {
                new (grown + i) T(std::move(data_[i]));
                data_[i].~T();
            }
        }
        if (data_) detail::GiveFrameStorage(data_, capacityBytes_);
        data_ = grown;
        capacityBytes_ = bytes;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacityBytes_ = 0;
};

class BaseRecordingStream {
public:
    enum class FrameInterpolationState { BEFORE_PLAYBACK = 0, DURING_PLAYBACK = 1, AFTER_PLAYBACK = 2 };
    using Callback = std::function<void()>;

    BaseRecordingStream() = default;
    virtual ~BaseRecordingStream() = default;
    BaseRecordingStream(const BaseRecordingStream&) = delete;
    BaseRecordingStream& operator=(const BaseRecordingStream&) = delete;

    // ---- Slots
    virtual void RecordFrame();
    virtual void StartedPlayback();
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
    // The same, answering the time stamps as a view: of the replay's own when the stretches are
    // one run, else of `storage`, which then holds them; valid while neither changes.
    std::span<const float> ReadTimeStamps(ByteReader& reader, std::vector<float>& storage);

    bool HasFrameList() const { return hasFrameList_; }
    // The number of frame records the stream holds.
    virtual std::size_t FrameCount() const { return 0; }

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
    // Hands frame records `first` and `first + 1` (both held) to the subclass's blend.
    virtual void InterpolateFrames(std::size_t first, float interpolation, float frametime);
    // Raises ReplayError unless recording is possible.
    void RequireFrameList() const;
    // Checks the stretch list against the replay's time stamps; raises ReplayError.
    void ValidateStretches() const;
    void ValidateStretches(const std::vector<int>& entries) const;
    // Reads a stretch list block and appends it to the stream's; raises ReplayError.
    void ReadStretchList(ByteReader& reader);

    bool hasFrameList_ = false;
    bool _bRecordingActive = false;
};

// A recording stream whose frame records are plain values of type Record.
template <typename Record>
class RecordingStream : public BaseRecordingStream {
public:
    using Frame = Record;

    // Blends two frame records on playback.
    virtual void Interpolate(const Record&, const Record&, float /*interpolation*/, float /*frametime*/) {}
    std::size_t FrameCount() const final { return frames.size(); }

    FrameList<Record> frames;

protected:
    // Subclasses made with a frame capacity call this; a stream without a frame list cannot record.
    void CreateFrameList(std::size_t capacity) {
        frames.clear();
        frames.reserve(capacity);
        hasFrameList_ = true;
    }

private:
    void InterpolateFrames(std::size_t first, float interpolation, float frametime) final {
        Interpolate(frames[first], frames[first + 1], interpolation, frametime);
    }
};

}  // namespace replay
