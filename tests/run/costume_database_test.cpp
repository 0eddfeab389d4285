/*
 * Tests the costume catalogue together with the mission rules that unlock its entries. Records are
 * parsed from JSON, a mission text is split into a type and a target, and MissionSystem compares
 * that target with the heights and upgrade ranks saved in GameData. Availability, the random pick
 * and the prices build on these parts. The catalogue, the save and the translation table are
 * static and shared, so the tests put their own assets in place before the read that loads them.
 * The last test checks the packaged catalogue itself.
 */
#include "run/costume_database.h"

#include <gtest/gtest.h>

#include "foundation/quibix_key.h"
#include "foundation/translation.h"
#include "platform/core/log.h"
#include "platform/math/random.h"
#include "platform/resources/resources.h"
#include "run/mission_system.h"
#include "run_test_support.h"

using Json = nlohmann::ordered_json;
using run_test::RunAssets;
using run_test::RunFixture;

namespace {

struct CostumeDatabaseTest : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        // Loaded after the base set-up, because the tests write directly through
        // GameData::current.
        GameData::Load();
    }
    // Takes ranks as they are stored, counting from 0. Missions count from 1, so a stored rank of
    // 4 fulfils a target of 5.
    void SetRanks(int fuel, int thrust, int turn, int armour) {
        GameData::SetUpgradeRankFuel(fuel);
        GameData::SetUpgradeRankThrust(thrust);
        GameData::SetUpgradeRankTurn(turn);
        GameData::SetUpgradeRankArmour(armour);
    }
};

}  // namespace

TEST_F(CostumeDatabaseTest, EntriesAreReadKeyByKey) {
    struct Case {
        const char* json;
        // Optional, so that an absent id can be told from an empty one.
        std::optional<std::string> id;
        std::int32_t index;
        CostumeUnlockType type;
        std::int32_t coinValue;
        // An absent mission text stays nullopt, while one dropped because of the unlock type
        // becomes an empty string; the table checks both.
        std::optional<std::string> mission;
        float missionValue;
    };
    // The mission text is cut at its last underscore, and what follows is read as the target.
    // "REACH_DISTANCE_500" gives "REACH_DISTANCE" and 500, but "REACH_DISTANCE" gives "REACH" and
    // 0, since "DISTANCE" is no number. "TOTAL" has no underscore and stays whole. Rounding goes
    // to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14.
    const Case cases[] = {
        {R"({"id": "m", "index": 4, "unlockType": 2, "missionString": "UPGRADE_ALL_RANKS_5"})", "m", 4,
         CostumeUnlockType::Mission, 0, "UPGRADE_ALL_RANKS", 5},
        {R"({"unlockType": 2, "missionString": "REACH_DISTANCE_500"})", std::nullopt, 0, CostumeUnlockType::Mission, 0,
         "REACH_DISTANCE", 500},
        // numeric texts and a fraction (half to even)
        {R"({"id": "n", "index": "3", "unlockType": "0", "coinValue": "250"})", "n", 3, CostumeUnlockType::Coins, 250,
         std::nullopt, 0},
        {R"({"coinValue": 12.5, "index": 13.5})", std::nullopt, 14, CostumeUnlockType::Coins, 12, std::nullopt, 0},
        // absent keys and a non-text id
        {R"({})", std::nullopt, 0, CostumeUnlockType::Coins, 0, std::nullopt, 0},
        {R"({"id": 17, "other": true})", std::nullopt, 0, CostumeUnlockType::Coins, 0, std::nullopt, 0},
        // a mission text on a costume of another type is dropped
        {R"({"unlockType": 0, "coinValue": 100, "missionString": "REACH_DISTANCE_500"})", std::nullopt, 0,
         CostumeUnlockType::Coins, 100, "", 0},
        // mission texts without a number: loading goes on, the target is 0
        {R"({"unlockType": 2, "missionString": "REACH_DISTANCE"})", std::nullopt, 0, CostumeUnlockType::Mission, 0,
         "REACH", 0},
        {R"({"unlockType": 2, "missionString": "TOTAL"})", std::nullopt, 0, CostumeUnlockType::Mission, 0, "TOTAL", 0},
        // unreadable numbers keep their initial values
        {R"({"index": "x", "coinValue": [1], "unlockType": 99999999999})", std::nullopt, 0, CostumeUnlockType::Coins, 0,
         std::nullopt, 0},
    };
    platform::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const CostumeData d = CostumeData::FromJson(Json::parse(c.json));
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.index, c.index);
        EXPECT_EQ(d.unlockType, c.type);
        EXPECT_EQ(d.coinValue, c.coinValue);
        EXPECT_EQ(d.missionString, c.mission);
        EXPECT_FLOAT_EQ(d.missionValue, c.missionValue);
    }
    // The template name is stored under the key "prefab".
    const CostumeData named = CostumeData::FromJson(Json::parse(R"({"displayName": "Tin Can", "prefab": "Rocket_TinCan"})"));
    EXPECT_EQ(named.displayName, "Tin Can");
    EXPECT_EQ(named.templateName, "Rocket_TinCan");
}

