/*
 * Checks that FileCache keeps a single version folder inside its own named folder of the temporary
 * cache and leaves everything beside it alone. Constructing a cache already does the cleaning, so
 * most tests build one and then look at the disk. Names and versions that could lead out of the
 * folder must be refused before any file is touched.
 */
#include "foundation/file_cache.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "temp_folder.h"

using File = QuibixIO::File;
using Directory = QuibixIO::Directory;

namespace {

class FileCacheTest : public ::testing::Test {
protected:
    // Lays out two versions and a loose file under shop, plus a file outside it. That last file
    // shows whether cleaning reached too far.
    void SetUp() override {
        QuibixIO::SetTemporaryCachePath(cache_.path());
        Directory::CreateDirectory(cache_ / "shop/previous");
        Directory::CreateDirectory(cache_ / "shop/current");
        File::WriteAllText(cache_ / "shop/previous/a", "old");
        File::WriteAllText(cache_ / "shop/current/b", "kept");
        File::WriteAllText(cache_ / "shop/loose", "loose");
        File::WriteAllText(cache_ / "sibling", "another cache's file");
    }
    // Runs while cache_ still exists, because gtest destroys the fixture's members only after
    // TearDown.
    void TearDown() override { QuibixIO::SetTemporaryCachePath(""); }

    TempFolder cache_;
};

}  // namespace

TEST_F(FileCacheTest, KeepsOnlyTheCurrentVersion) {
    FileCache cache("shop", "current");
    EXPECT_TRUE(cache.cleaned());
    EXPECT_EQ(cache.GetPath(), cache_ / "shop/current");
    EXPECT_EQ(Directory::GetDirectories(cache_ / "shop"), std::vector<std::string>{cache_ / "shop/current"});
    EXPECT_TRUE(Directory::GetFiles(cache_ / "shop").empty());
    EXPECT_EQ(File::ReadAllText(cache_ / "shop/current/b"), "kept");
    EXPECT_TRUE(File::Exists(cache_ / "sibling"));
}

TEST_F(FileCacheTest, WithoutAVersionRemovesOnlyItsOwnFolder) {
    FileCache cache("shop", std::nullopt);
    EXPECT_FALSE(Directory::Exists(cache_ / "shop"));
    EXPECT_TRUE(File::Exists(cache_ / "sibling"));
    FileCache empty("shop2", "");
    EXPECT_FALSE(empty.version());
}

TEST_F(FileCacheTest, AMissingFolderIsLeftAlone) {
    FileCache cache("fresh", "v1");
    // Constructing a cache creates no folder; with nothing to clean, the disk stays as it was.
    EXPECT_FALSE(Directory::Exists(cache_ / "fresh"));
    EXPECT_TRUE(File::Exists(cache_ / "sibling"));
}

TEST_F(FileCacheTest, NamesThatLeaveTheCacheAreRefused) {
    platform::LogCapture log;
    for (const char* name : {"", ".", "..", "../x", "shop/..", "/abs", "a//b", "shop\\..\\.."}) {
        // A cache without a version deletes its whole folder, so a bad name that got through would
        // show up as a lost sibling or loose file.
        FileCache cache(name, std::nullopt);
        EXPECT_FALSE(cache.valid()) << name;
        cache.Store("f", [](std::ostream& out) { out << "x"; });
        EXPECT_FALSE(cache.Load("f", [](std::istream&) { return true; })) << name;
        EXPECT_EQ(cache.OpenWrite("f", QuibixIO::FileMode::Create), nullptr) << name;
    }
    // A version has to be a single folder name: even a/b is refused, whereas a cache name may
    // contain a slash, like downloads/images below.
    for (const char* version : {"..", ".", "a/b", "../.."}) {
        FileCache cache("shop", std::string(version));
        EXPECT_FALSE(cache.valid()) << version;
    }
    EXPECT_TRUE(File::Exists(cache_ / "sibling"));
    EXPECT_TRUE(File::Exists(cache_ / "shop/loose")) << "nothing was cleaned";
    EXPECT_TRUE(log.Contains("FileCache: refused"));

    FileCache cache("shop", "current");
    // Entry names are checked as well. From shop/current this one would land in shop/escape, which
    // is the path tested next.
    cache.Store("../escape", [](std::ostream& out) { out << "x"; });
    EXPECT_FALSE(File::Exists(cache_ / "shop/escape"));
}

TEST_F(FileCacheTest, StoresAndLoadsPlainFiles) {
    FileCache cache("downloads/images", "7");
    cache.Store("pic", [](std::ostream& out) { out << "pixels"; });
    EXPECT_EQ(File::ReadAllText(cache_ / "downloads/images/7/pic"), "pixels") << "stored unencrypted";
    std::string read;
    EXPECT_TRUE(cache.Load("pic", [&](std::istream& in) {
        in >> read;
        return true;
    }));
    EXPECT_EQ(read, "pixels");
    EXPECT_FALSE(cache.Load("missing", [](std::istream&) { return true; }));
    auto stream = cache.OpenWrite("raw", QuibixIO::FileMode::Create);
    ASSERT_NE(stream, nullptr);
    *stream << "raw bytes";
    // Closing first makes sure that the bytes are in the file before it is read back.
    stream->Close();
    EXPECT_EQ(File::ReadAllText(cache_ / "downloads/images/7/raw"), "raw bytes");
    cache.Store("fails", [](std::ostream&) { throw std::runtime_error("writer failed"); });  // swallowed
}
