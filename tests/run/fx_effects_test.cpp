// Pooled effects played by id and by asset, effect triggers, timed deactivation, particle
// bursts on shared layers, and the object toggle.
#include <cmath>

#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_components.h"
#include "run/audio_manager.h"
#include "run/fx_manager.h"
#include "run/object_toggle.h"
#include "run/particle_burst.h"

#include "run_test_support.h"

using platform::ParticleSystem;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Nothing plays until asked, and start speed adds no motion. The unusual colour and the renderer
// give the restore test something to spoil and compare.
constexpr const char* kSpark =
    R"({"name": "Spark", "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0,
        "startColor": [1, 0.5, 0.25, 1]}, {"type": "ParticleSystemRenderer"}]})";
// The start size of 1 differs from the 5 used as an override later, so a particle's size tells
// which settings it was born with.
constexpr const char* kDebris =
    R"({"name": "Debris", "components": [{"type": "ParticleSystem", "playOnAwake": false, "startSpeed": 0,
        "startSize": 1, "startLifetime": 10, "maxParticles": 100}]})";

// The asset cache, the audio log and the manager instances are static and outlive a test, so SetUp
// clears them before anything is created. The two templates are written here, while each test adds
// its own effect assets that refer to them.
struct EffectsTest : ::testing::Test {
    platform::testing::TestEngine t;
    run_test::RunAssets assets;
    void SetUp() override {
        platform::RegisterRenderComponents();
        RegisterEffectsComponents();
        ParticleFX::ClearCache();
        AudioManager::ResetForTests();
        FXManager::instance.reset();
        // A burst manager that finds the instance already taken destroys itself, so the slot must
        // be empty before a test makes its own.
        ParticleBurstManager::instance.reset();
        assets.Write("FX/Spark.json", kSpark);
        assets.Write("FX/Debris.json", kDebris);
    }
    void TearDown() override {
        ParticleFX::ClearCache();
        AudioManager::ResetForTests();
    }
    // The lookup and the pools are filled by the time AddComponent returns, so a test must write
    // its ParticleFX assets before calling this.
    FXManager* MakeManager() { return t->CreateObject("FXManager")->AddComponent<FXManager>(); }
};

TEST_F(EffectsTest, EveryAssetGetsAFixedRingOfInactiveCopies) {
    assets.Write("ParticleFX/Coin.json", R"({"template": "FX/Spark", "poolSize": 3, "typeID": 2})");
    // The pool size is left out here and falls back to 10, so the pool object holds 3 + 10 = 13
    // copies.
    assets.Write("ParticleFX/Shield.json", R"({"template": "FX/Spark", "typeID": 4})");
    FXManager* manager = MakeManager();
    ASSERT_EQ(manager->effectLookup.size(), 2u);
    platform::SceneObject* pool = manager->sceneObject().Find("FX_Pool");
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->childCount(), 13u);
    for (auto* copy : pool->children()) EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(pool->GetChild(0)->name(), "Spark");
    ASSERT_TRUE(manager->GetFX(2));
    EXPECT_EQ(manager->GetFX(2)->poolSize, 3);
    EXPECT_EQ(manager->GetFX(4)->poolSize, 10);
    EXPECT_EQ(manager->GetFX(5), nullptr);
    // An unknown id yields null instead of an effect, so callers have to check the result.
    EXPECT_EQ(manager->CreateFX(5, {}, Quaternion::identity(), {}), nullptr);
}

TEST_F(EffectsTest, AFourthPlayOfAThreeRingRestartsTheFirstCopyAtItsNewPlace) {
    assets.Write("ParticleFX/Coin.json", R"({"template": "FX/Spark", "poolSize": 3, "typeID": 2})");
    FXManager* manager = MakeManager();
    ParticleSystem* played[4];
    for (int i = 0; i < 4; ++i) {
        // The x position equals the loop index. Plays 0, 1 and 2 take the three copies in turn and
        // play 3 wraps round to the first, which therefore ends at (3, 0, 0).
        played[i] = manager->CreateFX(2, {static_cast<float>(i), 0, 0}, Quaternion::identity(), {});
        ASSERT_TRUE(played[i]);
        EXPECT_TRUE(played[i]->sceneObject().activeSelf());
        EXPECT_TRUE(played[i]->isPlaying());
    }
    EXPECT_NE(played[0], played[1]);
    EXPECT_NE(played[1], played[2]);
    EXPECT_EQ(played[3], played[0]);
    EXPECT_EQ(played[0]->sceneObject().position(), Vector3(3, 0, 0));
    // Nothing new was made.
    EXPECT_EQ(manager->poolObject->childCount(), 3u);
}

