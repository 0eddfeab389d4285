/*
 * Turns numbers, strings and counts into little-endian bytes and back, the multi-byte integers
 * passing through WriteLE and ReadLE. The reader moves one position forward through its span: a
 * read checks the bytes left with Require, takes them, then advances, so a failed check leaves the
 * position at the start of the missing piece. Bad data and oversized values surface as
 * MissionsError.
 */
#include "missions/binary_io.h"

#include <limits>

#include "missions/missions_error.h"

namespace missions {

void BinaryWriter::WriteLE(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void BinaryWriter::WriteString(std::string_view s) {
    if (s.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw MissionsError("string too long to write");
    auto n = static_cast<std::uint32_t>(s.size());
    // Seven bits go out per byte, low ones first, with the top bit set while more follow: a length
    // of 300 becomes 0xAC 0x02. An empty string is a single 0 byte.
    while (n >= 0x80) {
        bytes_.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

void BinaryWriter::WriteCount(std::size_t n) {
    if (n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw MissionsError("too many entries to write");
    WriteInt32(static_cast<std::int32_t>(n));
}

void BinaryReader::Require(std::size_t n, const char* what) const {
    // Comparing with remaining() instead of adding n to pos_ keeps a huge n from wrapping around
    // and passing.
    if (n > remaining())
        throw MissionsError(std::string("progress file ends inside ") + what + " at offset " + std::to_string(pos_));
}

std::uint8_t BinaryReader::ReadByte() {
    Require(1, "a byte");
    return data_[pos_++];
}

std::uint64_t BinaryReader::ReadLE(int n) {
    Require(static_cast<std::size_t>(n), "a number");
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(n);
    return v;
}

std::string BinaryReader::ReadString() {
    // At most five groups for a 32-bit length; the fifth may carry only four bits.
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift == 35) throw MissionsError("bad string length in progress file");
        const std::uint8_t b = ReadByte();
        // The mask also covers the continuation bit, so a fifth byte has to end the length.
        if (shift == 28 && (b & 0xF0) != 0) throw MissionsError("bad string length in progress file");
        length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
    }
    if (length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw MissionsError("bad string length in progress file");
    Require(length, "a string");
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return s;
}

std::size_t BinaryReader::ReadCount(std::size_t minItemSize, const char* what) {
    const std::int32_t n = ReadInt32();
    if (n < 0) throw MissionsError(std::string("negative ") + what + " count in progress file");
    const auto count = static_cast<std::size_t>(n);
    // Dividing avoids the overflow a product could have. With 100 bytes left and items of at least
    // 8 bytes, 12 pass and 13 are refused; a minimum of 0 skips the check.
    if (minItemSize != 0 && count > remaining() / minItemSize)
        throw MissionsError(std::string(what) + " count " + std::to_string(n) + " exceeds the bytes left");
    return count;
}

DateTime BinaryReader::ReadTicks() {
    const std::int64_t t = ReadInt64();
    if (!DateTime::ValidTicks(t)) throw MissionsError("date out of range in progress file");
    return DateTime{t};
}

DateTime BinaryReader::ReadFileTime() {
    auto d = DateTime::FromFileTime(ReadInt64());
    if (!d) throw MissionsError("file time out of range in progress file");
    return *d;
}

}  // namespace missions
