// The run loop on the scene "Main": starting a run, the crash, hits and armour, the booking at
// the ragdoll's highest point.
#include <algorithm>
#include <filesystem>

#include "platform/audio/audio_source.h"
#include "platform/math/random.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/player_prefs.h"
#include "platform/sdk/sdk_log.h"

#include "run_loop_support.h"


namespace {

struct RunLoopTest : run_test::MainSceneFixture {
    // Books a run at a chosen height without a crash or a ragdoll. It needs a run in play, because
    // a run that has been booked is not booked again.
    void Book(float height) {
        rocket()->greatestHeight = height;
        manager->RagdollApexReached(rocket());
    }
};

TEST_F(RunLoopTest, AFirstLaunchOpensTheCharacterChoice) {
    EXPECT_TRUE(UIScreenManager::IsOnScreen<CharacterSelectScreen>());
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
    EXPECT_FALSE(manager->gamePlaying);
    // The first launch reports its start-up as every later one does.
    std::vector<std::string> events;
    // Only the event names are gathered, as the checks below ask whether an event was sent, not in
    // which order.
    for (const auto& call : platform::sdk::SdkLog::Calls("engine-analytics")) events.push_back(call.Arg("event"));
    EXPECT_NE(std::find(events.begin(), events.end(), "Startup"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "LogOnline"), events.end());
}

TEST_F(RunLoopTest, TheFlightBeginsOnceTheEngineSoundHasFadedIn) {
    manager->StartGame();
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    ASSERT_TRUE(GameScreen::instance);
    // The gauge is already full while the rocket still waits on the pad.
    EXPECT_FLOAT_EQ(GameScreen::instance->fuelGauge->amount, 1.0f);
    EXPECT_EQ(RocketCameraController::instance->state, RocketCameraController::State::Launch);
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
    // After 10 frames, 0.17 s, the engine is heard but the rocket still stands. By frame 20, 0.33
    // s, it must be flying.
    t.Step(10);
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
    EXPECT_TRUE(rocket()->engineSound->isPlaying());
    t.Step(10);
    EXPECT_EQ(rocket()->activeState, RocketState::Flying);
    EXPECT_TRUE(manager->gamePlaying);
    EXPECT_TRUE(AudioManager::musicPlaying);
    EXPECT_GE(rocket()->engineSound->volume, 0.5f);
}

TEST_F(RunLoopTest, StartingAgainAbandonsTheOldStart) {
    manager->StartGame();
    // Five frames are too few for the flight to begin, so the first start is still under way when
    // the second one comes.
    t.Step(5);
    manager->StartGame();
    for (int i = 0; i < 60 && rocket()->activeState != RocketState::Flying; ++i) t.Step(1);
    ASSERT_EQ(rocket()->activeState, RocketState::Flying);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameScreen>());
    // The abandoned start's second step would fill the tank again.
    float fuel = rocket()->fuel;
    // Fuel has to fall in every single frame. A refill by the abandoned start would raise it once
    // and fail the check.
    for (int i = 0; i < 30; ++i) {
        t.Step(1);
        EXPECT_LT(rocket()->fuel, fuel);
        fuel = rocket()->fuel;
    }
}

TEST_F(RunLoopTest, ACrashLaunchesTheRagdollBeforeTheRunLoopHearsOfIt) {
    Launch();
    t.Step(30);
    rocket()->EnterCrashState(RocketController::CrashType::Overheat);
    // The second crash must change nothing: the first cause stays, and the sting and the explosion
    // are each counted once. No frame runs in between, so all that is checked below happens inside
    // the first call.
    rocket()->EnterCrashState(RocketController::CrashType::NoFuel);
    EXPECT_EQ(rocket()->activeState, RocketState::Crashed);
    EXPECT_EQ(manager->crashType, RocketController::CrashType::Overheat);
    EXPECT_TRUE(RocketCameraController::instance->crashFollowsRagdoll);
    EXPECT_TRUE(UIScreenManager::IsOnScreen<GameOverScreen>());
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::OutroSting), 1);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Explosion), 1);
    EXPECT_FALSE(AudioManager::musicPlaying);
    ASSERT_TRUE(rocket()->spawnedRagdoll);
    EXPECT_TRUE(rocket()->spawnedRagdoll->activeSelf());
    EXPECT_FALSE(rocket()->posedRagdoll->activeSelf());
    EXPECT_TRUE(manager->timeScale->slowDown);
}