TEST_F(EffectsTest, TheLastLoadedAssetOfAnIdWins) {
    assets.Write("ParticleFX/A.json", R"({"template": "FX/Spark", "poolSize": 1, "typeID": 2})");
    // Both assets claim id 2 and differ only in pool size, so reading back 2 instead of 1 shows
    // that B replaced A.
    assets.Write("ParticleFX/B.json", R"({"template": "FX/Spark", "poolSize": 2, "typeID": 2})");
    FXManager* manager = MakeManager();
    ASSERT_TRUE(manager->GetFX(2));
    EXPECT_EQ(manager->GetFX(2)->poolSize, 2);
}

TEST_F(EffectsTest, APlayRestoresTheCopyAndAddsTheForceToItsVelocityRange) {
    assets.Write("ParticleFX/Coin.json", R"({"template": "FX/Spark", "poolSize": 1, "typeID": 2})");
    FXManager* manager = MakeManager();
    FXManager::Effect& effect = manager->effectLookup.begin()->second;
    // The effect's own x range is changed after loading to 1..2. Adding the force of -5 must give
    // -4..-3, while y has no range of its own and becomes -20 at both ends.
    effect.startVelocityXCmin = 1;
    effect.startVelocityXCmax = 2;
    // A coin collected by a rocket moving at (10, 40): −0.5 × its velocity.
    ParticleSystem* ps = manager->CreateFX(2, {1, 2, 3}, Quaternion::Euler(0, 90, 0), {-5, -20, 0});
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->velocityOverLifetime.enabled);
    EXPECT_EQ(ps->velocityOverLifetime.x.constantMin, -4);
    EXPECT_EQ(ps->velocityOverLifetime.x.constantMax, -3);
    EXPECT_EQ(ps->velocityOverLifetime.y.constantMin, -20);
    EXPECT_EQ(ps->velocityOverLifetime.y.constantMax, -20);
    // Rotations are compared by the angle between them, since rounding can change the quaternion's
    // components slightly.
    EXPECT_LT(Quaternion::Angle(ps->sceneObject().rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    // A tampered copy gets the first copy's colour and material back on its next use.
    ps->main.startColor = platform::MinMaxGradient(platform::Color(0, 0, 0, 1));
    auto* renderer = ps->sceneObject().GetComponent<platform::ParticleSystemRenderer>();
    const auto material = renderer->sharedMaterial();
    renderer->SetSharedMaterial(std::make_shared<platform::Material>("Other"));
    // These five particles exist only to show that the next play clears the copy before it starts.
    ps->Emit(5);
    // The ring has one copy, so this play must reuse the one just altered. It goes by asset
    // instead of by id and leaves the force out.
    ParticleSystem* again = manager->CreateFX(effect.fx.get(), {}, Quaternion::identity());
    ASSERT_EQ(again, ps);
    EXPECT_EQ(ps->main.startColor.color, platform::Color(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(renderer->sharedMaterial(), material);
    EXPECT_EQ(ps->particleCount(), 0);
    // An asset the manager never loaded plays nothing.
    ParticleFX stranger;
    EXPECT_EQ(manager->CreateFX(&stranger, {}, Quaternion::identity()), nullptr);
}

TEST_F(EffectsTest, UnfitAssetsAreSkippedAndPoolSizesClamped) {
    // Sizes are clamped to the range 1 to kMaxPoolSize: the huge one drops to the maximum and 0
    // rises to 1. Only these two assets enter the lookup; the one without a template and the one
    // with broken JSON are left out without stopping the others.
    assets.Write("ParticleFX/Huge.json", R"({"template": "FX/Spark", "poolSize": 100000000, "typeID": 7})");
    assets.Write("ParticleFX/Zero.json", R"({"template": "FX/Spark", "poolSize": 0, "typeID": 8})");
    assets.Write("ParticleFX/NoTemplate.json", R"({"poolSize": 2, "typeID": 9})");
    assets.Write("ParticleFX/Broken.json", R"({"template": )");
    FXManager* manager = MakeManager();
    ASSERT_TRUE(manager->GetFX(7));
    EXPECT_EQ(manager->GetFX(7)->poolSize, ParticleFX::kMaxPoolSize);
    ASSERT_TRUE(manager->GetFX(8));
    EXPECT_EQ(manager->GetFX(8)->poolSize, 1);
    EXPECT_EQ(manager->GetFX(9), nullptr);
    EXPECT_EQ(manager->effectLookup.size(), 2u);
}

TEST_F(EffectsTest, TriggersPlayWhereCollidersEnterAndLeave) {
    assets.Write("ParticleFX/Splash.json", R"({"template": "FX/Spark", "poolSize": 4, "typeID": 3})");
    FXManager* manager = MakeManager();
    auto* triggerObject = t->CreateObject("Water");
    auto* trigger = triggerObject->AddComponent<FXTrigger>();
    // Load must return the very asset the manager pooled, as the pointer comparison below checks,
    // because an asset unknown to the manager plays nothing.
    trigger->enter = trigger->exit = ParticleFX::Load("ParticleFX/Splash");
    ASSERT_EQ(trigger->enter.get(), manager->GetFX(3));
    trigger->sound = AudioManager::SoundType::UI_Thud;

    // Without a body of its own: along world forward, with that as the force.
    auto* stone = t->CreateObject("Stone");
    stone->SetPosition({1, 2, 0});
    auto* stoneCollider = stone->AddComponent<platform::BoxCollider>();
    trigger->OnAreaEntered(*stoneCollider);
    FXManager::Effect& effect = manager->effectLookup.begin()->second;
    // Each event takes the next copy of the ring, so the three events in this test are found in
    // slots 0, 1 and 2.
    ParticleSystem* first = effect.pool[0].get();
    EXPECT_TRUE(first->isPlaying());
    EXPECT_EQ(first->sceneObject().position(), Vector3(1, 2, 0));
    // The collider has no body to supply a velocity, so the force is world forward, (0, 0, 1), and
    // the rotation stays identity.
    EXPECT_EQ(first->velocityOverLifetime.z.constantMin, 1);
    EXPECT_LT(Quaternion::Angle(first->sceneObject().rotation(), Quaternion::identity()), 0.01f);

    // A body at rest leaving: no force and the identity rotation; a quick second sound is dropped.
    auto* ball = t->CreateObject("Ball");
    auto* ballBody = ball->AddComponent<platform::PhysicsBody>();
    // Without this the ball would gain falling speed during the later steps and no longer move
    // along x alone.
    ballBody->SetUseGravity(false);
    auto* ballCollider = ball->AddComponent<platform::BoxCollider>();
    trigger->OnAreaLeft(*ballCollider);
    ParticleSystem* second = effect.pool[1].get();
    EXPECT_TRUE(second->isPlaying());
    EXPECT_EQ(second->velocityOverLifetime.z.constantMin, 0);
    EXPECT_EQ(second->velocityOverLifetime.x.constantMin, 0);
    // No time passed between entering and leaving, so only the first sound counts, although both
    // effects played.
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::UI_Thud), 1);

    // A moving body entering looks along its velocity.
    ballBody->SetVelocity({3, 0, 0});
    // Stepping 0.3 seconds outlasts the sound's repeat limit, which is why the count reaches 2
    // below.
    t.StepSeconds(0.3);
    trigger->OnAreaEntered(*ballCollider);
    ParticleSystem* third = effect.pool[2].get();
    // The expected value is read back from the body, not written as 3, because the simulation has
    // run since the velocity was set.
    EXPECT_NEAR(third->velocityOverLifetime.x.constantMin, ballBody->velocity().x, 1e-4);
    EXPECT_LT(Vector3::Angle(third->sceneObject().forward(), ballBody->velocity()), 0.5f);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::UI_Thud), 2);
}

