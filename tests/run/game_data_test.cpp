/*
 * Checks how the game's record survives being written to and read from disk, and which rules its
 * counters, costumes and session preference follow. Payload, Version00 and Version01 build save
 * payloads field by field, without the serialiser under test, so a change of the file layout shows
 * up here. The fixture writes them encrypted under the current, temporary and backup names; a test
 * then calls GameData::Load and looks at GameData::current. That record is static, so a test that
 * needs a second clean start calls GameData::ResetForTests. A background save has to be followed
 * by Flush before its file or its failure is looked at.
 */
#include "run/game_data.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "foundation/quibix_io.h"
#include "platform/android/java_bridge.h"
#include "platform/core/log.h"
#include "platform/prefs/player_prefs.h"
#include "run_test_support.h"

using Bytes = std::vector<std::uint8_t>;
using run_test::RunFixture;

namespace {

// The payload writer of the test: fields in file order, little-endian.
struct Payload {
    Bytes bytes;
    template <typename T>
    Payload& Add(T value) {
        // The bytes are copied as they lie in memory, so the width of T decides how much is
        // written. Call sites therefore name T: a version half added as a plain 0 would take four
        // bytes instead of two and shift the fields after it.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    Payload& Raw(const Bytes& raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
};

constexpr std::int64_t kTestTicks = 638355968000000000LL;  // the test engine's start, 2023-11-14 22:13:20 UTC

Bytes CostumeBytes(std::initializer_list<int> owned) {
    // Costume i is bit i % 8 of byte i / 8, so {0, 3} gives 0x09 in byte 0. The caller keeps
    // indices within 0 to COSTUME_BYTES * 8 - 1.
    Bytes b(GameData::COSTUME_BYTES, 0);
    for (int i : owned) b[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
    return b;
}

// A version 0.0 payload: no completed runs, no total height.
Bytes Version00(std::int32_t coinsCollected, std::int32_t costume = 0) {
    Payload p;
    p.Add<std::uint32_t>(GameData::MAGIC_NONCE).Add<std::uint16_t>(0).Add<std::uint16_t>(0).Add<std::int64_t>(kTestTicks);
    // The order is collected, ad, extra and spent coins, then four upgrade ranks, then the
    // greatest height. Values differ within each group, so two swapped fields are noticed when the
    // record is compared.
    for (std::int32_t v : {coinsCollected, 2, 3, 4, 1, 2, 3, 4, 800}) p.Add<std::int32_t>(v);
    // Magic, version and ticks take 16 bytes, the nine numbers 36, the costume index 4, the
    // costume bits 15 and the closing magic 4. That makes 75 bytes, eight fewer than version 0.1
    // with its two extra counters.
    p.Add<std::int32_t>(costume).Raw(CostumeBytes({0, 3})).Add<std::uint32_t>(GameData::MAGIC_NONCE);
    return p.bytes;
}

// A version 0.1 payload with the given counters.
Bytes Version01(std::int32_t runs, std::int32_t total, std::uint16_t major = 0, std::uint16_t minor = 1,
                std::uint32_t trailer = GameData::MAGIC_NONCE, std::int64_t ticks = kTestTicks) {
    // The defaults give a payload that loads. A damage case overrides the version, the trailer or
    // the ticks and leaves the other fields sound, so its rejection has one cause.
    Payload p;
    p.Add<std::uint32_t>(GameData::MAGIC_NONCE).Add<std::uint16_t>(major).Add<std::uint16_t>(minor).Add<std::int64_t>(ticks);
    p.Add<std::int32_t>(runs);
    for (std::int32_t v : {10, 20, 30, 5, 1, 2, 3, 4, 900}) p.Add<std::int32_t>(v);
    p.Add<std::int32_t>(total).Add<std::int32_t>(1).Raw(CostumeBytes({0, 1})).Add<std::uint32_t>(trailer);
    return p.bytes;
}

struct GameDataTest : RunFixture {
    std::string Dat() { return SaveBase() + ".dat"; }
    std::string Tmp() { return SaveBase() + ".tmp"; }
    std::string Old() { return SaveBase() + ".old"; }
    void WriteFile(const std::string& path, const Bytes& payload) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_TRUE(Persist::WriteAllBytes(path, payload, true));
    }
    // When nothing can be read the result is empty bytes, so a comparison fails instead of an
    // empty optional being dereferenced.
    Bytes PayloadOf(const std::string& path) { return Persist::ReadAllBytes(path, true).value_or(Bytes{}); }
};

}  // namespace

TEST_F(GameDataTest, AFreshRecordIsWrittenAsTheGoldenVersion01Payload) {
    Bytes golden = {0x10, 0x10, 0xDB, 0xDC, 0x00, 0x00, 0x01, 0x00,  // magic, 0.1
                    0x00, 0x00, 0xE4, 0xE8, 0x5E, 0xE5, 0xDB, 0x08}; // ticks of the engine's UTC start
    // Bytes 16 to 63 are twelve zero 32-bit fields: runs, four coin counters, four ranks, greatest
    // height, total height and costume index.
    golden.resize(64, 0);                                             // runs, counters, ranks, heights, costume 0
    golden.push_back(0x01);                                           // costume 0 owned
    // The 15 costume bytes end at 79, and the closing magic brings the size to 83.
    golden.resize(79, 0);
    for (std::uint8_t b : {0x10, 0x10, 0xDB, 0xDC}) golden.push_back(b);
    ASSERT_EQ(golden.size(), GameData::PAYLOAD_SIZE_0_1);

    EXPECT_FALSE(GameData::Load()) << "no file yet";
    EXPECT_TRUE(GameData::IsNewSaveGame());
    EXPECT_EQ(GameData::current->Serialise(), golden);
    ASSERT_TRUE(GameData::Save(true));
    EXPECT_EQ(PayloadOf(Dat()), golden) << "the file holds the encrypted payload";
    EXPECT_EQ(GameData::GetCreationDate(), t.utcMicros());
}

TEST_F(GameDataTest, TheSaveFolderIsTheActivitysFilesFolderAskedOnce) {
    // Earlier calls are cleared so that the first request's trip over the bridge can be told from
    // the second request, which has to answer without one.
    platform::android::JavaBridge::Instance().ClearCalls();
    EXPECT_EQ(GameData::GetSaveGamePath(), t.dataPath());
    const auto calls = platform::android::JavaBridge::Instance().calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "android.app.Activity.getFilesDir"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "java.io.File.getAbsolutePath"), calls.end());
    platform::android::JavaBridge::Instance().ClearCalls();
    EXPECT_EQ(GameData::GetSaveGamePath(), t.dataPath());
    EXPECT_TRUE(platform::android::JavaBridge::Instance().calls().empty()) << "cached";
}

