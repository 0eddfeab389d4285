// Zstandard wrapper of the replay container.
#include "replay/quibix_compression.h"

#define ZSTD_STATIC_LINKING_ONLY  // the buffer-less streaming decompression
#include <zstd.h>
#include <zstd_errors.h>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    bool decompressLent = false;  // to the helper thread, while it decompresses a body of this one
    std::unique_ptr<ZSTD_DCtx, DCtxDeleter> spare;  // serves this thread meanwhile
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
    auto& ctx = tContexts.decompressLent ? tContexts.spare : tContexts.decompress;
    if (!ctx) ctx.reset(ZSTD_createDCtx());
    if (!ctx) throw ReplayError("no decompression context");
    return *ctx;
}

// A failed call may leave a context mid-frame; the next call starts from a clean one.
std::size_t Compressed(ZSTD_CCtx* ctx, std::size_t result) {
    if (ZSTD_isError(result)) ZSTD_CCtx_reset(ctx, ZSTD_reset_session_and_parameters);
    return result;
}

[[noreturn]] void FailDecompression(ZSTD_DCtx& ctx, std::size_t result) {
    ZSTD_DCtx_reset(&ctx, ZSTD_reset_session_and_parameters);
    throw ReplayError(std::string("decompression failed: ") + ZSTD_getErrorName(result));
}

[[noreturn]] void FailContentSize() { throw ReplayError("decompressed size differs from the frame's content size"); }

void CheckDecompressed(ZSTD_DCtx& ctx, std::size_t result, std::size_t expected) {
    if (ZSTD_isError(result)) FailDecompression(ctx, result);
    if (result != expected) FailContentSize();
}

// Decompresses the next `n` bytes of a frame begun on `ctx` (ZSTD_nextSrcSizeToDecompress), at
// `in` of `frame`, after the `out` bytes already made in `dst`; moves both on. Answers the bytes
// made or a library error code.
std::size_t DecompressBlock(ZSTD_DCtx& ctx, std::span<const std::uint8_t> frame, std::span<std::uint8_t> dst,
                            std::size_t& in, std::size_t& out, std::size_t n) {
    if (n > frame.size() - in) return static_cast<std::size_t>(-ZSTD_error_srcSize_wrong);
    const std::size_t made = ZSTD_decompressContinue(&ctx, dst.data() + out, dst.size() - out, frame.data() + in, n);
    if (ZSTD_isError(made)) return made;
    in += n;
    out += made;
    return made;
}

// The helper thread of DecompressAndRead: goes on with one begun frame at a time, block by block,
// into its contiguous buffer and publishes how far it has come. A loader claims it, hands it the
// frame, reads what is out meanwhile, and waits for the end before it lets the buffers, the
// context or the claim go.
class StreamingDecoder final : public ArrivingBytes {
public:
    // Bodies whose size leaves the flag bits of the progress word free.
    static constexpr std::uint64_t kMaxBytes = (std::uint64_t{1} << 48) - 1;

    StreamingDecoder() : thread_([this] { Run(); }) {}
    ~StreamingDecoder() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    StreamingDecoder(const StreamingDecoder&) = delete;
    StreamingDecoder& operator=(const StreamingDecoder&) = delete;