TEST_F(CostumeDatabaseTest, MissionTests) {
    GameData::current->totalHeightReached = 900;
    GameData::current->greatestHeightReached = 450;
    SetRanks(4, 4, 4, 3);
    struct Case {
        const char* type;
        float value;
        // The height of the run in progress, or -1 when there is none. For a total it is added to
        // the save; for a single reach it replaces the saved best.
        float customDistance;
        bool complete;
    };
    // With 900 saved, a run of 200 makes 1100 and completes the total of 1000. A reach of 100
    // fails at a run height of 0 although the saved best is 450.
    const Case cases[] = {
        {"TOTAL_DISTANCE", 1000, -1, false},
        {"TOTAL_DISTANCE", 1000, 200, true},  // the run in progress counts
        {"TOTAL_DISTANCE", 900, -1, true},
        {"REACH_DISTANCE", 450, -1, true},    // the saved best
        {"REACH_DISTANCE", 451, -1, false},
        {"REACH_DISTANCE", 100, 0, false},    // 0 is a height, not "use the save"
        {"REACH_DISTANCE", 100, 100, true},
        {"UPGRADE_RANK", 1, -1, true},        // every rank is at least 0
        {"UPGRADE_RANK", 5, -1, true},
        {"UPGRADE_RANK", 6, -1, false},
        {"UPGRADE_ALL_RANKS", 5, -1, false},  // armour is 3
        {"UPGRADE_ALL_RANKS", 4, -1, true},
        {"upgrade_rank", 1, -1, false},       // ordinal comparison
        {"", 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.value) + " " + std::to_string(c.customDistance));
        EXPECT_EQ(MissionSystem::MissionComplete(c.type, c.value, c.customDistance), c.complete);
    }
    // Raising the armour from 3 to 4 makes the lowest rank 4 + 1 = 5, so the target that failed in
    // the table is now met.
    SetRanks(4, 4, 4, 4);
    EXPECT_TRUE(MissionSystem::MissionComplete("UPGRADE_ALL_RANKS", 5, -1));
}

TEST_F(CostumeDatabaseTest, TheRequirementLine) {
    // The tags around the translation of the key and the plain number.
    auto line = [](const char* key, const char* shown) {
        return "<i>" + Translation::Get(key) + " </i><b>" + shown + "</b>";
    };
    // Distances are shown with an "m" after the number, ranks without a unit, and a fraction such
    // as 2.5 is kept.
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("REACH_DISTANCE", 500), line("rocketsscreen.requirements3", "500m"));
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("TOTAL_DISTANCE", 10000),
              line("rocketsscreen.requirements4", "10000m"));
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("UPGRADE_RANK", 5), line("rocketsscreen.requirements2", "5"));
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("UPGRADE_ALL_RANKS", 2.5f), line("rocketsscreen.requirements1", "2.5"));
    // "UPGRADE_RANK_5" contains "UPGRADE_RANK" only; the last match wins when several do.
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("UPGRADE_RANK_5", 5), line("rocketsscreen.requirements2", "5"));
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("REACH_DISTANCE UPGRADE_RANK", 3),
              line("rocketsscreen.requirements2", "3"));
    // A text without a known mission type gives an empty line with no tags around it.
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("JUMP", 3), "");

    // The translated word comes from the current table.
    RunAssets assets;
    assets.Write("Game/Translation/en.json", R"({"rocketsscreen.requirements3": "Reach"})");
    // The table may already be loaded, so it is reset after the file is written; the next lookup
    // then reads the new text.
    Translation::ResetForTests();
    EXPECT_EQ(MissionSystem::RetrieveMissionUnlockString("REACH_DISTANCE", 750), "<i>Reach </i><b>750m</b>");
}

