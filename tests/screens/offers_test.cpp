// The game's five in-context offers on "Main": which track or costume is offered, the packaged
// SDF icon, accepting into the upgrade or costume screen, and the dismissal report.
#include <string>
#include <vector>

#include "platform/math/random.h"
#include "platform/sdk/sdk_log.h"
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/upgrade_system.h"
#include "screens_support.h"
#include "services/offer_popup_controller.h"
#include "services/rocket_offers.h"
#include "ui_toolkit/dynamic_dialog.h"

namespace {

// Drives the offers on the end card from fixed prices and coins. SetUp opens the card with fuel
// and armour at 100, thrust and turn at 1000, so a coin total alone decides which tracks can be
// offered. A test then calls Offer, reads the dialogue through Body, and closes it with Close or
// taps its buttons. Random choices come from draws, and dismissals are read back from the
// analytics log. Offer state, prices and the current tab are static, so TearDown has to reset
// them.
struct OffersTest : screens_test::MainFixture {
    platform::ScriptedRandomSource draws;
    // Holds a reference to draws, so it must be declared after it: members are destroyed in
    // reverse order, and the override ends before its source does.
    platform::ScopedRandomSource scoped{draws};
    GameOverScreen* card = nullptr;

    void SetUp() override {
        screens_test::MainFixture::SetUp();
        OfferPopupController::ResetForTests();
        RocketOffers::ResetForTests();
        // Must run before the Price calls: a load happening later would replace the test prices.
        UpgradeSystem::GetFuelUpgradePrice();  // loads the packaged prices
        Price(UpgradeSystem::fuelUpgradePrices, 100);
        Price(UpgradeSystem::thrustUpgradePrices, 1000);
        Price(UpgradeSystem::turnUpgradePrices, 1000);
        Price(UpgradeSystem::armourUpgradePrices, 100);
        UpgradeScreen::currentTab = UpgradeTab::Fuel;
        RocketOffers::Setup();
        t.AdvanceUtc(1);
        UIScreenManager::Open<GameOverScreen>();
        t.Step(1);
        card = GameOverScreen::instance.get();
        // Drops what opening the card logged, so Reports sees just the test's own dismissals.
        platform::sdk::SdkLog::Clear();
    }
    void TearDown() override {
        OfferPopupController::ResetForTests();
        RocketOffers::ResetForTests();
        // Makes the next price lookup load the packaged values again in place of the flat test
        // prices.
        UpgradeSystem::configLoaded = false;
        UpgradeScreen::currentTab = UpgradeTab::Fuel;
        screens_test::MainFixture::TearDown();
    }
    // Gives ranks 0 to maximumRank the same price, so a track's cost does not depend on its rank.
    static void Price(std::vector<std::int32_t>& prices, int price) { prices.assign(UpgradeSystem::maximumRank + 1, price); }
    static void UnlockEveryCostume() {
        // Costume indexes run without gaps from 0; the first null record ends the list.
        for (int i = 0; CostumeDatabase::GetData(i); ++i) GameData::SetCostumeUnlocked(i);
    }
    // Shifts coinsExtra by the difference, because the total is computed: with 40 in the bank,
    // SetCoins(150) adds 110.
    void SetCoins(int coins) { GameData::current->coinsExtra += coins - GameData::GetTotalCoinCount(); }
    bool Offer() { return RocketOffers::ShowAnOffer(card->popupRewardDialogue, nullptr, nullptr); }
    std::string Body() { return card->popupRewardDialogue->messageText->text(); }
    std::string Describe(const char* track) {
        return CompositeFormat::Format(Translation::Get("offerwall.upgrade.available.desc"), {track});
    }
    void Close(int result) {
        card->popupRewardDialogue->Hide(result);
        t.Step(1);
    }
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        for (const auto& call : platform::sdk::SdkLog::Calls("engine-analytics")) {
            if (call.Arg("event") != "PopupOfferDismissed") continue;
            out.push_back(call.Arg("offer") + " " + call.Arg("result") + " " + call.Arg("label"));
        }
        return out;
    }
};

