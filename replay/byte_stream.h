// Little-endian byte writer and reader of the replay formats. The reader checks every read
// against the bytes that remain and raises ReplayError instead of reading past the end.
// Both are inline: a replay body is read and written a few bytes at a time. A reader may as
// well read bytes while they are still being written (ArrivingBytes).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace replay {

// Little-endian loads at a raw position; the caller has checked the bounds.
inline std::uint16_t LoadUInt16LE(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
    return v;
}
inline std::uint32_t LoadUInt32LE(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}
inline std::uint64_t LoadUInt64LE(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}
inline float LoadFloatLE(const std::uint8_t* p) { return std::bit_cast<float>(LoadUInt32LE(p)); }

// The producer of bytes that arrive in order into a buffer of known size while a reader reads
// them: a reader over them waits for a read past the bytes that have arrived.
class ArrivingBytes {
public:
    // Waits until the first `end` bytes have arrived or no more will, and answers how many have
    // arrived. May raise the producer's failure instead.
    virtual std::size_t Await(std::size_t end) = 0;

protected:
    ~ArrivingBytes() = default;
};

class ByteWriter {
public:
    ByteWriter() = default;
    // Writes into `storage`, emptied first: its capacity serves again.
    explicit ByteWriter(std::vector<std::uint8_t> storage) : bytes_(std::move(storage)) { bytes_.clear(); }

    void WriteByte(std::uint8_t v) { bytes_.push_back(v); }
    void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
    void WriteInt16(std::int16_t v) { WriteUInt16(static_cast<std::uint16_t>(v)); }
    void WriteUInt16(std::uint16_t v) { Append<2>(v); }
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    void WriteUInt32(std::uint32_t v) { Append<4>(v); }
    void WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }
    void WriteBytes(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }
    void Reserve(std::size_t n) { bytes_.reserve(n); }

private:
    // Appends the low N bytes of v, low byte first, one at a time: each append is a store
    // while the capacity lasts (growing the vector by a size would clear the new bytes first).
    template <int N>
    void Append(std::uint32_t v) {
        for (int i = 0; i < N; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data), arrived_(data.size()) {}
    // A reader of `data` whose bytes arrive from `arriving` while it reads; `arriving` outlives it.
    ByteReader(std::span<const std::uint8_t> data, ArrivingBytes& arriving) : data_(data), arriving_(&arriving) {}

    std::uint8_t ReadByte() {
        Require(1, "byte");
        return data_[pos_++];
    }
    bool ReadBool() { return ReadByte() != 0; }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint16_t ReadUInt16() { return LoadUInt16LE(Advance(2, "u16")); }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    std::uint32_t ReadUInt32() { return LoadUInt32LE(Advance(4, "u32")); }
    float ReadFloat() { return LoadFloatLE(Advance(4, "f32")); }
    std::span<const std::uint8_t> ReadBytes(std::size_t n) { return {Advance(n, "bytes"), n}; }

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    // Raises ReplayError unless `n` more bytes remain; `what` names the value in the message.
    // While bytes are arriving it waits for them.
    void Require(std::size_t n, const char* what = "value") const {
        if (n > arrived_ - pos_) [[unlikely]]
            AwaitOrFail(n, what);
    }
    // The same for `count` items of `itemSize` bytes each, without overflow in the product.
    void RequireItems(std::size_t count, std::size_t itemSize, const char* what = "list") const {
        if (itemSize != 0 && count > remaining() / itemSize) [[unlikely]]
            FailShortItems(count, what);
    }

private:
    // Checks `n` bytes, passes them and answers where they start.
    const std::uint8_t* Advance(std::size_t n, const char* what) {
        Require(n, what);
        const std::uint8_t* p = data_.data() + pos_;
        pos_ += n;
        return p;
    }
    // Require's slow path: waits for arriving bytes, or raises ReplayError.
    void AwaitOrFail(std::size_t n, const char* what) const;
    [[noreturn]] void FailShort(std::size_t n, const char* what) const;
    [[noreturn]] void FailShortItems(std::size_t count, const char* what) const;

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    // The bytes known to have arrived, at least pos_: all of data_ unless arriving_ is set.
    mutable std::size_t arrived_ = 0;
    ArrivingBytes* arriving_ = nullptr;
};

}  // namespace replay
