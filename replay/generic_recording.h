// Generic recorders for host-defined data: GenericRecordingSystem<T>, time-stamped events
// handed to a callback on playback, and GenericRecordingStream<T, U>, a frame stream whose
// values, playback and storage are all host callbacks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "replay/base_recording_stream.h"
#include "replay/byte_stream.h"
#include "replay/replay_error.h"
#include "replay/replay_functions.h"

namespace replay {

// Records host-defined data in two forms, timed events and frame streams, and leaves the meaning
// and storage of the values to callbacks. The event system works with a cursor: AddItem keeps it
// at the end of the list, Reset rewinds it, and Advance plays forward from it. Its block holds the
// time stamps itself and calls the host for the data. The stream asks a callback for a value on
// each recorded frame and passes pairs of values to another for interpolation. No lengths are
// stored for host data, so each read callback must consume exactly what its write callback
// produced.
template <typename T>
class GenericRecordingSystem {
public:
    struct GenericItem {
        float timestamp = 0;
        T data{};
    };
    using Result = std::function<void(const T&)>;
    using OnRead = std::function<T(ByteReader&)>;
    using OnWrite = std::function<void(ByteWriter&, const T&)>;
    using OnReadList = std::function<void(ByteReader&, GenericRecordingSystem&)>;
    using OnWriteList = std::function<void(ByteWriter&, const GenericRecordingSystem&)>;
    static constexpr int VERSION = 1;

    GenericRecordingSystem(Result r, OnRead read, OnWrite write)
        : result(std::move(r)), onRead(std::move(read)), onWrite(std::move(write)) {
        items.reserve(20);
    }
    GenericRecordingSystem(Result r, OnRead read, OnWrite write, OnReadList readList, OnWriteList writeList)
        : GenericRecordingSystem(std::move(r), std::move(read), std::move(write)) {
        onReadList = std::move(readList);
        onWriteList = std::move(writeList);
    }

    void AddItem(float timestamp, T data) {
        items.push_back(GenericItem{timestamp, std::move(data)});
        // Keeps the cursor past the new item while recording, so Reset must run before these items
        // can be played.
        ++current;
    }

    // Hands every item stamped strictly before `timestamp` that has not been played to `result`.
    void Advance(float timestamp) {
        // The size is read again on each pass because the callback may add items. Items are
        // expected in time order, as the first one not yet due ends the loop.
        while (current >= 0 && static_cast<std::size_t>(current) < items.size() &&
               timestamp > items[static_cast<std::size_t>(current)].timestamp) {
            // A copy, because a callback that adds items may reallocate the vector and leave a
            // reference dangling.
            const T data = items[static_cast<std::size_t>(current)].data;
            if (result) result(data);
            ++current;
        }
    }

    void Reset() { current = 0; }
    // True while items remain to be played; false during plain recording, when the cursor sits at
    // the end.
    bool active() const { return current >= 0 && static_cast<std::size_t>(current) < items.size(); }

    std::vector<T> GetItems() const {
        std::vector<T> out;
        out.reserve(items.size());
        for (const auto& item : items) out.push_back(item.data);
        return out;
    }

    // u16 version, u16 count; when count > 0 the time stamps, every item through onWrite, then
    // onWriteList.
    void Write(ByteWriter& writer) const {
        const std::uint16_t n = ReplayFunctions::CountWord(items.size());
        writer.WriteUInt16(VERSION);
        writer.WriteUInt16(n);
        // An empty list is just the two words, and neither onWrite nor onWriteList is called; Read
        // stops at the same point.
        if (n == 0) return;
        std::vector<float> stamps;
        stamps.reserve(items.size());
        for (const auto& item : items) stamps.push_back(item.timestamp);
        ReplayFunctions::EncodeTimestamps(writer, stamps);
        if (onWrite) {
            for (const auto& item : items) onWrite(writer, item.data);
        }
        if (onWriteList) onWriteList(writer, *this);
    }

