/*
 * Checks upgrade prices, availability, progress, saving and reporting against asset files written
 * by each test. A test writes a signed price list, sets ranks, coins or remote settings, and then
 * asks UpgradeSystem, which reads its lists on demand and keeps them. A test that swaps an asset
 * therefore calls ResetForTests() first. The last test uses the packaged data instead.
 */
#include "run/upgrade_system.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/player_prefs.h"
#include "run_test_support.h"

using Json = nlohmann::ordered_json;
using run_test::RunAssets;
using run_test::RunFixture;

namespace {

// The asset folder is a member of the derived fixture, so it is created after the engine in the
// base and destroyed before it. The resource root is thus changed only while the engine exists.
struct UpgradeSystemTest : RunFixture {
    RunAssets assets;

    void SetUp() override {
        RunFixture::SetUp();
        GameData::Load();
    }
    void Prices(const std::string& body) { assets.WriteSigned("IAPDatabase", body); }
    // Writes the ranks straight into the game data, so no purchase is made and no upgrade is
    // reported.
    void SetRanks(int fuel, int thrust, int turn, int armour) {
        GameData::SetUpgradeRankFuel(fuel);
        GameData::SetUpgradeRankThrust(thrust);
        GameData::SetUpgradeRankTurn(turn);
        GameData::SetUpgradeRankArmour(armour);
    }
};

// The tens digit names the track and the units digit the rank, so a mixed-up look-up shows in the
// result: 34 can only be turn at rank 4.
const char* kTable = R"({
    "fuel":   [10, 11, 12, 13, 14, 15, 16, 17, 18, 19],
    "thrust": [20, 21, 22, 23, 24, 25, 26, 27, 28, 29],
    "turn":   [30, 31, 32, 33, 34, 35, 36, 37, 38, 39],
    "armour": [40, 41, 42, 43, 44, 45, 46, 47, 48, 49]})";

}  // namespace

