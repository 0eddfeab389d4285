// QuibixCompression: the Zstandard wrapper through which every replay body is compressed
// (one-shot, level 20) and decompressed. Decompression is sized by the frame's recorded content
// size, which must be known and within ReplaySettings::maxDecompressedBytes().
//
// DecompressAndRead lets the host read a large body while its last part is still being
// decompressed, by a helper thread started once and reused, into the same buffer.
//
// Each thread keeps one compression and one decompression context and reuses them from call to
// call: a level-20 context for a large body is tens of MiB, too costly to build per save. It
// keeps as well the buffer that DecompressReused lends, as large as the largest body it held, and
// the one CompressReused writes into. ReleaseThreadContexts frees the calling thread's contexts
// and buffers (later calls make them again).
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <type_traits>
#include <vector>

#include "replay/byte_stream.h"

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
    // The most bytes a frame of `size` bytes of content takes; raises ReplayError for a size
    // beyond the library's bound.
    static std::size_t CompressBound(std::size_t size);
    // Compresses `src` into the calling thread's reused buffer and answers the frame there, valid
    // until the thread's next compression; a library failure answers none.
    static std::optional<std::span<const std::uint8_t>> CompressReused(std::span<const std::uint8_t> src);
    // Compresses `src` into `dst` and answers the frame's size; a library failure (among them too
    // little room in `dst`) answers none.
    static std::optional<std::size_t> CompressTo(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst);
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
    // Decompresses a frame into `out`, which holds exactly CheckedContentSize(frame) bytes; a
    // damaged frame raises ReplayError.
    static void DecompressTo(std::span<const std::uint8_t> frame, std::span<std::uint8_t> out);

    // A body decompressed into the calling thread's reused buffer, lent until this is destroyed.
    // A decompression while the buffer is lent gets a buffer of its own.
    class Decompressed {
    public:
        Decompressed(const Decompressed&) = delete;
        Decompressed& operator=(const Decompressed&) = delete;
        ~Decompressed();
        std::span<const std::uint8_t> bytes() const { return bytes_; }

    private:
        friend class QuibixCompression;
        Decompressed(std::span<const std::uint8_t> bytes, std::unique_ptr<std::uint8_t[]> own);

        std::span<const std::uint8_t> bytes_;
        std::unique_ptr<std::uint8_t[]> own_;  // empty while the thread's buffer is lent
    };
    // Checks the frame as DecompressBytes does and decompresses it; damage raises ReplayError.
    static Decompressed DecompressReused(std::span<const std::uint8_t> frame);

    // Checks the frame as DecompressBytes does, decompresses it and answers what `read` answers
    // for a reader of its content; `read` runs on the calling thread. A body of at least
    // STREAMED_BODY_BYTES is decompressed up to its last eighth on the calling thread, whose
    // caches hold it, and the helper thread does the rest while `read` runs, its reader waiting
    // for bytes not yet out (a load that finds the helper busy decompresses it all first).
    // A damaged frame raises its ReplayError, ahead of any exception of `read` and even when
    // `read` has answered, and nothing leaves before the decompression has stopped.
    static constexpr std::size_t STREAMED_BODY_BYTES = 1024u * 1024u;
    template <typename Read>
    static bool DecompressAndRead(std::span<const std::uint8_t> frame, Read&& read) {
        using R = std::remove_reference_t<Read>;
        return DecompressAndRead(
            frame, [](void* r, ByteReader& reader) -> bool { return (*static_cast<R*>(r))(reader); },
            const_cast<void*>(static_cast<const void*>(std::addressof(read))));
    }
    static bool DecompressAndRead(std::span<const std::uint8_t> frame, bool (*read)(void*, ByteReader&),
                                  void* context);

    // Frees the calling thread's contexts and its decompression buffer (unless it is lent).
    static void ReleaseThreadContexts();
};

}  // namespace replay
