// The download cache and the HTTP layer against a real HTTP(S) server (cpp-httplib on loopback):
// revalidation with 304, byte ranges, chunked answers, a server that vanishes mid-answer, writes
// that never tear an entry, and HTTPS trusted through the CA file setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/persist.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/settings/settings.h"
#include "platform/testing/temp_folder.h"
#include "services/download_cache.h"
#include "services/online_test_support.h"
#include "support/game_server.h"

using test_support::Document;
using test_support::GameServer;
using Bytes = DownloadCache::Bytes;
namespace fs = std::filesystem;

namespace {

// Each test gets its own running server and a cache working against it. The cache is held by
// pointer so that a test can replace it and so simulate a restart.
struct RealServerTest : OnlineTest {
    GameServer server;
    std::unique_ptr<DownloadCache> cache;

    void SetUp() override {
        OnlineTest::SetUp();
        server.Start();
        cache = std::make_unique<DownloadCache>("real", false, -1, false);
    }
    void TearDown() override {
        OnlineTest::TearDown();
        // The cache goes before the server stops, so it never outlives the server it downloads
        // from.
        cache.reset();
        server.Stop();
    }
    // Runs one fetch to its end by pumping frames until the callback comes. The separate flag is
    // needed because an empty result is a valid answer and must not look like a callback that
    // never came.
    std::optional<std::string> Text(const std::string& path) {
        std::optional<std::string> got;
        bool called = false;
        cache->FetchText(server.url(path), [&](std::optional<std::string> text) { got = text, called = true; });
        EXPECT_TRUE(PumpUntil([&] { return called; })) << path;
        return got;
    }
    // Both ends are inclusive, as in the HTTP Range header, and an end of 0 asks for everything
    // from the start onwards.
    std::optional<Bytes> Range(const std::string& path, std::int64_t start, std::int64_t end) {
        std::optional<Bytes> got;
        bool called = false;
        cache->FetchBytes(std::nullopt, server.url(path), start, end, [&](std::optional<Bytes> b) { got = b, called = true; });
        EXPECT_TRUE(PumpUntil([&] { return called; })) << path;
        return got;
    }
    // Reads in binary so the bytes compare exactly. A file that cannot be opened reads as an empty
    // string.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The entry name is a hash of the full address, server part included, so it has to be derived
    // from the url of the running server.
    std::string EntryOf(const std::string& path) { return DownloadCache::GetHashFromUri(server.url(path)); }
};

// Each byte is its offset modulo 10, so a range taken from a shifted position shows up in its
// content: Digits(12) is "012345678901".
std::string Digits(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

}  // namespace

TEST_F(RealServerTest, AStaleEntryIsRevalidatedAndA304DeliversTheCachedText) {
    server.Serve("/doc", {"first", "text/plain", "max-age=60"});
    EXPECT_EQ(Text("/doc"), "first");
    EXPECT_EQ(Text("/doc"), "first") << "fresh: from the cache";
    EXPECT_EQ(server.server().Hits("/doc"), 1);

    // One second past the max-age of 60, on the test clock and without waiting, makes the entry
    // stale.
    t.AdvanceUtc(61);
    EXPECT_EQ(Text("/doc"), "first");
    ASSERT_EQ(server.server().Hits("/doc"), 2);
    // Index 1 is the second request. It carries the stored tag, which lets the server answer 304
    // without a body.
    EXPECT_EQ(server.server().Received("/doc")[1].Header("If-None-Match"), server.ETagOf("/doc"));
    EXPECT_FALSE(cache->GetFileInfo(EntryOf("/doc"), false)->HasExpired()) << "the 304 renewed the expiry";

    // A changed document is downloaded anew on the next revalidation.
    server.Serve("/doc", {"second", "text/plain", "max-age=60"});
    // The 304 started a new period of 60 seconds, so the clock has to pass another 61 before the
    // cache asks again.
    t.AdvanceUtc(61);
    EXPECT_EQ(Text("/doc"), "second");
    EXPECT_EQ(ReadFile(cache->GetPath(EntryOf("/doc"))), "second");
}

TEST_F(RealServerTest, ByteRangesArePartialEntriesCompletedFromTheServer) {
    const std::string body = Digits(100);
    server.Serve("/bytes", {body, "application/octet-stream", "max-age=600"});
    // 10 to 19 inclusive is ten bytes, hence substr(10, 10) below.
    auto part = Range("/bytes", 10, 19);
    ASSERT_TRUE(part);
    EXPECT_EQ(std::string(part->begin(), part->end()), body.substr(10, 10));
    const auto received = server.server().Received("/bytes");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Header("Range"), "bytes=10-19");
    auto info = cache->GetFileInfo(EntryOf("/bytes"), false);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->partialStart, 10);
    EXPECT_EQ(info->partialEnd, 19);
    // The record keeps the length of the whole document, 100, next to the bounds of the ten bytes
    // it holds.
    EXPECT_EQ(info->length, 100);

    // 12 to 15 lies within the stored 10 to 19, so these four bytes come from the entry.
    auto inside = Range("/bytes", 12, 15);
    ASSERT_TRUE(inside);
    EXPECT_EQ(std::string(inside->begin(), inside->end()), body.substr(12, 4));
    EXPECT_EQ(server.server().Hits("/bytes"), 1) << "a range the entry holds costs no request";

    // The stored part does not cover byte 90, so a second request goes out; with 0 as its end the
    // header stays open, "bytes=90-", and brings the last ten bytes.
    auto rest = Range("/bytes", 90, 0);
    ASSERT_TRUE(rest);
    EXPECT_EQ(std::string(rest->begin(), rest->end()), body.substr(90));
    EXPECT_EQ(server.server().Received("/bytes").back().Header("Range"), "bytes=90-");
}