    // The decoder, made at first use; none while another load holds it.
    static StreamingDecoder* Claim() {
        static StreamingDecoder decoder;
        bool expected = false;
        if (!decoder.claimed_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return nullptr;
        return &decoder;
    }
    // By the claimer, once Finish has answered.
    void Release() { claimed_.store(false, std::memory_order_release); }

    // Goes on with a frame begun on `ctx`: its first `in` bytes are decompressed into the first
    // `made` bytes of `out`, which holds its whole content. The caller leaves `ctx` alone until
    // Finish.
    void Start(ZSTD_DCtx& ctx, std::span<const std::uint8_t> frame, std::span<std::uint8_t> out, std::size_t in,
               std::size_t made) {
        progress_.store(made, std::memory_order_relaxed);
        {
            std::lock_guard lock(mutex_);
            ctx_ = &ctx;
            frame_ = frame;
            out_ = out;
            in_ = in;
            made_ = made;
            posted_ = true;
        }
        wake_.notify_one();
    }

    std::size_t Await(std::size_t end) override {
        const std::uint64_t p = WaitUntil(end);
        if (p & kFailed) Fail();
        return static_cast<std::size_t>(p & kCount);
    }

    // Waits for the end of the frame; a failure raises its ReplayError.
    void Finish() {
        if (WaitUntil(kMaxBytes + 1) & kFailed) Fail();
    }
    // The same, without raising: for leaving on another error.
    void Stop() noexcept { WaitUntil(kMaxBytes + 1); }

private:
    static constexpr std::uint64_t kEnded = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kFailed = std::uint64_t{1} << 62;
    static constexpr std::uint64_t kCount = kMaxBytes;

    // The progress word once `end` bytes are out or the frame has ended.
    std::uint64_t WaitUntil(std::uint64_t end) const noexcept {
        std::uint64_t p = progress_.load(std::memory_order_acquire);
        while (!(p & kEnded) && (p & kCount) < end) {
            progress_.wait(p, std::memory_order_acquire);
            p = progress_.load(std::memory_order_acquire);
        }
        return p;
    }

    // On the loader's thread, after the failed end was seen: error_ is the helper's last write.
    [[noreturn]] void Fail() {
        if (error_ == 0) FailContentSize();
        FailDecompression(*ctx_, error_);
    }

    void Run() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return posted_ || quit_; });
                if (!posted_) return;
                posted_ = false;
            }
            Decompress();
        }
    }

    // Every exit publishes the end; nothing here allocates or throws.
    void Decompress() {
        std::size_t in = in_, out = made_, error = 0;
        for (std::size_t n; (n = ZSTD_nextSrcSizeToDecompress(ctx_)) != 0;) {
            const std::size_t made = DecompressBlock(*ctx_, frame_, out_, in, out, n);
            if (ZSTD_isError(made)) {
                error = made;
                break;
            }
            if (made != 0) {
                progress_.store(out, std::memory_order_release);
                progress_.notify_one();
            }
        }
        const bool failed = error != 0 || out != out_.size();
        error_ = error;
        progress_.store(out | kEnded | (failed ? kFailed : 0), std::memory_order_release);
        progress_.notify_one();
    }

    // The frame: written by Start under the mutex before the helper takes it.
    ZSTD_DCtx* ctx_ = nullptr;
    std::span<const std::uint8_t> frame_;
    std::span<std::uint8_t> out_;
    std::size_t in_ = 0, made_ = 0;
    std::size_t error_ = 0;  // the helper's, published by the ended progress word
    // The bytes out, with kEnded once the frame has ended and kFailed if it failed.
    std::atomic<std::uint64_t> progress_{kEnded};
    std::atomic<bool> claimed_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool posted_ = false, quit_ = false;
    std::thread thread_;  // last: starts once the rest is made
};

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

