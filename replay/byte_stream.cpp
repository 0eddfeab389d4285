// Little-endian byte writer and bounds-checked reader.
#include "replay/byte_stream.h"

#include <bit>
#include <string>

#include "replay/replay_error.h"

namespace replay {

void ByteWriter::WriteUInt16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::WriteUInt32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void ByteWriter::WriteFloat(float v) { WriteUInt32(std::bit_cast<std::uint32_t>(v)); }

void ByteReader::Require(std::size_t n, const char* what) const {
    if (n > remaining()) {
        throw ReplayError(std::string("replay data ends early: ") + what + " needs " + std::to_string(n) +
                          " bytes, " + std::to_string(remaining()) + " remain");
    }
}

void ByteReader::RequireItems(std::size_t count, std::size_t itemSize, const char* what) const {
    if (itemSize != 0 && count > remaining() / itemSize) {
        throw ReplayError(std::string("replay data ends early: ") + what + " of " + std::to_string(count) +
                          " items does not fit the " + std::to_string(remaining()) + " bytes that remain");
    }
}

std::uint8_t ByteReader::ReadByte() {
    Require(1, "byte");
    return data_[pos_++];
}

std::uint16_t ByteReader::ReadUInt16() {
    Require(2, "u16");
    std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

std::uint32_t ByteReader::ReadUInt32() {
    Require(4, "u32");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

float ByteReader::ReadFloat() { return std::bit_cast<float>(ReadUInt32()); }

std::span<const std::uint8_t> ByteReader::ReadBytes(std::size_t n) {
    Require(n, "bytes");
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

}  // namespace replay
