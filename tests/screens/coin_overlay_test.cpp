// The coin overlay on "Main": how many images an award flies, how the counter counts up as they
// land, and which routine hides the counter.
#include <string>
#include <vector>

#include "run/game_data.h"
#include "run/object_pool.h"
#include "screens_support.h"
#include "ui_toolkit/tweens.h"

namespace {

struct CoinOverlayTest : screens_test::MainFixture {
    PersistentUIScreen* overlay() { return PersistentUIScreen::instance.get(); }
    std::string CounterText() { return overlay()->totalCoinsText->text(); }
    // Awards `coins` (already banked, as the run does) and flies them.
    platform::RoutineHandle Award(int coins, bool showTotal = true) {
        GameData::AddCollectedCoins(coins);
        GradingSystem::blingCoins = coins;
        GradingSystem::coinSpawnPositions.assign(static_cast<std::size_t>(coins), platform::Vector3{});
        return PersistentUIScreen::BlingCoins(showTotal, true);
    }
    // The counter's texts while `routine` runs, each change once.
    std::vector<std::string> Watch(const platform::RoutineHandle& routine) {
        std::vector<std::string> seen{CounterText()};
        for (int i = 0; i < 1200 && routine.IsRunning(); ++i) {
            t.Step(1);
            if (CounterText() != seen.back()) seen.push_back(CounterText());
        }
        return seen;
    }
};

TEST_F(CoinOverlayTest, LargeAwardsFlyAsTensAndTheCounterCountsUpToTheBank) {
    struct Case {
        int coins, images;
        std::vector<int> landings;  // coins left to land after each image
    } cases[] = {{25, 25, {}}, {26, 3, {16, 6, 0}}, {30, 3, {20, 10, 0}}, {31, 4, {21, 11, 1, 0}}};
    GameData::Load();
    for (const auto& c : cases) {
        const int sounds = AudioManager::CountPlayed(AudioManager::SoundType::UI_CoinBling);
        auto routine = Award(c.coins);
        const int bank = GameData::GetTotalCoinCount();
        const auto seen = Watch(routine);
        EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::UI_CoinBling) - sounds, c.images) << c.coins;
        EXPECT_EQ(seen.front(), PersistentUIScreen::CoinText(bank - c.coins)) << c.coins;
        EXPECT_EQ(seen.back(), PersistentUIScreen::CoinText(bank)) << c.coins;
        if (!c.landings.empty()) {
            std::vector<std::string> expected{PersistentUIScreen::CoinText(bank - c.coins)};
            for (int left : c.landings) expected.push_back(PersistentUIScreen::CoinText(bank - left));
            EXPECT_EQ(seen, expected) << c.coins;
        } else {
            EXPECT_EQ(seen.size(), 26u);  // one coin at a time
        }
        // Every image went back to the pool.
        EXPECT_FALSE(overlay()->blingPool->HasCheckouts()) << c.coins;
    }
}

TEST_F(CoinOverlayTest, TheCounterShowsThreeDigitsAndOnlyTheLastRoutineHidesIt) {
    EXPECT_EQ(PersistentUIScreen::CoinText(5), "x005");
    EXPECT_EQ(PersistentUIScreen::CoinText(1234), "x1234");
    PersistentUIScreen::ShowCoinTotal();
    EXPECT_EQ(CounterText(), PersistentUIScreen::CoinText(GameData::GetTotalCoinCount()));

    auto first = Award(3);
    t.StepSeconds(0.1);
    auto second = Award(3);
    while (first.IsRunning()) t.Step(1);
    EXPECT_TRUE(second.IsRunning());
    EXPECT_TRUE(overlay()->coinTotalShown());  // the first ended while the second ran
    // The last one waits 2 s after its coins landed, then the counter shrinks away.
    t.StepSeconds(1.9);
    EXPECT_TRUE(overlay()->coinTotalShown());
    while (second.IsRunning()) t.Step(1);
    EXPECT_FALSE(overlay()->coinTotalShown());
    EXPECT_EQ(overlay()->runningCoinRoutines, 0);
}

TEST_F(CoinOverlayTest, ImagesFlyFromTheRocketToTheCounterIcon) {
    Award(1);
    ObjectPool* pool = overlay()->blingPool.get();
    ASSERT_TRUE(pool->HasCheckouts());
    auto* image = pool->sceneObject().GetChild(0);
    ASSERT_TRUE(image && image->activeSelf());
    auto* tween = image->GetComponent<TweenPosition>();
    ASSERT_TRUE(tween);
    const platform::Vector2 canvas = overlay()->canvas->size();
    auto* counter = overlay()->totalCoinsTweenScale->sceneObject().GetComponent<platform::ui::RectTransform>();
    // The counter stands centred at the top; the coins aim at its icon, half its height down.
    EXPECT_NEAR(tween->to.x, canvas.x / 2 + overlay()->totalCoinIconWidth, 0.5f);
    EXPECT_NEAR(tween->to.y, canvas.y + counter->anchoredPosition().y - counter->size().y / 2, 0.5f);
    const platform::Vector2 start = PersistentUIScreen::WorldToCanvasPosition(
        overlay()->canvas.get(), RocketCameraController::instance->myCamera(), rocket()->sceneObject().position());
    EXPECT_NEAR(tween->from.x, start.x, 0.5f);
    EXPECT_NEAR(tween->from.y, start.y, 0.5f);
}

TEST_F(CoinOverlayTest, NoCoinsFlyNoImageAndAShowStopsAPendingHide) {
    auto routine = Award(0);
    EXPECT_TRUE(overlay()->coinTotalShown());
    while (routine.IsRunning()) t.Step(1);
    EXPECT_FALSE(overlay()->coinTotalShown());

    PersistentUIScreen::ShowCoinTotal();
    PersistentUIScreen::HideCoinTotal();
    t.Step(2);
    PersistentUIScreen::ShowCoinTotal();
    t.StepSeconds(2);
    EXPECT_TRUE(overlay()->coinTotalShown());
}

}  // namespace
