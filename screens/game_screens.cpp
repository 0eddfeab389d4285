/*
 * Fills in the end-of-run card after a delay: StartTimer starts the count, and OnFrame copies the
 * coins and heights once more than two seconds have passed.
 */
#include "screens/game_screens.h"

#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "run/costume_database.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/mission_system.h"
#include "run/rocket_controller.h"

platform::Ref<GameOverScreen> GameOverScreen::instance;

void GameOverScreen::OnCreate() {
    UIScreen::OnCreate();
    instance = this;
}

void GameOverScreen::StartTimer() {
    timerRunning = true;
    timer = 0;
}

void GameOverScreen::OnFrame() {
    if (!timerRunning) return;
    timer += static_cast<float>(platform::Time::deltaTime());
    if (timer <= 2.0f) return;
    // Cleared so the card is filled once per StartTimer call.
    timerRunning = false;
    resultsShown++;
    cardCoins = GradingSystem::coinsEarned + GradingSystem::bonusCoinsEarned;
    cardBlingCoins = GradingSystem::blingCoins;
    // Without a manager or rocket, the heights keep their earlier values.
    if (GameManager* manager = GameManager::instance.get()) {
        cardBestHeight = manager->bestHeight;
        if (RocketController* rocket = manager->currentRocket.get()) cardRunHeight = rocket->greatestHeight;
    }
}
