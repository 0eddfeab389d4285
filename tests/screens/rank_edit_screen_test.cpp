// The developer rank editor on "Showcase": the bounds of each track and the factory reset.
#include "platform/prefs/player_prefs.h"
#include "run/game_data.h"
#include "run/upgrade_system.h"
#include "screens/rank_edit_screen.h"
#include "screens_support.h"

namespace {

// Presses the editor's buttons and compares the stored rank with the number on screen. SetUp makes
// sure a save record exists before the screen opens, and Shown reads a track's label by its path.
// Stored ranks run from 0 to 9 while the labels show one more, so the two are checked separately.
struct RankEditTest : screens_test::SceneFixture {
    RankEditScreen* screen = nullptr;
    void SetUp() override {
        screens_test::SceneFixture::SetUp();
        Load("Showcase");
        // The showcase has no game manager to load the save record.
        if (!GameData::current) GameData::current.emplace();
        UIScreenManager::Open<RankEditScreen>();
        t.Step(1);
        screen = UIScreenManager::Get<RankEditScreen>();
        ASSERT_TRUE(screen);
    }
    std::string Shown(const char* track) {
        return Find<platform::ui::Text>(screen, std::string(track) + "/Rank/Text")->text();
    }
};

TEST_F(RankEditTest, RanksMoveByOneWithinZeroToNineWithoutCoins) {
    const int coins = GameData::GetTotalCoinCount();
    GameData::SetUpgradeRankFuel(9);
    // The rank was set behind the screen's back, so the label needs a refresh before it is read.
    screen->Refresh();
    EXPECT_EQ(Shown("Fuel"), "10");
    // Already at 9, so the press changes nothing: the rank stays 9 and the label 10. The decrease
    // after it gives rank 8 and label 9.
    Tap(screen, "Fuel/Rank/IncreaseButton");
    EXPECT_EQ(UpgradeSystem::upgradeRankFuel(), 9);
    EXPECT_EQ(Shown("Fuel"), "10");
    Tap(screen, "Fuel/Rank/DecreaseButton");
    EXPECT_EQ(UpgradeSystem::upgradeRankFuel(), 8);
    EXPECT_EQ(Shown("Fuel"), "9");
    // The lower bound: armour is at 0 and stays there, shown as 1.
    Tap(screen, "Armour/Rank/DecreaseButton");
    EXPECT_EQ(UpgradeSystem::upgradeRankArmour(), 0);
    EXPECT_EQ(Shown("Armour"), "1");
    Tap(screen, "Thrust/Rank/IncreaseButton");
    Tap(screen, "Turn/Rank/IncreaseButton");
    // Both tracks went from rank 0 to 1, which reads as 2.
    EXPECT_EQ(Shown("Thrust"), "2");
    EXPECT_EQ(Shown("Turn"), "2");
    EXPECT_EQ(GameData::GetTotalCoinCount(), coins);
}

TEST_F(RankEditTest, TheFactoryResetClearsRanksCoinsCostumesAndPreferences) {
    // Puts a non-default value in each kind of data first, so that the checks after the reset can
    // tell cleared from never set.
    GameData::SetUpgradeRankFuel(5);
    GameData::SetUpgradeRankArmour(3);
    GameData::current->coinsExtra += 700;
    GameData::SetCostumeUnlocked(2);
    platform::PlayerPrefs::SetInt("costume_zelka", 1);
    Tap(screen, "ResetScreen/DeleteButton");
    EXPECT_EQ(UpgradeSystem::upgradeRankFuel(), 0);
    EXPECT_EQ(UpgradeSystem::upgradeRankArmour(), 0);
    EXPECT_EQ(GameData::GetTotalCoinCount(), 0);
    EXPECT_FALSE(GameData::GetCostumeUnlocked(2));
    EXPECT_FALSE(platform::PlayerPrefs::HasKey("costume_zelka"));
}

}  // namespace