TEST_F(RealServerTest, ChunkedAnswersAreReadAsTheirTypeAsks) {
    const std::string body = "{\"chunked\": \"" + Digits(200) + "\"}";
    // Text is read to the end of the answer, so the missing length of a chunked reply does no harm
    // and the full body is both delivered and stored.
    Document doc{body};
    doc.chunked = true;
    server.Serve("/chunked", doc);
    EXPECT_EQ(Text("/chunked"), body);
    EXPECT_EQ(ReadFile(cache->GetPath(EntryOf("/chunked"))), body);

    // An image is read by its declared length: sent chunked, without one, it gives no sprite;
    // sent whole, it does.
    platform::Texture2D source(3, 2);
    const auto png = source.EncodeToPNG();
    Document image{std::string(png.begin(), png.end()), "image/png", "max-age=60"};
    image.chunked = true;
    server.Serve("/chunked.png", image);
    // The same picture is served both ways, so only the transfer form can explain the different
    // results.
    image.chunked = false;
    server.Serve("/whole.png", image);
    auto sprite = [&](const std::string& path) {
        std::shared_ptr<platform::Sprite> got;
        bool called = false;
        cache->FetchSprite(server.url(path), [&](std::shared_ptr<platform::Sprite> s) { got = s, called = true; });
        EXPECT_TRUE(PumpUntil([&] { return called; })) << path;
        return got;
    };
    EXPECT_EQ(sprite("/chunked.png"), nullptr);
    auto whole = sprite("/whole.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->rect().width, 3);
}

TEST_F(RealServerTest, AServerVanishingMidAnswerLeavesTheCachedEntryWhole) {
    const std::string old = "{\"v\": \"old " + Digits(50) + "\"}";
    server.Serve("/cut", {old, "application/json", "max-age=60"});
    ASSERT_EQ(Text("/cut"), old);
    const std::string entry = EntryOf("/cut");
    // Kept to compare with the record on disk later: a failed download must change neither the
    // data nor its record.
    const std::string infoBefore = ReadFile(cache->cachePath() + entry + ".info");

    // The new version is cut off after 20 of its bytes.
    Document cut{"{\"v\": \"new " + Digits(500) + "\"}", "application/json", "max-age=60"};
    cut.vanishAfter = 20;
    server.Serve("/cut", cut);
    t.AdvanceUtc(61);
    EXPECT_EQ(Text("/cut"), old) << "the stale copy stands in for the broken answer";
    // The second hit proves that the old text came back after a real, broken request and not
    // because the entry still counted as fresh.
    EXPECT_EQ(server.server().Hits("/cut"), 2);
    EXPECT_EQ(ReadFile(cache->GetPath(entry)), old);
    EXPECT_EQ(ReadFile(cache->cachePath() + entry + ".info"), infoBefore);

    // Without a cached copy the caller gets none.
    server.Serve("/cut-new", cut);
    EXPECT_EQ(Text("/cut-new"), std::nullopt);
    EXPECT_FALSE(cache->GetFileInfo(EntryOf("/cut-new"), false));
}

TEST_F(RealServerTest, AnInterruptedWriteLeavesTheOldEntryOrNone) {
    server.Serve("/w", {"old", "text/plain", "max-age=60"});
    ASSERT_EQ(Text("/w"), "old");
    const std::string entry = EntryOf("/w");
    const std::string data = cache->GetPath(entry);
    const std::string info = cache->cachePath() + entry + ".info";
    const std::string infoBefore = ReadFile(info);
    // Taken before the new body is served, since the server's tag for this path follows the
    // document it currently holds.
    const std::string oldTag = server.ETagOf("/w");

    // A folder where the temporary file would go makes the write fail.
    fs::create_directory(data + ".tmp");
    server.Serve("/w", {"new", "text/plain", "max-age=120"});
    t.AdvanceUtc(61);
    EXPECT_EQ(Text("/w"), "new") << "the fresh body is delivered even when it cannot be stored";
    EXPECT_EQ(ReadFile(data), "old");
    EXPECT_EQ(ReadFile(info), infoBefore) << "the record still describes the old data";
    EXPECT_EQ(cache->GetFileInfo(entry, false)->etag, oldTag) << "and so does the record in memory";
    // The blocking folder has to go before a plain file of the same name can be written below.
    fs::remove(data + ".tmp");

    // Leftovers of an interrupted write are dropped at the next start; the entry stays.
    { std::ofstream(data + ".tmp") << "torn"; }
    { std::ofstream(info + ".tmp") << "torn"; }
    // A second cache of the same name reads the same folder, which stands for a restart. The count
    // of 1 shows that the leftovers do not pass for entries.
    cache = std::make_unique<DownloadCache>("real", false, -1, false);
    EXPECT_FALSE(fs::exists(data + ".tmp"));
    EXPECT_FALSE(fs::exists(info + ".tmp"));
    ASSERT_TRUE(cache->GetFileInfo(entry, false));
    EXPECT_EQ(cache->FileCount(), 1);
}

TEST_F(RealServerTest, HttpsIsTrustedThroughTheCaFileSetting) {
    platform::testing::TempFolder folder;
    test_support::TestCa ca(folder.path());
    // The certificate is issued for the loopback names, so the host name matches and trust in the
    // issuing authority alone decides the outcome.
    GameServer secure(test_support::TlsOptions{ca.Issue(test_support::TestCa::LoopbackNames()), 0});
    secure.Serve("/s", {"secure", "text/plain", "max-age=60"});
    secure.Start();
    auto& settings = platform::Settings::Global();
    // The settings are global, so the previous value is kept and put back at the end for the tests
    // that follow.
    const std::string saved = settings.Find("http_ca_file").value_or("");
    auto fetch = [&] {
        std::optional<std::string> got;
        bool called = false;
        cache->FetchText(secure.url("/s"), [&](std::optional<std::string> text) { got = text, called = true; });
        EXPECT_TRUE(PumpUntil([&] { return called; }));
        return got;
    };
    // The trust setup runs once and is then marked as done. Clearing the mark along with each
    // change of the setting makes the next request take up the new value.
    QuibixHttpCert::bInited = false;
    settings.Set("http_ca_file", "");
    EXPECT_EQ(fetch(), std::nullopt) << "the system's authorities do not know the test CA";
    QuibixHttpCert::bInited = false;
    settings.Set("http_ca_file", ca.caFile());
    EXPECT_EQ(fetch(), "secure");
    // Only the trusted fetch counts as a hit; the first one failed in the handshake, before any
    // request was sent.
    EXPECT_EQ(secure.server().Hits("/s"), 1);
    settings.Set("http_ca_file", saved);
    QuibixHttpCert::bInited = false;
}

TEST_F(RealServerTest, ACallForTheSameEntryWhileTheRequestStartsJoinsIt) {
    server.Serve("/joined", {"once", "text/plain", "max-age=60"});
    // Starting a request asks for its language; here that asks for the same entry again, as the
    // localisation's patch does through the master configuration on a first start.
    std::vector<std::optional<std::string>> inner;
    bool asked = false;
    QuibixHttp::language = [&] {
        if (!asked) {
            // Set before the nested call: if that call started a request of its own, it would ask
            // for the language again, and without the flag this would recurse.
            asked = true;
            cache->FetchText(server.url("/joined"), [&](std::optional<std::string> text) { inner.push_back(text); });
        }
        return std::string("en");
    };
    EXPECT_EQ(Text("/joined"), "once");
    // The joined caller may be answered after the outer one, so frames are pumped until its
    // callback has come too.
    PumpUntil([&] { return !inner.empty(); });
    EXPECT_EQ(inner, (std::vector<std::optional<std::string>>{"once"}));
    EXPECT_EQ(server.server().Hits("/joined"), 1) << "one request per entry";
}
