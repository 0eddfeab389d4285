/*
 * Exercises the static Resources loaders against the test data folder: text, bytes, JSON, folder
 * listing, background reads, and an AssetCache filled through them. The ResourcesTest fixture
 * points the asset root at that folder and captures log lines, so a test can check both the answer
 * and what was logged. Direct loads answer an empty optional or a null pointer on failure, while
 * background ones hand back a request that completes during a later engine step. The root is
 * shared by the whole process, so it is set before each test and reset after it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/resources/resources.h"
#include "platform/testing/test_engine.h"
#include "resources_test_support.h"

using platform::Bytes;
using platform::LogCapture;
using platform::Resources;
using platform::testing::TestEngine;

namespace {

// Members are built in order, so the root is set and the components are registered before the log
// capture starts.
class ResourcesTest : public ::testing::Test {
protected:
    restest::TestAssets assets;
    LogCapture log;
};

}  // namespace

TEST_F(ResourcesTest, FindsAResourceByPathWithoutExtensionOrByItsFileName) {
    auto en = Resources::LoadJson("Common/Translation/en");
    ASSERT_TRUE(en.has_value());
    EXPECT_EQ((*en)["hello"], "Hello");
    // Key order is the document's.
    EXPECT_EQ(en->begin().key(), "hello");

    auto text = Resources::LoadText("Common/Translation/en");
    ASSERT_TRUE(text.has_value());
    EXPECT_NE(text->find("Goodbye"), std::string::npos);

    auto jpg = Resources::LoadBytes("Texts/logo.jpg");
    ASSERT_TRUE(jpg.has_value());
    EXPECT_EQ(std::string(jpg->begin(), jpg->end()), "image bytes");
    EXPECT_TRUE(Resources::LoadBytes("Texts/logo").has_value());

    // Doubled and "." segments are the same path.
    EXPECT_TRUE(Resources::LoadText("Texts//./plain").has_value());
    // Lookups that succeed stay silent, including the path that needed normalising.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourcesTest, TextsLoseTheUtf8ByteOrderMarkButBytesKeepIt) {
    auto text = Resources::LoadText("Texts/bom");
    ASSERT_TRUE(text.has_value());
    // The two escaped bytes are one accented letter in UTF-8, so the text is 7 bytes long. The
    // second escape ends at 'l' because that is not a hex digit.
    EXPECT_EQ(*text, "h\xc3\xa9llo\n");

    auto bytes = Resources::LoadBytes("Texts/bom");
    ASSERT_TRUE(bytes.has_value());
    // The mark is three bytes long: 7 bytes of text come from a file of 10.
    EXPECT_EQ(bytes->size(), text->size() + 3);

    // A JSON data asset with a mark reads too.
    auto config = Resources::LoadJson("Data/config");
    ASSERT_TRUE(config.has_value());
    EXPECT_DOUBLE_EQ((*config)["speed"].get<double>(), 2.5);
    // is_number_integer is false for a number parsed as floating point, so this checks that whole
    // numbers keep their type.
    EXPECT_TRUE((*config)["list"][0].is_number_integer());
}

TEST_F(ResourcesTest, BytesAreReadExactly) {
    auto bytes = Resources::LoadBytes("Bytes/blob");
    ASSERT_TRUE(bytes.has_value());
    // The zero byte would cut the data short if it were handled as a C string, and 0xff and 0xfe
    // never occur in valid UTF-8. The outer parentheses keep the macro from splitting the braces
    // at their commas.
    EXPECT_EQ(*bytes, (Bytes{0x00, 0x01, 0x02, 0xff, 0xfe}));
}

TEST_F(ResourcesTest, PathsLeavingTheAssetFolderAreRefusedWithOneLine) {
    // "../resources_test" would otherwise find this very source file.
    const std::vector<std::string> refused = {"../resources_test", "Texts/../../resources_test", "..",
                                              "/etc/hostname", "Texts\\..\\..\\resources_test", "C:/x"};
    // The list mixes plain parent steps, backslash separators, an absolute path and a drive
    // letter. "Texts/../../resources_test" goes down one level and up two, so it ends one level
    // above the root even though it starts inside it.
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        log.Clear();
        EXPECT_FALSE(Resources::LoadText(path).has_value());
        EXPECT_FALSE(Resources::LoadBytes(path).has_value());
        EXPECT_FALSE(Resources::Exists(path));
        // One line for each of the three calls above. Exists logs a refused path too, although it
        // is silent about a path that is merely missing.
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_TRUE(log.Contains("refused path"));
    }
    // A name that merely contains dots is fine.
    EXPECT_TRUE(Resources::CheckPath("Texts/..hidden/a..b"));
}

TEST_F(ResourcesTest, MissingResourcesLogOneLineAndAnswerNothing) {
    EXPECT_FALSE(Resources::LoadText("Texts/none").has_value());
    EXPECT_FALSE(Resources::LoadBytes("Nowhere/none").has_value());
    EXPECT_FALSE(Resources::LoadJson("Texts/none").has_value());
    EXPECT_EQ(Resources::LoadTemplate("Templates/None"), nullptr);
    EXPECT_FALSE(Resources::LoadText("").has_value());
    // Five failing loads give five lines. LoadJson reports the absent file only, with no second
    // line about invalid JSON, and the empty path counts as one more failure.
    ASSERT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(log.lines()[0], "Resources: no resource at 'Texts/none'.");

    log.Clear();
    // Exists is a question, not a load, so a negative answer must not reach the log.
    EXPECT_FALSE(Resources::Exists("Texts/none"));
    EXPECT_TRUE(Resources::Exists("Texts/plain"));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ResourcesTest, MalformedJsonLogsOneLineAndAnswersNothing) {
    EXPECT_FALSE(Resources::LoadJson("Data/broken").has_value());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("'Data/broken' is not valid JSON"));
}

TEST_F(ResourcesTest, LoadsEveryAssetOfAFolderWithItsSubfolders) {
    auto entries = Resources::List("Folder");
    ASSERT_EQ(entries.size(), 3u);
    // The expected order matches a plain byte comparison of the paths: 'S' (0x53) comes before 'a'
    // (0x61), so the subfolder's entry is first.
    EXPECT_EQ(entries[0].path, "Folder/Sub/c");
    EXPECT_EQ(entries[0].name, "c");
    EXPECT_EQ(entries[1].path, "Folder/a");
    EXPECT_EQ(entries[2].path, "Folder/b");

    auto texts = Resources::LoadAllTexts("Folder");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].name, "a");
    EXPECT_EQ(texts[1].value, "a\n");

    // Only ".json" files are data assets.
    auto json = Resources::LoadAllJson("Folder");
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0].name, "b");
    EXPECT_EQ(json[0].value["b"], 1);

    EXPECT_TRUE(Resources::List("NoSuchFolder").empty());
    EXPECT_TRUE(log.Contains("no folder at 'NoSuchFolder'"));
    EXPECT_TRUE(Resources::List("../").empty());
}

TEST_F(ResourcesTest, RootFollowsSetRootThenTheEnvironmentThenTheBuild) {
    EXPECT_EQ(Resources::Root(), restest::DataDir());
    // An empty path drops the override, so Root() falls through to the environment variable.
    Resources::SetRoot({});
    const char* old = std::getenv("TR_ASSETS");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string saved = old ? old : "";
    setenv("TR_ASSETS", restest::DataDir().c_str(), 1);
    EXPECT_EQ(Resources::Root(), restest::DataDir());
    EXPECT_TRUE(Resources::LoadText("Texts/plain").has_value());
    unsetenv("TR_ASSETS");
    // Root() follows the variable without another SetRoot call, so its value must not be
    // remembered from an earlier lookup.
    EXPECT_EQ(Resources::Root(), std::filesystem::path(TR_ASSET_DIR));
    if (old) setenv("TR_ASSETS", saved.c_str(), 1);
}

// ---------------------------------------------------------------------------------------------
// Background reads

namespace {

// Carries the routine's results out to the test. resumedAt stays at -1 unless the routine gets
// past its wait.
class Waiter : public platform::Component {
public:
    std::shared_ptr<platform::ResourceRequest> request;
    std::int64_t resumedAt = -1;
    std::size_t size = 0;
};

// Starts the read, suspends until the request is done, then notes the frame and the size. self is
// a reference used after the suspension, so the component must still exist when the routine
// resumes.
platform::Routine WaitForBytes(Waiter& self) {
    self.request = Resources::LoadBytesAsync("Bytes/blob");
    co_await platform::WaitForOperation{self.request};
    self.resumedAt = platform::Time::frameCount();
    self.size = self.request->bytes().size();
}

}  // namespace

TEST_F(ResourcesTest, AsyncBytesCompleteOnTheMainThreadInALaterFrame) {
    TestEngine t;
    t.Step();
    auto request = Resources::LoadBytesAsync("Bytes/blob");
    auto missing = Resources::LoadBytesAsync("Bytes/none");
    int completions = 0;
    request->OnCompleted([&] { completions++; });
    // Completion shows only during a step, so this holds however quickly the file is read.
    EXPECT_FALSE(request->isDone());
    EXPECT_FALSE(missing->isDone());

    t.Step();
    // One step has to finish both reads. A missing file also ends as done, with found() false, so
    // that whoever waits for it is not left waiting.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->found());
    EXPECT_EQ(request->bytes(), (Bytes{0x00, 0x01, 0x02, 0xff, 0xfe}));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->found());
    EXPECT_TRUE(log.Contains("no resource at 'Bytes/none'"));

    // A callback added after completion runs at once.
    request->OnCompleted([&] { completions++; });
    EXPECT_EQ(completions, 2);

    auto text = Resources::LoadBytesAsync("Texts/bom");
    t.Step();
    // text() drops the byte order mark just as LoadText does.
    EXPECT_EQ(text->text(), "h\xc3\xa9llo\n");
}

TEST_F(ResourcesTest, ARoutineWaitsForABackgroundRead) {
    TestEngine t;
    auto* waiter = t->CreateObject("w")->AddComponent<Waiter>();
    t.Step();
    std::int64_t started = platform::Time::frameCount();
    platform::StartRoutine(*waiter, WaitForBytes(*waiter));
    t.Step(3);
    EXPECT_EQ(waiter->size, 5u);
    // Strictly greater: resuming in the frame that started the read would fail here.
    EXPECT_GT(waiter->resumedAt, started);
}

TEST_F(ResourcesTest, AnAssetCacheSharesLoadsUntilTheTemplateCacheIsDropped) {
    platform::AssetCache<std::string> cache;
    int loads = 0;
    // Counts its calls, so the test can tell a cached answer from a new load. Null reports a
    // failure to the cache.
    auto load = [&](std::string_view path) -> std::shared_ptr<std::string> {
        ++loads;
        auto text = Resources::LoadText(path);
        return text ? std::make_shared<std::string>(*text) : nullptr;
    };
    auto first = cache.Get("Texts/plain", load);
    ASSERT_TRUE(first);
    // Compares pointers, not contents: both callers must share one string.
    EXPECT_EQ(cache.Get("Texts/plain", load), first);
    EXPECT_EQ(loads, 1);

    // A failed load is not kept: it is tried, and logged, again.
    EXPECT_FALSE(cache.Get("Texts/missing", load));
    EXPECT_FALSE(cache.Get("Texts/missing", load));
    // One load for "Texts/plain" and two for the missing path.
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(log.lines().size(), 2u);

    Resources::ClearCache();
    auto again = cache.Get("Texts/plain", load);
    // first still owns the old string, so its address cannot be reused, and a different pointer
    // proves a new load.
    EXPECT_NE(again, first);
    EXPECT_EQ(*again, *first);
    // Setting the root drops the cached assets even when the folder is the same one, which brings
    // the count to five.
    Resources::SetRoot(restest::DataDir());
    EXPECT_NE(cache.Get("Texts/plain", load), again);
    EXPECT_EQ(loads, 5);
}
