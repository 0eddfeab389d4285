// The replay container: round trips, authentication before parsing, damaged and short data,
// wrong keys, bad footers, the decompression bound, and the compression wrapper.
#include <gtest/gtest.h>
#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_frameHeaderSize
#include <zstd.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/crypto/crypto.h"
#include "replay/base_replay.h"
#include "replay/quibix_compression.h"
#include "replay/replay_error.h"
#include "replay_test_support.h"

namespace replay {
namespace {

constexpr std::uint32_t kMagic = 0x52504C59;

// A host replay: header = magic, major, minor; data = a counted byte payload; footer = 4 bytes.
class HostReplay : public BaseReplay {
public:
    void SaveHeader(ByteWriter& w) override {
        w.WriteUInt32(kMagic);
        w.WriteUInt16(2);
        w.WriteUInt16(7);
    }
    void SaveData(ByteWriter& w) override {
        w.WriteInt32(static_cast<std::int32_t>(payload.size()));
        w.WriteBytes(payload);
    }
    void SaveFooter(ByteWriter& w) override {
        for (int i = 0; i < footerBytes; ++i) w.WriteByte(static_cast<std::uint8_t>(0xF0 + i));
    }
    bool LoadHeader(ByteReader& r, std::uint16_t& major, std::uint16_t& minor) override {
        if (r.ReadUInt32() != kMagic) return false;
        major = r.ReadUInt16();
        minor = r.ReadUInt16();
        headerLoads++;
        loadedMajor = major;
        return true;
    }
    bool LoadData(ByteReader& r, std::uint16_t major, std::uint16_t minor) override {
        const int n = r.ReadInt32();
        if (n < 0) return false;
        auto bytes = r.ReadBytes(static_cast<std::size_t>(n));
        payload.assign(bytes.begin(), bytes.end());
        dataVersions = {major, minor};
        return true;
    }
    bool LoadFooter(ByteReader& r, std::uint16_t, std::uint16_t) override {
        for (int i = 0; i < footerBytes; ++i) {
            if (r.ReadByte() != 0xF0 + i) return false;
        }
        return true;
    }
    using BaseReplay::LoadData;

    std::vector<std::uint8_t> payload;
    int footerBytes = 4;
    int headerLoads = 0;
    int loadedMajor = -1;
    std::pair<int, int> dataVersions{-1, -1};
};

class ContainerTest : public testing::ReplayClockTest {
protected:
    void SetUp() override {
        ReplayClockTest::SetUp();
        savedMasked = BaseReplay::maskedKey();
        savedMask = BaseReplay::keyMask();
        ReplayHooks::SetExceptionReporter([this](const std::exception& e) { reports.push_back(e.what()); });
        source.payload.resize(3000);
        for (std::size_t i = 0; i < source.payload.size(); ++i) source.payload[i] = static_cast<std::uint8_t>((i * 37) % 11);
    }
    void TearDown() override {
        BaseReplay::SetKeyArrays(savedMasked, savedMask);
        ReplayClockTest::TearDown();
    }

    static bool Untouched(const HostReplay& r) {
        return r.payload.empty() && r.dataVersions.first == -1 && r.lastError == BaseReplay::Error::None &&
               !r.IsHeaderOnly();
    }

    static std::vector<std::uint8_t> Sign(std::vector<std::uint8_t> body) {
        const auto key = BaseReplay::GetCryptoKey();
        const auto mac = platform::crypto::HmacSha256(key, body);
        body.insert(body.end(), mac.begin(), mac.end());
        return body;
    }

    // A signed container around a hand-made body frame.
    static std::vector<std::uint8_t> ContainerWithBody(const std::vector<std::uint8_t>& frame) {
        ByteWriter w;
        HostReplay h;
        h.SaveHeader(w);
        w.WriteBytes(frame);
        h.SaveFooter(w);
        return Sign(w.Take());
    }