TEST_F(GameDataTest, SavesAtOnceAndInTheBackgroundLoadBack) {
    int loadedEvents = 0;
    // The event fires for both loads in this test. The first finds no file and sets up a fresh
    // record, yet it counts too, hence 2 at the end.
    GameData::gameLoaded = [&] { ++loadedEvents; };
    GameData::Load();
    GameData::AddCollectedCoins(120);
    GameData::SpendCoins(20);
    GameData::SetUpgradeRankThrust(4);
    GameData::SetGreatestHeightReached(640);
    GameData::CompleteRun(640);
    GameData::SetCostumeUnlocked(9);
    GameData::SetCostume(9);
    ASSERT_TRUE(GameData::Save(true));

    // 120 - 20 = 100 coins are saved at once, and 5 more give 105 in the background snapshot. If
    // the writer used the live record instead of a copy, the 1000 added later could make it 1105.
    GameData::AddCollectedCoins(5);
    ASSERT_TRUE(GameData::Save(false));
    GameData::AddCollectedCoins(1000);  // after the snapshot: not in the file
    GameData::Flush();

    EXPECT_TRUE(GameData::Load());
    EXPECT_FALSE(GameData::IsNewSaveGame());
    EXPECT_EQ(loadedEvents, 2);
    EXPECT_EQ(GameData::GetTotalCoinCount(), 105);
    EXPECT_EQ(GameData::GetUpgradeRankThrust(), 4);
    EXPECT_EQ(GameData::GetGreatestHeightReached(), 640);
    EXPECT_EQ(GameData::GetTotalHeightReached(), 640);
    EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), 1);
    EXPECT_EQ(GameData::current->costumesUnlocked[1], 0x02) << "costume 9 is bit 1 of byte 1";
    EXPECT_EQ(GameData::current->costumeIndex, 9);
}

