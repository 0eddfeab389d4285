// The upgrade screen on "Main": the price format, buying ranks with coins, the video offer's
// shortfall rule, the header at rank 0 and 9, and the first opening after the first frame.
#include "platform/sdk/sdk_log.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "run/upgrade_system.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "screens_support.h"
#include "ui_toolkit/sdf_image.h"
#include "ui_toolkit/tweens.h"

namespace {

// Plays the upgrade screen on the main scene: a test sets the coin balance, opens the screen, taps
// its buttons and reads labels, active flags and the game data. The fixture replaces the packaged
// fuel prices with a flat 500, so each balance can be judged by simple sums. The tab, the prices
// and the advert switch are static and outlive a test, so set-up and tear-down put them back. The
// video tests play the part of the advert service by calling its result and close callbacks
// themselves, in that order.
struct UpgradeTest : screens_test::MainFixture {
    void SetUp() override {
        screens_test::MainFixture::SetUp();
        UpgradeScreen::currentTab = UpgradeTab::Fuel;
        UpgradeSystem::GetFuelUpgradePrice();  // loads the packaged prices
        // One entry for each rank from 0 to the maximum. This has to follow the load, or loading
        // would put the packaged prices back over the flat ones.
        UpgradeSystem::fuelUpgradePrices.assign(UpgradeSystem::maximumRank + 1, 500);
    }
    void TearDown() override {
        AdConfiguration::isAgeRestricted = false;
        UpgradeScreen::currentTab = UpgradeTab::Fuel;
        // Makes the next use load the packaged prices again, so the flat 500 does not leak into
        // other tests.
        UpgradeSystem::configLoaded = false;
        screens_test::MainFixture::TearDown();
    }
    // The total is computed and not stored, so the helper shifts the extra coins by the
    // difference: for 600 with a total of 100 it adds 500. It can lower the balance the same way.
    void SetCoins(int coins) {
        GameData::current->coinsExtra += coins - GameData::GetTotalCoinCount();
    }
    // The step is needed because the first opening fills its labels only once a frame has run.
    UpgradeScreen* Open() {
        UIScreenManager::Open<UpgradeScreen>();
        t.Step(1);
        return UIScreenManager::Get<UpgradeScreen>();
    }
    // An object under a hidden parent counts as not shown. A path that leads nowhere fails the
    // test and answers false, so a mistyped path cannot pass as hidden.
    bool Shown(UpgradeScreen* s, const char* path) {
        platform::SceneObject* o = QuibixExtensions::FindDescendant(&s->sceneObject(), path);
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
    std::string TextOf(UpgradeScreen* s, const char* path) { return Find<platform::ui::Text>(s, path)->text(); }
    static float FadeLevel() { return Fader::instance->image->color().a; }
    // The values of the "Coins-Earned" events logged so far.
    static std::vector<std::string> CoinsEarned() {
        std::vector<std::string> values;
        for (const auto& call : platform::sdk::SdkLog::Calls("engine-analytics")) {
            if (call.Arg("event") == "Coins-Earned") values.push_back(call.Arg("value"));
        }
        return values;
    }
};

// The value is divided by 1000 and trailing zeros go: 12500 becomes 12.5k and 10000 becomes 10k,
// while 10001 keeps all its digits. 9999 is still below the limit and stays as it is.
TEST_F(UpgradeTest, PricesAreWrittenInThousandsFromTenThousand) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"}, {9999, "9999"}, {10000, "10k"}, {10001, "10.001k"}, {12500, "12.5k"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(UpgradeScreen::FormatPriceInThousands(value), text) << value;
}

TEST_F(UpgradeTest, TheFirstOpeningWaitsForTheFirstFrame) {
    UIScreenManager::Open<UpgradeScreen>();
    UpgradeScreen* screen = UIScreenManager::Get<UpgradeScreen>();
    EXPECT_FALSE(screen->tweenLibraryWarmed);
    EXPECT_EQ(TextOf(screen, "Header/Rank/Text"), "");
    t.Step(1);
    EXPECT_TRUE(screen->tweenLibraryWarmed);
    // The label counts from 1, so the stored rank 0 reads as "1".
    EXPECT_EQ(TextOf(screen, "Header/Rank/Text"), "1");
}

TEST_F(UpgradeTest, BuyPressedTwiceWithCoinsForOneRaisesTheRankOnce) {
    SetCoins(600);
    UpgradeScreen* screen = Open();
    EXPECT_TRUE(Shown(screen, "Info/Offer/Unlock"));
    EXPECT_TRUE(Shown(screen, "Tabs/Fuel/Chit"));
    Tap(screen, "Info/Offer/Unlock/Scaler/KeyArt");
    // No frame runs between the taps, so the second must be refused on the balance itself: the
    // first leaves 600 - 500 = 100 coins, too few for another 500.
    Tap(screen, "Info/Offer/Unlock/Scaler/KeyArt");
    EXPECT_EQ(UpgradeSystem::upgradeRankFuel(), 1);
    EXPECT_EQ(GameData::GetTotalCoinCount(), 100);
    EXPECT_FALSE(Shown(screen, "Info/Offer/Unlock"));
    // The rank and the coins change at the tap, but the header is read only after its animation
    // has had time to finish.
    t.StepSeconds(1.5);
    EXPECT_EQ(TextOf(screen, "Header/Rank/Text"), "2");
    EXPECT_FALSE(Shown(screen, "Tabs/Fuel/Chit"));
}

TEST_F(UpgradeTest, WithCoinsForBothTwoRanksAreBoughtAndTheHeaderShowsTheLast) {
    SetCoins(1000);
    UpgradeScreen* screen = Open();
    Tap(screen, "Info/Offer/Unlock/Scaler/KeyArt");
    // The second tap comes three frames after the first, far sooner than the 1.5 s the header is
    // given below. The label must end on the last rank, with no glow left over from either
    // purchase.
    t.Step(3);
    Tap(screen, "Info/Offer/Unlock/Scaler/KeyArt");
    EXPECT_EQ(UpgradeSystem::upgradeRankFuel(), 2);
    EXPECT_EQ(GameData::GetTotalCoinCount(), 0);
    t.StepSeconds(1.5);
    EXPECT_EQ(TextOf(screen, "Header/Rank/Text"), "3");
    EXPECT_FALSE(Shown(screen, "Header/Rank/AdditiveGlow"));
}

TEST_F(UpgradeTest, TheVideoOfferShowsForAShortfallBelowTheRewardAmount) {
    ASSERT_EQ(UpgradeSystem::GetRewardAdCoinAmount(), 50);
    // At a price of 500 the balance 460 is 40 short, less than the reward of 50, so the video is
    // offered. At 450 the shortfall is exactly 50 and no longer below it.
    for (auto [coins, shown] : {std::pair{460, true}, {450, false}}) {
        SetCoins(coins);
        UpgradeScreen* screen = Open();
        screen->OpenTab(UpgradeTab::Fuel, false);
        EXPECT_EQ(Shown(screen, "Info/Offer/Ad"), shown) << coins;
        EXPECT_FALSE(Shown(screen, "Info/Offer/Unlock")) << coins;
        EXPECT_EQ(TextOf(screen, "Info/Price/Text"), "500");
        EXPECT_EQ(TextOf(screen, "Info/Offer/Ad/RewardAmount"), Translation::Format("upgrades.rewardamount", 50));
    }
}

TEST_F(UpgradeTest, RankZeroAndRankNineHeaders) {
    SetCoins(600);
    UpgradeScreen* screen = Open();
    EXPECT_EQ(TextOf(screen, "Header/Title"), Translation::Get("upgrades.fuel"));
    ASSERT_EQ(screen->upgradeBars.size(), 10u);
    // At rank 0 the first bar is already white, the second is the one that pulses from dark blue
    // and the third is still.
    EXPECT_EQ(screen->upgradeBars[0]->from, platform::Color(1, 1, 1, 1));
    EXPECT_EQ(screen->upgradeBars[1]->from, screen->darkBlue);
    EXPECT_TRUE(screen->upgradeBars[1]->isPlaying());
    EXPECT_FALSE(screen->upgradeBars[2]->isPlaying());
    // The rank is written straight into the game data, so the tab is opened again to redraw the
    // header.
    GameData::SetUpgradeRankFuel(9);
    screen->OpenTab(UpgradeTab::Fuel, false);
    EXPECT_EQ(TextOf(screen, "Header/Title"), Translation::Get("upgrades.fuel") + " -MAX");
    EXPECT_EQ(TextOf(screen, "Header/Rank/Text"), "10");
    EXPECT_EQ(TextOf(screen, "Info/Price/Text"), "~n\\a");
    EXPECT_FALSE(Shown(screen, "Info/Offer/Unlock"));
    for (auto& bar : screen->upgradeBars) EXPECT_EQ(bar->from, platform::Color(1, 1, 1, 1));
}

TEST_F(UpgradeTest, ATabSetBeforeOpeningIsInFrontAndBackReturnsToTheMenu) {
    UpgradeScreen::currentTab = UpgradeTab::Steer;
    UpgradeScreen* screen = Open();
    EXPECT_EQ(TextOf(screen, "Header/Title"), Translation::Get("upgrades.turn"));
    platform::SceneObject* turn = QuibixExtensions::FindDescendant(&screen->sceneObject(), "Tabs/Turn");
    // The last child is drawn over its siblings, which is what puts the tab in front.
    EXPECT_EQ(turn->parent()->children().back(), turn);
    EXPECT_TRUE(Shown(screen, "Tabs/Turn/Button/TouchPoint"));
    ASSERT_TRUE(screen->rankIcon);
    const auto& steer = screen->tabs[static_cast<int>(UpgradeTab::Steer)].icon;
    ASSERT_TRUE(steer) << "each tab carries its packaged icon";
    EXPECT_EQ(screen->rankIcon->sprite(), steer);
    Tap(screen, "Tabs/Armour/Button");
    EXPECT_EQ(UpgradeScreen::currentTab, UpgradeTab::Armour);
    EXPECT_EQ(screen->rankIcon->sprite(), screen->tabs[static_cast<int>(UpgradeTab::Armour)].icon);
    // Without this check the test would also pass if every tab carried the same icon.
    EXPECT_NE(screen->rankIcon->sprite(), steer);
    EXPECT_FALSE(Shown(screen, "Tabs/Turn/Button/TouchPoint"));
    PressBack();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
}

TEST_F(UpgradeTest, APaidVideoBanksTwiceItsCountAndTheCloseRefreshesTheScreen) {
    SetCoins(460);
    UpgradeScreen* screen = Open();
    ASSERT_TRUE(Shown(screen, "Info/Offer/Ad"));
    Tap(screen, "Info/Offer/Ad/KeyArt");
    EXPECT_TRUE(GameManager::muted);
    EXPECT_FLOAT_EQ(FadeLevel(), 0.5f);

    // The reward of 50 is paid double: 460 + 100 = 560. The event still carries 50, and the
    // buttons keep their old state until the close callback arrives.
    AdMediation::RewardVideoResult("coins", 50);
    EXPECT_EQ(GameData::GetTotalCoinCount(), 560);
    EXPECT_EQ(CoinsEarned().size(), 1u);
    EXPECT_NE(CoinsEarned()[0].find("50"), std::string::npos) << "logged at face value: " << CoinsEarned()[0];
    EXPECT_FALSE(Shown(screen, "Info/Offer/Unlock")) << "the reward alone does not refresh the screen";

    AdMediation::RewardVideoClosed();
    EXPECT_TRUE(Shown(screen, "Info/Offer/Unlock"));
    EXPECT_FALSE(Shown(screen, "Info/Offer/Ad"));
    EXPECT_TRUE(Shown(screen, "Tabs/Fuel/Chit"));
    EXPECT_FALSE(GameManager::muted);
    EXPECT_FLOAT_EQ(FadeLevel(), 0.0f);
}

TEST_F(UpgradeTest, AVideoWithoutRewardOrForAPlayerShownNoAdvertsOnlyUndoesTheDimming) {
    for (const bool restricted : {false, true}) {
        AdConfiguration::isAgeRestricted = restricted;
        SetCoins(460);
        UpgradeScreen* screen = Open();
        Tap(screen, "Info/Offer/Ad/KeyArt");
        // For a restricted player no callback is fed, so the tap alone must leave the sound on and
        // the fade at 0. Otherwise the result without a reward and the close undo both.
        if (!restricted) {
            AdMediation::RewardVideoResult(AdMediation::mediationNoReward, 0);
            AdMediation::RewardVideoClosed();
        }
        EXPECT_EQ(GameData::GetTotalCoinCount(), 460) << restricted;
        EXPECT_TRUE(CoinsEarned().empty()) << restricted;
        EXPECT_TRUE(Shown(screen, "Info/Offer/Ad")) << restricted;
        EXPECT_FALSE(GameManager::muted) << restricted;
        EXPECT_FLOAT_EQ(FadeLevel(), 0.0f) << restricted;
    }
}

}  // namespace
