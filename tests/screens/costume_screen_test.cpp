// The costume screen on "Main": browsing with wrap-around, the offered costume, the context
// button by type, ownership and affordability, buying, claiming, Back, and the camera kick.
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/mission_system.h"
#include "screens/screen_widgets.h"
#include "screens_support.h"
#include "ui_toolkit/tweens.h"

namespace {

using State = CostumeScreen::ContextButtonState;

// Shared set-up for the costume tests. A test picks the costume through the static overrideIndex,
// opens the screen, presses its buttons by path, and then checks the screen's state against
// GameData and the rocket on the pad. Opening consumes overrideIndex, so it has to be set again
// before each opening that should land on a chosen costume.
struct CostumeTest : screens_test::MainFixture {
    void TearDown() override {
        // The index is static and outlives the fixture. A test that stops between setting it and
        // opening the screen would otherwise choose the costume for the next test.
        CostumeScreen::overrideIndex = -1;
        screens_test::MainFixture::TearDown();
    }
    // Also used while the screen is already up, to make it take a new overrideIndex or coin
    // balance. The extra frame lets the opening settle before anything is read.
    CostumeScreen* Open() {
        UIScreenManager::Open<CostumeScreen>();
        t.Step(1);
        return UIScreenManager::Get<CostumeScreen>();
    }
    // Gives the costume's own index field, not its position in the list, and -1 when no costume
    // has this unlock type.
    int First(CostumeUnlockType type) {
        const auto& data = CostumeDatabase::data();
        for (const auto& c : data) {
            if (c.unlockType == type) return c.index;
        }
        return -1;
    }
    // Moves coinsExtra by the difference, so the total lands on the wanted figure whatever else it
    // is made of. With a total of 40, SetCoins(0) adds -40.
    void SetCoins(int coins) { GameData::current->coinsExtra += coins - GameData::GetTotalCoinCount(); }
    // The pad's rocket was made from the costume's template.
    bool OnPad(int index) {
        const CostumeData* data = CostumeDatabase::GetData(index);
        const std::string name = data && data->templateName ? *data->templateName : "";
        // The empty check matters because every name starts with an empty string, so a costume
        // without data or template would count as being on the pad. Matching the prefix allows for
        // anything appended to the instance's name.
        return !name.empty() && rocket()->sceneObject().name().starts_with(name);
    }
    bool Shown(CostumeScreen* s, const char* path) {
        platform::SceneObject* o = QuibixExtensions::FindDescendant(&s->sceneObject(), path);
        // A path that finds nothing fails here, so a misspelt path cannot pass as a hidden object
        // in an EXPECT_FALSE.
        EXPECT_TRUE(o) << path;
        return o && o->activeInHierarchy();
    }
};

TEST_F(CostumeTest, BrowsingWrapsAtBothEndsAndBackRestoresTheEquippedRocket) {
    const int count = static_cast<int>(CostumeDatabase::data().size());
    ASSERT_EQ(count, 8);
    CostumeScreen* screen = Open();
    const int equipped = GameData::GetCostume();
    EXPECT_EQ(screen->costumeIndex, equipped);
    // Starting on the last costume puts both ends one press apart: Next goes from 7 to 0 and
    // Previous from 0 back to 7.
    CostumeScreen::overrideIndex = count - 1;
    screen = Open();
    EXPECT_EQ(screen->costumeIndex, count - 1);
    EXPECT_EQ(CostumeScreen::overrideIndex, -1);
    Tap(screen, "Info/Next/Button");
    EXPECT_EQ(screen->costumeIndex, 0);
    Tap(screen, "Info/Previous/Button");
    EXPECT_EQ(screen->costumeIndex, count - 1);
    EXPECT_TRUE(OnPad(count - 1));
    Tap(screen, "Navigation/BackButton");
    EXPECT_TRUE(UIScreenManager::IsOnScreen<MenuScreen>());
    // Browsing swapped the rocket on the pad without equipping it, so Back has to put the equipped
    // one there again.
    EXPECT_TRUE(OnPad(equipped));
    EXPECT_EQ(GameData::GetCostume(), equipped);
}

TEST_F(CostumeTest, TheContextButtonFollowsTypeOwnershipAndAffordability) {
    const int coins = First(CostumeUnlockType::Coins);
    const int included = First(CostumeUnlockType::Included);
    ASSERT_GE(coins, 0);
    ASSERT_GE(included, 0);
    SetCoins(0);
    CostumeScreen::overrideIndex = coins;
    CostumeScreen* screen = Open();
    EXPECT_EQ(screen->contextButton.state, State::Locked);
    EXPECT_FALSE(screen->playButton->interactable());
    EXPECT_TRUE(Shown(screen, "Info/Card/Backing/Coins"));
    // The price stays readable while the button's backing is hidden, which is how an unaffordable
    // costume looks.
    EXPECT_FALSE(Shown(screen, "Info/Card/Backing/Coins/CoinsButton/Backing"));
    char price[24];
    // The price is padded to four digits, so 500 reads x0500.
    std::snprintf(price, sizeof price, "x%04d", CostumeDatabase::GetData(coins)->GetCoinValue());
    EXPECT_EQ(Find<platform::ui::Text>(screen, "Info/Card/Backing/Coins/CoinsButton/Text")->text(), price);
    CostumeScreen::overrideIndex = included;
    screen = Open();
    // The included costume may already be the equipped one, so the expected state is worked out
    // from GameData.
    EXPECT_EQ(screen->contextButton.state, GameData::GetCostume() == included ? State::Equipped : State::Equip);
    EXPECT_TRUE(screen->playButton->interactable());
    EXPECT_TRUE(Shown(screen, "Info/Card/Backing/Unlocked"));
    EXPECT_FALSE(Shown(screen, "Info/Card/Backing/Coins"));
}

TEST_F(CostumeTest, BuyingFor500With600LeavesAHundredAndEquipsTheCostume) {
    const int coins = First(CostumeUnlockType::Coins);
    CostumeScreen::overrideIndex = coins;
    const int price = CostumeDatabase::GetData(coins)->GetCoinValue();
    // The balance is built from the packaged price, so exactly 100 is left whatever the costume
    // costs.
    SetCoins(price + 100);
    CostumeScreen* screen = Open();
    Tap(screen, "Info/Card/Backing/Coins/CoinsButton");
    EXPECT_EQ(GameData::GetTotalCoinCount(), 100);
    EXPECT_TRUE(GameData::GetCostumeUnlocked(coins));
    EXPECT_EQ(GameData::GetCostume(), coins);
    // The flair comes with a delay: it is still hidden right after the press and has to be up 0.6
    // s later.
    EXPECT_FALSE(Shown(screen, "UnlockFlair"));
    t.StepSeconds(0.6);
    EXPECT_TRUE(Shown(screen, "UnlockFlair"));
    EXPECT_EQ(screen->contextButton.state, State::Equipped);
    // Without enough coins a press does nothing.
    const int other = (coins + 1) % 8;
    // Runs just when the next costume is sold for coins and not yet available. The 100 coins left
    // over from the purchase are then the balance that must not suffice.
    if (CostumeDatabase::GetData(other)->unlockType == CostumeUnlockType::Coins && !GameData::GetCostumeAvailable(other)) {
        CostumeScreen::overrideIndex = other;
        screen = Open();
        Tap(screen, "Info/Card/Backing/Coins/CoinsButton");
        EXPECT_EQ(GameData::GetTotalCoinCount(), 100);
        EXPECT_FALSE(GameData::GetCostumeUnlocked(other));
    }
}

TEST_F(CostumeTest, AMissionClaimSpendsNothingAndKeepsTheMissionCard) {
    const int mission = First(CostumeUnlockType::Mission);
    ASSERT_GE(mission, 0);
    const CostumeData* data = CostumeDatabase::GetData(mission);
    // Complete the mission through the best or total height it asks for.
    GameData::SetGreatestHeightReached(static_cast<int>(data->missionValue) + 1);
    // The added one makes up for a fraction lost in the cast: a goal of 1000.5 becomes 1000 and
    // then 1001, which is past it.
    GameData::current->totalHeightReached = static_cast<int>(data->missionValue) + 1;
    // Which goal the first mission costume has depends on the packaged data. One that height does
    // not complete skips the test instead of failing it.
    if (!CostumeDatabase::GetCostumeAvailable(mission)) GTEST_SKIP() << "the first mission costume asks for more";
    SetCoins(300);
    CostumeScreen::overrideIndex = mission;
    CostumeScreen* screen = Open();
    EXPECT_EQ(screen->contextButton.state, State::Unlock);
    Tap(screen, "ContextButton/Scaler/Unlock/Scaler/Backing");
    EXPECT_EQ(GameData::GetTotalCoinCount(), 300);
    EXPECT_EQ(GameData::GetCostume(), mission);
    t.StepSeconds(0.6);
    EXPECT_TRUE(Shown(screen, "Info/Card/Backing/Mission"));
    EXPECT_TRUE(Shown(screen, "Info/Card/Backing/Unlocked"));
}

TEST_F(CostumeTest, ACutShortKickRestoresTheFramingItStartedFrom) {
    const int coins = First(CostumeUnlockType::Coins);
    CostumeScreen::overrideIndex = coins;
    SetCoins(100000);
    CostumeScreen* screen = Open();
    auto* cam = RocketCameraController::instance.get();
    ASSERT_TRUE(cam && cam->cam && !cam->cam->targets.empty());
    t.Step(1);
    // The framing is read one frame after the opening and before any kick, as the reference for
    // both restarts below.
    const float distance = cam->endTargetDistance;
    const float y = cam->cam->targets.front().targetViewportPos.y;
    // Called directly, so that a kick can be started twice in a row without two purchases.
    screen->UnlockRocket();
    t.Step(10);
    EXPECT_GT(cam->endTargetDistance, distance);
    // A second kick starts from the same framing, not from the kicked one.
    screen->UnlockRocket();
    // If the second kick took the already enlarged distance as its start, each interrupted kick
    // would leave the camera further out.
    EXPECT_FLOAT_EQ(screen->kickStartDistance, distance);
    t.Step(10);
    // Leaving in the middle of the kick has to stop it and put the viewport position back, since
    // the kick no longer gets to its own end.
    UIScreenManager::Open<MenuScreen>();
    EXPECT_FALSE(screen->kickRunning);
    EXPECT_FLOAT_EQ(cam->cam->targets.front().targetViewportPos.y, y);
}

TEST_F(CostumeTest, TheLayoutFollowsTheScreensAspect) {
    struct Case {
        int width, height;
        float scale;  // of "Info": 1 on a tall phone, 0.8 from an aspect of 1.33
    };
    // Aspect 0.45 lies below 0.462 and gives 1, and 1.5 lies above 1.33 and gives 0.8. In between
    // the scale falls linearly over the span of 0.868: 0.5 is about 0.044 of the way, so the scale
    // is about 0.991.
    for (const Case& c : {Case{900, 2000, 1.0f}, Case{1000, 2000, 0.8f + 0.2f * (1 - (0.5f - 0.462f) / 0.868f)},
                          Case{1500, 1000, 0.8f}}) {
        platform::Application::info().SetScreenSize(c.width, c.height);
        CostumeScreen* screen = Open();
        ASSERT_EQ(screen->aspectRatioModifiers.size(), 1u);
        platform::SceneObject* info = QuibixExtensions::FindDescendant(&screen->sceneObject(), "Info");
        EXPECT_NEAR(info->localScale().x, c.scale, 1e-4f) << c.width << "x" << c.height;
        // Going back to the menu makes the next case a fresh opening under its own screen size.
        UIScreenManager::Open<MenuScreen>();
        t.Step(1);
    }
}

TEST_F(CostumeTest, ACycleTapShowsItsTouchMarkerAtTheTouchUntilTheMarkersFirstTweenEnds) {
    CostumeScreen* screen = Open();
    platform::SceneObject* marker = screen->nextButton.marker.get();
    ASSERT_TRUE(marker);
    ASSERT_FALSE(screen->nextButton.tweens.empty());
    // Tap presses the button without putting a finger on the screen, so the marker has no position
    // to appear at.
    Tap(screen, "Info/Next/Button");
    EXPECT_FALSE(marker->activeSelf()) << "no touch on the screen: no marker";

    platform::Input::service().Feed(platform::InputEvent::TouchBegan(0, {300, 700}));
    // The fed touch needs a frame to reach the input state before the button is pressed.
    t.Step(1);
    Tap(screen, "Info/Next/Button");
    EXPECT_TRUE(marker->activeSelf());
    EXPECT_FLOAT_EQ(marker->position().x, 300);
    EXPECT_FLOAT_EQ(marker->position().y, 700);
    EXPECT_TRUE(screen->nextButton.tweens.front()->isPlaying());
    EXPECT_FALSE(screen->previousButton.marker->activeSelf());
    Untouch();
    t.StepSeconds(2);
    EXPECT_FALSE(marker->activeSelf());
}

TEST_F(CostumeTest, TheCoinsButtonPulsesOnlyWhenAffordableAndAnUnlockPlaysTheCardTweens) {
    const int coins = First(CostumeUnlockType::Coins);
    CostumeScreen::overrideIndex = coins;
    SetCoins(0);
    CostumeScreen* screen = Open();
    ASSERT_EQ(screen->buyButtonTweens.size(), 1u);
    TweenScale* pulse = screen->buyButtonTweens[0].get();
    ASSERT_TRUE(pulse);
    EXPECT_FALSE(pulse->isPlaying());
    SetCoins(CostumeDatabase::GetData(coins)->coinValue + 10);
    // The first opening cleared the index, so it is set again to reach the same costume.
    CostumeScreen::overrideIndex = coins;
    screen = Open();
    EXPECT_TRUE(pulse->isPlaying());
    // Stopped first, so that a tween playing after the press was started by the unlock and not by
    // the opening.
    for (auto& tween : screen->unlockCardTweens) {
        ASSERT_TRUE(tween);
        tween->Stop();
    }
    Tap(screen, "Info/Card/Backing/Coins/CoinsButton");
    for (auto& tween : screen->unlockCardTweens) EXPECT_TRUE(tween->isPlaying()) << tween->sceneObject().name();
}

}  // namespace
