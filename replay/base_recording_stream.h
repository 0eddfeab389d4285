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
#include <new>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "replay/byte_stream.h"

namespace replay {

class BaseReplay;

class BaseRecordingStream {
public:
    struct Frame {
        virtual ~Frame() = default;
    };
    // The frame records of a stream, in order: those a read made in one block, then those added
    // one by one. Indexing answers a pointer to the frame. A block's storage goes back to the
    // thread that frees it, which keeps up to kSpareBytes of it for the blocks of later reads
    // (memory already in use costs no page faults), until ReleaseThreadSpares().
    class FrameList {
    public:
        std::size_t size() const { return blockCount_ + owned_.size(); }
        bool empty() const { return size() == 0; }
        Frame* operator[](std::size_t i) const {
            return i < blockCount_ ? block_->At(i) : owned_[i - blockCount_].get();
        }
        Frame* at(std::size_t i) const {
            if (i >= size()) throw std::out_of_range("frame index out of range");
            return (*this)[i];
        }
        Frame* back() const { return (*this)[size() - 1]; }
        void reserve(std::size_t n) { owned_.reserve(n); }
        void push_back(std::unique_ptr<Frame> frame) { owned_.push_back(std::move(frame)); }
        void clear() {
            owned_.clear();
            block_.reset();
            blockCount_ = 0;
        }
        // Replaces the list with `count` frames of type T made in one block; fill(i, frame) fills
        // each new frame in order.
        template <typename T, typename Fill>
        void Assign(std::size_t count, Fill&& fill) {
            auto block = std::make_unique<Block<T>>(count);
            for (std::size_t i = 0; i < count; ++i) fill(i, block->Add());
            clear();
            block_ = std::move(block);
            blockCount_ = count;
        }
        // The same with make(i) answering frame i, which is built in place from the answer (its
        // members are written once, not set to their defaults first).
        template <typename T, typename Make>
        void AssignMade(std::size_t count, Make&& make) {
            auto block = std::make_unique<Block<T>>(count);
            block->EmplaceAll(count, std::forward<Make>(make));
            clear();
            block_ = std::move(block);
            blockCount_ = count;
        }

        static constexpr std::size_t kSpareBytes = std::size_t{32} << 20;
        // Frees the storage this thread keeps for later blocks.
        static void ReleaseThreadSpares();

    private:
        // Storage of at least `bytes` (its size in `capacity`): a spare of this thread or new.
        static void* TakeStorage(std::size_t bytes, std::size_t& capacity);
        // Hands storage back: kept as a spare while the spares stay within kSpareBytes, else freed.
        static void GiveStorage(void* storage, std::size_t capacity) noexcept;

        struct BlockBase {
            virtual ~BlockBase() = default;
            virtual Frame* At(std::size_t i) = 0;
        };
        template <typename T>
        struct Block final : BlockBase {
            explicit Block(std::size_t count)
                : frames(static_cast<T*>(TakeStorage(count * sizeof(T), capacity))) {}
            ~Block() override {
                // Every frame is a T itself: no virtual call, and none at all for a T whose
                // members need no destruction.
                for (std::size_t i = size; i-- > 0;) frames[i].T::~T();
                GiveStorage(frames, capacity);
            }
            Block(const Block&) = delete;
            Block& operator=(const Block&) = delete;
            Frame* At(std::size_t i) override { return &frames[i]; }
            // The next frame, made in the storage (room for it was asked for).
            T& Add() {
                T* frame = new (&frames[size]) T();
                ++size;
                return *frame;
            }
            // Frames 0 to count - 1 (room for them was asked for), each built in the storage
            // from make(i)'s answer. `make` is a copy of its own, so that what it holds stays in
            // registers while the frames are written.
            template <typename Make>
            void EmplaceAll(std::size_t count, Make make) {
                T* const out = frames;
                std::size_t i = 0;
                try {
                    for (; i < count; ++i) new (out + i) T(make(i));
                } catch (...) {
                    size = i;
                    throw;
                }
                size = count;
            }

            std::size_t capacity = 0;
            T* frames;
            std::size_t size = 0;
        };

        std::unique_ptr<BlockBase> block_;
        std::size_t blockCount_ = 0;
        std::vector<std::unique_ptr<Frame>> owned_;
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

    FrameList frames;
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