    HostReplay source;
    std::vector<std::string> reports;
    BaseReplay::Key savedMasked{}, savedMask{};
};

TEST_F(ContainerTest, RoundTripsAndIsDeterministic) {
    auto saved = source.SaveDataToMemory();
    ASSERT_TRUE(saved.has_value());
    EXPECT_LT(saved->size(), source.payload.size());  // the body is compressed
    EXPECT_EQ(saved, source.SaveDataToMemory());
    HostReplay loaded;
    ASSERT_TRUE(loaded.LoadDataFromMemory(*saved, false));
    EXPECT_EQ(loaded.payload, source.payload);
    EXPECT_EQ(loaded.dataVersions, (std::pair<int, int>{2, 7}));
    EXPECT_FALSE(loaded.IsHeaderOnly());
    EXPECT_TRUE(reports.empty());
}

// Saves on one thread reuse its payload and compression buffers: a small save after a large one
// carries none of the large one's bytes and matches a save on fresh buffers, and a host that saves
// another replay from inside its SaveData gets both containers right.
TEST_F(ContainerTest, SavesReuseTheThreadsBuffersWithoutCarryingBytesOver) {
    HostReplay large;
    large.payload.resize(200000);
    for (std::size_t i = 0; i < large.payload.size(); ++i) large.payload[i] = static_cast<std::uint8_t>(i * 7919 >> 5);
    ASSERT_TRUE(large.SaveDataToMemory().has_value());
    const auto small = *source.SaveDataToMemory();
    BaseReplay::ReleaseThreadPayload();
    QuibixCompression::ReleaseThreadContexts();
    EXPECT_EQ(small, *source.SaveDataToMemory());

    struct Nesting : HostReplay {
        void SaveData(ByteWriter& w) override {
            inner = inside->SaveDataToMemory();
            HostReplay::SaveData(w);
        }
        HostReplay* inside = nullptr;
        std::optional<std::vector<std::uint8_t>> inner;
    } outer;
    outer.payload = {1, 2, 3, 4, 5};
    outer.inside = &large;
    const auto saved = outer.SaveDataToMemory();
    ASSERT_TRUE(saved.has_value() && outer.inner.has_value());
    HostReplay loadedOuter, loadedInner;
    ASSERT_TRUE(loadedOuter.LoadDataFromMemory(*saved, false));
    ASSERT_TRUE(loadedInner.LoadDataFromMemory(*outer.inner, false));
    EXPECT_EQ(loadedOuter.payload, outer.payload);
    EXPECT_EQ(loadedInner.payload, large.payload);
    EXPECT_TRUE(reports.empty());
}

TEST_F(ContainerTest, HeaderOnlyLoadSetsTheFlagUntilAFullLoad) {
    auto saved = *source.SaveDataToMemory();
    HostReplay loaded;
    ASSERT_TRUE(loaded.LoadDataFromMemory(saved, true));
    EXPECT_TRUE(loaded.IsHeaderOnly());
    EXPECT_TRUE(loaded.payload.empty());
    EXPECT_EQ(loaded.loadedMajor, 2);
    ASSERT_TRUE(loaded.LoadDataFromMemory(saved, false));
    EXPECT_FALSE(loaded.IsHeaderOnly());
}

TEST_F(ContainerTest, HeaderOnlyLoadVerifiesTheMacToo) {
    auto saved = *source.SaveDataToMemory();
    saved[saved.size() - 40] ^= 0x01;  // a body byte
    HostReplay loaded;
    EXPECT_FALSE(loaded.LoadDataFromMemory(saved, true));
    EXPECT_EQ(loaded.headerLoads, 0);
    EXPECT_FALSE(loaded.IsHeaderOnly());
}

TEST_F(ContainerTest, BaseReplaySavesAnEmptyFrameAndRefusesAtTheHeader) {
    BaseReplay base;
    auto saved = base.SaveDataToMemory();
    ASSERT_TRUE(saved.has_value());
    const auto body = std::span<const std::uint8_t>(*saved).first(saved->size() - 32);
    EXPECT_EQ(ZSTD_getFrameContentSize(body.data(), body.size()), 0u);
    EXPECT_EQ(ZSTD_findFrameCompressedSize(body.data(), body.size()), body.size());
    EXPECT_FALSE(base.LoadDataFromMemory(*saved, false));
    EXPECT_TRUE(reports.empty());
}

TEST_F(ContainerTest, EveryFlippedByteFailsAndLoadsNothing) {
    const auto saved = *source.SaveDataToMemory();
    for (std::size_t i = 0; i < saved.size(); ++i) {
        for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
            auto damaged = saved;
            damaged[i] ^= flip;
            HostReplay loaded;
            EXPECT_FALSE(loaded.LoadDataFromMemory(damaged, false)) << "byte " << i;
            EXPECT_TRUE(Untouched(loaded)) << "byte " << i;
            EXPECT_EQ(loaded.headerLoads, 0) << "parsed before the MAC was verified, byte " << i;
        }
    }
}

TEST_F(ContainerTest, EveryTruncationFailsAndLoadsNothing) {
    const auto saved = *source.SaveDataToMemory();
    for (std::size_t n = 0; n < saved.size(); ++n) {
        HostReplay loaded;
        EXPECT_FALSE(loaded.LoadDataFromMemory(std::span<const std::uint8_t>(saved).first(n), false)) << n;
        EXPECT_TRUE(Untouched(loaded)) << n;
        EXPECT_EQ(loaded.headerLoads, 0) << n;
    }
    // Also through a stream: a short one raises, which the wrappers would report.
    HostReplay loaded;
    std::istringstream shortStream(std::string(10, 'x'));
    EXPECT_THROW(loaded.LoadData(shortStream, false), ReplayError);
}

TEST_F(ContainerTest, WrongKeyDoesNotVerify) {
    const auto saved = *source.SaveDataToMemory();
    auto otherMask = savedMask;
    otherMask[5] ^= 0x20;
    BaseReplay::SetKeyArrays(savedMasked, otherMask);
    HostReplay loaded;
    EXPECT_FALSE(loaded.LoadDataFromMemory(saved, false));
    EXPECT_TRUE(Untouched(loaded));
    // The key is the exclusive-or of the two arrays: the same key from other inputs verifies.
    auto masked2 = savedMasked, mask2 = savedMask;
    for (int i = 0; i < 32; ++i) {
        masked2[i] ^= 0x5A;
        mask2[i] ^= 0x5A;
    }
    BaseReplay::SetKeyArrays(masked2, mask2);
    EXPECT_TRUE(loaded.LoadDataFromMemory(saved, false));
}

TEST_F(ContainerTest, FootersOfTheWrongLengthNeverVerify) {
    for (int bytes : {0, 3, 5, 8}) {
        HostReplay writer;
        writer.payload = source.payload;
        writer.footerBytes = bytes;
        auto saved = writer.SaveDataToMemory();
        ASSERT_TRUE(saved.has_value());
        HostReplay reader;
        reader.footerBytes = bytes;
        EXPECT_FALSE(reader.LoadDataFromMemory(*saved, false)) << bytes;
    }
}

TEST_F(ContainerTest, ContentSizeIsCheckedBeforeAllocating) {
    // Unknown content size: a streamed frame that does not record it.
    ByteWriter payload;
    source.SaveData(payload);
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_contentSizeFlag, 0);
    std::vector<std::uint8_t> frame(ZSTD_compressBound(payload.size()));
    ZSTD_outBuffer out{frame.data(), frame.size(), 0};
    ZSTD_inBuffer in{payload.bytes().data(), payload.size(), 0};
    ASSERT_EQ(ZSTD_compressStream2(cctx, &out, &in, ZSTD_e_end), 0u);
    ZSTD_freeCCtx(cctx);
    frame.resize(out.pos);
    ASSERT_EQ(ZSTD_getFrameContentSize(frame.data(), frame.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    HostReplay loaded;
    EXPECT_FALSE(loaded.LoadDataFromMemory(ContainerWithBody(frame), false));
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_TRUE(loaded.payload.empty());

    // Not a frame at all.
    EXPECT_FALSE(loaded.LoadDataFromMemory(ContainerWithBody({1, 2, 3, 4, 5, 6, 7, 8, 9}), false));
    EXPECT_EQ(reports.size(), 2u);

    // Above the configured bound.
    auto saved = *source.SaveDataToMemory();
    ReplaySettings::SetMaxDecompressedBytes(1000);
    EXPECT_FALSE(loaded.LoadDataFromMemory(saved, false));
    EXPECT_EQ(reports.size(), 3u);
    ReplaySettings::SetMaxDecompressedBytes(ReplaySettings::DEFAULT_MAX_DECOMPRESSED_BYTES);

    // A recorded size of 0 is a valid empty body (the host's data slot then fails its read).
    auto empty = QuibixCompression::Compress(std::vector<std::uint8_t>{}, 0, 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(QuibixCompression::DecompressBytes(*empty).empty());
    EXPECT_FALSE(loaded.LoadDataFromMemory(ContainerWithBody(*empty), false));
}

TEST_F(ContainerTest, PathsReportFailuresButNotMissingFiles) {
    const auto dir = std::filesystem::temp_directory_path() / ("replay_container_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = (dir / "run.replay").string();
    ASSERT_TRUE(source.SaveDataToPath(path));
    HostReplay loaded;
    ASSERT_TRUE(loaded.LoadDataFromPath(path, false));
    EXPECT_EQ(loaded.payload, source.payload);

    EXPECT_FALSE(loaded.LoadDataFromPath((dir / "missing.replay").string(), false));
    EXPECT_TRUE(reports.empty());

    {
        std::ofstream shortFile(dir / "short.replay", std::ios::binary);
        shortFile << "abc";
    }
    EXPECT_FALSE(loaded.LoadDataFromPath((dir / "short.replay").string(), false));
    EXPECT_EQ(reports.size(), 1u);

    EXPECT_FALSE(source.SaveDataToPath((dir / "no_such_dir" / "x.replay").string()));
    EXPECT_EQ(reports.size(), 2u);

    // A save that fails while building leaves an existing file as it was.
    class FailingReplay : public HostReplay {
        void SaveData(ByteWriter&) override { throw ReplayError("no frames"); }
    } failing;
    EXPECT_FALSE(failing.SaveDataToPath(path));
    EXPECT_TRUE(loaded.LoadDataFromPath(path, false));
    std::filesystem::remove_all(dir);
}

TEST_F(ContainerTest, ResourcesComeThroughTheReaderHook) {
    const auto saved = *source.SaveDataToMemory();
    ReplayHooks::SetResourceReader([&](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
        if (path == "Replays/Ghost") return saved;
        return std::nullopt;
    });
    HostReplay loaded;
    EXPECT_TRUE(loaded.LoadDataFromResources("Replays/Ghost", false));
    EXPECT_THROW(loaded.LoadDataFromResources("Replays/None", false), ReplayError);
}

TEST_F(ContainerTest, StreamSaveWritesTheSameContainer) {
    std::stringstream out;
    source.SaveDataToStream(out);
    const std::string s = out.str();
    EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.end()), *source.SaveDataToMemory());
    std::stringstream bad;
    bad.setstate(std::ios::badbit);
    EXPECT_THROW(source.SaveDataToStream(bad), ReplayError);
    std::istringstream in(s);
    HostReplay loaded;
    EXPECT_TRUE(loaded.LoadData(in, false));
}

TEST(QuibixCompressionTest, CompressesTheRequestedRangeAndChecksArguments) {
    std::vector<std::uint8_t> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto c = QuibixCompression::Compress(ten, 2, 3);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(QuibixCompression::DecompressBytes(*c), (std::vector<std::uint8_t>{2, 3, 4}));
    EXPECT_THROW(QuibixCompression::Compress(ten, 8, 3), ReplayError);
    EXPECT_THROW(QuibixCompression::Compress(ten, -1, 3), ReplayError);
    EXPECT_THROW(QuibixCompression::Compress(ten, 2, -1), ReplayError);

    // Trailing bytes after the frame are refused.
    auto trailing = *c;
    trailing.push_back(0);
    EXPECT_THROW(QuibixCompression::DecompressBytes(trailing), ReplayError);
}

TEST(QuibixCompressionTest, StreamsAndDictionariesRoundTrip) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "frame " + std::to_string(i % 7) + ";";
    std::vector<std::uint8_t> dict(text.begin(), text.begin() + 64);
    std::istringstream in(text);
    std::stringstream out;
    QuibixCompression::Compress(in, out, dict);
    std::istringstream packed(out.str());
    auto back = QuibixCompression::Decompress(packed, dict);
    EXPECT_EQ(std::string(back.begin(), back.end()), text);

    std::istringstream in2(text);
    std::stringstream out2;
    QuibixCompression::Compress(in2, out2);
    std::istringstream packed2(out2.str());
    auto back2 = QuibixCompression::Decompress(packed2);
    EXPECT_EQ(std::string(back2.begin(), back2.end()), text);
}

TEST_F(ContainerTest, LoadsFromAStreamThatCannotSeek) {
    // Reads forward only: tellg and seekg fail, so the container is read in chunks.
    class ForwardOnly : public std::streambuf {
    public:
        explicit ForwardOnly(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
            char* p = reinterpret_cast<char*>(bytes_.data());
            setg(p, p, p + bytes_.size());
        }

    private:
        std::vector<std::uint8_t> bytes_;
    };
    std::vector<std::uint8_t> big(100000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 7919) >> 5);
    source.payload = big;
    ForwardOnly buffer(*source.SaveDataToMemory());
    std::istream in(&buffer);
    ASSERT_EQ(in.tellg(), std::istream::pos_type(-1));
    HostReplay loaded;
    EXPECT_TRUE(loaded.LoadData(in, false));
    EXPECT_EQ(loaded.payload, big);
}

