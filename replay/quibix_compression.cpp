// Zstandard wrapper of the replay container.
#include "replay/quibix_compression.h"

#include <zstd.h>

#include <iterator>
#include <memory>
#include <string>

#include "replay/replay_error.h"
#include "replay/replay_hooks.h"

namespace replay {

namespace {

using Bytes = QuibixCompression::Bytes;

Bytes ReadRest(std::istream& in) {
    const std::size_t limit = ZSTD_compressBound(ReplaySettings::maxDecompressedBytes());
    Bytes data;
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        if (data.size() + static_cast<std::size_t>(in.gcount()) > limit) {
            throw ReplayError("compression input is larger than the configured bound");
        }
        data.insert(data.end(), buffer, buffer + in.gcount());
    }
    return data;
}

void WriteAll(std::ostream& out, const Bytes& data) {
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) throw ReplayError("writing compressed data failed");
}

struct CCtxDeleter {
    void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct DCtxDeleter {
    void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};

void CheckDecompressed(std::size_t result, std::size_t expected) {
    if (ZSTD_isError(result)) throw ReplayError(std::string("decompression failed: ") + ZSTD_getErrorName(result));
    if (result != expected) throw ReplayError("decompressed size differs from the frame's content size");
}

}  // namespace

std::size_t QuibixCompression::CheckedContentSize(std::span<const std::uint8_t> frame) {
    const unsigned long long size = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (size == ZSTD_CONTENTSIZE_ERROR) throw ReplayError("body is not a Zstandard frame");
    if (size == ZSTD_CONTENTSIZE_UNKNOWN) throw ReplayError("body frame does not record its content size");
    if (size > ReplaySettings::maxDecompressedBytes()) {
        throw ReplayError("body content size " + std::to_string(size) + " exceeds the bound of " +
                          std::to_string(ReplaySettings::maxDecompressedBytes()) + " bytes");
    }
    const std::size_t compressed = ZSTD_findFrameCompressedSize(frame.data(), frame.size());
    if (ZSTD_isError(compressed)) throw ReplayError("body frame is damaged or cut short");
    if (compressed != frame.size()) throw ReplayError("body holds bytes after its frame");
    return static_cast<std::size_t>(size);
}

std::optional<Bytes> QuibixCompression::Compress(std::span<const std::uint8_t> inBuffer, std::int64_t startIndex,
                                                 std::int64_t length) {
    if (startIndex < 0 || length < 0 || static_cast<std::uint64_t>(startIndex) > inBuffer.size() ||
        static_cast<std::uint64_t>(length) > inBuffer.size() - static_cast<std::uint64_t>(startIndex)) {
        throw ReplayError("");
    }
    auto src = inBuffer.subspan(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
    const std::size_t bound = ZSTD_compressBound(src.size());
    if (ZSTD_isError(bound)) return std::nullopt;
    Bytes out(bound);
    const std::size_t written = ZSTD_compress(out.data(), out.size(), src.data(), src.size(), COMPRESSION_LEVEL);
    if (ZSTD_isError(written)) return std::nullopt;
    out.resize(written);
    return out;
}

void QuibixCompression::Compress(std::istream& inStream, std::ostream& outStream) {
    Bytes data = ReadRest(inStream);
    auto result = Compress(data, 0, static_cast<std::int64_t>(data.size()));
    if (!result) throw ReplayError("compression failed");
    WriteAll(outStream, *result);
}

Bytes QuibixCompression::CompressWithDictionary(std::span<const std::uint8_t> in,
                                                std::span<const std::uint8_t> dictionary) {
    std::unique_ptr<ZSTD_CCtx, CCtxDeleter> ctx(ZSTD_createCCtx());
    if (!ctx) throw ReplayError("no compression context");
    Bytes out(ZSTD_compressBound(in.size()));
    const std::size_t written = ZSTD_compress_usingDict(ctx.get(), out.data(), out.size(), in.data(), in.size(),
                                                        dictionary.data(), dictionary.size(), COMPRESSION_LEVEL);
    if (ZSTD_isError(written)) throw ReplayError(std::string("compression failed: ") + ZSTD_getErrorName(written));
    out.resize(written);
    return out;
}

void QuibixCompression::Compress(std::istream& inStream, std::ostream& outStream,
                                 std::span<const std::uint8_t> dictionary) {
    Bytes data = ReadRest(inStream);
    WriteAll(outStream, CompressWithDictionary(data, dictionary));
}

Bytes QuibixCompression::DecompressBytes(std::span<const std::uint8_t> inBuffer) {
    const std::size_t size = CheckedContentSize(inBuffer);
    Bytes out(size);
    CheckDecompressed(ZSTD_decompress(out.data(), out.size(), inBuffer.data(), inBuffer.size()), size);
    return out;
}

Bytes QuibixCompression::DecompressBytes(std::span<const std::uint8_t> inBuffer,
                                         std::span<const std::uint8_t> dictionary) {
    const std::size_t size = CheckedContentSize(inBuffer);
    std::unique_ptr<ZSTD_DCtx, DCtxDeleter> ctx(ZSTD_createDCtx());
    if (!ctx) throw ReplayError("no decompression context");
    Bytes out(size);
    CheckDecompressed(ZSTD_decompress_usingDict(ctx.get(), out.data(), out.size(), inBuffer.data(), inBuffer.size(),
                                                dictionary.data(), dictionary.size()),
                      size);
    return out;
}

Bytes QuibixCompression::Decompress(std::istream& inStream) { return DecompressBytes(ReadRest(inStream)); }

Bytes QuibixCompression::Decompress(std::istream& inStream, std::span<const std::uint8_t> dictionary) {
    return DecompressBytes(ReadRest(inStream), dictionary);
}

}  // namespace replay