TEST_F(EffectsTest, CollisionEffectsAreRateLimited) {
    assets.Write("ParticleFX/Sparks.json", R"({"template": "FX/Spark", "poolSize": 4, "typeID": 3})");
    FXManager* manager = MakeManager();
    auto* trigger = t->CreateObject("Wall")->AddComponent<FXTrigger>();
    // The trigger takes the pooled asset straight from the manager's lookup, so the effect it
    // plays belongs to a known ring.
    trigger->collide = manager->effectLookup.begin()->second.fx;
    platform::Collision hit;
    hit.point = {0, 5, 0};
    hit.relativeVelocity = {0, 0, -2};
    t.Step(1);
    trigger->OnImpact(hit);
    // This second impact comes at the same game time as the first and is dropped, so the ring
    // advances by one slot only.
    trigger->OnImpact(hit);
    FXManager::Effect& effect = manager->effectLookup.begin()->second;
    EXPECT_EQ(effect.poolIndex, 1);
    // The force is the relative velocity reversed: -2 along z becomes 2.
    EXPECT_EQ(effect.pool[0]->velocityOverLifetime.z.constantMin, 2);
    EXPECT_EQ(effect.pool[0]->sceneObject().position(), Vector3(0, 5, 0));
    t.StepSeconds(0.3);
    trigger->OnImpact(hit);
    // After 0.3 seconds the limit has passed and the next impact uses a second slot. With four
    // copies the index has not wrapped, so here it equals the number of plays.
    EXPECT_EQ(effect.poolIndex, 2);
    EXPECT_TRUE(AudioManager::played.empty());  // no sound set
}