// Frames of libzstd at the container's level through a context of their own.
std::vector<std::uint8_t> FreshFrame(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out(ZSTD_compressBound(data.size()));
    out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), QuibixCompression::COMPRESSION_LEVEL));
    return out;
}

TEST(QuibixCompressionTest, ReusedContextsMakeTheFramesOfAFreshOne) {
    std::vector<std::uint8_t> large(200000), small{1, 2, 3, 1, 2, 3, 1, 2, 3}, none;
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>((i % 251) ^ (i / 4096));
    const auto compress = [](const std::vector<std::uint8_t>& d) {
        return *QuibixCompression::Compress(d, 0, static_cast<std::int64_t>(d.size()));
    };
    const auto freshLarge = FreshFrame(large), freshSmall = FreshFrame(small), freshNone = FreshFrame(none);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(compress(large), freshLarge);
        EXPECT_EQ(compress(small), freshSmall);
        EXPECT_EQ(compress(none), freshNone);
        EXPECT_EQ(compress(large), freshLarge);
    }
    // A failed call (no room for the frame) and a dictionary between saves change nothing.
    std::vector<std::uint8_t> tiny(4);
    EXPECT_FALSE(QuibixCompression::CompressTo(large, tiny).has_value());
    EXPECT_EQ(compress(large), freshLarge);
    const std::vector<std::uint8_t> dict(large.begin(), large.begin() + 512);
    EXPECT_EQ(QuibixCompression::DecompressBytes(QuibixCompression::CompressWithDictionary(small, dict), dict), small);
    EXPECT_EQ(compress(small), freshSmall);
    // Released contexts come back; another thread has contexts of its own.
    QuibixCompression::ReleaseThreadContexts();
    EXPECT_EQ(compress(large), freshLarge);
    std::vector<std::uint8_t> fromThread;
    std::thread([&] { fromThread = compress(large); }).join();
    EXPECT_EQ(fromThread, freshLarge);
}