TEST_F(GameDataTest, UpgradeRanksOutsideZeroToNineAreClampedOnLoadWithOneLine) {
    GameData::Load();
    // The setters accept ranks out of range and the file stores them. Correction is left to Load,
    // where -3 becomes 0, and 12 and the largest int become 9.
    GameData::SetUpgradeRankFuel(-3);
    GameData::SetUpgradeRankThrust(12);
    GameData::SetUpgradeRankTurn(9);
    GameData::SetUpgradeRankArmour(std::numeric_limits<std::int32_t>::max());
    ASSERT_TRUE(GameData::Save(true));
    platform::LogCapture log;
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::GetUpgradeRankFuel(), 0);
    EXPECT_EQ(GameData::GetUpgradeRankThrust(), 9);
    EXPECT_EQ(GameData::GetUpgradeRankTurn(), 9);
    EXPECT_EQ(GameData::GetUpgradeRankArmour(), 9);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("savegame.dat"));
    // Ranks in range load without a line.
    ASSERT_TRUE(GameData::Save(true));
    // The second save stored the corrected ranks, which is why loading again has nothing to
    // report.
    platform::LogCapture quiet;
    ASSERT_TRUE(GameData::Load());
    EXPECT_TRUE(quiet.lines().empty());
}

TEST_F(GameDataTest, AVersion00FileLoadsWithoutRunCountersAndIsWrittenBackAs01) {
    WriteFile(Dat(), Version00(77, 3));
    ASSERT_TRUE(GameData::Load());
    const GameData& r = *GameData::current;
    EXPECT_EQ(r.coinsCollected, 77);
    EXPECT_EQ(r.coinsByAd, 2);
    EXPECT_EQ(r.coinsExtra, 3);
    EXPECT_EQ(r.coinsSpent, 4);
    EXPECT_EQ(r.upgradeRankArmour, 4);
    EXPECT_EQ(r.greatestHeightReached, 800);
    EXPECT_EQ(r.costumeIndex, 3);
    EXPECT_EQ(r.runsCompleted, 0);
    EXPECT_EQ(r.totalHeightReached, 0);
    EXPECT_EQ(r.creationDate, kTestTicks);
    EXPECT_EQ(GameData::GetCostume(), 3) << "costume 3 is owned by its bit";

    ASSERT_TRUE(GameData::Save(true));
    const Bytes written = PayloadOf(Dat());
    ASSERT_EQ(written.size(), GameData::PAYLOAD_SIZE_0_1);
    EXPECT_EQ(written[6], 1) << "minor version 1";
}

// Every damaged current file falls back to the backup, and nothing the damaged file held reaches
// the record that the backup (a 0.0 file without run counters) gives.
TEST_F(GameDataTest, DamagedFilesFallBackToTheNextFileAndLeakNothing) {
    // 999 and 5555 are markers. The backup has no such counters, so either number in the record
    // after the fallback would have come from the damaged file.
    const Bytes good = Version01(999, 5555);
    struct Case {
        const char* name;
        Bytes payload;
    };
    std::vector<Case> cases = {
        {"wrong magic", [&] { Bytes b = good; b[0] ^= 0xFF; return b; }()},
        {"major 1", Version01(999, 5555, 1, 1)},
        {"minor 2", Version01(999, 5555, 0, 2)},
        {"wrong trailing magic", Version01(999, 5555, 0, 1, 0xDCDB1011u)},
        {"missing trailing magic", Bytes(good.begin(), good.end() - 4)},
        {"ticks below the first date", Version01(999, 5555, 0, 1, GameData::MAGIC_NONCE, -1)},
        {"ticks past the last date", Version01(999, 5555, 0, 1, GameData::MAGIC_NONCE, GameData::MAX_TICKS + 1)},
        {"empty", {}},
    };
    // Cuts of 1 to 82 bytes fall both between fields and inside them. The 75-byte cut has the
    // length of a 0.0 payload while its header still says 0.1, so length alone cannot decide how
    // to read a file.
    for (std::size_t cut = 1; cut < good.size(); ++cut) {
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.payload.size()) + " bytes)");
        // Drops the record of the previous case, whose values could otherwise pass for a
        // successful fallback.
        GameData::ResetForTests();
        WriteFile(Dat(), c.payload);
        WriteFile(Old(), Version00(77));
        ASSERT_TRUE(GameData::Load());
        EXPECT_EQ(GameData::current->coinsCollected, 77) << "the backup was read";
        EXPECT_EQ(GameData::current->runsCompleted, 0) << "nothing of the damaged file leaks";
        EXPECT_EQ(GameData::current->totalHeightReached, 0);
        // 0x09 is the backup's costumes 0 and 3. The damaged payload owns 0 and 1, which would
        // leave 0x03, or 0x0B if the two sets were merged.
        EXPECT_EQ(GameData::current->costumesUnlocked, (std::array<std::uint8_t, 15>{0x09}));
    }
    // The untouched payload is accepted, so the cases above fail for their damage alone.
    WriteFile(Dat(), good);
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::current->runsCompleted, 999);
    EXPECT_EQ(GameData::current->totalHeightReached, 5555);
}