TEST_F(EffectsTest, TimedDisableWaitsForGameTime) {
    auto* object = t->CreateObject("Flash");
    auto* timed = object->AddComponent<TimedDisableOnEnable>();
    timed->delay = 0.5f;
    // The delay was set after the component had been added, so the object is switched off and on
    // to start a countdown that uses 0.5.
    object->SetActive(false);
    object->SetActive(true);
    // At time scale 0 two seconds of stepping add no game time, so the countdown must not move.
    platform::Time::SetTimeScale(0);
    t.StepSeconds(2);
    EXPECT_TRUE(object->activeSelf());
    platform::Time::SetTimeScale(1);
    t.StepSeconds(0.4);
    EXPECT_TRUE(object->activeSelf());
    // Game time since activation is now 0.4 + 0.2 = 0.6 seconds, past the delay of 0.5.
    t.StepSeconds(0.2);
    EXPECT_FALSE(object->activeSelf());
    // Every activation starts the delay again.
    object->SetActive(true);
    // 0.4 seconds is again short of the full delay; a countdown that carried on from before would
    // already have hidden the object.
    t.StepSeconds(0.4);
    EXPECT_TRUE(object->activeSelf());
}

// ---- Bursts

struct BurstTest : EffectsTest {
    ParticleBurstManager* manager = nullptr;
    std::shared_ptr<ParticleBurst> burst;
    // The base SetUp must run first: it empties the instance slot and writes the debris template
    // that is loaded here.
    void SetUp() override {
        EffectsTest::SetUp();
        manager = t->CreateObject("Bursts")->AddComponent<ParticleBurstManager>();
        burst = std::make_shared<ParticleBurst>();
        burst->layer = platform::Resources::LoadTemplate("FX/Debris");
        ASSERT_TRUE(burst->layer);
    }
    // The layer is dereferenced without a check, so tests call this after a Burst has used it.
    ParticleSystem* System() { return manager->GetLayer(*burst)->particleSystem.get(); }
};

TEST_F(BurstTest, NewParticlesGetTheScaledForceAndOldOnesKeepTheirs) {
    burst->inheritForceScale = 2;
    // The force is multiplied by the scale of 2, so a push of 1 along x gives a velocity of 2, and
    // the later push of 5 along y gives 10. The template's start speed of 0 adds nothing.
    manager->Burst(*burst, {0, 1, 0}, Quaternion::identity(), 3, {1, 0, 0});
    ParticleSystem* ps = System();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->sceneObject().parent(), &manager->sceneObject());
    ASSERT_EQ(ps->particleCount(), 3);
    manager->Burst(*burst, {0, 1, 0}, Quaternion::identity(), 2, {0, 5, 0});
    ASSERT_EQ(ps->particleCount(), 5);
    // New particles are appended, so indexes 0 to 2 belong to the first burst and 3 to 4 to the
    // second. The force must reach only the new ones.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ps->particles()[i].velocity, Vector3(2, 0, 0));
    for (int i = 3; i < 5; ++i) EXPECT_EQ(ps->particles()[i].velocity, Vector3(0, 10, 0));
    // A burst of none changes nothing.
    manager->Burst(*burst, {0, 1, 0}, Quaternion::identity(), 0, {0, 5, 0});
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(ps->particles()[0].velocity, Vector3(2, 0, 0));
}