TEST(QuibixCompressionTest, TheDecompressionBufferIsLentToOneBodyAtATime) {
    std::vector<std::uint8_t> a(5000), b(3000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(i * 13);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i / 7);
    const auto frameA = FreshFrame(a), frameB = FreshFrame(b);
    const auto bytesOf = [](const QuibixCompression::Decompressed& d) {
        return std::vector<std::uint8_t>(d.bytes().begin(), d.bytes().end());
    };
    const std::uint8_t* lent = nullptr;
    {
        const auto outer = QuibixCompression::DecompressReused(frameA);
        lent = outer.bytes().data();
        const auto nested = QuibixCompression::DecompressReused(frameB);  // while lent: its own buffer
        EXPECT_NE(nested.bytes().data(), lent);
        EXPECT_EQ(bytesOf(nested), b);
        EXPECT_EQ(bytesOf(outer), a);
        QuibixCompression::ReleaseThreadContexts();  // leaves the lent buffer alone
        EXPECT_EQ(bytesOf(outer), a);
    }
    {
        const auto again = QuibixCompression::DecompressReused(frameB);  // smaller: the same buffer
        EXPECT_EQ(again.bytes().data(), lent);
        EXPECT_EQ(bytesOf(again), b);
    }
    // A frame that fails its checks lends nothing.
    const std::vector<std::uint8_t> cut(frameA.begin(), frameA.end() - 3);
    EXPECT_THROW(QuibixCompression::DecompressReused(cut), ReplayError);
    EXPECT_EQ(QuibixCompression::DecompressReused(frameA).bytes().data(), lent);
}


