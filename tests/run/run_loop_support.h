// Shared fixtures of the flight, run-loop and ragdoll tests: the packaged assets, the game's
// component types, and the run's static state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/application.h"
#include "platform/input/input.h"
#include "platform/resources/template.h"
#include "platform/scenes/scene_manager.h"
#include "run/audio_manager.h"
#include "run/costume_database.h"
#include "run/game_components.h"
#include "run/game_manager.h"
#include "run/grading_system.h"
#include "run/powerup_manager.h"
#include "run/ragdoll_controller.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "run/run_world.h"
#include "run/touch_controller.h"
#include "run_test_support.h"
#include "screens/game_screens.h"

namespace run_test {

inline void ResetRunStatics() {
    GradingSystem::ResetForTests();
    AudioManager::ResetForTests();
    PersistentUIScreen::ResetForTests();
    UIScreenManager::ResetForTests();
    PowerupManager::ResetForTests();
    GameManager::ResetForTests();
    RunWorld::ResetForTests();
    TouchController::ResetForTests();
    RagdollController::instance.reset();
}

struct RunLoopFixture : RunFixture {
    void SetUp() override {
        RunFixture::SetUp();
        ResetRunStatics();
        RegisterGameComponents();
        platform::Application::info().SetScreenSize(1000, 2000);
        SetStep(1.0 / 60.0);
        TouchController::CreateInstance();
    }
    void TearDown() override {
        ResetRunStatics();
        RunFixture::TearDown();
    }
    // A rocket of the classic costume with flat tuning: thrust 25, fuel 10, strafe 20, input
    // rate 2 at every rank.
    RocketController* MakeRocket(const char* templateName = "Rocket_Classic") {
        auto tmpl = CostumeDatabase::GetRocketTemplate(templateName);
        EXPECT_TRUE(tmpl) << templateName;
        if (!tmpl) return nullptr;
        auto* object = platform::Instantiate(t.engine(), *tmpl);
        auto* rocket = object ? object->GetComponent<RocketController>() : nullptr;
        EXPECT_TRUE(rocket);
        if (!rocket) return nullptr;
        rocket->config.thrusterForce = {25, 25, {}};
        rocket->config.fuelCapacity = {10, 10, {}};
        rocket->config.strafeForce = {20, 20, {}};
        rocket->config.inputRate = {2, 2, {}};
        rocket->dynamicWorldScrolling = true;
        return rocket;
    }
    void Touch(float x) { platform::Input::service().Feed(platform::InputEvent::TouchBegan(0, {x, 500})); }
    void Untouch() { platform::Input::service().Feed(platform::InputEvent::TouchEnded(0)); }
    void SetStep(double step) {
        t.SetFrameTime(step);
        t->time().fixedDeltaTime = step;
    }
};

// The scene "Main" loaded, with its game manager and the rocket on the pad.
struct MainSceneFixture : RunLoopFixture {
    GameManager* manager = nullptr;
    void SetUp() override {
        RunLoopFixture::SetUp();
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Main"));
        t.Step(2);
        manager = GameManager::instance.get();
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->currentRocket);
    }
    RocketController* rocket() { return manager->currentRocket.get(); }
    // Starts a run and steps until the rocket flies.
    void Launch() {
        manager->StartGame();
        for (int i = 0; i < 120 && rocket()->activeState != RocketState::Flying; ++i) t.Step(1);
        ASSERT_EQ(rocket()->activeState, RocketState::Flying);
        ASSERT_TRUE(manager->gamePlaying);
    }
};

}  // namespace run_test
