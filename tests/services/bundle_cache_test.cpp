/*
 * Tests a cache that downloads a list of files, verifies them and stores each one under its MD5
 * digest. The usual path is SetConfig with a JSON list and a base address, Scan to compare the
 * folder with the list, then DownloadAll, whose callback reports success or failure. Alternatively
 * a pack holding all items back to back fills the folder without the network. Requests make
 * progress only while frames are pumped, so tests wait with PumpUntil and Frame. A local server
 * supplies the files, and some tests write files into the folder themselves.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <fstream>

#include "foundation/persist.h"
#include "platform/resources/resources.h"
#include "services/bundle_cache.h"
#include "services/online_test_support.h"
#include "support/test_server.h"

namespace fs = std::filesystem;

namespace {

// Item i starts 7 letters further along the alphabet than the item before: item 0 with "a", item 1
// with "h", item 2 with "o". Items of equal size in a list therefore have different bytes and
// different digests.
std::string Content(int i, int size) {
    std::string s(static_cast<std::size_t>(size), 'a');
    for (int k = 0; k < size; ++k) s[static_cast<std::size_t>(k)] = static_cast<char>('a' + (i * 7 + k) % 26);
    return s;
}
std::string Md5Of(const std::string& s) {
    return BundleCache::CalcMD5String({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

struct BundleCacheTest : OnlineTest {
    test_support::TestServer server;
    std::vector<std::string> contents;
    std::unique_ptr<BundleCache> cache;

    // `count` items of `size` bytes, served at /bundles/<name>; `served` replaces what the server
    // sends for some of them.
    std::string List(int count, int size, std::map<int, std::string> served = {}) {
        std::string items;
        for (int i = 0; i < count; ++i) {
            contents.push_back(Content(i, size));
            std::string name = "b" + std::to_string(i);
            // Only the body sent changes here. Size and digest in the list still describe the
            // original content, so a replaced body fails verification.
            auto body = served.count(i) ? served[i] : contents.back();
            server.Get("/bundles/" + name, test_support::TestServer::Text(body, "application/octet-stream"));
            if (i) items += ",";
            items += R"({"name":")" + name + R"(","size":)" + std::to_string(size) + R"(,"md5":")" +
                     Md5Of(contents.back()) + R"(","crc":7})";
        }
        return R"({"items":[)" + items + "]}";
    }
    void SetUp() override {
        OnlineTest::SetUp();
        // The base fixture has to be set up first, as the cache folder lies in its engine's cache
        // path.
        cache = BundleCache::InFolder(t.cachePath() + "/bundles");
    }
    void TearDown() override {
        // Torn down in reverse: the cache goes while the server and the engine still exist.
        cache.reset();
        server.Stop();
        OnlineTest::TearDown();
    }
    std::string Base() const { return server.url("/bundles/"); }
    // Cuts the base address off each active request, leaving the item names in the order the cache
    // holds them.
    std::vector<std::string> InFlight() const {
        std::vector<std::string> names;
        for (const auto& r : cache->currentReq()) names.push_back(r->request.uri.substr(Base().size()));
        return names;
    }
};

}  // namespace

TEST_F(BundleCacheTest, DownloadsTheListAndKeepsEachFileUnderItsDigest) {
    auto list = List(3, 100);
    server.Start();
    ASSERT_EQ(cache->SetConfig(list, Base()), std::nullopt);
    cache->Scan();
    EXPECT_FALSE(cache->IsReady());
    // Nothing is on disk yet, so all three items of 100 bytes count.
    EXPECT_EQ(cache->GetRemainingDownloadSize(), 300);
    int calls = 0;
    bool result = false;
    cache->DownloadAll([&](bool ok) { ++calls, result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return calls > 0; }));
    // One frame more than needed, so that a second callback would show up in the count.
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_TRUE(cache->IsReady());
    EXPECT_EQ(cache->GetRemainingDownloadSize(), 0);
    EXPECT_EQ(cache->GetFilePath("b1"), t.cachePath() + "/bundles/" + Md5Of(contents[1]));
    auto data = cache->LoadDataSync("b1");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), contents[1]);
    EXPECT_THROW(cache->GetFilePath("nope"), std::out_of_range);

    // A new cache over the same folder finds the files by length, without a download.
    auto again = BundleCache::InFolder(cache->cachePath());
    ASSERT_EQ(again->SetConfig(list, Base()), std::nullopt);
    again->Scan();
    EXPECT_TRUE(again->IsReady());
    int before = static_cast<int>(server.All().size());
    again->DownloadAll([&](bool) { ++calls; });
    Frame();
    EXPECT_EQ(static_cast<int>(server.All().size()), before) << "nothing missing starts nothing";
    EXPECT_EQ(calls, 1) << "and never calls back";
}

TEST_F(BundleCacheTest, SixAtOnceAtSpreadPositionsThenEachContinuesAfterItsOwn) {
    auto list = List(12, 40);
    server.Start();
    ASSERT_EQ(cache->SetConfig(list, Base()), std::nullopt);
    std::optional<bool> result;
    cache->DownloadAll([&](bool ok) { result = ok; });
    // Six requests share twelve items, so their starting positions lie two apart: 0, 2, 4 and so
    // on.
    EXPECT_EQ(InFlight(), (std::vector<std::string>{"b0", "b2", "b4", "b6", "b8", "b10"}));
    Frame();
    auto next = InFlight();
    // The order in which answers arrive is not fixed, so the names are sorted. As text, b11 comes
    // before b3.
    std::sort(next.begin(), next.end());
    EXPECT_EQ(next, (std::vector<std::string>{"b1", "b11", "b3", "b5", "b7", "b9"}));
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    // One request per item: no request runs on into items that another one has taken.
    EXPECT_EQ(server.All().size(), 12u);
}

TEST_F(BundleCacheTest, ADigestFailureIsNotStoredAndEndsTheBatchOnce) {
    // The replacement for b1 has the right length of 50 bytes but other letters, so only the
    // digest can expose it. The one for b2 is a byte short.
    std::string wrong = Content(99, 50);
    auto list = List(4, 50, {{1, wrong}, {2, Content(2, 49)}});
    server.Start();
    ASSERT_EQ(cache->SetConfig(list, Base()), std::nullopt);
    int calls = 0;
    // Starts as the opposite of the expected result, so the false must come from the callback.
    bool result = true;
    cache->DownloadAll([&](bool ok) { ++calls, result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return cache->currentReq().empty(); }));
    Frame();
    // Two items fail, yet the batch reports its failure a single time.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_FALSE(fs::exists(cache->GetFilePath("b1"))) << "another digest";
    EXPECT_FALSE(fs::exists(cache->GetFilePath("b2"))) << "a short answer";
    EXPECT_TRUE(fs::exists(cache->GetFilePath("b0"))) << "requests in flight still store their files";
    EXPECT_FALSE(cache->IsReady());
    // Four items fit within the six parallel requests, so all of them were under way before the
    // first failure.
    EXPECT_EQ(server.All().size(), 4u) << "no new request after the failure";
}

TEST_F(BundleCacheTest, ScanDeletesWrongLengthsAndCleanRemovesStrangers) {
    auto list = List(2, 30);
    ASSERT_EQ(cache->SetConfig(list, Base()), std::nullopt);
    // The files below are written by hand, and an output stream does not create missing folders.
    ASSERT_TRUE(cache->EnsureDirectory());
    std::ofstream(cache->GetFilePath("b0")) << contents[0];
    std::ofstream(cache->GetFilePath("b1")) << "short";
    // The name is appended directly because cachePath() ends with a separator, although SetUp
    // passed the folder without one.
    std::ofstream(cache->cachePath() + "leftover") << "x";
    cache->Scan();
    EXPECT_TRUE(cache->items()[0].exists);
    EXPECT_FALSE(cache->items()[1].exists);
    EXPECT_FALSE(fs::exists(cache->GetFilePath("b1")));
    // The 5-byte b1 was deleted by the scan and counts again with its full 30 bytes; b0 has the
    // listed length and is kept.
    EXPECT_EQ(cache->GetRemainingDownloadSize(), 30);
    ASSERT_TRUE(cache->unused());
    EXPECT_EQ(*cache->unused(), std::vector<std::string>{"leftover"});
    cache->Clean();
    EXPECT_FALSE(fs::exists(cache->cachePath() + "leftover"));
    // The list of strangers is filled by Scan and is gone after Clean.
    EXPECT_FALSE(cache->unused());
}

TEST_F(BundleCacheTest, AFaultyListIsRefusedWithNoItems) {
    // A valid ending for an item, so that the entries using it fail for the one fault they show.
    const std::string good = R"("md5":"0123456789abcdef0123456789abcdef","crc":1)";
    // The faults are wrong JSON types, bad sizes, malformed digests, a fractional crc, a repeated
    // name and a missing name. The digest becomes a file name in the cache folder, so only 32
    // lowercase hex digits are accepted, and a path is not. The size 4294967295 is refused because
    // its low 32 bits, read as signed, are -1.
    const std::vector<std::string> bad = {
        "[1,2]",
        R"({"items":{}})",
        R"({"items":[3]})",
        R"({"items":[{"name":"a","size":"10",)" + good + "}]}",
        R"({"items":[{"name":"a","size":-1,)" + good + "}]}",
        R"({"items":[{"name":"a","size":4294967295,)" + good + "}]}",
        R"({"items":[{"name":"a","size":1,"md5":"0123456789ABCDEF0123456789ABCDEF","crc":1}]})",
        R"({"items":[{"name":"a","size":1,"md5":"../../../../etc/passwd","crc":1}]})",
        R"({"items":[{"name":"a","size":1,"md5":"0123456789abcdef","crc":1}]})",
        R"({"items":[{"name":"a","size":1,"md5":"0123456789abcdef0123456789abcdef","crc":1.5}]})",
        R"({"items":[{"name":"a","size":1,)" + good + R"(},{"name":"a","size":1,)" + good + "}]}",
        R"({"items":[{"size":1,)" + good + "}]}",
    };
    for (const auto& text : bad) {
        EXPECT_NE(cache->SetConfig(text, "http://x/"), std::nullopt) << text;
        EXPECT_TRUE(cache->items().empty()) << text;
        EXPECT_EQ(cache->GetRemainingDownloadSize(), 0) << text;
    }
    // 4294967306 is 2^32 + 10, which leaves 10. The list's own src takes precedence over the
    // address passed in, and an item without a source uses its name.
    ASSERT_EQ(cache->SetConfig(R"({"src":"http://y/","items":[{"name":"a","size":4294967306,)" + good + "}]}", "http://x/"),
              std::nullopt);
    EXPECT_EQ(cache->items()[0].size, 10) << "the low 32 bits";
    EXPECT_EQ(cache->items()[0].source, "a");
    EXPECT_EQ(cache->sourceUri(), "http://y/");
    // An empty object is accepted as a list without items and replaces the previous one.
    ASSERT_EQ(cache->SetConfig("{}", "http://x/"), std::nullopt);
    EXPECT_FALSE(cache->IsReady()) << "no items is never ready";
}

TEST_F(BundleCacheTest, APackFillsTheFolderUnlessItIsShorterThanItsSizes) {
    auto list = List(3, 20);
    ASSERT_EQ(cache->SetConfig(list, Base()), std::nullopt);
    // A pack has no index: the items follow each other in list order and are cut apart by their
    // sizes. With three items of 20 bytes, b2 takes bytes 40 to 59.
    std::string pack = contents[0] + contents[1] + contents[2];
    // 59 of the 60 bytes needed. The total is checked first, so not even b0, which is complete,
    // gets written.
    auto shortPack = BundleCache::Bytes(pack.begin(), pack.end() - 1);
    cache->PopulateFromPackDataAsync(shortPack)->Wait();
    EXPECT_FALSE(cache->lastPopulateSucceeded());
    EXPECT_FALSE(fs::exists(cache->GetFilePath("b0"))) << "refused before anything is written";

    cache->PopulateFromPackDataAsync(BundleCache::Bytes(pack.begin(), pack.end()))->Wait();
    EXPECT_TRUE(cache->lastPopulateSucceeded());
    EXPECT_FALSE(cache->IsReady()) << "population marks nothing";
    // Only the scan marks the items as present, so it has to follow a population before IsReady
    // can be true.
    cache->Scan();
    EXPECT_TRUE(cache->IsReady());
    auto data = cache->LoadDataSync("b2");
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), contents[2]);
}

TEST_F(BundleCacheTest, APauseAbortsTheDownloadsAndReportsFalseOnceAfterTheLast) {
    // The server holds every answer until the test lets go, so the pause meets them in flight.
    std::mutex mutex;
    // The answers are held on the server's threads, so the flag is read and set only under the
    // mutex.
    std::condition_variable released;
    bool open = false;
    std::string items;
    for (int i = 0; i < 3; ++i) {
        contents.push_back(Content(i, 10));
        std::string name = "b" + std::to_string(i);
        // The body is captured by value because contents may move its strings while it grows in
        // this loop.
        server.Get("/bundles/" + name, [&, body = contents.back()](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            // The limit of 10 s keeps a handler from waiting forever if the test ends before it
            // opens the gate.
            released.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
            res.set_content(body, "application/octet-stream");
        });
        items += std::string(i ? "," : "") + R"({"name":")" + name + R"(","size":10,"md5":")" + Md5Of(contents.back()) +
                 R"(","crc":0})";
    }
    server.Start();
    ASSERT_EQ(cache->SetConfig(R"({"items":[)" + items + "]}", Base()), std::nullopt);
    int calls = 0;
    bool result = true;
    cache->DownloadAll([&](bool ok) { ++calls, result = ok; });
    // Three items are fewer than the six parallel requests, so all of them are in flight at the
    // pause.
    ASSERT_EQ(cache->currentReq().size(), 3u);
    cache->PauseDownload();
    // The gate is still closed here, so the requests must end by being aborted and not by being
    // answered.
    ASSERT_TRUE(PumpUntil([&] { return cache->currentReq().empty(); }));
    {
        std::lock_guard lock(mutex);
        open = true;
    }
    released.notify_all();
    Frame();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_FALSE(cache->IsReady());
}

TEST_F(BundleCacheTest, APackagedPackPopulatesTheFolder) {
    // A one-item list whose pack is the packaged default loading picture.
    auto picture = platform::Resources::LoadBytes("Common/DefaultLoadingScreen.jpg");
    ASSERT_TRUE(picture);
    // With a single item the pack and the item are the same bytes, so the picture's own size and
    // digest describe it.
    const std::string md5 = BundleCache::CalcMD5String(*picture);
    ASSERT_EQ(cache->SetConfig(R"({"items":[{"name":"p","size":)" + std::to_string(picture->size()) + R"(,"md5":")" + md5 +
                                   R"(","crc":0}]})",
                               Base()),
              std::nullopt);
    // Population from the resources is a routine that advances with the frames, so it is pumped to
    // its end before the result is read.
    auto routine = platform::StartRoutine(*global, cache->PopulateFromResources("Common/DefaultLoadingScreen.jpg"));
    ASSERT_TRUE(PumpUntil([&] { return !routine.IsRunning(); }));
    EXPECT_TRUE(cache->lastPopulateSucceeded());
    cache->Scan();
    EXPECT_TRUE(cache->IsReady());

    // The previous population succeeded, so this also shows that a failed one resets the flag and
    // still lets the routine finish.
    auto missing = platform::StartRoutine(*global, cache->PopulateFromResources("Common/NoSuchPack"));
    ASSERT_TRUE(PumpUntil([&] { return !missing.IsRunning(); }));
    EXPECT_FALSE(cache->lastPopulateSucceeded()) << "no pack: nothing to write";
}