// A host whose data is a count and that many 32-bit words, read one at a time, so that a large
// body's reader waits on its decompression again and again. `read` picks how its data slot ends.
class WordsReplay : public HostReplay {
public:
    enum class Read { All, AnswerEarly, ThrowEarly, PastTheEnd };

    void SaveData(ByteWriter& w) override {
        w.WriteUInt32(static_cast<std::uint32_t>(words.size()));
        for (std::uint32_t v : words) w.WriteUInt32(v);
    }
    bool LoadData(ByteReader& r, std::uint16_t, std::uint16_t) override {
        const std::uint32_t n = r.ReadUInt32();
        r.RequireItems(n, 4, "words");
        words.clear();
        for (std::uint32_t i = 0; i < n; ++i) {
            words.push_back(r.ReadUInt32());
            if (i == 10 && read == Read::AnswerEarly) return true;
            if (i == 10 && read == Read::ThrowEarly) throw ReplayError("the host stops reading");
        }
        if (read == Read::PastTheEnd) r.ReadUInt32();
        return true;
    }

    std::vector<std::uint32_t> words;
    Read read = Read::All;
};

// Words of more than QuibixCompression::STREAMED_BODY_BYTES in several compressed blocks, saved once.
const WordsReplay& LargeWords() {
    static WordsReplay source;
    if (source.words.empty()) {
        source.words.resize(300000);
        for (std::size_t i = 0; i < source.words.size(); ++i) {
            source.words[i] = static_cast<std::uint32_t>((i / 3) ^ ((i % 17) << 20) ^ ((i * 2654435761u) >> 29));
        }
    }
    return source;
}
const std::vector<std::uint8_t>& LargeContainer() {
    static const std::vector<std::uint8_t> saved = *const_cast<WordsReplay&>(LargeWords()).SaveDataToMemory();
    return saved;
}

