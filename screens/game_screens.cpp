#include "screens/game_screens.h"

#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "run/costume_database.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/mission_system.h"
#include "run/rocket_controller.h"

platform::Ref<GameScreen> GameScreen::instance;
platform::Ref<GameOverScreen> GameOverScreen::instance;
platform::Ref<HighestPoint> HighestPoint::instance;
platform::Ref<PersistentUIScreen> PersistentUIScreen::instance;
std::vector<PersistentUIScreen::Request> PersistentUIScreen::requests;

void CharacterSelectScreen::ChooseCharacter(bool isTavik) {
    if (chosen) return;
    chosen = true;
    if (isTavik) platform::PlayerPrefs::DeleteKey("costume_zelka");
    else platform::PlayerPrefs::SetInt("costume_zelka", 1);
    platform::PlayerPrefs::Save();
}

void MenuScreen::OnShow() {
    if (initialised_) return;
    initialised_ = true;
    updateLockShown = GameManager::gameVersionLocked;
}

void GameScreen::OnShow() {
    if (!instance) instance = this;
}

void GameScreen::RocketLaunched() {
    launches++;
    fuelBar = 1;
    overheatBar = 0;
    overheatBarShown = false;
    shieldBarShown = boostBarShown = laserBarShown = false;
    brokenArmourBoxes.clear();
    GameManager* manager = GameManager::instance.get();
    RocketController* rocket = manager ? manager->currentRocket.get() : nullptr;
    fireButtonShown = rocket && rocket->hasManualGuns;
}

void GameScreen::TriggerCostumeUnlockedPopup(const CostumeData& costume) {
    popupText = MissionSystem::RetrieveMissionUnlockString(costume.missionString.value_or(""), costume.missionValue);
    popupShows++;
}

void GameScreen::LoseArmour(const RocketController& rocket) { brokenArmourBoxes.push_back(rocket.maxArmour - rocket.armour); }

void GameScreen::EnablePowerup(Powerup type) {
    switch (type) {
        case Powerup::Shield: shieldBarShown = true; break;
        case Powerup::Boost: boostBarShown = true; break;
        case Powerup::Laser: laserBarShown = true; break;
        default: break;
    }
}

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
    timerRunning = false;
    resultsShown++;
    cardCoins = GradingSystem::coinsEarned + GradingSystem::bonusCoinsEarned;
    cardBlingCoins = GradingSystem::blingCoins;
    if (GameManager* manager = GameManager::instance.get()) {
        cardBestHeight = manager->bestHeight;
        if (RocketController* rocket = manager->currentRocket.get()) cardRunHeight = rocket->greatestHeight;
    }
}

void HighestPoint::NewRunState() {
    newRuns++;
    highScoreBadgeShown = false;
}

void HighestPoint::BumpHeightText() { bumps++; }

namespace {

platform::Routine FlyCoins(PersistentUIScreen& overlay, bool showCoinTotal) {
    overlay.runningFlights++;
    if (showCoinTotal) overlay.coinTotalShown = true;
    co_await platform::NextFrame{};
    overlay.runningFlights--;
    if (showCoinTotal && overlay.runningFlights == 0) overlay.coinTotalShown = false;
}

}  // namespace

platform::RoutineHandle PersistentUIScreen::BlingCoins(bool showCoinTotal, bool includeBonusCoins) {
    if (requests.size() >= 256) requests.erase(requests.begin());
    requests.push_back({showCoinTotal, includeBonusCoins, GradingSystem::blingCoins});
    PersistentUIScreen* overlay = instance.get();
    if (!overlay || !overlay->isActiveAndEnabled()) return {};
    return platform::StartRoutine(*overlay, FlyCoins(*overlay, showCoinTotal));
}

void PersistentUIScreen::ResetForTests() { requests.clear(); }