    void Read(ByteReader& reader) {
        reader.ReadUInt16();  // version, not used
        // Read unsigned, so a count of 40000 stays 40000 where a signed read would give -25536.
        const std::size_t n = reader.ReadUInt16();
        if (n == 0) return;
        // Without onRead the size of an item is unknown, so the reader could not find the end of
        // the block.
        if (!onRead) throw ReplayError("generic event block read without onRead");
        const auto stamps = ReplayFunctions::DecodeTimestamps(reader, static_cast<int>(n));
        std::vector<GenericItem> read;
        read.reserve(n);
        for (std::size_t i = 0; i < n; ++i) read.push_back(GenericItem{stamps[i], onRead(reader)});
        // Replaced only after every item has been read, so a failure keeps the old list, and
        // before onReadList, so that callback sees the new items.
        items = std::move(read);
        if (onReadList) onReadList(reader, *this);
    }

    int current = 0;
    std::vector<GenericItem> items;
    Result result;
    OnRead onRead;
    OnWrite onWrite;
    OnReadList onReadList;
    OnWriteList onWriteList;
};

template <typename T>
struct GenericFrame {
    T data{};
};

template <typename T, typename U>
class GenericRecordingStream : public RecordingStream<GenericFrame<T>> {
public:
    using Base = RecordingStream<GenericFrame<T>>;
    using GenericRecordingFrame = GenericFrame<T>;
    using Base::frames;
    using OnPlayFrameValue = std::function<void(const T&, const T&, float interpolation, float frametime)>;
    using OnGetFrameValue = std::function<T()>;
    using OnRead = std::function<void(ByteReader&)>;
    using OnWrite = std::function<void(ByteWriter&)>;

    GenericRecordingStream(int framesToAllocate, OnPlayFrameValue play, OnGetFrameValue get, OnRead read,
                           OnWrite write)
        : onPlayFrameValue(std::move(play)),
          onGetFrameValue(std::move(get)),
          onRead(std::move(read)),
          onWrite(std::move(write)) {
        // A negative count becomes 0, since casting it straight to size_t would ask for an
        // enormous list.
        this->CreateFrameList(framesToAllocate > 0 ? static_cast<std::size_t>(framesToAllocate) : 0);
    }

    // The target is only stored here and is not passed to any callback, so a host callback that
    // needs it must reach it through the stream.
    void SetTargets(U t) { target = std::move(t); }

    void RecordFrame() override {
        // Checked first, so a stream without this callback throws before the base has recorded
        // anything.
        if (!onGetFrameValue) throw ReplayError("generic stream records without onGetFrameValue");
        // The qualified name makes this a non-virtual call; an unqualified one would call this
        // override again without end.
        BaseRecordingStream::RecordFrame();
        frames.push_back(GenericRecordingFrame{onGetFrameValue()});
    }

    void Interpolate(const GenericRecordingFrame& fr1, const GenericRecordingFrame& fr2, float interpolation,
                     float frametime) override {
        if (onPlayFrameValue) onPlayFrameValue(fr1.data, fr2.data, interpolation, frametime);
    }

    // The host's callbacks store and restore everything playback needs (stretches and frames).
    void Read(ByteReader& reader) override {
        // The callback receives only the reader, so it must hold the stream itself to add frames.
        // Without a callback no bytes are consumed.
        if (onRead) onRead(reader);
    }
    void Write(ByteWriter& writer) override {
        if (onWrite) onWrite(writer);
    }

    // Appends a frame record (for the host's onRead).
    void AddFrame(T data) { frames.push_back(GenericRecordingFrame{std::move(data)}); }
    // An index past the end raises std::out_of_range. The reference lasts only until frames
    // reallocates.
    const T& frameData(std::size_t i) const { return frames.at(i).data; }

    OnPlayFrameValue onPlayFrameValue;
    OnGetFrameValue onGetFrameValue;
    OnRead onRead;
    OnWrite onWrite;
    U target{};
};

}  // namespace replay