TEST_F(RunLoopTest, ACrashWithinAFlightStepLeavesTheEngineSilent) {
    Launch();
    RocketController* r = rocket();
    // The sound is stopped beforehand, so that any code restarting it later in the same step would
    // be caught.
    r->engineSound->Stop();
    r->angle = 30;
    r->inputValue = 0;
    r->velocity.x = -r->maxThrust;
    r->overheatMultiplier = 1;
    // With the multiplier at 1, one step of 1/60 s takes the timer from 5.999 past 6, so the
    // engine fails in the middle of the step.
    r->overheatTimer = 5.999f;
    r->OnPhysicsStep();
    EXPECT_EQ(r->activeState, RocketState::Crashed);
    EXPECT_EQ(r->crashType, RocketController::CrashType::Overheat);
    EXPECT_FALSE(r->engineSound->isPlaying());
    // A few more frames show that no later update starts the sound again.
    t.Step(3);
    EXPECT_FALSE(r->engineSound->isPlaying());
}

TEST_F(RunLoopTest, TheRagdollsApexBooksTheRunOnce) {
    Launch();
    rocket()->height.y = 300;
    rocket()->greatestHeight = 300;
    rocket()->EnterCrashState(RocketController::CrashType::Crashed);
    // Gives the ragdoll up to 600 frames to reach its highest point. The booking ends the run, and
    // that ends the loop.
    for (int i = 0; i < 600 && manager->gamePlaying; ++i) t.Step(1);
    EXPECT_FALSE(manager->gamePlaying);
    EXPECT_TRUE(rocket()->greatestHeightReached);
    EXPECT_EQ(manager->runsBooked, 1);
    EXPECT_FLOAT_EQ(rocket()->greatestHeight, 299.8f);  // lowered by 0.2 m at the apex
    EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), 1);
    EXPECT_TRUE(GameOverScreen::instance->timerStarted);
    // A second report of the apex finds the run already over and must not count it again.
    manager->RagdollApexReached(rocket());
    EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), 1);
    // The game over panel opens some time after the booking, when its timer has run out.
    t.Step(200);
    EXPECT_TRUE(GameOverScreen::instance->open);
}

TEST_F(RunLoopTest, HeightCoinsAreOnePerFullHundredMetres) {
    struct Case {
        float height;
        int coins;
        int stored;  // whole metres, halves to even
    };
    int runs = 0;
    // Coins count only full hundreds, while the stored height is rounded: 99.9 pays nothing but is
    // stored as 100. The halves go to the even number, 250.5 to 250 and 251.5 to 252.
    for (Case c : {Case{99.9f, 0, 100}, Case{100.0f, 1, 100}, Case{250.0f, 2, 250}, Case{250.5f, 2, 250},
                   Case{251.5f, 2, 252}}) {
        // Each booking ends its run, so every case needs a new one.
        manager->RestartGame();
        Launch();
        // Read after the launch and just before the booking, so that the difference holds only
        // what the booking adds.
        const int bank = GameData::GetTotalCoinCount();
        const int total = GameData::GetTotalHeightReached();
        Book(c.height);
        ++runs;
        EXPECT_EQ(GradingSystem::coinsEarned, c.coins) << c.height;
        EXPECT_EQ(GradingSystem::blingCoins, c.coins) << c.height;
        EXPECT_EQ(GradingSystem::coinSpawnPositions.size(), static_cast<std::size_t>(c.coins)) << c.height;
        EXPECT_EQ(GameData::GetTotalCoinCount(), bank + c.coins) << c.height;
        EXPECT_EQ(GameData::GetTotalHeightReached(), total + c.stored) << c.height;
        EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), runs);
    }
}

