// The end-of-run card on "Main": the count-up of height, coins and progress, the upgrade card
// and its threshold, the coin doubler, the offer at the end and the ways out.
#include <cmath>
#include <vector>

#include "platform/prefs/player_prefs.h"
#include "run/game_data.h"
#include "run/upgrade_system.h"
#include "screens_support.h"
#include "screens/rating_request.h"
#include "services/ad_configuration.h"
#include "services/ad_mediation.h"
#include "services/offer_popup_controller.h"
#include "services/rocket_offers.h"
#include "ui_toolkit/dynamic_dialog.h"
#include "ui_toolkit/tweens.h"

namespace {

// Shared set-up for the end card tests. Crash opens the card, fills in the run's figures and
// starts the timer; a test then steps frames until sequenceDone, either sampling texts on the way
// or reading the end state. Prices, offers, rating state and ad settings are static, so they are
// reset around each test.
struct EndCardTest : screens_test::MainFixture {
    void SetUp() override {
        screens_test::MainFixture::SetUp();
        OfferPopupController::ResetForTests();
        RocketOffers::ResetForTests();
        RatingRequest::ResetForTests();
        // The rounds are stored in the preferences, and the tests expect the first leave to count
        // as round 1.
        platform::PlayerPrefs::DeleteKey("rounds");
        platform::PlayerPrefs::DeleteKey("rateus");
        // Has to come before SetPrices, so that a load triggered later by the card cannot replace
        // the prices set here.
        UpgradeSystem::GetFuelUpgradePrice();  // loads the packaged prices
        SetPrices(500);
    }
    void TearDown() override {
        OfferPopupController::ResetForTests();
        RocketOffers::ResetForTests();
        RatingRequest::ResetForTests();
        AdConfiguration::ResetForTests();
        // Marks the prices as not loaded, so the next user reads the packaged ones again instead
        // of the test's.
        UpgradeSystem::configLoaded = false;
        screens_test::MainFixture::TearDown();
    }
    // Gives all four tracks the same price at each rank. The lists hold maximumRank + 1 entries,
    // so maximumRank itself is still a valid index.
    static void SetPrices(int price) {
        for (auto* prices : {&UpgradeSystem::fuelUpgradePrices, &UpgradeSystem::thrustUpgradePrices,
                             &UpgradeSystem::turnUpgradePrices, &UpgradeSystem::armourUpgradePrices}) {
            prices->assign(UpgradeSystem::maximumRank + 1, price);
        }
    }
    void SetCoins(int coins) { GameData::current->coinsExtra += coins - GameData::GetTotalCoinCount(); }
    // A run scored as the run loop leaves it: `heightCoins` for the height (also the coins that
    // fly), `flightCoins` banked in flight; the bank holds `bank` afterwards.
    GameOverScreen* Crash(float height, int heightCoins, int flightCoins, int bank) {
        // Opening comes first and already picks the title from the rocket's fuel, so a test that
        // cares about the title sets the fuel before calling Crash.
        UIScreenManager::Open<GameOverScreen>();
        t.Step(1);
        rocket()->greatestHeight = height;
        GradingSystem::coinsEarned = heightCoins;
        GradingSystem::blingCoins = heightCoins;
        GradingSystem::bonusCoinsEarned = flightCoins;
        // Set after the run's figures, because `bank` is the whole balance the card is to see and
        // not an amount added to it.
        SetCoins(bank);
        GameOverScreen* card = GameOverScreen::instance.get();
        card->StartTimer();
        return card;
    }
    std::string TextOf(GameOverScreen* card, const char* path) { return Find<platform::ui::Text>(card, path)->text(); }
    bool Shown(GameOverScreen* card, const char* path) {
        platform::SceneObject* o = QuibixExtensions::FindDescendant(&card->sceneObject(), path);
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
    // Every distinct value the text at `path` takes, frame by frame, until the sequence ends.
    std::vector<std::string> Follow(GameOverScreen* card, const char* path) {
        std::vector<std::string> seen;
        // The limit is 1800 frames, 30 s at 60 frames a second. It keeps a stuck sequence from
        // hanging the test; the check after the loop then reports it.
        for (int i = 0; i < 60 * 30 && !card->sequenceDone(); ++i) {
            t.Step(1);
            const std::string now = card->open ? TextOf(card, path) : "";
            // Nothing is recorded before the card opens, so a text left from an earlier run does
            // not become the first value.
            if (card->open && (seen.empty() || seen.back() != now)) seen.push_back(now);
        }
        EXPECT_TRUE(card->sequenceDone());
        return seen;
    }
    void RunToEnd(GameOverScreen* card) {
        for (int i = 0; i < 60 * 30 && !card->sequenceDone(); ++i) t.Step(1);
        // A failed ASSERT leaves just this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(card->sequenceDone());
    }
};

TEST_F(EndCardTest, TheTitleSaysWhetherTheFuelRanOutAndTheCardWaitsTwoSeconds) {
    rocket()->fuel = 0;
    GameOverScreen* card = Crash(349.2f, 3, 0, 100);
    EXPECT_EQ(TextOf(card, "Header/Title"), Translation::Get("gameover.boom"));
    EXPECT_FALSE(Shown(card, "Info"));
    // The two steps straddle the wait: after 1.95 s the card is still closed, after 2.05 s it is
    // open.
    t.StepSeconds(1.95);
    EXPECT_FALSE(card->open);
    t.StepSeconds(0.1);
    EXPECT_TRUE(card->open);
    EXPECT_TRUE(Shown(card, "Info"));

    rocket()->fuel = 0.5f;
    // The detour through the menu makes the following Open a new opening, which has to drop the
    // open card and the started timer.
    UIScreenManager::Open<MenuScreen>();
    t.Step(1);
    UIScreenManager::Open<GameOverScreen>();
    EXPECT_EQ(TextOf(card, "Header/Title"), Translation::Get("gameover.crash"));
    EXPECT_FALSE(card->open) << "every opening starts from the title";
    EXPECT_FALSE(card->timerStarted);
}

TEST(EndCardFormat, HeightsAreRoundedToAtLeastFourDigitsAndNeverBelowTheGround) {
    // Halves round up, so 0.5 gives 1 and 349.5 gives 350. Four digits are a minimum, so 12346
    // keeps its five, and a negative height shows as zero.
    const std::pair<float, const char*> cases[] = {
        {49.2f, "0049m"}, {0.5f, "0001m"}, {349.5f, "0350m"}, {12345.6f, "12346m"}, {-151.0f, "0000m"}};
    for (const auto& [metres, text] : cases) EXPECT_EQ(GameOverScreen::HeightText(metres), text) << metres;
}

TEST_F(EndCardTest, TheHeightCountsUpInHundredsToTheRunsHeight) {
    GameOverScreen* card = Crash(349.2f, 3, 10, 100);
    // 349.2 rounds to 349. The odd 49 comes first and then three full hundreds: 49, 149, 249, 349.
    EXPECT_EQ(Follow(card, "Info/Height/Text"), (std::vector<std::string>{"0000m", "0049m", "0149m", "0249m", "0349m"}));
    // The 3 coins for the height and the 10 banked in flight are shown as one sum.
    EXPECT_EQ(TextOf(card, "Info/Card/Coins/Text"), "x13");
    int plusOnesShown = 0;
    for (const auto& copy : card->plusOnePopups) {
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->parent(), &Find<platform::ui::Text>(card, "Info/Card/Coins/Text")->sceneObject());
        plusOnesShown += copy->activeSelf() ? 1 : 0;
    }
    EXPECT_EQ(plusOnesShown, 4) << "four passes played the four copies in turn";
    EXPECT_EQ(TextOf(card, "Info/Best/Text"), std::to_string(static_cast<int>(std::lround(manager->bestHeight))) + "m");
}

TEST_F(EndCardTest, AboveTwentyFiveCoinsTheCountGoesInTens) {
    struct Case {
        int coins;
        float height;
        std::size_t passes;  // distinct heights after the first "0000m"
        std::vector<std::string> firstCounts;
    };
    // 30 coins lie above the limit and take three tens plus a closing pass, 4 in all. 25 lie on it
    // and go one by one: 2550 m runs 50, 150 and on to 2550, which makes 26 passes.
    const Case cases[] = {
        {30, 3050, 4, {"x0", "x10", "x20", "x30"}},
        {25, 2550, 26, {"x0", "x1", "x2", "x3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        GameOverScreen* card = Crash(c.height, c.coins, 0, 100);
        std::vector<std::string> counts;
        std::vector<std::string> heights;
        for (int i = 0; i < 60 * 30 && !card->sequenceDone(); ++i) {
            t.Step(1);
            if (!card->open) continue;
            // Both texts are sampled in the same frame, since one run of the sequence has to
            // supply both lists.
            for (auto [list, path] : {std::pair{&counts, "Info/Card/Coins/Text"}, std::pair{&heights, "Info/Height/Text"}}) {
                const std::string now = TextOf(card, path);
                if (list->empty() || list->back() != now) list->push_back(now);
            }
        }
        // Guards the range below: with fewer counts than expected, begin() plus that size would
        // point past the end.
        ASSERT_GE(counts.size(), c.firstCounts.size());
        EXPECT_EQ(std::vector<std::string>(counts.begin(), counts.begin() + c.firstCounts.size()), c.firstCounts);
        EXPECT_EQ(counts.back(), "x" + std::to_string(c.coins));
        EXPECT_EQ(counts.size(), c.coins == 30 ? 4u : 26u) << "the last pass repeats the final count";
        // The first entry is the 0000m shown before any pass, so it is taken off.
        EXPECT_EQ(heights.size() - 1, c.passes);
        EXPECT_EQ(heights.back(), GameOverScreen::HeightText(c.height));
    }
}

TEST_F(EndCardTest, TheUpgradeCardShowsOnlyWhenTheBankReachesTheCheapestPrice) {
    // One coin short of the cheapest price and exactly on it, as reaching the price already
    // counts.
    for (int bank : {499, 500}) {
        SCOPED_TRACE(bank);
        GameOverScreen* card = Crash(349.2f, 3, 0, bank);
        auto* cardTween = Find<TweenScale>(card, "Info/Card");
        bool tweened = false;
        for (int i = 0; i < 60 * 30 && !card->sequenceDone(); ++i) {
            t.Step(1);
            // The tween has stopped again by the time the sequence ends, so it is watched each
            // frame and remembered.
            tweened = tweened || cardTween->isPlaying();
        }
        EXPECT_EQ(tweened, bank >= 500);
        EXPECT_EQ(Shown(card, "Info/Card/Available"), bank >= 500);
        EXPECT_EQ(TextOf(card, "Info/Card/Coins/Progress/Text"), std::to_string(bank) + "/500");
        EXPECT_FLOAT_EQ(card->upgradeProgressPercent, bank / 500.0f);
    }
}

TEST_F(EndCardTest, AFreeUpgradeFillsTheBarAndEveryTrackMaxedHidesBarAndCard) {
    // With price and bank both zero, a plain division would be 0 / 0 and give NaN. The bar has to
    // read as full instead.
    SetPrices(0);
    GameOverScreen* card = Crash(349.2f, 3, 0, 0);
    RunToEnd(card);
    EXPECT_FALSE(std::isnan(card->upgradeProgressPercent));
    EXPECT_FLOAT_EQ(card->upgradeProgressPercent, 1);
    EXPECT_TRUE(Shown(card, "Info/Card/Available"));

    SetPrices(500);
    GameData::SetUpgradeRankFuel(9);
    GameData::SetUpgradeRankThrust(9);
    GameData::SetUpgradeRankTurn(9);
    GameData::SetUpgradeRankArmour(9);
    // A bank of 100000 rules out missing coins as the reason for the hidden card; what remains is
    // that all tracks are at their top rank.
    card = Crash(349.2f, 3, 0, 100000);
    RunToEnd(card);
    EXPECT_FALSE(Shown(card, "Info/Card/Coins/Progress"));
    EXPECT_FALSE(Shown(card, "Info/Card/Available"));
}

TEST_F(EndCardTest, TheDoublerBanksTheRunTwiceAndCountsUpFromNothing) {
    GameOverScreen* card = Crash(349.2f, 3, 10, 100);
    RunToEnd(card);
    ASSERT_EQ(card->coinsThisRun, 13);

    Tap(card, "Info/Card/Coins/DoubleButton/Backing");
    // An amount of 0 means the video ended without a reward. The button has to stay, so the player
    // can try again.
    AdMediation::RewardVideoResult("boost", 0);
    AdMediation::RewardVideoClosed();
    EXPECT_EQ(GameData::GetTotalCoinCount(), 100) << "a video that pays nothing changes nothing";
    EXPECT_TRUE(Shown(card, "Info/Card/Coins/DoubleButton"));
    EXPECT_FALSE(GameManager::muted);

    Tap(card, "Info/Card/Coins/DoubleButton/Backing");
    AdMediation::RewardVideoResult("boost", 1);
    AdMediation::RewardVideoClosed();
    // The paid video adds twice the run's 13 coins: 100 + 26 = 126.
    EXPECT_EQ(GameData::GetTotalCoinCount(), 126);
    EXPECT_FALSE(Shown(card, "Info/Card/Coins/DoubleButton"));
    EXPECT_EQ(TextOf(card, "Info/Card/Coins/Text"), "x0");
    // Doubling starts the count-up anew, so sequenceDone is false again and Follow has values to
    // collect.
    const auto counts = Follow(card, "Info/Card/Coins/Text");
    EXPECT_EQ(counts.back(), "x26");
    EXPECT_EQ(card->coinsThisRun, 26);
    EXPECT_FALSE(GameManager::muted);
}

TEST_F(EndCardTest, TheCountUpEndsOnAnOfferWhenOneIsEligible) {
    RocketOffers::Setup();
    GameOverScreen* card = Crash(349.2f, 3, 0, 600);
    RunToEnd(card);
    ASSERT_TRUE(card->popupRewardDialogue);
    EXPECT_TRUE(card->popupRewardDialogue->active());
    EXPECT_TRUE(PopupDialog::anInstanceIsActive());
    // With the popup up, the back key belongs to the popup; the card below must not take the same
    // press as a leave.
    PressBack();
    t.Step(2);
    EXPECT_FALSE(card->popupRewardDialogue->active());
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>()) << "the back key closed the popup only";
}

TEST_F(EndCardTest, EachWayOutCountsOneRoundAndOpensItsScreenOnce) {
    // Starts on another tab, so that Steer at the end can only come from the way out.
    UpgradeScreen::currentTab = UpgradeTab::Fuel;
    SetPrices(900);
    // Turning is now the cheapest track at 300 against 900, and the sole one a bank of 400 can pay
    // for. The upgrade screen is therefore expected on its Steer tab.
    UpgradeSystem::turnUpgradePrices.assign(UpgradeSystem::maximumRank + 1, 300);
    struct Case {
        const char* button;
        const std::type_info& opens;
    };
    const Case cases[] = {{"Navigation/MenuButton", typeid(MenuScreen)},
                          {"Navigation/PlayButton", typeid(GameScreen)},
                          {"Navigation/UpgradesButton", typeid(UpgradeScreen)},
                          {"Info/Card/Available/KeyArt", typeid(UpgradeScreen)}};
    int rounds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameOverScreen* card = Crash(349.2f, 3, 0, 400);
        RunToEnd(card);
        Tap(card, c.button);
        t.Step(2);
        // Pressing the same button again and then a different one during the fade must neither
        // count another round nor change where the fade leads.
        Tap(card, c.button);
        Tap(card, "Navigation/MenuButton");
        EXPECT_EQ(platform::PlayerPrefs::GetInt("rounds"), ++rounds);
        EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>()) << "the card stays until the fade is done";
        t.StepSeconds(0.5);
        EXPECT_EQ(UIScreenManager::currentScreen(), UIScreenManager::Get(c.opens));
        EXPECT_FALSE(Fader::instance->active());
        if (&c.opens == &typeid(UpgradeScreen)) EXPECT_EQ(UpgradeScreen::currentTab, UpgradeTab::Steer);
        // Returns to the menu, so the next case opens the card anew.
        manager->OpenMainMenu();
        t.Step(2);
    }
}

