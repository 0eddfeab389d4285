/*
 * Takes the game from start-up through each run: creation loads the save and builds a rocket, the
 * first frame picks a screen, and StartGame starts the routine that leads into flight. A crash
 * shows the game-over screen, but the run is booked into GameData only when the ragdoll reaches
 * its apex; `gamePlaying` links the two ends and keeps a run from being booked twice. One manager
 * is kept in `instance`, through which the static pause and mute calls reach the time scale. The
 * rocket, screens and world hooks may be absent, so they are tested before use.
 */
#include "run/game_manager.h"

#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/resources/template.h"
#include "run/audio_manager.h"
#include "run/costume_database.h"
#include "run/game_data.h"
#include "run/grading_system.h"
#include "run/mission_system.h"
#include "run/obstacle_manager.h"
#include "run/powerup_manager.h"
#include "run/rocket_camera_controller.h"
#include "run/run_world.h"
#include "run/splash.h"
#include "screens/game_screens.h"
#include "services/ad_configuration.h"
#include "services/analytics.h"

platform::Ref<GameManager> GameManager::instance;
GameManager::RunTally GameManager::runTally;
bool GameManager::muted = false;
// Frame rate to restore after a mute; MuteGame fills it in.
int GameManager::unmutedFrameRate = -1;
// Remembers a pause that was already in force, so that unmuting does not end it.
bool GameManager::bPausedBeforeMute = false;
bool GameManager::gameVersionLocked = false;
platform::Event<bool> GameManager::onApplicationPause;

namespace {

// Whole metres, halves to the even neighbour.
std::int32_t RoundMetres(float metres) { return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(metres))); }

}  // namespace

// Text for the analytics report. The last return covers a value outside the enumeration.
const char* GameManager::CrashTypeName(RocketController::CrashType type) {
    switch (type) {
        case RocketController::CrashType::Crashed: return "Crashed";
        case RocketController::CrashType::Overheat: return "Overheat";
        case RocketController::CrashType::NoFuel: return "NoFuel";
    }
    return "Crashed";
}

// ---- Creation and the first frame

void GameManager::OnCreate() {
    // Must come first: the best height and costume below are read from the record. With a record
    // already loaded the block is skipped, so start-up is not reported again.
    if (!GameData::IsLoaded()) {
        // A first launch loads a new record: its start-up is reported too.
        GameData::Load();
        GameData::LogStartup();
        if (GameData::IsNewSaveGame()) AdConfiguration::SetFirstTimePlayerAds();
    }
    platform::Time::SetTargetFrameRate(60);
    // A second manager destroys its own object and returns before it touches the rocket or the
    // power-ups. OnFirstFrame and OnDestroyed make the same test, since they may still run for it.
    if (instance && instance.get() != this) {
        platform::Engine::Current().Destroy(&sceneObject());
        return;
    }
    instance = this;
    timeScale = sceneObject().GetComponent<TimeScaleController>();
    bestHeight = static_cast<float>(GameData::GetGreatestHeightReached());
    CreateNewRocket(GameData::GetCostume());
    PowerupManager::CreateInstance();
}

// Picks the opening screen from saved progress: no height yet opens character selection, a height
// without completed runs the comic, anything else the menu. A version 0.0 save with height 120
// loads with 0 runs and so gets the comic.
void GameManager::OnFirstFrame() {
    if (instance.get() != this) return;
    if (GameData::GetGreatestHeightReached() == 0) {
        UIScreenManager::Open<CharacterSelectScreen>();
        AudioManager::StopMusic();
    } else if (GameData::GetNumberOfRunsCompleted() < 1) {
        OpenMotionComic();
    } else {
        OpenMainMenu();
    }
}

// Does its work once, then returns at the first test. The splash timer is divided by 1000 as a
// double, so 2500 becomes 2.5.
void GameManager::OnFrame() {
    if (!first) return;
    first = false;
    Splash::stopTimer();
    time = static_cast<double>(Splash::getTimer()) / 1000.0;
}

// Only the registered manager may undo the time scale and clear `instance`; a duplicate being
// destroyed must leave both to the live one.
void GameManager::OnDestroyed() {
    if (instance.get() != this) return;
    if (auto* t = timeScale.get()) t->Reset();
    instance.reset();
}

// ---- Screens and the world

void GameManager::OpenMainMenu() {
    UIScreenManager::Open<MenuScreen>();
    // Takes the stored whole metres again: a best of 123.4 kept from the last run becomes 123.
    bestHeight = static_cast<float>(GameData::GetGreatestHeightReached());
    AudioManager::StopMusic();
    ResetWorld();
}

void GameManager::OpenMotionComic() {
    AudioManager::StopMusic();
    UIScreenManager::Open<MotionComicScreen>();
}

void GameManager::CreateNewRocket() { CreateNewRocket(GameData::GetCostume()); }