// The body frame of a container that HostReplay's header and footer enclose.
std::vector<std::uint8_t> BodyOf(const std::vector<std::uint8_t>& container) {
    return {container.begin() + 8, container.end() - 4 - static_cast<std::ptrdiff_t>(BaseReplay::MAC_BYTES)};
}

// `frame` with the content of one of its compressed blocks overwritten, the middle one or the
// last one: its header and every block header stay intact, so the frame passes its checks and
// fails part way through. Empty for a frame of too few compressed blocks.
std::vector<std::uint8_t> DamagedBlock(std::vector<std::uint8_t> frame, bool last) {
    std::vector<std::pair<std::size_t, std::size_t>> compressed;  // content start, size
    std::size_t at = ZSTD_frameHeaderSize(frame.data(), frame.size());
    for (bool end = false; !end && at + 3 <= frame.size();) {
        const std::uint32_t h = frame[at] | (frame[at + 1] << 8) | (frame[at + 2] << 16);
        end = (h & 1) != 0;
        const std::uint32_t type = (h >> 1) & 3, size = h >> 3;
        if (type == 2) compressed.emplace_back(at + 3, size);
        at += 3 + (type == 1 ? 1 : size);
    }
    if (compressed.size() < 3) return {};
    const auto [start, size] = last ? compressed.back() : compressed[compressed.size() / 2];
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(start), size, std::uint8_t{0xFF});
    return frame;
}

// What decompressing `frame` in one piece raises.
std::string DecompressionError(const std::vector<std::uint8_t>& frame) {
    try {
        QuibixCompression::DecompressBytes(frame);
    } catch (const ReplayError& e) {
        return e.what();
    }
    return "";
}

