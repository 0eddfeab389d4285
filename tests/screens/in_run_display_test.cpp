// The in-run display against a real run on "Main": gauges, armour boxes, the fuel warning, the
// heat steps, the costume popup and the best-height marker.
#include "run/costume_database.h"
#include "run/game_data.h"
#include "screens_support.h"
#include "ui_toolkit/tweens.h"

namespace {

// The accessors look the screen and gauge up on each call, so no pointer is kept from before
// Launch().
struct InRunDisplayTest : screens_test::MainFixture {
    GameScreen* screen() { return GameScreen::instance.get(); }
    // activeSelf() reads a box's own flag, so the count does not change if a parent of the boxes
    // is hidden.
    int ShownBoxes() {
        int n = 0;
        for (auto& box : screen()->armourBoxes) n += box->activeSelf() ? 1 : 0;
        return n;
    }
    float ArmourHeight() { return screen()->armourGauge->rect->sizeDelta().y; }
    void SetFuel(float fraction) { rocket()->fuel = rocket()->maxFuel * fraction; }
};

// One box gives a height of 45 and thirteen give 525, so the twelve further boxes add 40 each: 45
// + 12 * 40 = 525.
TEST_F(InRunDisplayTest, ArmourBoxesFollowTheRankAndTheBoost) {
    Launch();
    ASSERT_TRUE(screen());
    ASSERT_EQ(screen()->armourBoxes.size(), 13u);
    EXPECT_EQ(ShownBoxes(), 1);
    EXPECT_FLOAT_EQ(ArmourHeight(), 45);

    GameData::SetUpgradeRankArmour(9);
    PowerupManager::ActivateRewardAdBoost(MenuScreen::RewardOfferType::Armour);
    // The rank and the boost change during the run, so the screen is opened again before the boxes
    // are counted.
    UIScreenManager::Open<GameScreen>();
    EXPECT_EQ(ShownBoxes(), 13);
    EXPECT_FLOAT_EQ(ArmourHeight(), 525);
}

// The two values tried, 0.29 and 0.31, lie just either side of the threshold. The same tween
// serves both ways: it runs forward as the warning appears and backward as it goes.
TEST_F(InRunDisplayTest, TheFuelWarningPlaysOnceEachWayAroundThreeTenths) {
    Launch();
    auto* warning = screen()->fuelWarningCircle.get();
    ASSERT_TRUE(warning);
    SetFuel(0.5f);
    t.Step(1);
    EXPECT_FALSE(screen()->fuelWarningVisible);
    SetFuel(0.29f);
    t.Step(1);
    EXPECT_TRUE(screen()->fuelWarningVisible);
    EXPECT_TRUE(warning->isForward());
    // A tween started again would fall back towards its beginning, so a time that keeps growing
    // over the next three steps shows it was left to run.
    const float played = warning->time;
    t.Step(3);
    EXPECT_GT(warning->time, played);  // not restarted while the fuel stays low
    SetFuel(0.31f);
    t.Step(1);
    EXPECT_FALSE(screen()->fuelWarningVisible);
    EXPECT_FALSE(warning->isForward());
    // The front bar takes the gradient's colour at the fuel fraction.
    EXPECT_EQ(screen()->fuelGauge->barOuter->color(), screen()->fuelBarGradient.Evaluate(rocket()->fuelPercent()));
}

TEST_F(InRunDisplayTest, HeatShowsAboveATenthInFortySteps) {
    Launch();
    FillBar& heat = *screen()->overheatGauge;
    EXPECT_FALSE(heat.rect->sceneObject().activeSelf());
    rocket()->overheatTimer = rocket()->overheatThreshold * 0.05f;
    t.Step(1);
    EXPECT_FALSE(heat.visible);
    rocket()->overheatTimer = rocket()->overheatThreshold * 0.11f;
    t.Step(1);
    EXPECT_TRUE(heat.visible);
    EXPECT_TRUE(heat.rect->sceneObject().activeSelf());
    // 0.11 of the threshold is 4.4 of 40 steps. The gauge shows whole steps, so it stands at 4 /
    // 40 = 0.1 and not at 0.11.
    EXPECT_FLOAT_EQ(heat.amount, 4.0f / 40.0f);
    // Cooled down, the gauge stays until its shown fill reaches 0, then shrinks out.
    rocket()->overheatTimer = 0;
    // The timer is put back to 0 before each step so that heat gained in the running game cannot
    // hold the gauge up. The loop ends as soon as the object is off, or after 120 steps (2 s),
    // when the checks below fail.
    for (int i = 0; i < 120 && heat.rect->sceneObject().activeSelf(); ++i) {
        rocket()->overheatTimer = 0;
        t.Step(1);
    }
    EXPECT_FALSE(heat.visible);
    EXPECT_FALSE(heat.rect->sceneObject().activeSelf());
}

TEST_F(InRunDisplayTest, PowerupGaugesAppearFullAndManualGunsChangeNothing) {
    Launch();
    FillBar& shield = *screen()->shieldGauge;
    EXPECT_FALSE(shield.rect->sceneObject().activeSelf());
    screen()->EnablePowerup(Powerup::ManualGuns);
    EXPECT_FALSE(shield.rect->sceneObject().activeSelf());
    PowerupManager::ActivatePowerup(Powerup::Shield, 5);
    EXPECT_TRUE(shield.rect->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(shield.amount, 1.0f);
    // 60 steps are one second, which leaves 4 of the shield's 5 s: 4 / 5 = 0.8. The tolerance of
    // 0.01 allows for a frame or so of difference.
    t.Step(60);
    EXPECT_NEAR(shield.amount, 0.8f, 0.01f);
}

TEST_F(InRunDisplayTest, TheFireButtonShowsForManualGunsAndRestsWhileTheLasersFire) {
    Launch();
    platform::SceneObject* fire = screen()->manualFireButton.get();
    ASSERT_TRUE(fire);
    // Whether the rocket starts with manual guns is left open here; the button only has to agree
    // with the flag.
    EXPECT_EQ(fire->activeSelf(), rocket()->hasManualGuns);
    rocket()->hasManualGuns = true;
    // The flag was set after the launch, so the launch handler is called by hand to make the
    // screen take it up.
    screen()->RocketLaunched();
    ASSERT_TRUE(fire->activeSelf());
    Tap(screen(), "Controls/FireButton");
    EXPECT_FALSE(fire->activeSelf());
    EXPECT_TRUE(PowerupManager::PowerupRunning(Powerup::Laser));
    // The button is still away at 4.9 s and back at 5.1 s, which puts its return at about 5 s
    // after the tap.
    t.StepSeconds(4.9);
    EXPECT_FALSE(fire->activeSelf());
    t.StepSeconds(0.2);
    EXPECT_TRUE(fire->activeSelf());
}

TEST_F(InRunDisplayTest, ASecondUnlockWithinFourSecondsStartsThePopupAgain) {
    Launch();
    platform::SceneObject* popup = screen()->costumeUnlockedPopup.get();
    ASSERT_TRUE(popup);
    const CostumeData* first = CostumeDatabase::GetData(1);
    const CostumeData* second = CostumeDatabase::GetData(2);
    ASSERT_TRUE(first && second);
    screen()->TriggerCostumeUnlockedPopup(*first);
    EXPECT_TRUE(popup->activeSelf());
    t.StepSeconds(3);
    screen()->TriggerCostumeUnlockedPopup(*second);
    // Now 6 s have passed since the first popup but only 3 s since the second. The last wait
    // brings the second to 4.5 s, past its own four seconds.
    t.StepSeconds(3);
    EXPECT_TRUE(popup->activeSelf());  // the first routine would have closed it by now
    t.StepSeconds(1.5);
    EXPECT_FALSE(popup->activeSelf());
}

TEST_F(InRunDisplayTest, TheMarkerStandsAtTheGreatestHeightAndTurnsOrangeAtANewBest) {
    Launch();
    HighestPoint* marker = HighestPoint::instance.get();
    ASSERT_TRUE(marker);
    manager->bestHeight = 0;
    // 12.4 is shown as "12m", without decimals. It also exceeds the best height of 10 set further
    // down, which is what brings the badge out.
    rocket()->greatestHeight = 12.4f;
    t.Step(2);
    EXPECT_EQ(marker->heightText->text(), "12m");
    EXPECT_FALSE(marker->highScore->activeSelf());  // no best height yet: never a badge
    EXPECT_TRUE(marker->canvas->activeSelf());
    manager->bestHeight = 10;
    t.Step(2);
    EXPECT_TRUE(marker->highScore->activeSelf());
    const platform::Color c = marker->heightText->color();
    EXPECT_FLOAT_EQ(c.g, marker->highScoreColour.g);
    EXPECT_FLOAT_EQ(c.a, 0.75f);
    // Each 200 m mark replays the label's scale tween.
    EXPECT_FALSE(marker->heightTextScaler->isPlaying());
    rocket()->height.y = 250;
    rocket()->greatestHeight = 250;
    // With the last mark put back to 0, a height of 250 passes the 200 mark, the greatest multiple
    // of 200 below it. ProcessThrusters is called directly, so the tween is checked before any
    // frame can move it on.
    rocket()->heightMilestoneReached = 0;
    rocket()->ProcessThrusters(1.0f / 60);
    EXPECT_FLOAT_EQ(rocket()->heightMilestoneReached, 200.0f);
    EXPECT_TRUE(marker->heightTextScaler->isPlaying());
}

}  // namespace