namespace {

// The calling thread's body buffer, at least `size` bytes; or, while it is lent, a buffer of
// its own in `own`. Every byte is written by the decompression, so neither is cleared first.
std::uint8_t* BodyStorage(std::size_t size, std::unique_ptr<std::uint8_t[]>& own) {
    if (tContexts.bodyLent) {
        own = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        return own.get();
    }
    if (tContexts.bodyCapacity < size || !tContexts.body) {
        tContexts.body.reset();
        tContexts.bodyCapacity = 0;
        tContexts.body = std::make_unique_for_overwrite<std::uint8_t[]>(size);
        tContexts.bodyCapacity = size;
    }
    return tContexts.body.get();
}

// That storage, lent until this is destroyed.
class BodyBuffer {
public:
    explicit BodyBuffer(std::size_t size) : data_(BodyStorage(size, own_)) {
        if (!own_) tContexts.bodyLent = true;
    }
    ~BodyBuffer() {
        if (!own_) tContexts.bodyLent = false;
    }
    BodyBuffer(const BodyBuffer&) = delete;
    BodyBuffer& operator=(const BodyBuffer&) = delete;
    std::uint8_t* data() const { return data_; }

private:
    std::unique_ptr<std::uint8_t[]> own_;
    std::uint8_t* data_ = nullptr;
};

// A claimed decoder with the calling thread's context lent to it; stops it and gives both back.
class StreamingLoad {
public:
    explicit StreamingLoad(StreamingDecoder& decoder) noexcept : decoder_(decoder) { tContexts.decompressLent = true; }
    ~StreamingLoad() {
        decoder_.Stop();
        tContexts.decompressLent = false;
        decoder_.Release();
    }
    StreamingLoad(const StreamingLoad&) = delete;
    StreamingLoad& operator=(const StreamingLoad&) = delete;

private:
    StreamingDecoder& decoder_;
};

}  // namespace

bool QuibixCompression::DecompressAndRead(std::span<const std::uint8_t> frame, bool (*read)(void*, ByteReader&),
                                          void* context) {
    const std::size_t size = CheckedContentSize(frame);
    ZSTD_DCtx& ctx = DecompressionContext();
    const BodyBuffer buffer(size);
    const std::span<std::uint8_t> out(buffer.data(), size);
    StreamingDecoder* const decoder =
        size >= STREAMED_BODY_BYTES && size <= StreamingDecoder::kMaxBytes && !tContexts.decompressLent
            ? StreamingDecoder::Claim()
            : nullptr;
    if (!decoder) {
        DecompressTo(frame, out);
        ByteReader reader(out);
        return read(context, reader);
    }
    const StreamingLoad load(*decoder);  // after the buffer: it stops the helper before the buffer goes
    // The loading thread's core holds the body and the context warm: it decompresses most of the
    // body itself and leaves the helper the rest, which takes about as long as reading the rest.
    const std::size_t handOverAt = size - size / 8;
    std::size_t in = 0, made = 0;
    const std::size_t begun = ZSTD_decompressBegin(&ctx);
    if (ZSTD_isError(begun)) FailDecompression(ctx, begun);
    std::size_t n = 0;
    while (made < handOverAt && (n = ZSTD_nextSrcSizeToDecompress(&ctx)) != 0) {
        const std::size_t r = DecompressBlock(ctx, frame, out, in, made, n);
        if (ZSTD_isError(r)) FailDecompression(ctx, r);
    }
    if (made < handOverAt || ZSTD_nextSrcSizeToDecompress(&ctx) == 0) {  // the frame has ended here
        if (made != size) FailContentSize();
        ByteReader reader(out);
        return read(context, reader);
    }
    decoder->Start(ctx, frame, out, in, made);
    bool result = false;
    try {
        ByteReader reader(out, *decoder);
        result = read(context, reader);
    } catch (...) {
        decoder->Finish();  // a failure of the frame comes first
        throw;
    }
    decoder->Finish();
    return result;
}

QuibixCompression::Decompressed QuibixCompression::DecompressReused(std::span<const std::uint8_t> frame) {
    const std::size_t size = CheckedContentSize(frame);
    std::unique_ptr<std::uint8_t[]> own;
    std::uint8_t* const data = BodyStorage(size, own);
    DecompressTo(frame, {data, size});
    return Decompressed({data, size}, std::move(own));
}

void QuibixCompression::ReleaseThreadContexts() {
    tContexts.compress.reset();
    if (!tContexts.decompressLent) tContexts.decompress.reset();
    tContexts.spare.reset();
    tContexts.frame.reset();
    tContexts.frameCapacity = 0;
    if (!tContexts.bodyLent) {
        tContexts.body.reset();
        tContexts.bodyCapacity = 0;
    }
}

}  // namespace replay