TEST_F(RunLoopTest, InFlightAwardsAreBankedTwiceAndCountedAgainAtTheEnd) {
    Launch();
    for (int i = 0; i < 5; ++i) GradingSystem::AwardBonusCoin({0, 0, 0});
    // Read after the five awards, so their coins are already in the bank and only the height coin
    // of the 120 m is still to come.
    const int bank = GameData::GetTotalCoinCount();
    Book(120);
    // Each of the five awards counts twice, which makes 10, and the booking counts them once more,
    // which makes 20. The bank grows by the one height coin only.
    EXPECT_EQ(GradingSystem::bonusCoinsEarned, 20);
    EXPECT_EQ(GradingSystem::coinsEarned, 1);
    EXPECT_EQ(GameData::GetTotalCoinCount(), bank + 1);
}

TEST_F(RunLoopTest, TheBestHeightOnlyGrowsAndTheBookingIsSaved) {
    Launch();
    Book(320.4f);
    EXPECT_FLOAT_EQ(manager->bestHeight, 320.4f);
    manager->RestartGame();
    Launch();
    // A lower run leaves the best height alone but still adds to the total: 320 + 150 = 470.
    Book(150);
    EXPECT_FLOAT_EQ(manager->bestHeight, 320.4f);
    EXPECT_EQ(GameData::GetGreatestHeightReached(), 320);
    EXPECT_EQ(GameData::GetTotalHeightReached(), 470);
    // Saving goes through the worker pool, so the writes have to finish before the data in memory
    // is dropped. Only then does the load prove what is in the file.
    Persist::FinishPendingWrites();
    pool.WaitForIdle();
    GameData::ResetForTests();
    ASSERT_TRUE(GameData::Load());
    EXPECT_EQ(GameData::GetGreatestHeightReached(), 320);
    EXPECT_EQ(GameData::GetNumberOfRunsCompleted(), 2);
}

TEST_F(RunLoopTest, ANegativeRunHeightGivesNoCoins) {
    GradingSystem::CalculateLevelCompleteResults(-0.1f);
    EXPECT_EQ(GradingSystem::coinsEarned, 0);
    EXPECT_TRUE(GradingSystem::coinSpawnPositions.empty());
    // Converting a huge negative number or NaN straight to an integer is undefined in C++, so both
    // must be caught before the conversion.
    EXPECT_EQ(GradingSystem::HeightCoins(-1e30f), 0);
    EXPECT_EQ(GradingSystem::HeightCoins(std::nanf("")), 0);
}

TEST_F(RunLoopTest, ArmourRankZeroSurvivesOneHit) {
    Launch();
    RocketController* r = rocket();
    // Armour starts at 2, and the last point does not show in the percentage. After one hit the
    // gauge reads 0 although the rocket still flies, and the next hit destroys it.
    ASSERT_EQ(r->maxArmour, 2);
    EXPECT_FLOAT_EQ(r->armourPercent(), 1.0f);
    // The point of impact lies off the rocket's centre, up and to the right.
    r->TakeDamage(r->sceneObject().position() + platform::Vector3(2, 1, 0));
    EXPECT_EQ(r->armour, 1);
    EXPECT_FLOAT_EQ(r->armourPercent(), 0.0f);
    // Rank 0 shows one armour box; the chip plays on it, never past it.
    GameScreen* screen = GameScreen::instance.get();
    ASSERT_TRUE(screen && screen->armourChunk);
    EXPECT_TRUE(screen->armourChunk->sceneObject().activeSelf());
    EXPECT_EQ(screen->armourChunk->sceneObject().position(), screen->armourBoxes.at(0)->position());
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::HitMetal), 1);
    EXPECT_EQ(RocketCameraController::instance->shakes.size(), 1u);
    r->TakeDamage(r->sceneObject().position());
    EXPECT_EQ(r->activeState, RocketState::Crashed);
    EXPECT_EQ(manager->crashType, RocketController::CrashType::Crashed);
}

