// Little-endian byte writer and reader of the replay formats. The reader checks every read
// against the bytes that remain and raises ReplayError instead of reading past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace replay {

class ByteWriter {
public:
    void WriteByte(std::uint8_t v) { bytes_.push_back(v); }
    void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
    void WriteInt16(std::int16_t v) { WriteUInt16(static_cast<std::uint16_t>(v)); }
    void WriteUInt16(std::uint16_t v);
    void WriteInt32(std::int32_t v) { WriteUInt32(static_cast<std::uint32_t>(v)); }
    void WriteUInt32(std::uint32_t v);
    void WriteFloat(float v);
    void WriteBytes(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }
    void Reserve(std::size_t n) { bytes_.reserve(n); }

private:
    std::vector<std::uint8_t> bytes_;
};

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::int16_t ReadInt16() { return static_cast<std::int16_t>(ReadUInt16()); }
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    std::uint32_t ReadUInt32();
    float ReadFloat();
    std::span<const std::uint8_t> ReadBytes(std::size_t n);

    std::size_t position() const { return pos_; }
    std::size_t size() const { return data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    // Raises ReplayError unless `n` more bytes remain; `what` names the value in the message.
    void Require(std::size_t n, const char* what = "value") const;
    // The same for `count` items of `itemSize` bytes each, without overflow in the product.
    void RequireItems(std::size_t count, std::size_t itemSize, const char* what = "list") const;

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace replay
