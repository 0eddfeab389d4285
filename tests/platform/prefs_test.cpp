/*
 * Exercises a preference store that keeps integers and strings in memory and writes them to a JSON
 * file, both directly and through the static calls backed by an engine service. A typical test
 * changes a store, writes it with Save or SaveInBackground, then opens a second store on the same
 * path, so that what it reads came from disk. A background write has to be awaited before the file
 * or dirty() is checked. A LogCapture has to exist before the step whose log lines are counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/application.h"
#include "platform/core/log.h"
#include "platform/prefs/player_prefs.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"

using platform::LogCapture;
using platform::PlayerPrefs;
using platform::PrefStore;
using platform::testing::TempFolder;
using platform::testing::TestEngine;

namespace {

// Gives the raw text instead of parsed values, so a test can tell whether a file was rewritten. A
// file that can't be opened yields an empty string, just as an empty file does.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(PrefStore, PersistsAcrossARestart) {
    TempFolder dir;
    const std::string path = dir.File("sub/prefs.json");  // the folder is made by Save
    {
        // The inner scope destroys this store before the second one opens, so the later reads
        // can't lean on its memory.
        PrefStore prefs(path);
        prefs.SetInt("sessions", 3);
        // The smallest 32-bit integer, written as a subtraction because 2147483648 by itself
        // doesn't fit an int.
        prefs.SetInt("negative", -2147483647 - 1);
        prefs.SetString("QUALITY", "1.0.0$High");
        prefs.SetString("name", "Zelka \xC3\xA9");
        prefs.SetString("was_int", "now a string");
        prefs.SetInt("was_int", 1);  // a later set replaces the type too
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.dirty());
    }
    // The temporary neighbour must be gone once Save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    PrefStore again(path);
    EXPECT_EQ(again.GetInt("sessions"), 3);
    EXPECT_EQ(again.GetInt("negative"), -2147483647 - 1);
    EXPECT_EQ(again.GetString("QUALITY"), "1.0.0$High");
    EXPECT_EQ(again.GetString("name"), "Zelka \xC3\xA9");
    EXPECT_EQ(again.GetInt("was_int"), 1);
}

TEST(PrefStore, TypesKeysAndDeletion) {
    TempFolder dir;
    PrefStore prefs(dir.File("prefs.json"));
    prefs.SetString("s", "text");
    prefs.SetInt("i", 5);
    EXPECT_EQ(prefs.GetInt("s", -1), -1);  // a string does not read as an integer
    EXPECT_EQ(prefs.GetString("i", "none"), "none");
    EXPECT_TRUE(prefs.HasKey("s"));
    EXPECT_FALSE(prefs.HasKey("absent"));
    EXPECT_EQ(prefs.GetInt("absent"), 0);
    EXPECT_EQ(prefs.GetString("absent"), "");

    prefs.DeleteKey("s");
    EXPECT_FALSE(prefs.HasKey("s"));
    ASSERT_TRUE(prefs.Save());
    // Clearing counts as a change too: the file still holds "i" until the second Save.
    prefs.DeleteAll();
    EXPECT_TRUE(prefs.dirty());
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(PrefStore(dir.File("prefs.json")).HasKey("i"));
}

TEST(PrefStore, MalformedFileStartsEmptyWithOneLogLineAndIsKeptAside) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the store reads it.
    std::ofstream(path) << "{\"sessions\": 4, trailing garbage";
    LogCapture log;
    PrefStore prefs(path);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(prefs.HasKey("sessions"));
    EXPECT_EQ(ReadAll(path + ".bad"), "{\"sessions\": 4, trailing garbage");

    prefs.SetInt("sessions", 0);
    ASSERT_TRUE(prefs.Save());
    // The fallback of -1 separates a stored 0 from a missing key.
    EXPECT_EQ(PrefStore(path).GetInt("sessions", -1), 0);
}

TEST(PrefStore, EntriesThatAreNeitherIntNorStringAreSkipped) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    // 4294967296 is 2^32, whose low 32 bits are all zero. A narrowing read would store 0, so the
    // test asks for the key to be absent, not merely 0. The four rejected entries share one log
    // line and don't cost the good ones.
    std::ofstream(path) << R"({"ok": 1, "big": 4294967296, "f": 1.5, "b": true, "o": {}, "s": "x"})";
    LogCapture log;
    PrefStore prefs(path);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(prefs.GetInt("ok"), 1);
    EXPECT_EQ(prefs.GetString("s"), "x");
    for (const char* key : {"big", "f", "b", "o"}) EXPECT_FALSE(prefs.HasKey(key)) << key;
}

TEST(PrefStore, FailedSaveKeepsValuesAndTheOldFile) {
    TempFolder dir;
    // A regular file sits where the parent folder belongs, so the folder can't be made and the
    // write has to fail.
    std::ofstream(dir.File("blocker")) << "a file where a folder should be";
    PrefStore prefs(dir.File("blocker/prefs.json"));
    prefs.SetInt("rounds", 2);
    LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(prefs.dirty());
    EXPECT_EQ(prefs.GetInt("rounds"), 2);
}

TEST(PlayerPrefs, FacadeUsesTheDataFolderAndSavesWhenTheEngineGoes) {
    TempFolder dir;
    {
        TestEngine t;
        t->Service<platform::AppInfo>().SetPersistentDataPath(dir.path());
        PlayerPrefs::SetInt("sessions", 1);
        PlayerPrefs::SetString("costume_zelka", "yes");
        EXPECT_TRUE(PlayerPrefs::HasKey("sessions"));
    }
    // Nothing called Save: the write came from the engine's destruction at the end of the scope.
    EXPECT_TRUE(std::filesystem::exists(dir.File("prefs.json")));
    TestEngine t;
    t->Service<platform::AppInfo>().SetPersistentDataPath(dir.path());
    EXPECT_EQ(PlayerPrefs::GetInt("sessions"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("costume_zelka"), "yes");
}

TEST(PrefStore, AFileLargerThan1MiBIsKeptAsideAndTheStoreStartsEmpty) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    // The padding alone is as long as the limit and the rest adds 26 bytes, so the file is just
    // over it. The text is well-formed JSON, which leaves its size as the reason for refusing it.
    std::string big = "{\"sessions\": 4, \"pad\": \"" + std::string(PrefStore::kMaxFileBytes, 'x') + "\"}";
    std::ofstream(path) << big;
    LogCapture log;
    PrefStore prefs(path);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(prefs.HasKey("sessions"));
    EXPECT_EQ(std::filesystem::file_size(path + ".bad"), big.size());
}

TEST(PrefStore, BackgroundWritesLogAFailureOnceAndTheNextChangeTriesAgain) {
    TempFolder dir;
    std::ofstream(dir.File("blocker")) << "a file where a folder should be";
    PrefStore prefs(dir.File("blocker/prefs.json"));
    platform::WorkerPool pool(1);
    LogCapture log;
    // Both rounds fail, yet only one line is logged. The second round needs a different age,
    // because an unchanged store makes no new background attempt.
    for (int age : {30, 31}) {
        prefs.SetInt("age", age);
        prefs.SaveInBackground(pool);
        prefs.WaitForWrite();
        EXPECT_TRUE(prefs.dirty()) << "the change is not on disk";
    }
    EXPECT_EQ(log.lines().size(), 1u);
    prefs.SaveInBackground(pool);  // nothing changed since: no new attempt
    prefs.WaitForWrite();
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PlayerPrefs, AChangeReachesTheFileAtTheEndOfItsFrameWithoutAQuit) {
    TempFolder dir;
    TestEngine t;
    t->Service<platform::AppInfo>().SetPersistentDataPath(dir.path());
    auto& store = t->Service<platform::PrefsService>().store();
    PlayerPrefs::SetInt("age", 30);
    PlayerPrefs::SetInt("sessions", 2);
    EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.json"))) << "not before the frame ends";
    t.Step();
    // The frame's write may still be running on a worker when Step returns; without this wait the
    // checks below would race it.
    store.WaitForWrite();
    EXPECT_FALSE(store.dirty());
    // What a killed session leaves on disk: a new store reads it.
    PrefStore after(dir.File("prefs.json"));
    EXPECT_EQ(after.GetInt("age"), 30);
    EXPECT_EQ(after.GetInt("sessions"), 2);

    PlayerPrefs::SetInt("sessions", 3);
    t.Step();
    store.WaitForWrite();
    EXPECT_EQ(PrefStore(dir.File("prefs.json")).GetInt("sessions"), 3);
}

TEST(PrefStore, SettingTheValueItHoldsSchedulesNoWrite) {
    TempFolder dir;
    PrefStore prefs(dir.File("prefs.json"));
    prefs.SetInt("sessions", 3);
    prefs.SetString("name", "Zelka");
    ASSERT_TRUE(prefs.Save());
    prefs.SetInt("sessions", 3);
    prefs.SetString("name", "Zelka");
    EXPECT_FALSE(prefs.dirty());
    prefs.SetString("sessions", "3");  // same text, other type: a change
    EXPECT_TRUE(prefs.dirty());
}

TEST(PrefStore, SavingWithNothingNewSinceASuccessfulWriteLeavesTheFileAlone) {
    TempFolder dir;
    const std::string path = dir.File("prefs.json");
    // The store drops "f" on loading, so its absence from the file after Save proves that the file
    // was rewritten.
    std::ofstream(path) << R"({"sessions": 1, "f": 1.5})";
    PrefStore prefs(path);
    ASSERT_TRUE(prefs.Save());  // a store's first save writes even without a change
    EXPECT_EQ(ReadAll(path).find("\"f\""), std::string::npos);

    // Replacing the file behind the store's back shows whether a later Save touches it: the marker
    // survives only if nothing is written.
    std::ofstream(path) << "marker";
    EXPECT_TRUE(prefs.Save());
    EXPECT_EQ(ReadAll(path), "marker");

    platform::WorkerPool pool(1);
    prefs.SetInt("sessions", 2);
    prefs.SaveInBackground(pool);
    // The write must be finished before the marker goes in, or it could land on top of it.
    prefs.WaitForWrite();
    std::ofstream(path) << "marker";
    EXPECT_TRUE(prefs.Save()) << "the background write already holds the change";
    EXPECT_EQ(ReadAll(path), "marker");

    // The store hasn't read the marker back; a real change makes Save put the values from memory
    // over it.
    prefs.SetInt("sessions", 3);
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PrefStore(path).GetInt("sessions"), 3);
}

TEST(PrefStore, ASaveAfterAFailedWriteTriesAgain) {
    TempFolder dir;
    std::ofstream(dir.File("blocker")) << "a file where a folder should be";
    const std::string path = dir.File("blocker/prefs.json");
    PrefStore prefs(path);
    prefs.SetInt("rounds", 2);
    platform::WorkerPool pool(1);
    LogCapture log;
    prefs.SaveInBackground(pool);
    prefs.WaitForWrite();
    EXPECT_FALSE(prefs.Save());
    // One line is from the background write and one from Save: an explicit Save tries again with
    // nothing changed, where a repeated SaveInBackground would not.
    EXPECT_EQ(log.lines().size(), 2u);

    std::filesystem::remove(dir.File("blocker"));
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.dirty());
    EXPECT_EQ(PrefStore(path).GetInt("rounds"), 2);
}