TEST_F(BurstTest, FullNoiseScattersTheForceAroundTheLift) {
    burst->enableForceNoise = true;
    burst->noiseForceBias = 1;
    burst->noiseForceLift = 4;
    manager->Burst(*burst, {}, Quaternion::identity(), 20, {0, 0, 3});
    ParticleSystem* ps = System();
    ASSERT_EQ(ps->particleCount(), 20);
    bool differ = false;
    for (const auto& p : ps->particles()) {
        // At a bias of 1 the force keeps its size at most but not its direction: each velocity
        // lies within 3 units of the lift (0, 4, 0), with a small margin for rounding.
        EXPECT_LE((p.velocity - Vector3(0, 4, 0)).magnitude(), 3 + 1e-3f);
        differ = differ || !(p.velocity == ps->particles()[0].velocity);
    }
    // Without this check, twenty particles sharing one velocity inside the sphere would also pass.
    EXPECT_TRUE(differ);
}

TEST_F(BurstTest, ASecondBurstResetsTheFirstOnesOverridesOnTheSharedLayer) {
    burst->overrideSize = true;
    burst->minSize = burst->maxSize = 5;
    burst->overrideShape = true;
    burst->shape = ParticleBurst::Shape::Sphere;
    // The sphere's radius is half the largest side of the size given: 6 / 2 = 3.
    manager->Burst(*burst, {}, Quaternion::identity(), {2, 6, 3}, 2, {});
    ParticleSystem* ps = System();
    EXPECT_EQ(ps->shape.shapeType, platform::ParticleSystemShapeType::Sphere);
    EXPECT_NEAR(ps->shape.radius, 3, 1e-6);
    ParticleBurst plain;
    plain.layer = burst->layer;
    manager->Burst(plain, {}, Quaternion::identity(), 2, {});
    // Both bursts name the same template, so they share one layer instance. That is why settings
    // from one burst could leak into the next unless each burst restores them.
    EXPECT_EQ(manager->instances.size(), 1u);
    ASSERT_EQ(ps->particleCount(), 4);
    // Particles already alive keep the size of 5 they were born with, while those of the plain
    // burst get the template's 1.
    EXPECT_EQ(ps->particles()[0].startSize, 5);
    EXPECT_EQ(ps->particles()[3].startSize, 1);
    // The template sets no shape, so the cone with radius 1 is the system's own default, back in
    // place after the sphere override.
    EXPECT_EQ(ps->shape.shapeType, platform::ParticleSystemShapeType::Cone);
    EXPECT_EQ(ps->shape.radius, 1);
}

TEST_F(BurstTest, ShapesFollowTheTargetScale) {
    auto* target = t->CreateObject("Plank");
    target->SetPosition({4, 5, 6});
    target->SetLocalScale({2, 6, 3});
    burst->overrideShape = true;
    burst->shape = ParticleBurst::Shape::Fountain;
    manager->Burst(*burst, *target, 1, {});
    ParticleSystem* ps = System();
    EXPECT_EQ(ps->shape.shapeType, platform::ParticleSystemShapeType::Cone);
    // A fountain is a cone whose radius follows the same rule as the sphere, half of the largest
    // scale: 6 / 2 = 3.
    EXPECT_NEAR(ps->shape.radius, 3, 1e-6);
    EXPECT_EQ(ps->shape.rotation, Vector3(-90, 0, 0));
    EXPECT_EQ(ps->sceneObject().position(), Vector3(4, 5, 6));
    burst->shape = ParticleBurst::Shape::Cube;
    manager->Burst(*burst, *target, 1, {});
    EXPECT_EQ(ps->shape.shapeType, platform::ParticleSystemShapeType::Box);
    // A cube takes the target's full scale on each axis, and the fountain's rotation must be gone,
    // since both bursts use the same system.
    EXPECT_EQ(ps->shape.scale, Vector3(2, 6, 3));
    EXPECT_EQ(ps->shape.rotation, Vector3::zero());
}

