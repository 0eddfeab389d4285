/*
 * Checks SdkLog, which keeps recorded calls in a bounded list in memory and also writes them as
 * lines to a file that rotates by size. Calls go in through Record and are read back through
 * Calls, KeptCount or the file itself. The log is static and shared by all tests, so the fixture
 * clears it before and after each one.
 */
#include "platform/sdk/sdk_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/temp_folder.h"

using platform::sdk::SdkCall;
using platform::sdk::SdkLog;
using platform::testing::TempFolder;

namespace {

struct SdkLogTest : ::testing::Test {
    void SetUp() override { SdkLog::Clear(); }
    void TearDown() override {
        SdkLog::SetFile("");
        SdkLog::Clear();
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST_F(SdkLogTest, TheFileRotatesToOneOlderFileAtItsBound) {
    TempFolder dir;
    const std::string path = dir.File("sdk-calls.log");
    SdkLog::SetFile(path, 100);
    // Each line is "svc call n=NN\n": 14 bytes, so seven fit in 100 and the eighth starts a new file.
    for (int i = 10; i < 26; ++i) SdkLog::Record({"svc", "call", {{"n", std::to_string(i)}}});
    EXPECT_LE(std::filesystem::file_size(path), 100u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), 100u);
    // Sixteen lines are written: 10 to 16 fill the first file (98 bytes), 17 to 23 the second, and
    // 24 and 25 begin the third. The second rotation replaces the older file that held 10 to 16,
    // so it now starts at 17.
    EXPECT_EQ(Read(path + ".1").substr(0, 14), "svc call n=17\n");
    EXPECT_EQ(Read(path), "svc call n=24\nsvc call n=25\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".2")) << "one older file only";

    // A new session appends to the file it finds.
    SdkLog::SetFile(path, 100);
    SdkLog::Record({"svc", "call", {{"n", "26"}}});
    EXPECT_EQ(Read(path), "svc call n=24\nsvc call n=25\nsvc call n=26\n");
}

TEST_F(SdkLogTest, MemoryKeepsTheNewestCallsInABoundedRing) {
    // Each method name is its running number. Five calls too many push out "0" to "4", which
    // leaves "5" as the oldest.
    for (std::size_t i = 0; i < SdkLog::kMaxKept + 5; ++i) SdkLog::Record({"svc", std::to_string(i), {}});
    EXPECT_EQ(SdkLog::KeptCount(), SdkLog::kMaxKept);
    const auto calls = SdkLog::Calls();
    EXPECT_EQ(calls.front().method, "5");
    EXPECT_EQ(calls.back().method, std::to_string(SdkLog::kMaxKept + 4));
}

TEST_F(SdkLogTest, CallsFromViewsReadLikeTheOthersAndClearingStartsAfresh) {
    TempFolder dir;
    const std::string path = dir.File("sdk-calls.log");
    SdkLog::SetFile(path);
    // Both forms of Record are mixed here, and their calls must come back in one common order.
    SdkLog::Record("svc", "a", {{"k", "v"}, {"n", "1"}});
    SdkLog::Record({"svc", "b", {{"x", "y"}}});
    SdkLog::Record("other", "c", {});
    auto calls = SdkLog::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::pair<std::string, std::string>>{{"k", "v"}, {"n", "1"}}));
    EXPECT_EQ(calls[1].method, "b");
    EXPECT_TRUE(calls[2].args.empty());
    EXPECT_EQ(SdkLog::Calls("svc").size(), 2u);
    // A call without arguments ends right after its method, with no trailing space.
    EXPECT_EQ(Read(path), "svc a k=v n=1\nsvc b x=y\nother c\n");

    // After a clear the storage is used again: calls with fewer or more arguments read as sent.
    SdkLog::Clear();
    EXPECT_EQ(SdkLog::KeptCount(), 0u);
    // The counts differ from the earlier calls in the same positions: two arguments become one,
    // one becomes none, none becomes three. An argument left over from before the clear would show
    // up below.
    SdkLog::Record("svc", "d", {{"only", "one"}});
    SdkLog::Record("svc", "e", {});
    SdkLog::Record("svc", "f", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    calls = SdkLog::Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<std::pair<std::string, std::string>>{{"only", "one"}}));
    EXPECT_TRUE(calls[1].args.empty());
    EXPECT_EQ(calls[2].Arg("c"), "3");
    EXPECT_EQ(calls[2].args.size(), 3u);
}
