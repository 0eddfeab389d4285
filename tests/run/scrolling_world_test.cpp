// The floating origin's world root, the launch-pad smoke and the sky.
#include "platform/render/mesh.h"
#include "run/scrolling_world.h"
#include "run/sky.h"

#include "run_loop_support.h"

using platform::Vector3;

namespace {

// Builds a small scene around an inactive game manager and a disabled rocket, so the tests set the
// rocket's fields by hand and no flight code changes them between steps.
struct ScrollingWorldTest : run_test::RunLoopFixture {
    ScrollingWorld* world = nullptr;
    SkyGradient* sky = nullptr;
    RocketController* rocket = nullptr;
    platform::ParticleSystem* smoke = nullptr;
    platform::ParticleSystem* clouds = nullptr;
    void SetUp() override {
        RunLoopFixture::SetUp();
        auto* managerObject = t->CreateObject("GameManager");
        managerObject->SetActive(false);
        GameManager::instance = managerObject->AddComponent<GameManager>();
        rocket = t->CreateObject("Rocket")->AddComponent<RocketController>();
        rocket->SetEnabled(false);
        // With spacing 1 the sky is half way at height 1125, with spacing 2 it is full at 4500.
        // Both fit a full height of 2250 per unit of spacing.
        rocket->config.obstacleSpacing = {1, 1, {}};
        GameManager::instance->currentRocket = rocket;

        auto* root = t->CreateObject("World");
        auto* ground = t->CreateObject("Ground", root);
        auto* smokeObject = t->CreateObject("LaunchpadSmoke", ground);
        smoke = smokeObject->AddComponent<platform::ParticleSystem>();
        // The rate is set before the world component is added, because the world takes it over as
        // its launch rate (30) and leaves the emitter at 0 before any frame runs.
        smoke->emission.rateOverTime = 30.0f;
        world = root->AddComponent<ScrollingWorld>();
        world->SetRocket(rocket);

        auto* skyObject = t->CreateObject("Sky");
        auto* filter = skyObject->AddComponent<platform::MeshFilter>();
        auto mesh = std::make_shared<platform::Mesh>();
        // Vertices 0 and 2 lie at y = 0, the lower edge, and 1 and 3 at y = 1.
        mesh->vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
        filter->SetSharedMesh(mesh);
        clouds = t->CreateObject("Clouds")->AddComponent<platform::ParticleSystem>();
        // The clouds start stopped, so a later isPlaying() of true can only be the sky's doing.
        clouds->main.playOnAwake = false;
        clouds->Stop();
        sky = skyObject->AddComponent<SkyGradient>();
        sky->clouds = clouds;
        sky->bottomColor = platform::Gradient({{platform::Color(0, 0, 0, 1), 0}, {platform::Color(1, 1, 1, 1), 1}}, {});
    }
    void TearDown() override {
        // The static reference would outlast this test's objects, so it is cleared before the base
        // tears down.
        GameManager::instance.reset();
        RunLoopFixture::TearDown();
    }
};

TEST_F(ScrollingWorldTest, TheRootFollowsTheRocketsWorldOffsetAndTheSkyStretches) {
    EXPECT_EQ(world->launchpadSmokeEmissionRate, 30);
    EXPECT_EQ(smoke->emission.rateOverTime.constant, 0);
    rocket->worldPosition = {0, -50};
    rocket->height = {0, 1125};
    t.Step(1);
    EXPECT_EQ(world->sceneObject().position(), Vector3(0, -50, 0));
    EXPECT_NEAR(sky->progression, 0.5f, 1e-5);
    rocket->config.obstacleSpacing = {2, 2, {}};
    rocket->height = {0, 4500};
    t.Step(1);
    EXPECT_NEAR(sky->progression, 1, 1e-5);
    // The sky's quad takes the bottom colour on vertices 0 and 2.
    EXPECT_EQ(sky->currentColors[0], platform::Color(1, 1, 1, 1));
    // Height and spacing changed but worldPosition did not, so the root must not have moved.
    EXPECT_EQ(world->sceneObject().position(), Vector3(0, -50, 0));
}

TEST_F(ScrollingWorldTest, CloudsPlayOnlyInTheirBandAndOnlyInFlight) {
    sky->progression = 0.3f;
    t.Step(1);
    EXPECT_FALSE(clouds->isPlaying());  // on the pad: untouched
    rocket->activeState = RocketState::Flying;
    rocket->velocity = {10, 20};
    sky->progression = 0.04f;
    world->SetRocket(nullptr);  // the progression is set by hand here
    // Called directly rather than through a step, so nothing else runs between setting the
    // progression and the check. The band includes 0.05 and excludes 0.04 and 0.81.
    sky->OnFrame();
    EXPECT_FALSE(clouds->isPlaying());
    sky->progression = 0.05f;
    sky->OnFrame();
    EXPECT_TRUE(clouds->isPlaying());
    sky->progression = 0.81f;
    sky->OnFrame();
    EXPECT_FALSE(clouds->isPlaying());
}

TEST_F(ScrollingWorldTest, LaunchSmokeRunsForItsDuration) {
    world->StartLaunchAnimation();
    EXPECT_EQ(smoke->emission.rateOverTime.constant, 30);
    // The two steps bracket the duration: still smoking at 3.9 s, stopped by 4.1 s.
    t.StepSeconds(3.9);
    EXPECT_EQ(smoke->emission.rateOverTime.constant, 30);
    t.StepSeconds(0.2);
    EXPECT_EQ(smoke->emission.rateOverTime.constant, 0);
    world->ground->SetLocalPosition({5, 0, 0});
    world->ResetLaunchpad();
    EXPECT_EQ(world->ground->localPosition(), Vector3::zero());
}

}  // namespace