// Falls back in steps: the costume asked for, then costume 0, then the fallback template name. The
// old rocket goes first, so on failure `currentRocket` stays empty and callers must allow for
// that.
void GameManager::CreateNewRocket(std::int32_t index) {
    if (RocketController* old = currentRocket.get()) old->DestroySelf();
    currentRocket.reset();
    const CostumeData* costume = CostumeDatabase::GetData(index);
    if (!costume) costume = CostumeDatabase::GetData(0);
    std::string name = costume && costume->templateName ? *costume->templateName : CostumeDatabase::FALLBACK_TEMPLATE_NAME;
    auto tmpl = CostumeDatabase::GetRocketTemplate(name);
    platform::SceneObject* object = tmpl ? platform::Instantiate(platform::Engine::Current(), *tmpl) : nullptr;
    RocketController* rocket = object ? object->GetComponent<RocketController>() : nullptr;
    if (!rocket) {
        platform::Log("GameManager: the rocket template '" + name + "' has no RocketController; no rocket.");
        // An object without the controller is removed again, so it does not stay in the scene with
        // nothing referring to it.
        if (object) platform::Engine::Current().Destroy(object);
        return;
    }
    object->SetPosition({0, 0, 0});
    object->SetRotation(platform::Quaternion::identity());
    currentRocket = rocket;
    rocket->Initialize();
    if (RunWorld::setScrollingRocket) RunWorld::setScrollingRocket(rocket);
}

// Keeps a rocket that has not crashed and puts it back on the launchpad; a crashed or absent one
// is replaced. The steps after that still run when no rocket could be made.
void GameManager::ResetWorld() {
    RocketController* rocket = currentRocket.get();
    if (!rocket || rocket->activeState == RocketState::Crashed) {
        CreateNewRocket(GameData::GetCostume());
        // Fetched again because the earlier pointer belongs to the rocket just replaced.
        rocket = currentRocket.get();
    }
    if (auto* obstacles = ObstacleManager::instance.get()) obstacles->Cleanup();
    RunWorld::Call(RunWorld::clearClouds);
    if (RunWorld::setScrollingRocket) RunWorld::setScrollingRocket(rocket);
    RunWorld::Call(RunWorld::resetLaunchpad);
    if (rocket) {
        rocket->dynamicWorldScrolling = true;
        rocket->EnterLaunchpadState();
    }
    if (auto* rig = RocketCameraController::instance.get()) rig->SetToMenuState(true);
    // A TimeSlowRoutine from the last crash may still be waiting with `slowDown` set; clearing it
    // here keeps the slow motion out of the menu or the next run.
    if (auto* t = timeScale.get()) {
        t->speedUp = false;
        t->slowDown = false;
    }
}

// ---- The start of a run

void GameManager::StartGame() {
    // Stops a start still waiting for the engine sound; otherwise both routines could go on to
    // launch the rocket.
    currentStartRoutine.Stop();
    currentStartRoutine = platform::StartRoutine(*this, StartGameRoutine());
    // Time and coin balance at the start; RagdollApexReached subtracts them to report the run's
    // length and its coins. The length includes the launch sequence.
    timeStarted = static_cast<float>(platform::Time::time());
    startingCoins = GameData::GetTotalCoinCount();
}

void GameManager::RestartGame() {
    ResetWorld();
    StartGame();
}

// Clears the last run's tallies and sets up the screen, marker and camera, then waits for the
// engine sound. Flight, `gamePlaying` and the music begin only after that wait.
platform::Routine GameManager::StartGameRoutine() {
    runTally = {};
    RunWorld::Call(RunWorld::pickupInitRules);
    if (auto* obstacles = ObstacleManager::instance.get()) obstacles->StartBuilding();
    GradingSystem::coinsEarned = 0;
    GradingSystem::bonusCoinsEarned = 0;
    GradingSystem::blingCoins = 0;
    activeCostumeMissions = CostumeDatabase::GetActiveMissionCostumes();
    if (auto* t = timeScale.get()) {
        t->speedUp = false;
        t->slowDown = false;
    }
    UIScreenManager::Open<GameScreen>();
    if (auto* screen = GameScreen::instance.get()) screen->RocketLaunched();
    if (auto* marker = HighestPoint::instance.get()) marker->NewRunState();
    if (auto* rig = RocketCameraController::instance.get()) rig->SetToLaunchState();
    RunWorld::Call(RunWorld::startLaunchAnimation);

    if (RocketController* rocket = currentRocket.get()) {
        platform::RoutineHandle fade = platform::StartRoutine(*rocket, rocket->StartEngineAudio());
        if (fade.IsRunning()) co_await platform::WaitForRoutine{fade};
    }

    // Looked up again because the rocket may have been destroyed or replaced during the wait;
    // without one the run does not begin.
    RocketController* rocket = currentRocket.get();
    if (!rocket) co_return;
    PowerupManager::TrackRocket(rocket);
    rocket->EnterFlyingState();
    PowerupManager::ClearRewardAdBoosts();
    // From here on RagdollApexReached accepts the end of this run.
    gamePlaying = true;
    AudioManager::StartMusic();
}