TEST_F(ContainerTest, LargeBodiesLoadWhileTheyDecompressAndFailAsInOnePiece) {
    const auto& saved = LargeContainer();
    const auto frame = BodyOf(saved);
    ASSERT_GE(QuibixCompression::CheckedContentSize(frame), QuibixCompression::STREAMED_BODY_BYTES);
    // A block the loading thread decompresses itself, and the last one, which the helper does.
    std::vector<std::vector<std::uint8_t>> damaged;
    std::vector<std::string> decompressionErrors;
    for (bool last : {false, true}) {
        const auto damagedFrame = DamagedBlock(frame, last);
        ASSERT_FALSE(damagedFrame.empty()) << "the body has too few compressed blocks";
        decompressionErrors.push_back(DecompressionError(damagedFrame));
        ASSERT_EQ(decompressionErrors.back().rfind("decompression failed: ", 0), 0u) << decompressionErrors.back();
        damaged.push_back(ContainerWithBody(damagedFrame));
    }

    using Read = WordsReplay::Read;
    struct Case {
        Read read;
        bool ok;
        std::string report;  // the start of the one report of a failed load
    };
    const Case cases[] = {
        {Read::All, true, ""},
        {Read::AnswerEarly, true, ""},
        {Read::ThrowEarly, false, "the host stops reading"},
        {Read::PastTheEnd, false, "replay data ends early: u32 needs 4 bytes, 0 remain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.read));
        reports.clear();
        WordsReplay loaded;
        loaded.read = c.read;
        EXPECT_EQ(loaded.LoadDataFromMemory(saved, false), c.ok);
        if (c.ok) {
            EXPECT_TRUE(reports.empty());
            const auto& words = LargeWords().words;
            const std::size_t n = c.read == Read::All ? words.size() : 11;
            EXPECT_TRUE(loaded.words == std::vector<std::uint32_t>(words.begin(), words.begin() + n));
        } else {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0].rfind(c.report, 0), 0u) << reports[0];
        }
        // Damage past the bytes a slot reads, or after it has failed, still fails the load with
        // the decompression's own error.
        for (std::size_t d = 0; d < damaged.size(); ++d) {
            reports.clear();
            WordsReplay fromDamaged;
            fromDamaged.read = c.read;
            EXPECT_FALSE(fromDamaged.LoadDataFromMemory(damaged[d], false)) << d;
            ASSERT_EQ(reports.size(), 1u) << d;
            EXPECT_EQ(reports[0], decompressionErrors[d]);
        }
    }
    // A body whose recorded content size is one byte off fails.
    auto longer = frame;
    reports.clear();
    // The size ends the frame header (there is no dictionary) in four bytes, low byte first.
    const std::size_t headerBytes = ZSTD_frameHeaderSize(frame.data(), frame.size());
    longer[headerBytes - 4] ^= 1;
    ASSERT_EQ(ZSTD_getFrameContentSize(longer.data(), longer.size()) ^ 1,
              ZSTD_getFrameContentSize(frame.data(), frame.size()));
    WordsReplay fromLonger;
    EXPECT_FALSE(fromLonger.LoadDataFromMemory(ContainerWithBody(longer), false));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], DecompressionError(longer));
}

// Loads on two threads at once (one of them may find the helper busy) and a host that loads
// another large replay from inside its data slot all read their own bytes.
TEST_F(ContainerTest, LargeLoadsOnManyThreadsAndInsideALoadReadTheirOwnBytes) {
    const auto& saved = LargeContainer();
    const auto& words = LargeWords().words;
    auto loadMany = [&](int times) {
        int good = 0;
        for (int i = 0; i < times; ++i) {
            WordsReplay loaded;
            good += loaded.LoadDataFromMemory(saved, false) && loaded.words == words;
        }
        return good;
    };
    int other = 0;
    std::thread thread([&] { other = loadMany(6); });
    const int here = loadMany(6);
    thread.join();
    EXPECT_EQ(here, 6);
    EXPECT_EQ(other, 6);

    class Nesting : public WordsReplay {
    public:
        bool LoadData(ByteReader& r, std::uint16_t major, std::uint16_t minor) override {
            const std::uint32_t first = r.ReadUInt32();
            innerOk = inner.LoadDataFromMemory(LargeContainer(), false);
            QuibixCompression::ReleaseThreadContexts();  // leaves what the outer load holds alone
            innerOk = innerOk && inner.LoadDataFromMemory(LargeContainer(), false);
            const std::uint32_t second = r.ReadUInt32();
            words = {first, second};
            (void)major;
            (void)minor;
            return true;
        }
        WordsReplay inner;
        bool innerOk = false;
    };
    Nesting outer;
    ASSERT_TRUE(outer.LoadDataFromMemory(saved, false));
    EXPECT_TRUE(outer.innerOk);
    EXPECT_TRUE(outer.inner.words == words);
    EXPECT_EQ(outer.words, (std::vector<std::uint32_t>{static_cast<std::uint32_t>(words.size()), words[0]}));
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace replay