TEST_F(RunLoopTest, AShieldKeepsProtectingWhileItShrinks) {
    Launch();
    RocketController* r = rocket();
    PowerupManager::ActivatePowerup(Powerup::Shield, 1);
    r->TakeDamage(r->sceneObject().position());
    EXPECT_EQ(r->armour, 2);
    // Disabling the shield only begins its shrinking. Three frames later it still takes the hit,
    // and after 30 more it is gone and the next hit costs armour.
    PowerupManager::DisablePowerup(Powerup::Shield);
    t.Step(3);
    r->TakeDamage(r->sceneObject().position());
    EXPECT_EQ(r->armour, 2);
    t.Step(30);
    EXPECT_FALSE(r->PowerupActive(Powerup::Shield));
    r->TakeDamage(r->sceneObject().position());
    EXPECT_EQ(r->armour, 1);
}

TEST_F(RunLoopTest, ResettingACrashedWorldMakesANewRocket) {
    Launch();
    RocketController* old = rocket();
    old->EnterCrashState(RocketController::CrashType::Crashed);
    manager->ResetWorld();
    t.Step(1);
    EXPECT_NE(rocket(), nullptr);
    // The rocket is asked from the manager again, so these checks see the one it holds after the
    // reset.
    EXPECT_EQ(rocket()->activeState, RocketState::Launchpad);
    EXPECT_EQ(RocketCameraController::instance->state, RocketCameraController::State::Menu);
    EXPECT_TRUE(manager->gamePlaying);  // not booked: the reset leaves it alone
}

}  // namespace