// Reports at most one finished mission per call and drops it from the list, so it is not announced
// again. A second one finished at the same height is found by the next call.
void GameManager::EvaluateCostumeMissionCompletion(float height) {
    for (auto it = activeCostumeMissions.begin(); it != activeCostumeMissions.end(); ++it) {
        const CostumeData* costume = CostumeDatabase::GetData(*it);
        if (!costume) continue;
        if (!MissionSystem::MissionComplete(costume->missionString.value_or(""), costume->missionValue, height)) continue;
        if (auto* screen = GameScreen::instance.get()) screen->TriggerCostumeUnlockedPopup(*costume);
        // Erasing invalidates the loop's iterator, so the method must return instead of going on.
        activeCostumeMissions.erase(it);
        return;
    }
}

// ---- The crash and the end of the run

void GameManager::RocketCrashed(RocketController::CrashType crash) {
    // Kept for the analytics report, which is sent later from RagdollApexReached.
    crashType = crash;
    if (auto* rig = RocketCameraController::instance.get()) rig->SetToCrashState();
    AudioManager::StopMusic();
    AudioManager::PlaySoundEffect(AudioManager::SoundType::OutroSting, 1, 1, false);
    PowerupManager::StopTrackingRocket(currentRocket.get());
    UIScreenManager::Open<GameOverScreen>();
}

void GameManager::TimeSlow(float duration) { platform::StartRoutine(*this, TimeSlowRoutine(duration)); }

platform::Routine GameManager::TimeSlowRoutine(float duration) {
    if (auto* t = timeScale.get()) t->slowDown = true;
    // Waits in real time, because the slowed game clock would stretch the wait.
    co_await platform::WaitForSecondsRealtime{duration};
    if (auto* t = timeScale.get()) t->slowDown = false;
}

void GameManager::StartEndcardTimer() {
    if (auto* card = GameOverScreen::instance.get()) card->StartTimer();
}

// Ignores a rocket that is no longer the current one, and a repeated call for a run already
// booked.
void GameManager::RagdollApexReached(RocketController* rocket) {
    if (!rocket || rocket != currentRocket.get() || !gamePlaying) return;
    TimeSlow(1);
    StartEndcardTimer();

    // Cleared before the booking, so another call for the same run stops at the test above.
    gamePlaying = false;
    const float runHeight = rocket->greatestHeight;
    GameData::CompleteRun(RoundMetres(runHeight));
    // With a best of 120 and a run of 87.6, 88 is added to the total height and the best stays
    // 120. Taking the maximum here matters because the setter would also store a lower value.
    bestHeight = std::max(bestHeight, runHeight);
    GameData::SetGreatestHeightReached(RoundMetres(bestHeight));
    GradingSystem::CalculateLevelCompleteResults(runHeight);
    // The balance is read after the results are calculated, so coins added to the record by that
    // step count towards the run.
    Analytics::GameOver(CrashTypeName(crashType), bestHeight,
                        static_cast<float>(platform::Time::time()) - timeStarted,
                        GameData::GetTotalCoinCount() - startingCoins);
    runsBooked++;
}

// ---- Pause, mute and sessions

void GameManager::Pause() {
    if (auto* manager = instance.get(); manager && manager->timeScale) manager->timeScale->Pause(true);
}

void GameManager::UnPause() {
    if (auto* manager = instance.get(); manager && manager->timeScale) manager->timeScale->Pause(false);
}

// Saves the frame rate and pause state before changing them. The test for `muted` matters: a
// second call would save the muted values, 10 frames and paused, as the ones to restore.
void GameManager::MuteGame() {
    if (muted) return;
    GameManager* manager = instance.get();
    if (!manager) return;
    muted = true;
    unmutedFrameRate = platform::Time::targetFrameRate();
    TimeScaleController* t = manager->timeScale.get();
    bPausedBeforeMute = t && t->isPaused();
    if (t) t->Pause(true);
    platform::Time::SetTargetFrameRate(10);
    platform::AudioListener::SetVolume(0);
}

// Frame rate and volume are restored even if the manager has gone since the mute. The game stays
// paused if it was paused before, and the volume stays 0 while sound effects are off.
void GameManager::UnmuteGame() {
    if (!muted) return;
    muted = false;
    GameManager* manager = instance.get();
    TimeScaleController* t = manager ? manager->timeScale.get() : nullptr;
    if (t && !bPausedBeforeMute) t->Pause(false);
    platform::Time::SetTargetFrameRate(unmutedFrameRate);
    if (AudioManager::SoundEffectsEnabled()) platform::AudioListener::SetVolume(1);
}

void GameManager::OnAppPause(bool paused) {
    onApplicationPause.Invoke(paused);
    if (!paused) {
        const std::int64_t now = platform::Time::utcNowMicros();
        // The limit is 30 minutes in microseconds, 1,800,000,000. Coming back 5 minutes after the
        // last ad does not count as a new session; coming back after 40 does.
        if (now - AdConfiguration::lastAdTime() > 30LL * 60 * 1000000) GameData::StartSession();
    }
    // Called last, so the comparison above uses the ad time as it stood before this call.
    AdConfiguration::OnAppPause(paused);
}

void GameManager::ResetForTests() {
    instance.reset();
    muted = false;
    unmutedFrameRate = -1;
    bPausedBeforeMute = false;
    gameVersionLocked = false;
}
