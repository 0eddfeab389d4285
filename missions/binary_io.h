// Little-endian binary writer and reader of the missions progress file. Strings are UTF-8 bytes
// preceded by their byte count in 7-bit groups, low group first. The reader checks every read,
// count and length against the bytes that remain and raises MissionsError instead of reading
// past the end or allocating for data that is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "missions/date_time.h"

namespace missions {

class BinaryWriter {
public:
    void WriteByte(std::uint8_t v) { bytes_.push_back(v); }
    void WriteBool(bool v) { bytes_.push_back(v ? 1 : 0); }
    void WriteInt32(std::int32_t v) { WriteLE(static_cast<std::uint32_t>(v), 4); }
    void WriteUInt32(std::uint32_t v) { WriteLE(v, 4); }
    void WriteInt64(std::int64_t v) { WriteLE(static_cast<std::uint64_t>(v), 8); }
    void WriteString(std::string_view s);
    // A count of map entries or list items; raises MissionsError above the 32-bit range.
    void WriteCount(std::size_t n);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void WriteLE(std::uint64_t v, int n);
    std::vector<std::uint8_t> bytes_;
};

class BinaryReader {
public:
    // `now` is the time of reading, which older records take for fields they lack.
    explicit BinaryReader(std::span<const std::uint8_t> data, DateTime now = DateTime::UtcNow())
        : data_(data), now_(now) {}

    std::uint8_t ReadByte();
    bool ReadBool() { return ReadByte() != 0; }
    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadLE(4)); }
    std::uint32_t ReadUInt32() { return static_cast<std::uint32_t>(ReadLE(4)); }
    std::int64_t ReadInt64() { return static_cast<std::int64_t>(ReadLE(8)); }
    std::string ReadString();
    // A non-negative int32 count of items that take at least `minItemSize` bytes each; raises
    // MissionsError when the bytes left cannot hold that many.
    std::size_t ReadCount(std::size_t minItemSize, const char* what);
    // Ticks since 0001-01-01; raises MissionsError for a value out of range.
    DateTime ReadTicks();
    // A Windows FILETIME; raises MissionsError for a value out of range.
    DateTime ReadFileTime();

    DateTime now() const { return now_; }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }

private:
    void Require(std::size_t n, const char* what) const;
    std::uint64_t ReadLE(int n);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    DateTime now_;
};

}  // namespace missions