TEST_F(CostumeDatabaseTest, AvailabilitySkipsOwnedAndIncludedCostumes) {
    RunAssets assets;
    // The position in this list is the costume number used below: 0 and 1 are Included, 2 has a
    // price, 3 and 4 are missions and 5 has an unlock type the game doesn't know.
    assets.WriteSigned("CostumeDatabase", R"({"data": [
        {"id": "zero", "unlockType": 1},
        {"id": "free", "unlockType": 1, "coinValue": 0},
        {"id": "cheap", "unlockType": 0, "coinValue": 100},
        {"id": "far", "unlockType": 2, "missionString": "REACH_DISTANCE_1000"},
        {"id": "near", "unlockType": 2, "missionString": "REACH_DISTANCE_10"},
        {"id": "odd", "unlockType": 7}]})");
    ASSERT_EQ(CostumeDatabase::data().size(), 6u);
    EXPECT_TRUE(CostumeDatabase::GetCostumeAvailable(1)) << "Included with a price the bank covers";
    EXPECT_FALSE(CostumeDatabase::GetCostumeAvailable(2));
    EXPECT_FALSE(CostumeDatabase::GetCostumeAvailable(5)) << "an unknown unlock type";
    EXPECT_FALSE(CostumeDatabase::GetCostumeAvailable(6)) << "outside the catalogue";

    const CostumeData* entry = nullptr;
    // Exactly the target of costume 4 and short of the 1000 that costume 3 asks for.
    GameData::current->greatestHeightReached = 10;
    ASSERT_TRUE(CostumeDatabase::GetAnyCostumeAvailable(entry));
    EXPECT_EQ(entry->id, "near") << "Included costumes are owned, the cheap one is too dear";

    GameData::AddCollectedCoins(100);  // the bank reaches the packaged price
    ASSERT_TRUE(CostumeDatabase::GetAnyCostumeAvailable(entry));
    EXPECT_EQ(entry->id, "cheap");
    // With 2 and 4 owned, what remains is a mission out of reach and the unknown type, so the
    // search fails and has to reset the pointer it filled before.
    GameData::SetCostumeUnlocked(2);
    GameData::SetCostumeUnlocked(4);
    EXPECT_FALSE(CostumeDatabase::GetAnyCostumeAvailable(entry));
    EXPECT_EQ(entry, nullptr);

    // Costume 4 is a mission too, but it is owned and so no longer active.
    EXPECT_EQ(CostumeDatabase::GetActiveMissionCostumes(), std::vector<std::int32_t>{3});
    // Locked: 3 and 5; the shared generator picks among them.
    for (int i = 0; i < 20; ++i) {
        const int locked = CostumeDatabase::GetRandomLockedCostume();
        EXPECT_TRUE(locked == 3 || locked == 5) << locked;
    }
    // The pick shuffles the catalogue's indices (one draw over the whole list per position) and
    // takes the first one not owned.
    {
        platform::ScriptedRandomSource script;
        platform::ScopedRandomSource installed(script);
        // The first draw turns the order into 5, 1, 2, 3, 4, 0, and the others swap a position
        // with itself. Costume 5 isn't owned, so it is taken.
        script.QueueInts({5, 1, 2, 3, 4, 5});  // swaps 0 and 5 first: 5 leads
        EXPECT_EQ(CostumeDatabase::GetRandomLockedCostume(), 5);
        // The swap at position 0 brings 3 forward and the one at position 3 undoes it. The walk
        // then passes 0, 1 and 2, which are owned, and stops at 3.
        script.QueueInts({3, 1, 2, 0, 4, 5});  // 3 to the front, then back: the order is as stored
        EXPECT_EQ(CostumeDatabase::GetRandomLockedCostume(), 3);
        // Both picks used all six draws: the whole list is shuffled before the search, even when
        // the first entry would do.
        EXPECT_EQ(script.pendingInts(), 0u);
    }
    GameData::SetCostumeUnlocked(3);
    GameData::SetCostumeUnlocked(5);
    // With nothing left to unlock the pick returns -1, which callers must not use as an index.
    EXPECT_EQ(CostumeDatabase::GetRandomLockedCostume(), -1);
}

