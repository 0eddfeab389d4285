// QuibixCompression: the Zstandard wrapper through which every replay body is compressed
// (one-shot, level 20) and decompressed. Decompression is sized by the frame's recorded content
// size, which must be known and within ReplaySettings::maxDecompressedBytes().
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

namespace replay {

class QuibixCompression {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int COMPRESSION_LEVEL = 20;
    static constexpr const char* libName = "zstdlib";

    // Compresses bytes [startIndex, startIndex + length) of `inBuffer`. Bad arguments raise
    // ReplayError; a library failure answers none.
    static std::optional<Bytes> Compress(std::span<const std::uint8_t> inBuffer, std::int64_t startIndex,
                                         std::int64_t length);
    // Compresses the rest of `inStream` into `outStream`; failures raise ReplayError.
    static void Compress(std::istream& inStream, std::ostream& outStream);
    static void Compress(std::istream& inStream, std::ostream& outStream, std::span<const std::uint8_t> dictionary);
    static Bytes CompressWithDictionary(std::span<const std::uint8_t> in, std::span<const std::uint8_t> dictionary);

    // Decompresses exactly one frame; an unknown, erroneous or too large content size, trailing
    // bytes or a damaged frame raise ReplayError.
    static Bytes DecompressBytes(std::span<const std::uint8_t> inBuffer);
    static Bytes DecompressBytes(std::span<const std::uint8_t> inBuffer, std::span<const std::uint8_t> dictionary);
    // The same over the rest of `inStream`.
    static Bytes Decompress(std::istream& inStream);
    static Bytes Decompress(std::istream& inStream, std::span<const std::uint8_t> dictionary);

    // The frame's recorded content size, checked as DecompressBytes checks it.
    static std::size_t CheckedContentSize(std::span<const std::uint8_t> frame);
};

}  // namespace replay
