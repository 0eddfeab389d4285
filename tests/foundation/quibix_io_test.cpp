/*
 * Exercises path joining, whole-file operations, folders, streams and the two application folders.
 * Apart from the pure path test, each test builds its inputs under its own TempFolder, so the
 * tests share no files. Within a test the order matters, because later checks use files that
 * earlier steps wrote, moved or emptied. The folder test also changes process-wide state, namely
 * the two path overrides and XDG_DATA_HOME, and puts the variable back before it goes on.
 */
#include "foundation/quibix_io.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/app/application.h"
#include "platform/testing/test_engine.h"
#include "temp_folder.h"

using File = QuibixIO::File;
using Directory = QuibixIO::Directory;

namespace {

// Takes ints so that one braced list can mix character literals with values above 0x7F; each value
// is cut to its low eight bits.
QuibixIO::Bytes B(std::initializer_list<int> values) {
    QuibixIO::Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

}  // namespace

TEST(QuibixPath, CombineJoinsWithOneSlash) {
    // Backslashes in later parts become slashes, and a slash is added only where neither side of a
    // joint has one.
    EXPECT_EQ(QuibixPath::Combine({"a", "b\\c", "/d"}), "a/b/c/d");
    EXPECT_EQ(QuibixPath::Combine({"a/", "b"}), "a/b");
    // Slashes that are already there are not collapsed, so two meeting at a joint both stay.
    EXPECT_EQ(QuibixPath::Combine({"a/", "/b"}), "a//b");
    EXPECT_EQ(QuibixPath::Combine({"x\\y"}), "x\\y") << "the first part is never changed";
    const std::string parts[] = {"a", "b"};
    EXPECT_EQ(QuibixPath::Combine(std::span<const std::string>(parts)), "a/b");
}

TEST(QuibixIOFile, CopyMoveAndReplace) {
    TempFolder dir;
    File::WriteAllText(dir / "src", "source");
    File::WriteAllText(dir / "dst", "destination");
    EXPECT_THROW(File::Copy(dir / "src", dir / "dst"), QuibixIO::IOError);
    EXPECT_EQ(File::ReadAllText(dir / "dst"), "destination") << "a failed copy leaves the destination";
    File::Copy(dir / "src", dir / "copy");
    EXPECT_EQ(File::ReadAllText(dir / "copy"), "source");
    EXPECT_TRUE(File::Exists(dir / "src"));

    File::WriteAllText(dir / "bak", "old backup");
    // The content of src moves onto dst, and the previous content of dst goes into bak, so src is
    // gone afterwards.
    File::Replace(dir / "src", dir / "dst", dir / "bak");
    EXPECT_FALSE(File::Exists(dir / "src"));
    EXPECT_EQ(File::ReadAllText(dir / "dst"), "source");
    EXPECT_EQ(File::ReadAllText(dir / "bak"), "destination") << "an earlier backup is overwritten";
    EXPECT_THROW(File::Replace(dir / "missing", dir / "dst", dir / "bak"), QuibixIO::IOError);
    // Replace needs an existing destination as well as a source. The refusal must leave the source
    // in place, as the Move below still uses it.
    EXPECT_THROW(File::Replace(dir / "copy", dir / "missing", dir / "bak"), QuibixIO::IOError);
    EXPECT_TRUE(File::Exists(dir / "copy"));

    File::Move(dir / "copy", dir / "moved");
    EXPECT_FALSE(File::Exists(dir / "copy"));
    EXPECT_EQ(File::ReadAllText(dir / "moved"), "source");
    EXPECT_THROW(File::Move(dir / "copy", dir / "again"), QuibixIO::IOError);

    File::Delete(dir / "moved");
    EXPECT_FALSE(File::Exists(dir / "moved"));
    EXPECT_THROW(File::ReadAllBytes(dir / "moved"), QuibixIO::IOError);
    EXPECT_FALSE(File::Exists(dir.path())) << "a folder is not a file";
}

TEST(QuibixIOFile, ReadAllTextFollowsTheByteOrderMark) {
    TempFolder dir;
    struct Case {
        const char* name;
        QuibixIO::Bytes bytes;
        std::string text;
    };
    // The UTF-32 LE mark begins with the two bytes of the UTF-16 LE mark, so the longer one has to
    // be tried first; otherwise "h" would come out with a NUL on each side. The UTF-16 LE case
    // also holds a surrogate pair, which must become one four-byte character, and every broken
    // UTF-8 sequence turns into one U+FFFD.
    const Case cases[] = {
        {"plain UTF-8", B({'h', 0xC3, 0xA9}), "h\xC3\xA9"},
        {"UTF-8 mark", B({0xEF, 0xBB, 0xBF, 'h', 'i'}), "hi"},
        {"UTF-16 LE", B({0xFF, 0xFE, 'h', 0, 0xE9, 0, 0x3D, 0xD8, 0x80, 0xDE}), "h\xC3\xA9\xF0\x9F\x9A\x80"},
        {"UTF-16 BE", B({0xFE, 0xFF, 0, 'h', 0, 'i'}), "hi"},
        {"UTF-32 LE", B({0xFF, 0xFE, 0, 0, 'h', 0, 0, 0}), "h"},
        {"UTF-32 BE", B({0, 0, 0xFE, 0xFF, 0, 0, 0, 'h'}), "h"},
        {"invalid UTF-8", B({'a', 0xFF, 'b', 0xC3}), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        // The cases reuse one path, so each write must replace the whole file or a shorter case
        // would keep the tail of a longer one.
        File::WriteAllBytes(dir / "t", c.bytes);
        EXPECT_EQ(File::ReadAllText(dir / "t"), c.text) << c.name;
    }
    File::WriteAllText(dir / "t", "no mark");
    EXPECT_EQ(File::ReadAllBytes(dir / "t"), B({'n', 'o', ' ', 'm', 'a', 'r', 'k'}));
}

TEST(QuibixIODirectory, CreateListAndDelete) {
    TempFolder dir;
    Directory::CreateDirectory(dir / "a/b/c");
    EXPECT_TRUE(Directory::Exists(dir / "a/b/c"));
    Directory::CreateDirectory(dir / "a/b/c");  // exists already: fine
    File::WriteAllText(dir / "a/f1", "1");
    File::WriteAllText(dir / "a/b/f2", "2");
    // Results carry the folder passed in and cover direct children only: a/b/f2 is not listed for
    // a.
    EXPECT_EQ(Directory::GetFiles(dir / "a"), std::vector<std::string>{dir / "a/f1"});
    EXPECT_EQ(Directory::GetDirectories(dir / "a"), std::vector<std::string>{dir / "a/b"});
    EXPECT_THROW(Directory::Delete(dir / "a", false), QuibixIO::IOError) << "not empty";
    Directory::Delete(dir / "a", true);
    EXPECT_FALSE(Directory::Exists(dir / "a"));
    EXPECT_THROW(Directory::GetFiles(dir / "a"), QuibixIO::IOError);
    File::WriteAllText(dir / "file", "x");
    // An existing folder is accepted, but a file of that name is an error.
    EXPECT_THROW(Directory::CreateDirectory(dir / "file"), QuibixIO::IOError);
}

TEST(QuibixIOFileStream, WritesSeeksAndReads) {
    TempFolder dir;
    using M = QuibixIO::FileMode;
    using A = QuibixIO::FileAccess;
    using S = QuibixIO::FileShare;
    EXPECT_THROW(QuibixIO::FileStream(dir / "none", M::Open, A::Read, S::Read), QuibixIO::IOError);
    {
        QuibixIO::FileStream s(dir / "f", M::CreateNew, A::ReadWrite, S::None);
        s << "hello world";
        s.seekg(6);
        std::string word;
        s >> word;
        EXPECT_EQ(word, "world");
        // Reading "world" ran into the end of the stream and set its eof flag. Without clear() the
        // following output would be dropped.
        s.clear();
        s.seekp(0);
        // Overwrites the "h" in place, so the length stays at 11.
        s << "J";
        EXPECT_EQ(s.Length(), 11);
        s.Flush(true);
        s.Close();
    }
    EXPECT_EQ(File::ReadAllText(dir / "f"), "Jello world");
    EXPECT_THROW(QuibixIO::FileStream(dir / "f", M::CreateNew, A::Write, S::None), QuibixIO::IOError);
    {
        QuibixIO::FileStream s(dir / "f", M::Append, A::Write, S::None);
        // There is no Close here: the destructor at the end of the scope has to write the "!"
        // before the file is read back.
        s << "!";
    }
    EXPECT_EQ(File::ReadAllText(dir / "f"), "Jello world!");
    auto read = File::OpenRead(dir / "f");
    // The extra parentheses keep this from being parsed as a function declaration. The buffer
    // iterators also keep the space, which >> would skip.
    std::string all((std::istreambuf_iterator<char>(*read)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, "Jello world!");
    auto write = File::OpenWrite(dir / "f");
    write->Close();
    EXPECT_EQ(File::ReadAllBytes(dir / "f").size(), 0u) << "OpenWrite truncates";
    EXPECT_THROW(File::OpenRead(dir.path()), QuibixIO::IOError);
}

TEST(QuibixIOFolders, FollowTheOverrideAndTheXdgVariables) {
    TempFolder dir;
    QuibixIO::SetPersistentDataPath(dir / "data/");
    QuibixIO::SetTemporaryCachePath(dir / "cache");
    // The trailing slash given to the setter is dropped from the answer.
    EXPECT_EQ(QuibixIO::PersistentDataPath(), dir / "data");
    EXPECT_TRUE(Directory::Exists(dir / "data")) << "created on first use";
    EXPECT_EQ(QuibixIO::TemporaryCachePath(), dir / "cache");

    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The pointer itself is later
    // used only to tell an unset variable from a set one.
    const std::string saved = oldData ? oldData : "";
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    QuibixIO::SetPersistentDataPath("");
    EXPECT_EQ(QuibixIO::PersistentDataPath(), dir / "xdg/TumboRocket");
    if (oldData)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    QuibixIO::SetTemporaryCachePath("");
    {
        platform::testing::TestEngine engine;
        EXPECT_EQ(QuibixIO::PersistentDataPath(), platform::Application::persistentDataPath());
        EXPECT_EQ(QuibixIO::TemporaryCachePath(), platform::Application::temporaryCachePath());
    }

    const auto now = std::chrono::system_clock::now();
    File::WriteAllText(dir / "t", "x");
    const auto accessed = File::GetLastAccessTimeUtc(dir / "t");
    // An hour leaves room for coarse file times, yet still catches a wrong epoch or a local time
    // taken for UTC in zones more than an hour away.
    EXPECT_LT(std::chrono::abs(accessed - now), std::chrono::hours(1));
}
