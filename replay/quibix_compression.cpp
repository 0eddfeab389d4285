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

// The calling thread's contexts and decompression buffer, made at first use.
struct ThreadContexts {
    std::unique_ptr<ZSTD_CCtx, CCtxDeleter> compress;
    std::unique_ptr<ZSTD_DCtx, DCtxDeleter> decompress;
    std::unique_ptr<std::uint8_t[]> body;
    std::size_t bodyCapacity = 0;
    bool bodyLent = false;
    std::unique_ptr<std::uint8_t[]> frame;  // CompressReused's output
    std::size_t frameCapacity = 0;
};
thread_local ThreadContexts tContexts;

// None when the library cannot make one.
ZSTD_CCtx* CompressionContext() {
    if (!tContexts.compress) tContexts.compress.reset(ZSTD_createCCtx());
    return tContexts.compress.get();
}

ZSTD_DCtx& DecompressionContext() {
    if (!tContexts.decompress) tContexts.decompress.reset(ZSTD_createDCtx());
    if (!tContexts.decompress) throw ReplayError("no decompression context");
    return *tContexts.decompress;
}

// A failed call may leave a context mid-frame; the next call starts from a clean one.
std::size_t Compressed(ZSTD_CCtx* ctx, std::size_t result) {
    if (ZSTD_isError(result)) ZSTD_CCtx_reset(ctx, ZSTD_reset_session_and_parameters);
    return result;
}

void CheckDecompressed(ZSTD_DCtx& ctx, std::size_t result, std::size_t expected) {
    if (ZSTD_isError(result)) {
        ZSTD_DCtx_reset(&ctx, ZSTD_reset_session_and_parameters);
        throw ReplayError(std::string("decompression failed: ") + ZSTD_getErrorName(result));
    }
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

std::size_t QuibixCompression::CompressBound(std::size_t size) {
    const std::size_t bound = ZSTD_compressBound(size);
    if (bound == 0 || ZSTD_isError(bound)) {
        throw ReplayError("payload of " + std::to_string(size) + " bytes is too large to compress");
    }
    return bound;
}

std::optional<std::size_t> QuibixCompression::CompressTo(std::span<const std::uint8_t> src,
                                                         std::span<std::uint8_t> dst) {
    ZSTD_CCtx* ctx = CompressionContext();
    if (!ctx) return std::nullopt;
    const std::size_t written =
        Compressed(ctx, ZSTD_compressCCtx(ctx, dst.data(), dst.size(), src.data(), src.size(), COMPRESSION_LEVEL));
    if (ZSTD_isError(written)) return std::nullopt;
    return written;
}

std::optional<std::span<const std::uint8_t>> QuibixCompression::CompressReused(std::span<const std::uint8_t> src) {
    const std::size_t bound = CompressBound(src.size());
    if (tContexts.frameCapacity < bound || !tContexts.frame) {
        tContexts.frame.reset();
        tContexts.frameCapacity = 0;
        tContexts.frame = std::make_unique_for_overwrite<std::uint8_t[]>(bound);  // written before it is read
        tContexts.frameCapacity = bound;
    }
    const auto written = CompressTo(src, {tContexts.frame.get(), bound});
    if (!written) return std::nullopt;
    return std::span<const std::uint8_t>(tContexts.frame.get(), *written);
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
    const auto written = CompressTo(src, out);
    if (!written) return std::nullopt;
    out.resize(*written);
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
    ZSTD_CCtx* ctx = CompressionContext();
    if (!ctx) throw ReplayError("no compression context");
    Bytes out(ZSTD_compressBound(in.size()));
    const std::size_t written =
        Compressed(ctx, ZSTD_compress_usingDict(ctx, out.data(), out.size(), in.data(), in.size(), dictionary.data(),
                                                dictionary.size(), COMPRESSION_LEVEL));
    if (ZSTD_isError(written)) throw ReplayError(std::string("compression failed: ") + ZSTD_getErrorName(written));
    out.resize(written);
    return out;
}

void QuibixCompression::Compress(std::istream& inStream, std::ostream& outStream,
                                 std::span<const std::uint8_t> dictionary) {
    Bytes data = ReadRest(inStream);
    WriteAll(outStream, CompressWithDictionary(data, dictionary));
}

void QuibixCompression::DecompressTo(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out) {
    ZSTD_DCtx& ctx = DecompressionContext();
    CheckDecompressed(ctx, ZSTD_decompressDCtx(&ctx, out.data(), out.size(), frame.data(), frame.size()), out.size());
}

Bytes QuibixCompression::DecompressBytes(std::span<const std::uint8_t> inBuffer) {
    Bytes out(CheckedContentSize(inBuffer));
    DecompressTo(inBuffer, out);
    return out;
}

Bytes QuibixCompression::DecompressBytes(std::span<const std::uint8_t> inBuffer,
                                         std::span<const std::uint8_t> dictionary) {
    const std::size_t size = CheckedContentSize(inBuffer);
    ZSTD_DCtx& ctx = DecompressionContext();
    Bytes out(size);
    CheckDecompressed(ctx,
                      ZSTD_decompress_usingDict(&ctx, out.data(), out.size(), inBuffer.data(), inBuffer.size(),
                                                dictionary.data(), dictionary.size()),
                      size);
    return out;
}

Bytes QuibixCompression::Decompress(std::istream& inStream) { return DecompressBytes(ReadRest(inStream)); }

Bytes QuibixCompression::Decompress(std::istream& inStream, std::span<const std::uint8_t> dictionary) {
    return DecompressBytes(ReadRest(inStream), dictionary);
}

QuibixCompression::Decompressed::Decompressed(std::span<const std::uint8_t> bytes,
                                              std::unique_ptr<std::uint8_t[]> own)
    : bytes_(bytes), own_(std::move(own)) {
    if (!own_) tContexts.bodyLent = true;
}

QuibixCompression::Decompressed::~Decompressed() {
    if (!own_) tContexts.bodyLent = false;
}

QuibixCompression::Decompressed QuibixCompression::DecompressReused(std::span<const std::uint8_t> frame) {
    const std::size_t size = CheckedContentSize(frame);
    // Every byte is written by the decompression, so no buffer is cleared first.
    if (tContexts.bodyLent) {
        auto own = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        DecompressTo(frame, {own.get(), size});
        const std::span<const std::uint8_t> bytes(own.get(), size);
        return Decompressed(bytes, std::move(own));
    }
    if (tContexts.bodyCapacity < size || !tContexts.body) {
        tContexts.body.reset();
        tContexts.bodyCapacity = 0;
        tContexts.body = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        tContexts.bodyCapacity = size;
    }
    DecompressTo(frame, {tContexts.body.get(), size});
    return Decompressed({tContexts.body.get(), size}, nullptr);
}

void QuibixCompression::ReleaseThreadContexts() {
    tContexts.compress.reset();
    tContexts.decompress.reset();
    tContexts.frame.reset();
    tContexts.frameCapacity = 0;
    if (!tContexts.bodyLent) {
        tContexts.body.reset();
        tContexts.bodyCapacity = 0;
    }
}

}  // namespace replay
