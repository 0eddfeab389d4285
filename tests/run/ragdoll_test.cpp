// The pilot's ragdoll: character choice, groans and rest.
#include "platform/physics/physics_world.h"
#include "platform/prefs/player_prefs.h"
#include "run_loop_support.h"

using run_test::RunLoopFixture;

namespace {

struct RagdollTest : RunLoopFixture {
    RagdollController* ragdoll = nullptr;
    // Preferences that choose the character must be stored before this call, because the costume
    // state is refreshed here, once the ragdoll exists.
    void Make() {
        auto tmpl = platform::Resources::LoadTemplate("TumboRocket/RagdollTPosed");
        ASSERT_TRUE(tmpl);
        auto* object = platform::Instantiate(t.engine(), *tmpl);
        ASSERT_TRUE(object);
        ragdoll = object->GetComponent<RagdollController>();
        ASSERT_TRUE(ragdoll);
        ragdoll->RefreshCostumeState();
    }
};

TEST_F(RagdollTest, GroansAtMostOncePerSecond) {
    Make();
    t.Step(6);
    ragdoll->ImpactHurt();
    t.Step(30);  // 0.5 s
    ragdoll->ImpactHurt();
    EXPECT_EQ(ragdoll->groans, 1);
    // The third hit comes 30 + 36 = 66 frames, or 1.1 s, after the first groan and is heard again.
    // The ignored hit at 0.5 s must not restart the wait, as only 0.6 s has passed since then.
    t.Step(36);
    ragdoll->ImpactHurt();
    EXPECT_EQ(ragdoll->groans, 2);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::HurtMale), 2);
}

TEST_F(RagdollTest, TheChosenCharacterIsShownAndHeard) {
    platform::PlayerPrefs::SetInt(RagdollController::KEY_ZELKA, 1);
    Make();
    EXPECT_TRUE(ragdoll->isZelka);
    EXPECT_TRUE(ragdoll->head->Find("Zelka")->activeSelf());
    EXPECT_FALSE(ragdoll->head->Find("Tavik")->activeSelf());
    EXPECT_EQ(ragdoll->voice->sceneObject().parent()->name(), "Zelka");
    t.Step(6);
    ragdoll->ImpactHurt();
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::HurtFemale), 1);
}

TEST_F(RagdollTest, ARagdollLyingStillForOverASecondRestsAndShowsItsStars) {
    platform::PhysicsWorld::Current().SetGravity({0, 0, 0});
    Make();
    ragdoll->sceneObject().SetPosition({0, 200, 0});
    ragdoll->minRollDuration = ragdoll->maxRollDuration = 100;
    // Puts the next change of roll out of reach, so the zero roll vector set below holds. With
    // gravity off as well, nothing stirs the body.
    ragdoll->nextRollChange = 1e9f;
    ragdoll->rollVector = {0, 0, 0};
    ragdoll->Scream();
    t.Step(54);  // 0.9 s
    EXPECT_FALSE(ragdoll->resting);
    EXPECT_FALSE(ragdoll->dizzyStars->activeSelf());
    // 54 + 12 = 66 frames make 1.1 s of stillness, just past the one second needed.
    t.Step(12);
    EXPECT_TRUE(ragdoll->resting);
    EXPECT_TRUE(ragdoll->dizzyStars->activeSelf());
    // Movement must end the rest within a single step and clear the time gathered so far.
    ragdoll->pelvis->SetVelocity({10, 0, 0});
    t.Step(1);
    EXPECT_FALSE(ragdoll->resting);
    EXPECT_EQ(ragdoll->restTime, 0.0f);
}

}  // namespace

namespace {

TEST_F(RagdollTest, HighUpTheRagdollIsPulledBackIntoThePlaneOfPlay) {
    platform::PhysicsWorld::Current().SetGravity({0, 0, 0});
    Make();
    // The height where the pull begins lies between these two values. The comparison with zero is
    // exact, so z has to be set to the plane, not eased towards it.
    for (auto [y, pulled] : {std::pair{60.0f, false}, std::pair{80.0f, true}}) {
        ragdoll->pelvis->SetPosition({0, y, 1});
        t.Step(1);
        EXPECT_EQ(ragdoll->pelvis->position().z == 0.0f, pulled) << y;
    }
}

}  // namespace