TEST_F(GameDataTest, DamagedEncryptionFallsBackToTheTemporaryFile) {
    WriteFile(Tmp(), Version00(41));
    // A flipped byte of the vector flips the same byte of the first block: the magic.
    WriteFile(Dat(), Version01(1, 1));
    // With false the stored bytes are read and written as they are, so the vector at the front can
    // be changed without encrypting anew. The first magic byte then decrypts to 0x11 instead of
    // 0x10.
    Bytes raw = *Persist::ReadAllBytes(Dat(), false);
    raw[0] ^= 0x01;
    ASSERT_TRUE(Persist::WriteAllBytes(Dat(), raw, false));
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::current->coinsCollected, 41);

    // Written under another key.
    GameData::ResetForTests();
    const auto savedKey = Persist::maskedKey;
    // The key is altered for this one write and restored before the temporary file is written,
    // because that file has to stay readable under the normal key.
    Persist::maskedKey[0] ^= 0x5A;
    WriteFile(Dat(), Version01(1, 1));
    Persist::maskedKey = savedKey;
    WriteFile(Tmp(), Version00(42));
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::current->coinsCollected, 42);
}

TEST_F(GameDataTest, WithNoReadableFileTheGameStartsFreshAndKeepsTheCurrentFileAside) {
    WriteFile(Dat(), Version01(1, 1, 0, 9));
    WriteFile(Old(), {1, 2, 3});
    // Taken before Load, which moves the file away, and in its stored form, so the last comparison
    // covers the kept file byte for byte.
    const Bytes unreadable = *Persist::ReadAllBytes(Dat(), false);
    EXPECT_FALSE(GameData::Load());
    EXPECT_TRUE(GameData::IsLoaded());
    EXPECT_TRUE(GameData::IsNewSaveGame());
    EXPECT_EQ(GameData::current->Serialise(), GameData().Serialise());
    EXPECT_FALSE(std::filesystem::exists(Dat()));
    EXPECT_TRUE(std::filesystem::exists(Old())) << "nothing is written until the next save";
    // Saves that follow rotate the fresh record in and never touch the file kept aside.
    ASSERT_TRUE(GameData::Save(true));
    // The first save finds no current file; the second has one to rotate out, so both situations
    // are covered.
    ASSERT_TRUE(GameData::Save(true));
    EXPECT_EQ(Persist::ReadAllBytes(Dat() + ".bad", false), unreadable);
}

TEST_F(GameDataTest, ASaveFileLargerThan64KiBIsRefusedAsDamaged) {
    // Runs 6 in the backup and 7 in the oversized file tell which of them was read.
    WriteFile(Old(), Version01(6, 60));
    Bytes big = Version01(7, 70);
    big.resize(GameData::MAX_FILE_BYTES, 0);  // encrypted, it passes the bound
    WriteFile(Dat(), big);
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::current->runsCompleted, 6);
}