TEST_F(CostumeDatabaseTest, LookupsAndTheRemotePrice) {
    RunAssets assets;
    assets.WriteSigned("CostumeDatabase", R"({"data": [{"id": "a"}, {"id": "b", "coinValue": 300}, {"id": "b"}]})");
    EXPECT_EQ(CostumeDatabase::GetIndex("b"), 1) << "the first record with the id";
    EXPECT_EQ(CostumeDatabase::GetIndex("B"), -1);
    // The result points into the catalogue itself, not to a copy.
    EXPECT_EQ(CostumeDatabase::GetData("b"), &CostumeDatabase::data()[1]);
    EXPECT_EQ(CostumeDatabase::GetData("none"), nullptr);
    EXPECT_EQ(CostumeDatabase::GetData(-1), nullptr);
    EXPECT_EQ(CostumeDatabase::GetData(3), nullptr);

    const CostumeData& b = *CostumeDatabase::GetData(1);
    EXPECT_EQ(b.GetCoinValue(), 300);
    // The remote key is "pricing__" followed by the costume's id. Its value takes the place of the
    // packaged 300 in GetCoinValue.
    SetRemote({{"pricing__b", "450"}});
    EXPECT_EQ(b.GetCoinValue(), 450);
    // The catalogue's availability uses the packaged price.
    GameData::AddCollectedCoins(300);
    // The 300 coins just added cover the packaged price but not the remote 450.
    EXPECT_TRUE(CostumeDatabase::GetCostumeAvailable(1));
    EXPECT_EQ(CostumeDatabase::GetRocketTemplate("NoSuchRocket"), nullptr);
}

TEST_F(CostumeDatabaseTest, AnUnreadableCatalogueLeavesCostume0AndIsTriedAgain) {
    RunAssets assets;
    const std::string body = R"({"data": [{"id": "x", "unlockType": 1}, {"id": "y"}]})";
    struct Case {
        const char* name;
        std::string text;
    };
    // The first two cases fail the signature: one has a space added after signing, the other has
    // no signature. The remaining three are signed correctly and fail on their content.
    const Case cases[] = {
        {"tampered", run_test::SignedText(body) + " "},
        {"unsigned", body},
        {"not an object", run_test::SignedText("[1, 2]")},
        {"no data", run_test::SignedText(R"({"costumes": []})")},
        {"empty data", run_test::SignedText(R"({"data": []})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the result of the case before, so that each text is loaded afresh.
        CostumeDatabase::ResetForTests();
        assets.Write("Game/CostumeDatabase.txt", c.text);
        // Installed before the first read of the catalogue, because that read is what logs the
        // failure.
        platform::LogCapture log;
        EXPECT_FALSE(CostumeDatabase::loaded());
        ASSERT_EQ(CostumeDatabase::data().size(), 1u);
        EXPECT_EQ(CostumeDatabase::data()[0].unlockType, CostumeUnlockType::Included);
        EXPECT_EQ(CostumeDatabase::data()[0].templateName, CostumeDatabase::FALLBACK_TEMPLATE_NAME);
        EXPECT_EQ(GameData::GetCostume(), 0);
        // The catalogue has been read several times by now, yet the failure is reported once.
        EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                                [](const std::string& l) { return l.find("CostumeDatabase:") != std::string::npos; }),
                  1)
            << "one line";
    }
    // There is no reset before this write, so the two entries can come only from a new attempt
    // after the failed load.
    assets.WriteSigned("CostumeDatabase", body);
    EXPECT_EQ(CostumeDatabase::data().size(), 2u) << "the next access tries again";
    EXPECT_TRUE(CostumeDatabase::loaded());
}

TEST_F(CostumeDatabaseTest, ThePackagedCatalogueVerifiesAndStartsWithAnIncludedCostume0) {
    const auto& all = CostumeDatabase::data();
    // Checked after data(), which triggers the load; a fallback catalogue would also hold an
    // Included costume 0 and pass the checks further down.
    ASSERT_TRUE(CostumeDatabase::loaded()) << "the packaged text verifies under the built-in key";
    ASSERT_GE(all.size(), 1u);
    ASSERT_LE(all.size(), static_cast<std::size_t>(GameData::MAX_COSTUMES));
    EXPECT_EQ(all[0].unlockType, CostumeUnlockType::Included);
    EXPECT_EQ(all[0].templateName, CostumeDatabase::FALLBACK_TEMPLATE_NAME);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].index, static_cast<std::int32_t>(i)) << "indices agree with the order";
        EXPECT_TRUE(all[i].id && all[i].templateName && all[i].displayName);
        // GetIndex returns the first record with an id, so a repeated id would give the earlier
        // position here and fail.
        EXPECT_EQ(CostumeDatabase::GetIndex(*all[i].id), static_cast<std::int32_t>(i)) << "ids are unique";
        if (all[i].unlockType == CostumeUnlockType::Mission) {
            // An empty line would mean that the mission type isn't one the game knows, and a
            // target of 0 that the text ended without a readable number.
            EXPECT_FALSE(MissionSystem::RetrieveMissionUnlockString(*all[i].missionString, all[i].missionValue).empty());
            EXPECT_GT(all[i].missionValue, 0);
        }
    }
}