TEST_F(OffersTest, TheAffordableTracksAreOfferedInTurnAndAMaxedTrackNever) {
    UnlockEveryCostume();
    SetCoins(150);
    // With 150 coins just fuel and armour are affordable. The single queued 1 settles that tie,
    // and the later offers have one candidate and need no draw.
    draws.QueueInts({1});
    ASSERT_TRUE(Offer());
    EXPECT_EQ(Body(), Describe("armour")) << "fuel and armour lead unseen: the draw picks armour";
    Close(-1);
    ASSERT_TRUE(Offer());
    EXPECT_EQ(Body(), Describe("fuel")) << "armour rests";
    Close(-1);
    EXPECT_FALSE(Offer()) << "both rest and no costume can be had";
    EXPECT_EQ(draws.pendingInts(), 0u);

    // The rest periods are over after 181, so fuel is held back by its top rank alone.
    t.AdvanceUtc(181);
    GameData::SetUpgradeRankFuel(UpgradeSystem::maximumRank);
    ASSERT_TRUE(Offer());
    EXPECT_EQ(Body(), Describe("armour"));
    Close(-1);
    // 50 is below the cheapest price of 100, so nothing is offered even though armour has rested
    // again.
    SetCoins(50);
    t.AdvanceUtc(181);
    EXPECT_FALSE(Offer());
    EXPECT_FALSE(card->popupRewardDialogue->active());
    t.Step(3);  // the icon's load lands
}

TEST_F(OffersTest, TheOfferShowsItsPackagedSdfIconAndReportsADismissalAsClosed) {
    UnlockEveryCostume();
    SetCoins(150);
    OfferPopupController::SetDisabled(RocketOffers::kOfferTag);  // the fuel offer only
    ASSERT_TRUE(Offer());
    EXPECT_EQ(Body(), Describe("armour"));
    EXPECT_EQ(card->popupRewardDialogue->headerTxt->text(), Translation::Get("offerwall.upgrade.available"));
    // The icon loads asynchronously; the sprite checks below need these steps.
    t.Step(3);
    DynamicDialog::ImageField& icon = *card->popupRewardDialogue->messageImg;
    ASSERT_TRUE(icon.sdf);
    EXPECT_TRUE(icon.obj->activeSelf());
    EXPECT_TRUE(icon.sdf->enabled());
    ASSERT_TRUE(icon.sdf->sprite());
    EXPECT_EQ(icon.sdf->sprite()->texture()->width(), 64);
    Tap(card, "PopupOfferDialog/Dialog/Close");
    t.Step(1);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"s:offers.upgrade.available s:declined s:closed"}));
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>());
}

TEST_F(OffersTest, AcceptingAnUpgradeOfferFadesIntoTheUpgradeScreenOnItsTrack) {
    UnlockEveryCostume();
    SetCoins(150);
    OfferPopupController::SetDisabled(RocketOffers::kOfferTag);
    ASSERT_TRUE(Offer());
    Tap(card, "PopupOfferDialog/Dialog/Options/Button");
    // The acceptance is logged on the tap itself, before the fade has changed the screen.
    EXPECT_EQ(Reports(), (std::vector<std::string>{
                             "s:offers.upgrade.available s:accepted s:t9n:offerwall.upgrade.available.accept"}));
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>()) << "the screen changes once the fade is black";
    t.StepSeconds(0.5);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<UpgradeScreen>());
    // SetUp left the tab on Fuel, so Armour here can only come from the accepted offer.
    EXPECT_EQ(UpgradeScreen::currentTab, UpgradeTab::Armour);
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
    EXPECT_FALSE(Fader::instance->active());
}

TEST_F(OffersTest, AcceptingTheCostumeOfferOpensTheFirstObtainableCostume) {
    SetCoins(600);
    // Switches off the four upgrade offers, which leaves the costume offer as the one candidate.
    // The costumes stay locked here, unlike in the other tests.
    for (int i = 0; i < 4; ++i) OfferPopupController::instance().offers[i]->enabled = false;
    const CostumeData* first = nullptr;
    ASSERT_TRUE(CostumeDatabase::GetAnyCostumeAvailable(first));
    ASSERT_TRUE(Offer());
    EXPECT_EQ(Body(), Translation::Get("offerwall.costume.available.desc"));
    Tap(card, "PopupOfferDialog/Dialog/Options/Button");
    t.StepSeconds(0.5);
    ASSERT_TRUE(UIScreenManager::IsOnScreen<CostumeScreen>());
    EXPECT_EQ(UIScreenManager::Get<CostumeScreen>()->costumeIndex, first->index);
    EXPECT_EQ(CostumeScreen::overrideIndex, -1) << "the preselection lasts one opening";
}

}  // namespace
