/*
 * These tests pin down how DownloadCache stores responses, decides on freshness, evicts entries
 * and serves fetches. The first half drives the cache directly with handmade responses and
 * inspects the ".data" and ".info" files it keeps for an entry. The second half sends real
 * requests to a loopback server and pumps the application until the callbacks have run. Both use a
 * clock that the test advances, so expiry and order of use are repeatable. Restarts are imitated
 * by constructing a second cache on the same folder.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/persist.h"
#include "platform/http_test_support.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "services/download_cache.h"
#include "services/online_test_support.h"

using http_test::HttpReply;
using http_test::HttpRequest;
using platform::http::Response;
namespace fs = std::filesystem;

namespace {

// Times in these tests are counted in microseconds, so seconds are multiplied by this before being
// added to now().
constexpr std::int64_t kSec = 1'000'000;

// Builds a response without any network. The content length is fixed at 42, which later checks
// recognise in the stored metadata; the content type is taken from the headers, as empty text when
// absent.
Response Make(std::vector<std::pair<std::string, std::string>> headers, int status = 200) {
    Response r;
    r.status = status;
    for (auto& [name, value] : headers) r.headers.Add(name, value);
    r.contentType = r.headers.Get("Content-Type").value_or("");
    r.contentLength = 42;
    return r;
}

// Returns the raw bytes on disk without deciphering, so tests can tell an encrypted file from a
// plain one. A missing file reads as empty text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes the access time and leaves the modification time alone through UTIME_OMIT. Fractions of
// a second are cut off, so times to be ordered should lie at least a second apart.
void SetAccessTime(const std::string& path, std::int64_t utcMicros) {
    timespec times[2] = {{static_cast<time_t>(utcMicros / kSec), 0}, {0, UTIME_OMIT}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct DownloadCacheTest : OnlineTest {
    std::int64_t now() { return t.utcMicros(); }
    // Formats a moment relative to the test clock as an HTTP date; a negative offset lies in the
    // past.
    std::string Date(std::int64_t offsetSeconds) { return QuibixHttp::DateString(now() + offsetSeconds * kSec); }
    // An entry with a data file, stored by a fresh response.
    void AddEntry(DownloadCache& cache, const std::string& name) {
        // The metadata comes first, then the data file under the same name, and finally the mark
        // as used, which places the entry in the eviction order. The data is written in the
        // cache's own form so that an encrypted cache could read it back.
        ASSERT_TRUE(cache.TryStoreCacheInfo(Make({{"Cache-Control", "max-age=60"}}), "http://x/" + name, name));
        Persist::WriteAllText(cache.GetPath(name), name, cache.encrypted());
        cache.SetFileUsed(name);
    }
};

}  // namespace

// ---- Entries and freshness --------------------------------------------------------------------

TEST_F(DownloadCacheTest, FreshnessFollowsCacheControlAndExpires) {
    // The arguments are the folder name, whether it lies under the cache path instead of the data
    // path, the capacity in entries with -1 for no bound, and whether files are encrypted.
    DownloadCache cache("fresh", false, -1, false);
    const std::int64_t min = QuibixHttp::kMinDateTime;
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> headers;
        bool stored;
        bool expires;
        std::int64_t expiry;  // relative to now in seconds; `min` for the minimum date-time
        bool relative;
    };
    // An entry is stored when Cache-Control has a usable directive, or when Expires stands alone.
    // no-cache, must-revalidate and no-store refuse storage whatever else is present. max-age
    // counts from the Date header if there is one: a Date an hour ago plus 3600 seconds is exactly
    // now. Ages and dates that cannot be read give the minimum date-time, which is stale at once.
    // immutable clears bExpires but the computed expiry is kept, and an Expires 400 days ahead
    // also counts as never expiring, while 364 days does not.
    const std::vector<Case> cases = {
        {"nothing", {}, false, false, 0, false},
        {"expires in an hour", {{"Expires", Date(3600)}}, true, true, 3600, true},
        {"expires in 400 days", {{"Expires", Date(400 * 86400)}}, true, false, 400 * 86400, true},
        {"expires in 364 days", {{"Expires", Date(364 * 86400)}}, true, true, 364 * 86400, true},
        {"unparsable expires", {{"Expires", "tomorrow"}}, true, true, min, false},
        {"max-age from an old date", {{"Cache-Control", "max-age=3600"}, {"Date", Date(-3600)}}, true, true, 0, true},
        {"max-age immutable", {{"Cache-Control", "max-age=3600, immutable"}}, true, false, 3600, true},
        {"max-age wins over expires", {{"Cache-Control", "max-age=10"}, {"Expires", Date(999)}}, true, true, 10, true},
        {"private, unreadable max-age", {{"Cache-Control", "private, max-age=abc"}}, true, true, min, false},
        {"quoted upper-case max-age", {{"Cache-Control", " PUBLIC ,\tMAX-AGE=\"60\""}}, true, true, 60, true},
        {"public alone", {{"Cache-Control", "public"}}, true, true, min, false},
        {"public immutable", {{"Cache-Control", "public, immutable"}}, true, false, min, false},
        {"public with expires", {{"Cache-Control", "public, immutable"}, {"Expires", Date(50)}}, true, true, 50, true},
        {"public with a bad expires", {{"Cache-Control", "public"}, {"Expires", "0"}}, true, true, min, false},
        {"no-cache", {{"Cache-Control", "max-age=60, no-cache"}}, false, false, 0, false},
        {"must-revalidate", {{"Cache-Control", "public, must-revalidate"}}, false, false, 0, false},
        {"no-store", {{"Cache-Control", "no-store"}, {"Expires", Date(60)}}, false, false, 0, false},
        {"other directives only", {{"Cache-Control", "s-maxage=60"}, {"Expires", Date(60)}}, false, false, 0, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        // The name holds the row's index, and the checks after the loop refer to e2, e3, e5, e6
        // and e10. Inserting a row in the middle of the table shifts them.
        const std::string name = "e" + std::to_string(i);
        EXPECT_EQ(cache.TryStoreCacheInfo(Make(c.headers), "http://x/" + name, name), c.stored) << c.label;
        auto info = cache.GetFileInfo(name, false);
        // This has to be an ASSERT, because info is dereferenced below for the stored rows.
        ASSERT_EQ(info.has_value(), c.stored) << c.label;
        if (!c.stored) continue;
        EXPECT_EQ(info->bExpires, c.expires) << c.label;
        const std::int64_t want = c.relative ? now() + c.expiry * kSec : c.expiry;
        EXPECT_EQ(info->expiry(), want) << c.label;
        EXPECT_EQ(info->uri, "http://x/" + name);
        EXPECT_EQ(info->length, 42);
    }
    EXPECT_TRUE(cache.GetFileInfo("e5", false)->HasExpired()) << "Date + max-age is already now";
    EXPECT_FALSE(cache.GetFileInfo("e6", false)->HasExpired()) << "immutable";
    EXPECT_TRUE(cache.GetFileInfo("e10", false)->HasExpired()) << "public alone is stale at once";
    // Row 2 is the one 400 days ahead, row 3 the one 364 days ahead.
    EXPECT_EQ(ReadFile(cache.cachePath() + "e2.info").find("expires"), std::string::npos)
        << "an entry that never expires writes no expiry";
    EXPECT_NE(ReadFile(cache.cachePath() + "e3.info").find("\"expires\""), std::string::npos);
}

TEST_F(DownloadCacheTest, AResponseThatForbidsCachingDeletesTheStoredEntry) {
    DownloadCache cache("forbid", false, -1, false);
    AddEntry(cache, "doc");
    const std::string data = cache.GetPath("doc");
    const std::string meta = cache.cachePath() + "doc.info";
    // Both files are checked beforehand; otherwise their absence later could just mean that they
    // were never written.
    ASSERT_TRUE(fs::exists(data));
    ASSERT_TRUE(fs::exists(meta));
    // A refusal is not neutral: storing under an existing name with a forbidding response removes
    // the old entry with both files.
    EXPECT_FALSE(cache.TryStoreCacheInfo(Make({{"Cache-Control", "no-cache"}}), "http://x/doc", "doc"));
    EXPECT_FALSE(cache.GetFileInfo("doc", false));
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(meta));
    EXPECT_EQ(cache.FileCount(), 0);
}

TEST_F(DownloadCacheTest, PartialAnswersStoreTheirContentRange) {
    DownloadCache cache("partial", false, -1, false);
    struct Case {
        const char* range;
        bool stored;
        std::int64_t start, end, length;
    };
    // A range is accepted when its unit is "bytes", its numbers are plain digits, the start does
    // not exceed the end and the end lies below the total: 0-1000 of 1000 fails because the last
    // offset is 999. A total of "*" is stored as length 0, meaning unknown. The last row is
    // refused although its total is open; its end does not fit in 32 bits.
    const std::vector<Case> cases = {
        {"bytes 100-199/1000", true, 100, 199, 1000}, {"bytes 100-199/*", true, 100, 199, 0},
        {"bytes 200-100/1000", false, 0, 0, 0},      {"bytes 0-1000/1000", false, 0, 0, 0},
        {"bytes -1-5/10", false, 0, 0, 0},           {"bytes 1 -5/10", false, 0, 0, 0},
        {"items 0-5/10", false, 0, 0, 0},            {"bytes 0-99999999999/*", false, 0, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string name = "p" + std::to_string(i);
        auto response = Make({{"Cache-Control", "max-age=60"}, {"Content-Range", cases[i].range}}, 206);
        EXPECT_EQ(cache.TryStoreCacheInfo(response, "http://x/p", name), cases[i].stored) << cases[i].range;
        if (!cases[i].stored) continue;
        auto info = *cache.GetFileInfo(name, false);
        EXPECT_EQ(info.partialStart, cases[i].start);
        EXPECT_EQ(info.partialEnd, cases[i].end);
        // The length is the total from Content-Range, not the 42 of the response body.
        EXPECT_EQ(info.length, cases[i].length);
    }
    // max-age alone would permit storage, but without the header it is not known which bytes
    // arrived.
    EXPECT_FALSE(cache.TryStoreCacheInfo(Make({{"Cache-Control", "max-age=60"}}, 206), "http://x/p", "nohdr"))
        << "a 206 without Content-Range";
}

TEST_F(DownloadCacheTest, RangeCoverageOfWholeAndPartialEntries) {
    // A default record has no partial range and so stands for a whole resource.
    DownloadCache::CacheFileInfo whole;
    EXPECT_TRUE(whole.CanSatisfyRange(0, 0));
    EXPECT_TRUE(whole.CanSatisfyRange(-5, 7)) << "a whole entry covers every range";
    DownloadCache::CacheFileInfo part;
    // Both ends are inclusive: this record holds 100 bytes, offsets 100 to 199, of a resource of
    // 1000.
    part.partialStart = 100;
    part.partialEnd = 199;
    part.length = 1000;
    struct Case {
        std::int64_t start, end;
        bool covered;
    };
    // An end of 0 means "to the end of the resource", and an end past it is cut to the last
    // offset. Both 150..0 and 150..5000 therefore ask for bytes up to 999, which this record
    // lacks. Negative starts and reversed ranges are refused.
    for (const Case& c : std::vector<Case>{{150, 199, true}, {100, 150, true}, {50, 120, false}, {150, 0, false},
                                           {150, 5000, false}, {-1, 150, false}, {150, 120, false}}) {
        EXPECT_EQ(part.CanSatisfyRange(c.start, c.end), c.covered) << c.start << ".." << c.end;
    }
    // The record now holds the last 100 bytes, so the same open and oversized ends become
    // satisfiable.
    part.partialStart = 900;
    part.partialEnd = 999;
    EXPECT_TRUE(part.CanSatisfyRange(950, 0)) << "to the end of the resource";
    EXPECT_TRUE(part.CanSatisfyRange(950, 5000));
    part.length = 0;
    EXPECT_FALSE(part.CanSatisfyRange(950, 0)) << "no known end";

    // TryConvertRange rewrites its arguments in place: with length 10, an end of 0 or of 50
    // becomes 9, the last offset. Reversed ranges fail, and so does an unknown length, since there
    // is no end to convert to.
    DownloadCache::CacheFileInfo conv;
    conv.length = 10;
    std::int64_t s = 2, e = 0;
    EXPECT_TRUE(conv.TryConvertRange(s, e));
    EXPECT_EQ(e, 9);
    s = 2, e = 50;
    EXPECT_TRUE(conv.TryConvertRange(s, e));
    EXPECT_EQ(e, 9);
    s = 5, e = 3;
    EXPECT_FALSE(conv.TryConvertRange(s, e));
    conv.length = 0;
    s = 0, e = 0;
    EXPECT_FALSE(conv.TryConvertRange(s, e));
}

TEST_F(DownloadCacheTest, MetadataSurvivesARestartInEitherForm) {
    // The same round trip runs in plain and in enciphered form, in separate folders so that
    // neither run finds the other's files.
    for (bool encrypted : {false, true}) {
        const std::string name = encrypted ? "meta-enc" : "meta";
        {
            // This cache lives in an inner block and is gone before the second one is built, so
            // whatever the second knows must have come from disk.
            DownloadCache cache(name, false, -1, encrypted);
            auto response = Make({{"Cache-Control", "max-age=600"},
                                  {"ETag", "\"abc\""},
                                  {"Last-Modified", "Wed, 01 Jan 2025 00:00:00 GMT"},
                                  {"Content-Type", "text/plain"}});
            // The address asked for and the one that finally answered differ, as after a redirect;
            // the record has to keep them apart.
            response.uri = "http://x/final";
            ASSERT_TRUE(cache.TryStoreCacheInfo(response, "http://x/asked", "doc"));
            Persist::WriteAllText(cache.GetPath("doc"), "body", encrypted);
            const std::string meta = ReadFile(cache.cachePath() + "doc.info");
            if (encrypted) {
                EXPECT_EQ(meta.find("etag"), std::string::npos) << "the metadata file is enciphered";
            } else {
                // Compares the whole text, which fixes the order of the fields and that an entry
                // for a whole resource writes no range fields. Changing the format means changing
                // this expectation.
                EXPECT_EQ(meta, "{\"uri\":\"http://x/asked\",\"responseUri\":\"http://x/final\",\"contentType\":\"text/plain\","
                                "\"expires\":\"" + QuibixHttp::DateString(now() + 600 * kSec) +
                                    "\",\"etag\":\"\\\"abc\\\"\",\"lastModified\":\"Wed, 01 Jan 2025 00:00:00 GMT\","
                                    "\"length\":42}");
            }
        }
        DownloadCache again(name, false, -1, encrypted);
        ASSERT_EQ(again.FileNames(), std::vector<std::string>{"doc"});
        auto info = *again.GetFileInfo("doc", false);
        EXPECT_EQ(info.uri, "http://x/asked");
        EXPECT_EQ(info.responseUri, "http://x/final");
        EXPECT_EQ(info.contentType, "text/plain");
        EXPECT_TRUE(info.bExpires);
        EXPECT_EQ(info.expiry(), now() + 600 * kSec);
        EXPECT_EQ(info.etag, "\"abc\"");
        EXPECT_EQ(info.lastModified, "Wed, 01 Jan 2025 00:00:00 GMT");
        EXPECT_EQ(info.length, 42);
    }
}

TEST_F(DownloadCacheTest, MetadataReadingIsTolerant) {
    const std::string folder = t.dataPath() + "/tolerant/";
    fs::create_directories(folder);
    // Creates an entry as a previous run might have left it; an empty meta argument leaves out the
    // ".info" file altogether.
    auto put = [&](const std::string& name, const std::string& meta) {
        std::ofstream(folder + name + ".data") << "x";
        if (!meta.empty()) std::ofstream(folder + name + ".info") << meta;
    };
    put("bare", "");
    put("broken", "{not json");
    // The expiry is a number here instead of a date text. Divided by 10 it is microseconds since
    // 1601, and less the 11644473600 seconds between 1601 and 1970 it gives 1735689600 seconds.
    // The length is 2^32 + 1, of which the low 32 bits are 1.
    put("filetime", "{\"expires\":133801632000000000,\"uri\":7,\"length\":4294967297}");
    put("never", "{\"uri\":\"u\"}");
    std::ofstream(folder + "stray.tmp") << "ignored";
    // Constructed after the files are in place, because the existing entries are picked up at
    // construction. Files with another ending, such as "stray.tmp", do not become entries.
    DownloadCache cache("tolerant", false, -1, false);
    EXPECT_EQ(cache.FileNames(), (std::vector<std::string>{"bare", "broken", "filetime", "never"}));
    EXPECT_FALSE(cache.GetFileInfo("bare", false)->bExpires) << "without metadata: never expires";
    EXPECT_FALSE(cache.GetFileInfo("broken", false)->HasExpired());
    auto ft = *cache.GetFileInfo("filetime", false);
    EXPECT_TRUE(ft.bExpires);
    EXPECT_EQ(ft.expiry(), 1'735'689'600'000'000LL) << "a file time: 100 ns since 1601";
    EXPECT_EQ(ft.uri, "") << "a non-text value gives none";
    EXPECT_EQ(ft.length, 1) << "low 32 bits";
}

TEST_F(DownloadCacheTest, ARecordFileLargerThan64KiBIsReadAsNone) {
    const std::string folder = t.dataPath() + "/bounded/";
    fs::create_directories(folder);
    // Blanks after the object keep the JSON valid while pushing the file over the limit, so size
    // is the sole difference between "big" and "fits".
    const std::string pad(DownloadCache::CacheFileInfo::kMaxFileBytes, ' ');
    std::ofstream(folder + "big.data") << "x";
    std::ofstream(folder + "big.info") << "{\"uri\":\"u\",\"etag\":\"e\"}" << pad;
    std::ofstream(folder + "fits.data") << "x";
    std::ofstream(folder + "fits.info") << "{\"uri\":\"u\",\"etag\":\"e\"}";
    DownloadCache cache("bounded", false, -1, false);
    // The entry itself survives; its metadata reads as if there were none.
    EXPECT_EQ(cache.GetFileInfo("big", false)->etag, "");
    EXPECT_EQ(cache.GetFileInfo("fits", false)->etag, "e");
}

TEST_F(DownloadCacheTest, EntryNamesAreTheMd5OfTheAddress) {
    // The address contains a blank and a two-byte UTF-8 character, so the expected value also
    // fixes the exact bytes that go into the hash.
    EXPECT_EQ(DownloadCache::GetHashFromUri("https://example.com/a b?x=\xc3\xa9"), "b2d5048490fce49279bcd53171ca3a1c");
    DownloadCache a("one", false, -1, false), b("two", true, 5, true);
    ASSERT_TRUE(a.TryStoreCacheInfo(Make({{"Cache-Control", "max-age=60"}}), "http://x/y",
                                    DownloadCache::GetHashFromUri("http://x/y")));
    // With true as second argument the text is taken as an address and hashed first; with false it
    // is the entry name itself.
    EXPECT_TRUE(a.GetFileInfo("http://x/y", true));
    EXPECT_EQ(a.GetPath(DownloadCache::GetHashFromUri("http://x/y")),
              t.dataPath() + "/one/" + DownloadCache::GetHashFromUri("http://x/y") + ".data");
    EXPECT_EQ(b.cachePath(), t.cachePath() + "/two/");
}

TEST_F(DownloadCacheTest, ABoundedCacheEvictsTheEntryUsedLongestAgoAlsoAfterARestart) {
    std::vector<std::string> removed;
    {
        DownloadCache cache("lru", false, 2, false);
        AddEntry(cache, "a");
        t.AdvanceUtc(3600);
        AddEntry(cache, "b");
        t.AdvanceUtc(3600);
        cache.SetFileUsed("a");  // now b is the one used longest ago
    }
    // The order of use must be recovered from the files: a was last used at 7200 seconds and b at
    // 3600, counted from the first entry.
    DownloadCache cache("lru", false, 2, false);
    cache.onRemoveFile = [&](const std::string& path) { removed.push_back(path); };
    ASSERT_EQ(cache.FileCount(), 2);
    // The capacity of 2 is already reached, so a third entry pushes out b, even though b was
    // created after a.
    AddEntry(cache, "c");
    EXPECT_EQ(cache.FileNames(), (std::vector<std::string>{"a", "c"}));
    // The callback reports the path of the data file, once per entry; the ".info" file disappears
    // without a report of its own.
    EXPECT_EQ(removed, std::vector<std::string>{cache.GetPath("b")});
    EXPECT_FALSE(fs::exists(cache.GetPath("b")));
    EXPECT_FALSE(fs::exists(cache.cachePath() + "b.info"));

    // Access times set from outside decide the order at the next start.
    SetAccessTime(cache.GetPath("a"), now() - 7200 * kSec);
    // Now a was used two hours ago and c one hour ago, so adding d to a full cache has to remove
    // a.
    SetAccessTime(cache.GetPath("c"), now() - 3600 * kSec);
    DownloadCache restarted("lru", false, 2, false);
    AddEntry(restarted, "d");
    EXPECT_EQ(restarted.FileNames(), (std::vector<std::string>{"c", "d"}));

    // The folder holds two entries and the new capacity is one, so the constructor itself has to
    // evict.
    DownloadCache shrunk("lru", false, 1, false);
    EXPECT_EQ(shrunk.FileCount(), 1) << "trimmed to capacity at construction";
}

// ---- Requests ------------------------------------------------------------------------------------

namespace {

// Adds a server and an unbounded, unencrypted cache. The cache is created after the base SetUp
// because its folder lies below the test's own data path.
struct CacheFetchTest : DownloadCacheTest {
    http_test::LoopbackServer server;
    std::unique_ptr<DownloadCache> cache;
    void SetUp() override {
        DownloadCacheTest::SetUp();
        cache = std::make_unique<DownloadCache>("fetch", false, -1, false);
    }
    void TearDown() override {
        server.Stop();
        DownloadCacheTest::TearDown();
    }
    // Waits for one text fetch and returns what was delivered. The flag is needed because none is
    // a valid answer, for instance when there is neither network nor a cached copy.
    std::optional<std::string> Text(const std::string& uri) {
        std::optional<std::string> result;
        bool called = false;
        cache->FetchText(uri, [&](std::optional<std::string> text) {
            result = std::move(text);
            called = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return called; })) << uri;
        return result;
    }
};

}  // namespace

TEST_F(CacheFetchTest, TwoFetchesOfOneAddressInAFrameMakeOneRequest) {
    server.On("/a", [](const HttpRequest&) { return HttpReply::Text("alpha").With("Cache-Control", "max-age=60"); });
    server.Start();
    std::vector<std::optional<std::string>> got;
    cache->FetchText(server.url("/a"), [&](std::optional<std::string> s) { got.push_back(s); });
    // The first request is still under way, so this caller joins it; both callbacks are served by
    // the same download.
    cache->FetchText(server.url("/a"), [&](std::optional<std::string> s) { got.push_back(s); });
    EXPECT_EQ(cache->PendingFetchCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0], "alpha");
    EXPECT_EQ(got[1], "alpha");
    EXPECT_EQ(server.Hits("/a"), 1);
    EXPECT_EQ(ReadFile(cache->GetPath(DownloadCache::GetHashFromUri(server.url("/a")))), "alpha");

    // Fresh now: the request step answers inside the call, the reader in a later frame.
    bool inside = false;
    // A null request together with useCached set to true tells the caller to read the stored entry
    // instead of waiting for a transfer.
    cache->FetchToCache(DownloadCache::GetHashFromUri(server.url("/a")), server.url("/a"), 0, 0,
                        [&](std::shared_ptr<QuibixHttp> http, bool useCached) { inside = !http && useCached; });
    EXPECT_TRUE(inside);
    std::optional<std::string> later;
    cache->FetchText(server.url("/a"), [&](std::optional<std::string> s) { later = s; });
    // Even for a fresh entry FetchText delivers later, so callers may rely on their own code after
    // the call running first.
    EXPECT_FALSE(later);
    ASSERT_TRUE(PumpUntil([&] { return later.has_value(); }));
    EXPECT_EQ(later, "alpha");
    EXPECT_EQ(server.Hits("/a"), 1) << "a fresh entry costs no network";
}

TEST_F(CacheFetchTest, AStaleEntryIsRevalidatedAndA304DeliversTheCachedText) {
    // The 304 carries neither validators nor a body, just a new max-age, so the text and both
    // validators checked below have to come from the stored entry.
    server.On("/e", [](const HttpRequest& req) {
        if (req.Header("If-None-Match") == "\"v1\"") {
            HttpReply r;
            r.status = 304;
            return r.With("Cache-Control", "max-age=120");
        }
        return HttpReply::Text("cached body")
            .With("Cache-Control", "max-age=60")
            .With("ETag", "\"v1\"")
            .With("Last-Modified", "Wed, 01 Jan 2025 00:00:00 GMT");
    });
    server.Start();
    const std::string uri = server.url("/e");
    EXPECT_EQ(Text(uri), "cached body");
    // One second past the 60 of max-age, which makes the entry stale and forces a request.
    t.AdvanceUtc(61);
    EXPECT_EQ(Text(uri), "cached body");
    // Must be an ASSERT, since the second received request is indexed next.
    ASSERT_EQ(server.Hits("/e"), 2);
    const auto second = server.Received("/e")[1];
    EXPECT_EQ(second.Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(second.Header("If-Modified-Since"), "Wed, 01 Jan 2025 00:00:00 GMT");
    auto info = *cache->GetFileInfo(uri, true);
    // The margin tells the two ages apart: 120 seconds from the 304 pass the check, the original
    // 60 would not.
    EXPECT_GT(info.expiry(), now() + 100 * kSec) << "the 304's max-age renews the expiry";
    EXPECT_EQ(info.etag, "\"v1\"");
    EXPECT_EQ(info.lastModified, "Wed, 01 Jan 2025 00:00:00 GMT") << "a 304 keeps the validators";

    // Without network the stale copy is still delivered.
    t.AdvanceUtc(200);
    // 200 seconds exceed the renewed 120, so the entry is stale again and the cache has to try the
    // stopped server before falling back.
    server.Stop();
    EXPECT_EQ(Text(uri), "cached body");
    EXPECT_EQ(Text(http_test::ClosedUrl("/never")), std::nullopt) << "nothing cached, nothing delivered";
}

TEST_F(CacheFetchTest, ATextServedAsBinaryIsStoredAndReadBackAsText) {
    server.On("/bin", [](const HttpRequest&) { return HttpReply::Text("looks like text", "application/octet-stream").With("Cache-Control", "max-age=60"); });
    server.On("/nostore", [](const HttpRequest&) { return HttpReply::Text("volatile").With("Cache-Control", "no-store"); });
    server.Start();
    // The first answer is none because of the binary content type, but the download is stored all
    // the same, so the second call reads the entry without another request.
    EXPECT_EQ(Text(server.url("/bin")), std::nullopt) << "the download itself carries bytes, not text";
    EXPECT_EQ(Text(server.url("/bin")), "looks like text") << "the cache converts as asked";
    EXPECT_EQ(server.Hits("/bin"), 1);
    EXPECT_EQ(Text(server.url("/nostore")), "volatile") << "delivered although not stored";
    EXPECT_FALSE(cache->GetFileInfo(server.url("/nostore"), true));
}

TEST_F(CacheFetchTest, RangesFetchPartialEntriesAndReadFromThem) {
    // The answer is the same for any request: bytes 2 to 5 of a resource of 10, so the entry
    // created from it is partial.
    server.On("/r", [](const HttpRequest& req) {
        auto r = HttpReply::Text("2345", "application/octet-stream").With("Cache-Control", "max-age=60");
        r.status = 206;
        return r.With("Content-Range", "bytes 2-5/10");
    });
    server.Start();
    const std::string uri = server.url("/r");
    std::optional<DownloadCache::Bytes> bytes;
    bool called = false;
    // Without an explicit name the entry is filed under the hash of the address, which is how
    // FetchCachedText finds it further down.
    cache->FetchBytes(std::nullopt, uri, 2, 5, [&](std::optional<DownloadCache::Bytes> b) { bytes = b, called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "2345");
    EXPECT_EQ(server.Received("/r").at(0).Header("Range"), "bytes=2-5");

    called = false;
    // Bytes 3 to 4 lie within the stored 2 to 5. Subtracting the start 2 gives file offsets 1 to
    // 2, which in "2345" are "34".
    cache->FetchBytes(std::nullopt, uri, 3, 4, [&](std::optional<DownloadCache::Bytes> b) { bytes = b, called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "34") << "read at offsets relative to the first byte held";
    EXPECT_EQ(server.Hits("/r"), 1);

    // Starts with a value so that an empty result proves the callback really delivered none.
    std::optional<std::string> text = "unset";
    called = false;
    cache->FetchCachedText(DownloadCache::GetHashFromUri(uri), [&](std::optional<std::string> s) { text = s, called = true; });
    EXPECT_TRUE(called) << "answered at once";
    EXPECT_FALSE(text) << "a partial entry does not cover the whole resource";
}

TEST_F(CacheFetchTest, PackagedResourcesBypassTheCache) {
    std::optional<std::string> text;
    bool called = false;
    cache->FetchText("res:ResourceRoot", [&](std::optional<std::string> s) { text = s, called = true; });
    EXPECT_FALSE(called) << "never inside the call";
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_TRUE(text && !text->empty());
    called = false;
    // Starts as a real sprite, so the null seen afterwards must have come from the callback for
    // the missing image.
    std::shared_ptr<platform::Sprite> sprite = std::make_shared<platform::Sprite>();
    cache->FetchSprite("res:No/Such/Image", [&](std::shared_ptr<platform::Sprite> s) { sprite = s, called = true; });
    ASSERT_TRUE(PumpUntil([&] { return called; }));
    EXPECT_FALSE(sprite);
    // Neither the resource that was found nor the one that was missing may leave an entry behind.
    EXPECT_EQ(cache->FileCount(), 0);
}

TEST_F(CacheFetchTest, ASpriteStillInUseIsDecodedOnce) {
    // A size of 3 by 2 makes swapped width and height visible in the checks on the sprite.
    platform::Texture2D source(3, 2);
    const auto png = source.EncodeToPNG();
    server.On("/img", [&](const HttpRequest&) {
        return HttpReply::Text(std::string(png.begin(), png.end()), "image/png").With("Cache-Control", "max-age=60");
    });
    server.Start();
    std::shared_ptr<platform::Sprite> first, second;
    cache->FetchSprite(server.url("/img"), [&](std::shared_ptr<platform::Sprite> s) { first = s; });
    ASSERT_TRUE(PumpUntil([&] { return first != nullptr; }));
    EXPECT_EQ(first->rect().width, 3);
    EXPECT_EQ(first->rect().height, 2);
    EXPECT_EQ(first->normalizedPivot().x, 0);
    EXPECT_EQ(first->normalizedPivot().y, 0);
    EXPECT_EQ(first->texture()->wrapMode, platform::TextureWrapMode::Clamp);
    // Holding on to first keeps its texture alive. No pumping happens here, so second must be set
    // by the time the call returns.
    cache->FetchSprite(server.url("/img"), [&](std::shared_ptr<platform::Sprite> s) { second = s; });
    ASSERT_TRUE(second) << "a live texture answers inside the call";
    // Compares the textures rather than the sprites: what has to be shared is the decoded image.
    EXPECT_EQ(second->texture(), first->texture());
    EXPECT_EQ(server.Hits("/img"), 1);
}

TEST_F(CacheFetchTest, ARequestWhoseDeliveryDiedWithTheApplicationObjectIsReplaced) {
    server.On("/a", [](const HttpRequest&) { return HttpReply::Text("alpha").With("Cache-Control", "max-age=60"); });
    server.Start();
    std::vector<std::optional<std::string>> first, second;
    cache->FetchText(server.url("/a"), [&](std::optional<std::string> s) { first.push_back(s); });
    Settle();
    // The request has been started by now, but the routines that would hand its result over are
    // destroyed along with this object.
    t->DestroyImmediate(&global->sceneObject());  // its routines go with it: no delivery
    // A new Global has to exist before the next fetch, as deliveries run on it.
    global = t->CreateObject("Global")->AddComponent<Global>();
    t.Step();
    cache->FetchText(server.url("/a"), [&](std::optional<std::string> s) { second.push_back(s); });
    // By the time the second fetch has returned, the caller of the dead request has been answered,
    // so it is not left waiting for ever.
    EXPECT_EQ(first, std::vector<std::optional<std::string>>{std::nullopt}) << "the stranded caller hears none";
    ASSERT_TRUE(PumpUntil([&] { return !second.empty(); }));
    EXPECT_EQ(second[0], "alpha");
    // The second fetch sent a request of its own instead of joining the one that could no longer
    // deliver.
    EXPECT_EQ(server.Hits("/a"), 2);
    // The first caller must not be called again when the replacement succeeds.
    EXPECT_EQ(first.size(), 1u);
}