TEST_F(UpgradeSystemTest, PricesComeFromTheDatabaseWithTheRemoteOverride) {
    Prices(kTable);
    SetRanks(0, 2, 4, 9);
    SetRemote({{"upgrade_cost__fuel_1", "500"}, {"upgrade_cost__armor_3", "700"}, {"upgrade_cost__armour_4", "900"},
               {"upgrade_cost__thrust_9", "1234"}});
    // A rank of -1 means the track's current rank. Other ranks outside 0 to 9 answer 0, as the -5
    // and 10 rows show.
    struct Case {
        std::int32_t (*price)(std::int32_t);
        std::int32_t rank;
        std::int32_t expected;
    };
    const Case cases[] = {
        {&UpgradeSystem::GetFuelUpgradePrice, -1, 10},       // the current rank, 0
        {&UpgradeSystem::GetFuelUpgradePrice, 1, 500},       // remote
        {&UpgradeSystem::GetThrustUpgradePrice, -1, 22},
        {&UpgradeSystem::GetThrustUpgradePrice, 9, 1234},    // remote at rank 9
        {&UpgradeSystem::GetTurnUpgradePrice, -1, 34},
        {&UpgradeSystem::GetArmourUpgradePrice, 3, 700},     // stem "armor"
        {&UpgradeSystem::GetArmourUpgradePrice, 4, 44},      // "armour" is not a remote stem
        {&UpgradeSystem::GetArmourUpgradePrice, -1, 49},     // rank 9 reads entry 9
        {&UpgradeSystem::GetArmourUpgradePrice, 10, 0},      // a rank no list holds
        {&UpgradeSystem::GetArmourUpgradePrice, -5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(c.price(c.rank), c.expected);
    }
    // The name is built with hyphens, whereas the remote settings above spell the same key with
    // underscores, and the look-up still finds 700.
    EXPECT_EQ(UpgradeSystem::GetKeyName("armor", 3), "upgrade-cost--armor-3");
}

TEST_F(UpgradeSystemTest, AvailabilityProgressAndTheMaximum) {
    Prices(kTable);
    // Fuel at rank 3 costs 13, thrust is at the maximum, and armour is one step below it.
    SetRanks(3, 9, 0, 8);
    GameData::AddCollectedCoins(13);
    EXPECT_TRUE(UpgradeSystem::FuelUpgradeAvailable()) << "the bank equal to the price";
    // Leaves 12 coins, one short of the price.
    GameData::SpendCoins(1);
    EXPECT_FALSE(UpgradeSystem::FuelUpgradeAvailable());
    GameData::AddCollectedCoins(10000);
    EXPECT_FALSE(UpgradeSystem::ThrustUpgradeAvailable()) << "rank 9, whatever the bank";
    EXPECT_TRUE(UpgradeSystem::MaxedThrustRank());
    EXPECT_FALSE(UpgradeSystem::MaxedArmourRank());
    EXPECT_TRUE(UpgradeSystem::ArmourUpgradeAvailable());
    EXPECT_TRUE(UpgradeSystem::TurnUpgradeAvailable());
    EXPECT_FLOAT_EQ(UpgradeSystem::upgradeProgressThrust(), 1.0f);
    EXPECT_FLOAT_EQ(UpgradeSystem::upgradeProgressTurn(), 0.0f);
    // Progress is the rank divided by the maximum rank 9, so rank 0 gives 0 and rank 9 gives 1.
    EXPECT_FLOAT_EQ(UpgradeSystem::upgradeProgressFuel(), 3.0f / 9.0f);
    EXPECT_EQ(UpgradeSystem::upgradeRankArmour(), 8);
}

TEST_F(UpgradeSystemTest, TheClosestUpgradeIsTheCheapestStepThatCanStillBeBought) {
    int price = -1;
    // The ranks are still 0, so only the first entry of each list counts. Thrust and turn tie at
    // 200, and thrust, the Power tab, comes first.
    Prices(R"({"fuel": [300], "thrust": [200], "turn": [200], "armour": [500]})");
    EXPECT_EQ(UpgradeSystem::GetClosestAvailableUpgrade(price), UpgradeTab::Power) << "ties keep the track order";
    EXPECT_EQ(price, 200);

    // A maxed track's rank-9 price (0 here) never wins, so callers can divide by the answer.
    UpgradeSystem::ResetForTests();
    Prices(R"({"fuel": [300, 300, 300, 300, 300, 300, 300, 300, 300, 0], "thrust": [200], "turn": [250], "armour": [500]})");
    SetRanks(9, 0, 0, 0);
    EXPECT_EQ(UpgradeSystem::GetClosestAvailableUpgrade(price), UpgradeTab::Power);
    EXPECT_EQ(price, 200);
    // At rank 9 each track's price is 0, either listed or filled in for a short list. The answer
    // must still be at least 1 because callers divide by it.
    SetRanks(9, 9, 9, 9);
    UpgradeSystem::GetClosestAvailableUpgrade(price);
    EXPECT_GE(price, 1) << "every track maxed";
}

TEST_F(UpgradeSystemTest, CoinPickupsPayDoubleWhenEveryRankIsAtLeast5) {
    SetRanks(5, 5, 5, 4);
    EXPECT_FALSE(UpgradeSystem::DoublingCoinPickupValues());
    SetRanks(5, 5, 5, 5);
    EXPECT_TRUE(UpgradeSystem::DoublingCoinPickupValues());
    // Three high ranks do not make up for a single 4: the lowest rank decides.
    SetRanks(9, 4, 9, 9);
    EXPECT_FALSE(UpgradeSystem::DoublingCoinPickupValues());
}

TEST_F(UpgradeSystemTest, PriceListsRoundHalvesToEven) {
    platform::LogCapture log;
    // A bad entry (too large, a string or null) becomes 0 and keeps its place. Dropping it would
    // shift the prices of the ranks after it.
    EXPECT_EQ(UpgradeSystem::DictToArray(Json::parse("[0.5, 1.5, 2.5, -0.5, -1.5, 2.4999, 7, 1e12, \"9\", null]")),
              (std::vector<std::int32_t>{0, 2, 2, 0, -2, 2, 7, 0, 0, 0}));
    EXPECT_TRUE(log.Contains("is not a 32-bit number"));
    // An object is not a list, so the result is empty.
    EXPECT_TRUE(UpgradeSystem::DictToArray(Json::parse("{}")).empty());

    IAPConfig::RoundConfigEntry entry;
    // The curve blends between the lowest and highest value, and the result is rounded to a
    // multiple of 5: 10 + 0.5 * 5 = 12.5 gives 10, and 10 + 0.5 * 15 = 17.5 gives 20.
    entry.lowestRankValue = 10;
    entry.highestRankValue = 15;
    entry.progressionCurve = platform::AnimationCurve::Linear(0, 0, 1, 1);
    EXPECT_EQ(entry.GetValue(0.5f), 10) << "12.5 / 5 = 2.5 rounds to 2";
    entry.highestRankValue = 25;
    EXPECT_EQ(entry.GetValue(0.5f), 20) << "17.5 / 5 = 3.5 rounds to 4";
    EXPECT_EQ(entry.GetValue(2.0f), 25) << "the curve is clamped to 1";
}

TEST_F(UpgradeSystemTest, MissingOrShortPriceListsAnswer0ForEveryRank) {
    // In order: no file, a body changed after signing, a signed body that is not an object, and a
    // valid list that is too short.
    const std::string cases[] = {
        "",  // no database at all
        run_test::SignedText(R"({"fuel": [1, 2, 3]})") + "tampered",
        run_test::SignedText("[1]"),
        run_test::SignedText(R"({"fuel": [1, 2, 3]})"),
    };
    platform::LogCapture log;
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 30));
        UpgradeSystem::ResetForTests();
        // The first case relies on no file having been written yet, so it has to stay first.
        if (!text.empty()) assets.Write("Game/IAPDatabase.txt", text);
        for (int rank = 0; rank <= UpgradeSystem::maximumRank; ++rank) {
            SetRanks(rank, rank, rank, rank);
            EXPECT_EQ(UpgradeSystem::GetTurnUpgradePrice(), 0);
            // A price of 0 is covered even by an empty bank, so the upgrade stays available until
            // rank 9.
            EXPECT_EQ(UpgradeSystem::ArmourUpgradeAvailable(), rank < 9);
        }
        EXPECT_EQ(UpgradeSystem::fuelUpgradePrices.size(), 10u);
    }
    // The short list of the last case is still loaded: its third entry answers for rank 2, and
    // rank 9 gets the filler 0.
    EXPECT_EQ(UpgradeSystem::GetFuelUpgradePrice(2), 3);
    EXPECT_EQ(UpgradeSystem::GetFuelUpgradePrice(9), 0);
    EXPECT_TRUE(log.Contains("UpgradeSystem"));
}

