// GameManager: the run loop of the scene "Main". Loads the save game, opens the first screen,
// keeps the current rocket (one per costume), resets the world to the launch pad, starts a run
// in two steps (screen, camera, world and engine sound first; the flight once the engine sound
// has faded in), reacts to the crash and to the ragdoll's highest point, books the run into the
// save game and hands the results to the end-of-run card. Also owns the mute around adverts, the
// crash's slow motion and the play-session rule after a long absence. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"
#include "platform/core/routine.h"
#include "run/rocket_controller.h"
#include "run/time_scale_controller.h"

class GameManager : public platform::Component {
public:
    static platform::Ref<GameManager> instance;
    // What the rocket met in the current run: obstacles it flew into, pickups it took and
    // boost zones it passed. Cleared when a run starts.
    struct RunTally {
        int obstaclesHit = 0;
        int pickupsTaken = 0;
        int boosts = 0;
    };
    static RunTally runTally;
    static bool muted;
    static int unmutedFrameRate;
    static bool bPausedBeforeMute;
    // Set when the app version is blacklisted; the main menu then shows its update lock.
    static bool gameVersionLocked;
    // Raised by the game manager's pause hook: true when the app goes to the background.
    static platform::Event<bool> onApplicationPause;

    platform::Ref<TimeScaleController> timeScale;
    platform::Ref<RocketController> currentRocket;
    float bestHeight = 0;
    bool gamePlaying = false;
    RocketController::CrashType crashType = RocketController::CrashType::Crashed;
    std::vector<std::int32_t> activeCostumeMissions;
    platform::RoutineHandle currentStartRoutine;
    float timeStarted = 0;
    std::int32_t startingCoins = 0;
    bool first = true;
    double time = 0;
    // Runs booked by this game manager.
    int runsBooked = 0;

    // Mute and unmute the game for an advert (once each; see the rules in the source).
    static void MuteGame();
    static void UnmuteGame();
    static void Pause();
    static void UnPause();

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnAppPause(bool paused) override;

    void OpenMainMenu();
    void OpenMotionComic();
    void ResetWorld();
    void CreateNewRocket();
    void CreateNewRocket(std::int32_t index);
    void StartGame();
    void RestartGame();
    void EvaluateCostumeMissionCompletion(float height);
    void RocketCrashed(RocketController::CrashType crash);
    void TimeSlow(float duration);
    void RagdollApexReached(RocketController* rocket);
    void StartEndcardTimer();

    // The name the analytics report for a crash type.
    static const char* CrashTypeName(RocketController::CrashType type);
    static void ResetForTests();

private:
    platform::Routine StartGameRoutine();
    platform::Routine TimeSlowRoutine(float duration);
};