TEST_F(GameDataTest, AFailedSaveIsKnownUntilASaveReachesTheDisk) {
    GameData::Load();
    EXPECT_FALSE(GameData::LastSaveFailure());
    std::filesystem::create_directories(Tmp());  // the temporary file cannot be created
    GameData::CompleteRun(10);
    EXPECT_TRUE(GameData::Save(false)) << "a background save raises nothing and is accepted";
    // The outcome of the background write is known after Flush, not from what Save returned.
    GameData::Flush();
    const auto failure = GameData::LastSaveFailure();
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find(Tmp()), std::string::npos) << *failure;
    std::filesystem::remove(Tmp());
    EXPECT_TRUE(GameData::Save(false));
    GameData::Flush();
    EXPECT_FALSE(GameData::LastSaveFailure());
    // Forgetting the record and loading again shows that the run completed while saving failed
    // reached the file with the later save.
    GameData::ResetForTests();
    GameData::Load();
    EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), 1);
}

TEST_F(GameDataTest, CostumeBitsStayInsideTheSavedSet) {
    GameData::Load();
    GameData::SetCostumeUnlocked(119);
    EXPECT_EQ(GameData::current->costumesUnlocked[14], 0x80) << "costume 119 is bit 7 of byte 14";
    platform::LogCapture log;
    const auto before = GameData::current->costumesUnlocked;
    // Fifteen bytes hold bits 0 to 119. The two negatives differ: -1 / 8 is 0 in C++, so a check
    // of the byte index alone would let -1 through, while -9 / 8 is -1.
    for (int index : {120, 1000, -1, -9}) {
        GameData::SetCostumeUnlocked(index);
        EXPECT_FALSE(GameData::current->HasCostumeBit(index));
    }
    EXPECT_EQ(GameData::current->costumesUnlocked, before);
    EXPECT_TRUE(log.Contains("outside the saved set"));
    EXPECT_FALSE(GameData::GetCostumeUnlocked(500));

    // A saved index naming a costume not owned goes back to 0 when asked for.
    GameData::SetCostume(5);
    EXPECT_EQ(GameData::GetCostume(), 0);
    EXPECT_EQ(GameData::current->costumeIndex, 0);
    GameData::SetCostume(-3);
    EXPECT_EQ(GameData::GetCostume(), 0);
    GameData::SetCostume(119);
    EXPECT_EQ(GameData::GetCostume(), 119);
}

TEST_F(GameDataTest, IncludedCostumesCountAsOwnedWithoutTheirBit) {
    run_test::RunAssets assets;
    // Two of the four costumes are owned, 0 by its bit and 1 by unlock type 1, which gives the
    // share of 0.5 below. Types 0 and 2 need the bit.
    assets.WriteSigned("CostumeDatabase", R"({"data": [
        {"id": "a", "unlockType": 0}, {"id": "b", "unlockType": 1}, {"id": "c", "unlockType": 0}, {"id": "d", "unlockType": 2}]})");
    GameData::Load();
    EXPECT_TRUE(GameData::GetCostumeUnlocked(0)) << "costume 0 by its bit";
    EXPECT_TRUE(GameData::GetCostumeUnlocked(1)) << "Included";
    EXPECT_TRUE(GameData::GetCostumeAvailable(1));
    EXPECT_FALSE(GameData::current->HasCostumeBit(1));
    EXPECT_FALSE(GameData::GetCostumeUnlocked(2));
    EXPECT_FLOAT_EQ(GameData::RocketsOwned(false), 0.5f);
    GameData::SetCostume(1);
    EXPECT_EQ(GameData::GetCostume(), 1);
}

TEST_F(GameDataTest, WithoutACatalogueTheGameStartsWithCostume0) {
    run_test::RunAssets assets;  // no catalogue
    platform::LogCapture log;
    GameData::Load();
    const float owned = GameData::RocketsOwned(false);
    // With no costumes to count the share would be 0 / 0, so the built-in costume has to stand in
    // for the missing catalogue.
    EXPECT_FALSE(std::isnan(owned));
    EXPECT_FLOAT_EQ(owned, 1.0f) << "the built-in costume 0 alone, owned";
    EXPECT_EQ(GameData::GetCostume(), 0);
    EXPECT_TRUE(log.Contains("CostumeDatabase"));
}