TEST_F(UpgradeSystemTest, UpgradeAndDowngradeSaveAndReport) {
    Prices(kTable);
    SetRanks(2, 0, 0, 7);
    UpgradeSystem::UpgradeArmour();
    UpgradeSystem::UpgradeFuel();
    UpgradeSystem::DowngradeFuel();
    UpgradeSystem::DowngradeFuel();
    // Saves are written in the background. Flushing first makes sure that the Load() below reads
    // the final state, with fuel gone from 2 to 3 and back down to 1.
    GameData::Flush();
    EXPECT_EQ(GameData::GetUpgradeRankArmour(), 8);
    EXPECT_EQ(GameData::GetUpgradeRankFuel(), 1);
    ASSERT_TRUE(GameData::Load()) << "each step saved the game";
    EXPECT_EQ(GameData::GetUpgradeRankArmour(), 8);
    EXPECT_EQ(GameData::GetUpgradeRankFuel(), 1);

    // Each report carries the rank reached, so fuel shows 3 although it ends at 1.
    std::vector<std::string> upgrades;
    for (const auto& call : platform::sdk::SdkLog::Calls("engine-analytics")) {
        if (call.Arg("event") == "Upgrade") upgrades.push_back(call.Arg("attribute") + "=" + call.Arg("value"));
    }
    EXPECT_EQ(upgrades, (std::vector<std::string>{"s:Armor=i:8", "s:Fuel=i:3"})) << "downgrades report nothing";
}

TEST_F(UpgradeSystemTest, TheRewardAdCoinAmountComesFromTheConfigurationAsset) {
    EXPECT_EQ(UpgradeSystem::GetRewardAdCoinAmount(), 50) << "no asset: the default";
    UpgradeSystem::ResetForTests();
    // Unlike the price list, this file is written without a signature. The halfway fuel price is
    // 100 + 0.5 * 100 = 150, and a track left out of the file keeps its default values.
    assets.Write("Game/IAPConfig.json", R"({"rewardAdCoinAmount": 75,
        "fuelUpgradePrice": {"lowestRankValue": 100, "highestRankValue": 200, "progressionCurve": [[0, 0], [1, 1]]}})");
    EXPECT_EQ(UpgradeSystem::GetRewardAdCoinAmount(), 75);
    EXPECT_EQ(UpgradeSystem::config->fuelUpgradePrice.GetValue(0.5f), 150);
    EXPECT_EQ(UpgradeSystem::config->thrustUpgradePrice.highestRankValue, 10000);
}

// Uses neither the fixture nor a temporary asset folder, so the prices come from the packaged
// files. Each must be above 0 and none lower than the one before, though equal neighbours pass.
TEST(PackagedUpgradeData, TenPricesPerTrackAndAReadableConfiguration) {
    platform::testing::TestEngine t;
    run_test::ResetGameStatics();
    GameData::Load();
    UpgradeSystem::LoadIAPConfig();
    for (const auto* prices : {&UpgradeSystem::fuelUpgradePrices, &UpgradeSystem::thrustUpgradePrices,
                               &UpgradeSystem::turnUpgradePrices, &UpgradeSystem::armourUpgradePrices}) {
        ASSERT_EQ(prices->size(), 10u);
        for (std::size_t r = 0; r < prices->size(); ++r) EXPECT_GT((*prices)[r], 0) << "rank " << r;
        EXPECT_TRUE(std::is_sorted(prices->begin(), prices->end()));
    }
    EXPECT_EQ(UpgradeSystem::GetRewardAdCoinAmount(), 50);
    // Clears the static lists and game data while the engine still exists, so that nothing carries
    // over into another test.
    run_test::ResetGameStatics();
}