namespace {

TEST_F(RunLoopTest, MuteAndUnmuteWorkOnceEach) {
    struct Case {
        bool pausedBefore;
        bool soundOn;
        bool pausedAfter;
        float volumeAfter;
    };
    // The mute must give back what it found: a game paused before stays paused, and one with the
    // sound switched off stays at volume 0.
    for (Case c : {Case{false, true, false, 1}, Case{true, true, true, 1}, Case{false, false, false, 0}}) {
        manager->timeScale->Pause(c.pausedBefore);
        AudioManager::instance->soundEnabled = c.soundOn;
        platform::Time::SetTargetFrameRate(60);
        GameManager::MuteGame();
        EXPECT_TRUE(manager->timeScale->isPaused());
        EXPECT_EQ(platform::Time::targetFrameRate(), 10);
        EXPECT_EQ(platform::AudioListener::volume(), 0.0f);
        // If the second mute stored the state again, it would keep the muted values, and unmuting
        // would restore a frame rate of 10.
        GameManager::MuteGame();  // a second mute changes nothing
        GameManager::UnmuteGame();
        EXPECT_EQ(manager->timeScale->isPaused(), c.pausedAfter);
        EXPECT_EQ(platform::Time::targetFrameRate(), 60);
        EXPECT_EQ(platform::AudioListener::volume(), c.volumeAfter);
        // A volume that neither muting nor unmuting sets here, so it would reveal an unmute that
        // acts without a mute.
        platform::AudioListener::SetVolume(0.5f);
        GameManager::UnmuteGame();  // without a mute: nothing
        EXPECT_EQ(platform::AudioListener::volume(), 0.5f);
        // The pause must not leak into the next case.
        manager->timeScale->Pause(false);
    }
}

TEST_F(RunLoopTest, ANewPlaySessionStartsOnlyAfterMoreThanThirtyMinutesAway) {
    GameData::StartSession();
    const int sessions = platform::PlayerPrefs::GetInt("sessions");
    manager->OnAppPause(true);
    // Exactly 30 minutes is not enough, and one second more is. The two absences are measured
    // separately, or the second would not need its full length.
    t.AdvanceUtc(30 * 60);
    manager->OnAppPause(false);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sessions"), sessions);
    manager->OnAppPause(true);
    t.AdvanceUtc(30 * 60 + 1);
    manager->OnAppPause(false);
    EXPECT_EQ(platform::PlayerPrefs::GetInt("sessions"), sessions + 1);
}

// A canned run: the same seed and the same input give the same run.
struct CannedRun {
    float height = 0;
    float angle = 0;
    int coins = 0;
    // A hash of the whole physics state finds a difference that has not yet reached the height,
    // angle or coins.
    std::uint64_t physics = 0;
};

// Builds its own engine and pool instead of using the fixture, because one test plays the run
// twice and each has to start from nothing. The static state is reset before and after for the
// same reason.
CannedRun PlayCannedRun() {
    platform::testing::TestEngine t(1.0 / 60.0);
    t->time().fixedDeltaTime = 1.0 / 60.0;
    platform::WorkerPool pool(1);
    Persist::UseWorkerPool(&pool);
    run_test::ResetGameStatics();
    run_test::ResetRunStatics();
    RegisterGameComponents();
    platform::Application::info().SetScreenSize(1000, 2000);
    // The seed is set before the scene loads, so random numbers drawn while loading repeat too.
    platform::Random::Shared().InitState(42);
    CannedRun result;
    if (platform::SceneManager::Current().LoadScene("Main")) {
        t.Step(2);
        GameManager* manager = GameManager::instance.get();
        manager->StartGame();
        auto& input = platform::Input::service();
        // Ends at the booking, or after 1500 frames, which is 25 s.
        for (int frame = 0; frame < 1500 && manager->runsBooked == 0; ++frame) {
            // Once a second the finger is lifted and put down on the other side: at 200 of 1000
            // for even seconds, at 800 for odd ones.
            if (frame % 60 == 0) {
                if (frame > 0) input.Feed(platform::InputEvent::TouchEnded(0));
                input.Feed(platform::InputEvent::TouchBegan(0, {(frame / 60) % 2 ? 800.0f : 200.0f, 500}));
            }
            t.Step(1);
        }
        RocketController* rocket = manager->currentRocket.get();
        result = {rocket->greatestHeight, rocket->angle, GameData::GetTotalCoinCount(),
                  platform::PhysicsWorld::Current().StateHash()};
    }
    // Pending writes have to finish before the pool is detached, since it is destroyed when this
    // function returns.
    Persist::FinishPendingWrites();
    pool.WaitForIdle();
    Persist::UseWorkerPool(nullptr);
    run_test::ResetRunStatics();
    run_test::ResetGameStatics();
    return result;
}

TEST(RunDeterminism, ACannedRunRepeatsExactly) {
    CannedRun a = PlayCannedRun();
    CannedRun b = PlayCannedRun();
    // Two runs that failed to load the scene would both return zeros and agree, so a real climb is
    // required first.
    EXPECT_GT(a.height, 100.0f);
    // Compared exactly, not within a tolerance, since the same seed and input must give the same
    // bits.
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.angle, b.angle);
    EXPECT_EQ(a.coins, b.coins);
    EXPECT_EQ(a.physics, b.physics);
}

}  // namespace

namespace {

TEST_F(RunLoopTest, PassingTheOldBestPaysTenCoinsOnceButNotOnTheFirstRunEver) {
    for (float best : {0.0f, 50.0f}) {
        manager->RestartGame();
        Launch();
        // Set after the launch, so this is the best height that the flight is measured against.
        manager->bestHeight = best;
        const int bank = GameData::GetTotalCoinCount();
        rocket()->greatestHeight = 60;
        rocket()->TestForHighScore();
        // 70 m also beats the old best, but the bonus has been paid and must not come twice.
        rocket()->greatestHeight = 70;
        rocket()->TestForHighScore();
        EXPECT_TRUE(rocket()->highscoreReached) << best;
        // Ten coins are banked at twice their value, so 20 arrive. With no earlier best the flag
        // is still set, but nothing is paid.
        EXPECT_EQ(GameData::GetTotalCoinCount(), bank + (best > 0 ? 20 : 0)) << best;
    }
}

}  // namespace