TEST_F(GameDataTest, CoinsBankAndValueRule) {
    EXPECT_EQ(GameData::GetTotalCoinCount(), 0) << "no record";
    GameData::Load();
    GameData::current->coinsByAd = 7;
    GameData::current->coinsExtra = 3;
    GameData::AddCollectedCoins(100);
    GameData::SpendCoins(40);
    // 100 collected + 7 by ad + 3 extra - 40 spent.
    EXPECT_EQ(GameData::GetTotalCoinCount(), 70);
    EXPECT_EQ(GameData::GetCoinValue(5), 10);
    EXPECT_EQ(GameData::GetCoinValue(0), 0);
    // Counters from a file can be anything: the bank saturates instead of overflowing.
    GameData::current->coinsCollected = INT32_MAX;
    GameData::current->coinsSpent = 0;
    EXPECT_EQ(GameData::GetTotalCoinCount(), INT32_MAX);
    // Subtracting INT32_MIN adds 2^31, which is by itself more than a 32-bit int holds, so the sum
    // must be bounded before it is narrowed.
    GameData::current->coinsSpent = INT32_MIN;
    EXPECT_EQ(GameData::GetTotalCoinCount(), INT32_MAX);
    GameData::AddCollectedCoins(1);
    EXPECT_EQ(GameData::current->coinsCollected, INT32_MAX);
    GameData::AddTemplatePowerUpCollected(2);
    GameData::AddTemplatePowerUpCollected(3);
    EXPECT_EQ(GameData::GetTemplatePowerUpTotal(), 5);
}

TEST_F(GameDataTest, SessionsCountFromZero) {
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("sessions"));
    GameData::StartSession();
    // The default of -1 tells a missing key from a stored 0, the number of the first session. The
    // third call stores 2.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sessions", -1), 0);
    GameData::StartSession();
    GameData::StartSession();
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sessions", -1), 2);
}

TEST_F(GameDataTest, ResetSavesAFreshRecordAndClearsThePreferences) {
    GameData::Load();
    GameData::AddCollectedCoins(50);
    GameData::Save(true);
    platform::PlayerPrefs::SetInt("sessions", 4);
    GameData::Reset();
    EXPECT_TRUE(GameData::IsNewSaveGame());
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("sessions"));
    EXPECT_EQ(GameData::GetTotalCoinCount(), 0);
    // Load succeeds although the test did not save after Reset, so Reset itself wrote the fresh
    // record over the one with 50 coins.
    EXPECT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::GetTotalCoinCount(), 0);
}

TEST_F(GameDataTest, WithoutARecordNothingIsSaved) {
    platform::LogCapture log;
    EXPECT_FALSE(GameData::Save(true));
    EXPECT_FALSE(std::filesystem::exists(Dat()));
    EXPECT_EQ(GameData::GetCostume(), 0);
    // Without a record the creation date is the current time plus the local offset. 60 minutes are
    // 3,600,000,000 microseconds.
    EXPECT_EQ(GameData::GetCreationDate(), t.utcMicros());
    t.SetLocalOffsetMinutes(60);
    EXPECT_EQ(GameData::GetCreationDate(), t.utcMicros() + 3'600'000'000LL) << "the local time";
}

TEST_F(GameDataTest, LogStartupReportsTheRecord) {
    GameData::Load();
    GameData::CompleteRun(300);
    GameData::CompleteRun(100);
    GameData::SetGreatestHeightReached(300);
    GameData::AddCollectedCoins(60);
    // 15 days are about 2.14 weeks and are reported as 2. The average height is the total over the
    // runs: (300 + 100) / 2 = 200.
    t.AdvanceUtc(15 * 86400.0);
    GameData::LogStartup();
    const auto calls = platform::sdk::SdkLog::Calls("engine-analytics");
    auto startup = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.Arg("event") == "Startup"; });
    ASSERT_NE(startup, calls.end());
    EXPECT_EQ(startup->Arg("saveAgeInWeeks"), "i:2");
    EXPECT_EQ(startup->Arg("maxHeight"), "i:300");
    EXPECT_EQ(startup->Arg("averageHeight"), "i:200");
    EXPECT_EQ(startup->Arg("coinsInBank"), "i:60");
    EXPECT_TRUE(startup->HasArg("rocketsOwned%"));
}
