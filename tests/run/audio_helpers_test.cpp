// The small sound components: delayed and one-shot plays, time-scaled pitch, the ragdoll's
// impact sounds, the trailing listener and the animation-event helpers.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics_body.h"
#include "platform/testing/test_engine.h"
#include "run/audio_helpers.h"
#include "run/ragdoll_controller.h"

using platform::AudioClip;
using platform::AudioSource;
using platform::SceneObject;
using platform::Vector3;
using ST = AudioManager::SoundType;

namespace {

struct AudioHelpersTest : ::testing::Test {
    platform::testing::TestEngine t;
    std::shared_ptr<AudioClip> clip = AudioClip::Create("Clip", 22050, 1, 22050);
    // These statics outlive a single test. TearDown runs the same resets, so neither a failed test
    // nor a finished one hands its manager, played list or ragdoll to the next.
    void SetUp() override {
        AudioManager::ResetForTests();
        TimeScalePitch::instance.reset();
        ImpactEffect::ResetForTests();
        RagdollController::instance.reset();
    }
    void TearDown() override { SetUp(); }
    SceneObject* Make(const char* name, SceneObject* parent = nullptr) { return t->CreateObject(name, parent); }
    // Switches playOnAwake off so that a later isPlaying() can only come from the component under
    // test.
    AudioSource* Source(SceneObject* object) {
        auto* s = object->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = clip;
        return s;
    }
};

TEST_F(AudioHelpersTest, DelayedAndOneShotPlaysWaitGameTime) {
    SceneObject* delayed = Make("Delayed");
    AudioSource* source = Source(delayed);
    auto* delay = delayed->AddComponent<AudioSourceDelay>();
    delay->Play();
    // The delay is left at its default. 29 frames of 1/60 s are about 0.48 s and must stay silent;
    // two more make about 0.52 s, so the default has to fall between the two.
    t.Step(29);
    EXPECT_FALSE(source->isPlaying());
    t.Step(2);
    EXPECT_TRUE(source->isPlaying());

    // A custom source object gets one added source, at the first enabling only.
    SceneObject* trigger = Make("Trigger");
    // Kept inactive while it is configured, so the first enabling already finds the clip, the
    // delay and the custom source object.
    trigger->SetActive(false);
    SceneObject* speaker = Make("Speaker");
    auto* oneshot = trigger->AddComponent<OneshotAudioTrigger>();
    oneshot->clip = clip;
    oneshot->delay = 0.1f;
    oneshot->customAudioSource = speaker;
    trigger->SetActive(true);
    ASSERT_EQ(speaker->GetComponents<AudioSource>().size(), 1u);
    AudioSource* added = speaker->GetComponent<AudioSource>();
    EXPECT_FALSE(added->playOnAwake);
    EXPECT_FALSE(oneshot->played);
    // 7 frames are about 0.117 s, just past the 0.1 s delay.
    t.Step(7);
    EXPECT_TRUE(oneshot->played);
    EXPECT_TRUE(added->isPlaying());
    // Stopped by hand, so that a playing source after the next enabling could only mean a second
    // trigger.
    added->Stop();
    trigger->SetActive(false);
    trigger->SetActive(true);  // armed no more
    t.Step(10);
    EXPECT_FALSE(added->isPlaying());
    // The reset alone plays nothing here; the sound needs another enabling, which starts the delay
    // again.
    oneshot->ResetPlayState();
    trigger->SetActive(false);
    trigger->SetActive(true);
    t.Step(10);
    EXPECT_TRUE(added->isPlaying());
    // Three enablings so far, still one source: the added one is reused.
    EXPECT_EQ(speaker->GetComponents<AudioSource>().size(), 1u);
}

TEST_F(AudioHelpersTest, TheFirstTimeScalePitchManagesAndScalesTheOthers) {
    SceneObject* first = Make("First");
    AudioSource* managerSource = Source(first);
    managerSource->pitch = 1.2f;
    auto* manager = first->AddComponent<TimeScalePitch>();
    SceneObject* engineSound = Make("EngineSound");
    AudioSource* scaled = Source(engineSound);
    scaled->pitch = 0.8f;
    auto* registered = engineSound->AddComponent<TimeScalePitch>();
    SceneObject* other = Make("Other");
    Source(other)->pitch = 2;
    other->AddComponent<TimeScalePitch>();
    EXPECT_TRUE(manager->iAmManager);
    EXPECT_FALSE(registered->iAmManager);
    EXPECT_FALSE(registered->enabled());
    // The two later components hand their sources to the manager and switch themselves off; the
    // manager's own source is not in the list.
    ASSERT_EQ(manager->sources.size(), 2u);

    platform::Time::SetTimeScale(0.5);
    t.Step();
    // Each source is scaled from its own starting pitch: 0.8 × 0.5 = 0.4, and 2 × 0.5 = 1 for the
    // other.
    EXPECT_FLOAT_EQ(scaled->pitch, 0.4f);
    EXPECT_FLOAT_EQ(other->GetComponent<AudioSource>()->pitch, 1);
    EXPECT_FLOAT_EQ(managerSource->pitch, 1.2f);  // the manager's own source is not scaled
    platform::Time::SetTimeScale(0);
    t.Step();
    EXPECT_FLOAT_EQ(scaled->pitch, 0);

    t->Destroy(other);
    t.Step();
    // A destroyed source has to leave the list by the next frame, or the manager would go on
    // scaling something that no longer exists.
    EXPECT_EQ(manager->sources.size(), 1u);
    // Once the manager is gone, the next one created manages.
    t->Destroy(first);
    t.Step();
    SceneObject* next = Make("Next");
    EXPECT_TRUE(next->AddComponent<TimeScalePitch>()->iAmManager);
}

TEST_F(AudioHelpersTest, ImpactsGroanAndThudAtMostOncePerRateAboveTheThreshold) {
    SceneObject* ragdollObject = Make("Ragdoll");
    auto* ragdoll = ragdollObject->AddComponent<RagdollController>();
    ASSERT_EQ(RagdollController::instance.get(), ragdoll);
    SceneObject* armL = Make("UpperArm_L", ragdollObject);
    SceneObject* armR = Make("UpperArm_R", ragdollObject);
    // Only the left arm is moved, so the position of the recorded sound tells which limb made it.
    armL->SetPosition({1, 2, 0});
    auto* left = armL->AddComponent<ImpactEffect>();
    auto* right = armR->AddComponent<ImpactEffect>();
    SceneObject* wall = Make("Wall");
    auto* wallBody = wall->AddComponent<platform::PhysicsBody>();
    SceneObject* limb = Make("Limb");
    limb->SetLayer(ImpactEffect::kRagdollLayer);
    auto* limbBody = limb->AddComponent<platform::PhysicsBody>();
    t.Step(30);

    struct Case {
        const char* what;
        platform::Rigidbody* body;
        float speed;
        bool sounds;
    };
    // The order matters: no time passes between the cases, so the last one is silent only because
    // the third has just sounded. The first two must not sound, or they would use up the rate and
    // silence the third.
    const Case cases[] = {
        {"at exactly the threshold", wallBody, 1.0f, false},
        {"a limb of the ragdoll", limbBody, 5.0f, false},
        {"above the threshold", wallBody, 1.01f, true},
        {"within the rate", nullptr, 5.0f, false},
    };
    for (const Case& c : cases) {
        platform::Collision hit;
        hit.rigidbody = c.body;
        // The speed is the length of this vector. 1.0 stays silent and 1.01 sounds, so the
        // comparison with the threshold is strict.
        hit.relativeVelocity = {0, -c.speed, 0};
        const int before = AudioManager::CountPlayed(ST::Impact);
        left->OnImpact(hit);
        // Both limbs report the hit, yet one sound is expected: the rate limit is shared by all
        // limbs, not kept for each.
        right->OnImpact(hit);  // the same physics step
        EXPECT_EQ(AudioManager::CountPlayed(ST::Impact) - before, c.sounds ? 1 : 0) << c.what;
    }
    EXPECT_EQ(ragdoll->groans, 1);
    // The left limb reported first, so the sound sits at its position.
    EXPECT_EQ(AudioManager::played.back().position, Vector3(1, 2, 0));
    EXPECT_TRUE(AudioManager::played.back().spatial3D);
    // 16 frames are about 0.27 s of game time.
    t.Step(16);  // past maxRate
    platform::Collision hit;
    // A sideways speed counts like the downward ones above, and a missing body does not silence
    // the hit.
    hit.relativeVelocity = {3, 0, 0};  // something without a body
    right->OnImpact(hit);
    EXPECT_EQ(AudioManager::CountPlayed(ST::Impact), 2);
}

TEST_F(AudioHelpersTest, TheListenerLeavesItsParentAndTrailsIt) {
    SceneObject* camera = Make("Camera");
    SceneObject* ears = Make("Listener", camera);
    ears->AddComponent<platform::AudioListener>();
    ears->AddComponent<ListenerTracker>();
    // Detached as soon as the tracker is added, before any frame has run.
    EXPECT_EQ(ears->parent(), nullptr);
    camera->SetPosition({10, 0, 0});
    camera->SetEulerAngles({0, 90, 0});
    t.Step();  // 30 × 1/60: half the distance each frame
    EXPECT_NEAR(ears->position().x, 5, 1e-4);
    // The camera has turned by 90 degrees, but the listener keeps its identity rotation: only the
    // position is followed.
    EXPECT_NEAR(ears->rotation().w, 1, 1e-6);
    t.Step();
    // Half of the remaining 5 units is added: 5 + 2.5 = 7.5.
    EXPECT_NEAR(ears->position().x, 7.5f, 1e-4);

    // While detached, the listener would not be switched off with the camera. The tracker
    // therefore returns it to its parent, which makes it inactive too, and detaches it again once
    // the camera is back.
    camera->SetActive(false);
    t.Step();
    EXPECT_EQ(ears->parent(), camera);
    EXPECT_FALSE(ears->activeInHierarchy());
    camera->SetActive(true);
    EXPECT_EQ(ears->parent(), nullptr);

    // A detached listener is not destroyed along with the camera's children, so the tracker has to
    // notice the loss and remove its own object; two frames are allowed for that.
    t->Destroy(camera);
    t.Step(2);
    EXPECT_EQ(t->FindObject("Listener"), nullptr);
}

TEST_F(AudioHelpersTest, AnimationEventHelpers) {
    SceneObject* panel = Make("Panel");
    SceneObject* other = Make("Other");
    auto* disable = panel->AddComponent<AE_DisableObject>();
    // With self false the helper switches off theObject and leaves its own object alone; with self
    // true it switches off its own.
    disable->self = false;
    disable->theObject = other;
    disable->DisableObject();
    EXPECT_FALSE(other->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    disable->self = true;
    disable->DisableObject();
    EXPECT_FALSE(panel->activeSelf());

    auto* sound = Make("Sound")->AddComponent<AE_PlaySound>();
    sound->sound = ST::UI_WooshOut;
    sound->PlaySound();
    ASSERT_EQ(AudioManager::CountPlayed(ST::UI_WooshOut), 1);
    EXPECT_FALSE(AudioManager::played.back().spatial3D);

    // A message by name reaches every component of the receiver that answers it.
    SceneObject* receiver = &sound->sceneObject();
    // The receiver now carries two components that answer "PlaySound", so one Send raises the
    // count from 1 to 3.
    receiver->AddComponent<AE_PlaySound>()->sound = ST::UI_WooshOut;
    auto* send = Make("Sender")->AddComponent<AE_SendMessage>();
    send->reciever = receiver;
    send->message = "PlaySound";
    send->Send();
    EXPECT_EQ(AudioManager::CountPlayed(ST::UI_WooshOut), 3);
    platform::LogCapture log;
    // A name that nothing answers plays no sound and leaves a log line naming the receiver and the
    // message.
    send->message = "Explode";
    send->Send();
    EXPECT_EQ(AudioManager::CountPlayed(ST::UI_WooshOut), 3);
    EXPECT_TRUE(log.Contains("no component of 'Sound' answers 'Explode'"));
}

}  // namespace
