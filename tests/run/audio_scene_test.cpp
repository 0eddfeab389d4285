// The packaged sound set-up of the scene "Main": every sound type has clips, the ambience plays
// at the first screen, a run plays the music, the crash its sounds through the ring.
#include "platform/audio/audio_source.h"
#include "platform/physics/colliders.h"
#include "run/audio_helpers.h"

#include "run_loop_support.h"

using run_test::RunLoopFixture;
using platform::SceneObject;
using ST = AudioManager::SoundType;

namespace {

struct AudioSceneTest : RunLoopFixture {};

TEST_F(AudioSceneTest, EverySoundTypeHasPackagedClipsAndTheRunPlaysThem) {
    ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Main"));
    t.Step(2);
    AudioManager* audio = AudioManager::instance.get();
    ASSERT_TRUE(audio);
    ASSERT_TRUE(AudioSourcePool::instance);
    // The enum is walked by number. A value whose name comes back empty is skipped, so gaps in the
    // numbering don't fail the test, while a named value must have an effect with at least one
    // clip.
    for (int v = 1; v <= 82; ++v) {
        const auto type = static_cast<ST>(v);
        if (std::string(AudioManager::SoundTypeName(type)).empty()) continue;
        SoundEffect* effect = audio->EffectFor(type);
        ASSERT_TRUE(effect) << v;
        ASSERT_FALSE(effect->clips.empty()) << effect->name;
        for (const auto& clip : effect->clips) {
            EXPECT_EQ(clip->frequency(), 22050) << effect->name;
            EXPECT_EQ(clip->channels(), 1) << effect->name;
            EXPECT_GT(clip->length(), 0.01f) << effect->name;
            EXPECT_LT(clip->length(), 2.0f) << effect->name;
        }
    }
    ASSERT_TRUE(audio->musicClip);
    ASSERT_TRUE(audio->ambientClip);
    EXPECT_TRUE(audio->ambientMainSource->isPlaying());  // the first screen stops the music

    GameManager* manager = GameManager::instance.get();
    ASSERT_TRUE(manager);
    manager->StartGame();
    t.Step(30);
    EXPECT_TRUE(audio->isMusicPlaying());
    // The run pauses the ambience instead of stopping it, a difference that isPlaying alone
    // wouldn't show.
    EXPECT_TRUE(audio->ambientMainSource->isPaused());
    // No step follows the crash, so the checks below see what EnterCrashState does at once, before
    // another frame runs.
    manager->currentRocket->EnterCrashState(RocketController::CrashType::Crashed);
    EXPECT_FALSE(audio->isMusicPlaying());
    int explosions = 0;
    for (const auto& slot : AudioSourcePool::instance->sources) {
        // isPlaying is tested first, so the clip of an idle slot isn't read.
        if (slot.source->isPlaying() && slot.source->clip->name == "Explosion") ++explosions;
    }
    EXPECT_EQ(explosions, 1);
}

TEST_F(AudioSceneTest, TheThrownPilotGroansAndThudsOnTheGround) {
    // The emitted count is static and would otherwise carry over from an earlier test into the
    // comparison with CountPlayed below.
    ImpactEffect::ResetForTests();
    auto tmpl = platform::Resources::LoadTemplate("TumboRocket/RagdollTPosed");
    ASSERT_TRUE(tmpl);
    SceneObject* object = platform::Instantiate(t.engine(), *tmpl);
    ASSERT_TRUE(object);
    auto* ragdoll = object->GetComponent<RagdollController>();
    ragdoll->RefreshCostumeState();
    object->SetPosition({0, 4, 0});
    SceneObject* ground = t->CreateObject("Ground");
    ground->AddComponent<platform::BoxCollider>()->SetSize({40, 1, 40});
    // At 1/60 s a step this is two seconds, time for the pilot to drop from y 4 onto the box,
    // whose top is at y 0.5.
    t.Step(120);
    EXPECT_GE(ImpactEffect::emitted, 1);
    EXPECT_GE(ragdoll->groans, 1);
    // Each emitted impact has to play exactly one sound; the number of impacts itself depends on
    // how the body tumbles, so it has just a lower bound.
    EXPECT_EQ(AudioManager::CountPlayed(ST::Impact), ImpactEffect::emitted);
    EXPECT_GE(AudioManager::CountPlayed(ST::HurtMale), 1);
}

TEST_F(AudioSceneTest, AHitsExplosionRattlesAfterItsBang) {
    auto tmpl = platform::Resources::LoadTemplate("TumboRocket/Explosion");
    ASSERT_TRUE(tmpl);
    SceneObject* explosion = platform::Instantiate(t.engine(), *tmpl);
    ASSERT_TRUE(explosion);
    auto* source = explosion->GetComponent<platform::AudioSource>();
    ASSERT_TRUE(source);
    // Six steps are 0.1 s and the two after them end at about 0.133 s, so the debris clip has to
    // start between these two moments.
    t.Step(6);
    EXPECT_FALSE(source->isPlaying());
    t.Step(2);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip->name, "Debris");
}

}  // namespace