TEST_F(BurstTest, ASecondManagerDestroysItself) {
    t->CreateObject("More")->AddComponent<ParticleBurstManager>();
    // The count is taken after a step, so the extra manager has had a frame in which to disappear.
    // The instance must still be the first one.
    t.Step(1);
    EXPECT_EQ(t->FindComponents<ParticleBurstManager>().size(), 1u);
    EXPECT_EQ(ParticleBurstManager::instance.get(), manager);
}

TEST_F(BurstTest, BurstAssetsLoadFromJson) {
    // Each colour key holds five numbers: the four colour channels and then the position on the
    // gradient, so Evaluate(1) returns the second key's blue. The shape is stored as a number,
    // where 1 means Sphere.
    assets.Write("Bursts/Wood.json",
                 R"({"layer": "FX/Debris", "overrideColor": true, "color": [[1, 0, 0, 1, 0], [0, 0, 1, 1, 1]],
                     "shape": 1, "noiseForceBias": 0.5})");
    auto wood = ParticleBurst::Load("Bursts/Wood");
    ASSERT_TRUE(wood);
    // Pointer equality shows that the loaded burst uses the same template object as the fixture's
    // burst, and therefore the same layer.
    EXPECT_EQ(wood->layer, burst->layer);
    EXPECT_EQ(wood->shape, ParticleBurst::Shape::Sphere);
    EXPECT_EQ(wood->color.Evaluate(1), platform::Color(0, 0, 1, 1));
    // A colour key with too few numbers makes the whole load return null instead of a partly
    // filled burst.
    assets.Write("Bursts/Bad.json", R"({"layer": "FX/Debris", "color": [[1, 0]]})");
    EXPECT_FALSE(ParticleBurst::Load("Bursts/Bad"));
    manager->Burst(*wood, {}, Quaternion::identity(), 1, {});
    // The colour override reaches the system as a gradient from which each particle picks a random
    // colour.
    EXPECT_EQ(System()->main.startColor.mode, platform::ParticleSystemGradientMode::RandomColor);
}

// ---- Object toggle

TEST(GenericObjectToggleTest, ShowsExactlyTheChosenEntry) {
    platform::testing::TestEngine t;
    auto* root = t->CreateObject("Comic");
    auto* a = t->CreateObject("Zelka", root);
    auto* b = t->CreateObject("Boris", t->CreateObject("Panels", root));
    auto* toggle = root->AddComponent<GenericObjectToggle>();
    // Names are paths from the toggle's own object, so the nested entry needs its parent's name.
    // One that is not found keeps its place as a null entry, which leaves the count at 3 and the
    // other indexes unchanged.
    toggle->Configure({"Zelka", "Panels/Boris", "Missing"});
    EXPECT_EQ(toggle->count, 3);
    EXPECT_FALSE(toggle->objects[2]);
    toggle->Switch(1);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    toggle->Switch(0);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // Index 3 is one past the last entry, so it matches nothing and hides all the objects.
    toggle->Switch(3);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
}

}  // namespace

namespace {

// Nothing is written to a test asset folder here, so the effects have to come from the packaged
// data itself. The cache is cleared first so that assets cached by earlier tests cannot answer for
// an id, and again at the end so that none of these remain.
TEST(PackagedEffects, ThePickupEffectIdsArePackaged) {
    platform::testing::TestEngine t;
    platform::RegisterRenderComponents();
    RegisterEffectsComponents();
    ParticleFX::ClearCache();
    FXManager::instance.reset();
    auto* manager = t->CreateObject("FXManager")->AddComponent<FXManager>();
    for (int id : {2, 4, 5, 6}) {
        // The trace adds the id to a failure message, since the assertions in the loop look the
        // same for every id.
        SCOPED_TRACE(id);
        ASSERT_TRUE(manager->GetFX(id));
        EXPECT_TRUE(manager->CreateFX(id, {}, platform::Quaternion::identity(), {}));
    }
    ParticleFX::ClearCache();
}

}  // namespace