TEST_F(EndCardTest, TheBackKeyBeforeTheCardOpensLeavesToTheMenu) {
    GameOverScreen* card = Crash(349.2f, 3, 0, 100);
    // Five frames are well inside the two-second wait, so the press arrives while just the title
    // is showing.
    t.Step(5);
    PressBack();
    EXPECT_FALSE(card->open);
    t.StepSeconds(0.5);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    EXPECT_EQ(platform::PlayerPrefs::GetInt("rounds"), 1);
}

TEST_F(EndCardTest, ALeaveAtAListedRoundAsksFirstAndADismissedQuestionKeepsTheCard) {
    // The first leave counts as round 1, which is on the list, so the question comes up before the
    // fade.
    AdConfiguration::ratePopUpRounds = {1, 2};
    GameOverScreen* card = Crash(349.2f, 3, 0, 100);
    RunToEnd(card);
    Tap(card, "Navigation/MenuButton");
    t.StepSeconds(0.2);
    ASSERT_TRUE(RatingRequest::instance->likeUsPopup->active()) << "the first round is listed";
    // As long as a leave normally takes, to show that the question holds it back and does not
    // merely delay it a little.
    t.StepSeconds(0.5);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>()) << "the card waits for the answer";
    PressBack();
    t.StepSeconds(0.5);
    EXPECT_FALSE(RatingRequest::instance->likeUsPopup->active());
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>());

    // Round 2 was listed as well; emptying the list lets the second leave through without a
    // question.
    AdConfiguration::ratePopUpRounds = {};
    Tap(card, "Navigation/MenuButton");
    t.StepSeconds(0.5);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>()) << "a later press leaves again";
    // The dismissed leave counted too, so the second one brings the total to 2.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("rounds"), 2);
}

}  // namespace
