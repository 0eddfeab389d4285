/*
 * Breaking an object bursts its parts' particles, records a sound and deactivates the object, and
 * these tests check that chain against a live burst manager and the static audio log. The fixture
 * builds a particle template from inline JSON and one manager object for each test. AddPart
 * attaches parts that share one burst, and Emitted reads the particle count back from the layer
 * the manager keeps for it. Parts are created before the Destructible that gathers them, because
 * its part list is read right after AddComponent.
 */
#include "run/destructible.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_components.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"
#include "run/audio_manager.h"
#include "run/particle_burst.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

class DestructibleTest : public ::testing::Test {
protected:
    // The template names its component type as a string, so the render components are registered
    // before the JSON is turned into a template.
    DestructibleTest() {
        platform::RegisterRenderComponents();
        AudioManager::ResetForTests();
        burst = std::make_shared<ParticleBurst>();
        // With a start speed of 0, whatever velocity a particle has comes from the push given to
        // Destruct. The limit of 1000 stays far above the 12 particles a test emits.
        burst->layer = platform::Template::FromJson(
            platform::Json::parse(R"({"name": "Debris", "components": [{"type": "ParticleSystem", "maxParticles": 1000,
                "playOnAwake": false, "startSpeed": 0}]})"),
            "test", "Debris");
        managerObject = engine.CreateObject("Bursts");
        managerObject->AddComponent<ParticleBurstManager>();
    }
    ~DestructibleTest() override { AudioManager::ResetForTests(); }

    // Zero stands for a missing manager, a missing layer or an empty system alike, so only a
    // positive count proves that a burst reached the layer.
    int Emitted() {
        auto* manager = ParticleBurstManager::instance.get();
        if (!manager) return 0;
        auto* layer = manager->GetLayer(*burst);
        if (!layer || !layer->particleSystem) return 0;
        return layer->particleSystem->particleCount();
    }

    DestructiblePart* AddPart(SceneObject* parent, int count) {
        auto* part = engine.CreateObject("Part", parent)->AddComponent<DestructiblePart>();
        part->burst = burst;
        part->emissionCount = count;
        return part;
    }

    // The engine reference is taken from test, so test must stay declared first. managerObject is
    // a plain pointer that dangles once a test destroys the object.
    platform::testing::TestEngine test;
    platform::Engine& engine = test.engine();
    std::shared_ptr<ParticleBurst> burst;
    SceneObject* managerObject = nullptr;
};

TEST_F(DestructibleTest, PartBurstsWithItsCountAndPush) {
    DestructiblePart* part = AddPart(nullptr, 12);
    part->sceneObject().SetPosition({3, 4, 0});
    part->Destruct({0, 5, 0});
    ASSERT_EQ(Emitted(), 12);
    auto* layer = ParticleBurstManager::instance->GetLayer(*burst);
    EXPECT_EQ(layer->particleSystem->sceneObject().position(), Vector3(3, 4, 0));
    std::vector<platform::Particle> particles;
    layer->particleSystem->GetParticles(particles);
    EXPECT_NEAR(particles[0].velocity.y, 5, 1e-4f);

    // No burst, or no manager: nothing happens.
    part->burst = nullptr;
    part->Destruct({0, 5, 0});
    EXPECT_EQ(Emitted(), 12);
    part->burst = burst;
    // Emitted would now return 0 whatever happened, so the last call only has to return without
    // touching the destroyed manager.
    engine.DestroyImmediate(managerObject);
    EXPECT_FALSE(ParticleBurstManager::instance);
    part->Destruct({0, 5, 0});
}

TEST_F(DestructibleTest, PartShapeProperties) {
    DestructiblePart* part = AddPart(nullptr, 1);
    part->sceneObject().SetLocalScale({2, 3, 4});
    EXPECT_EQ(part->scale(), Vector3(2, 3, 4));
    EXPECT_EQ(part->shapeMesh(), DestructiblePart::PrimitiveKind::Cube);
    EXPECT_EQ(part->emitShape(), platform::ParticleSystemShapeType::Box);
    auto cube = part->volume();
    ASSERT_TRUE(cube);
    EXPECT_EQ(part->volume(), cube);  // cached
    part->shape = DestructiblePart::Shape::Sphere;
    EXPECT_EQ(part->shapeMesh(), DestructiblePart::PrimitiveKind::Sphere);
    EXPECT_EQ(part->emitShape(), platform::ParticleSystemShapeType::Sphere);
    // The first part already holds a cached cube volume. A fresh part, set to Sphere before its
    // first volume() call, shows that the shape decides which volume is made.
    auto* other = AddPart(nullptr, 1);
    other->shape = DestructiblePart::Shape::Sphere;
    EXPECT_NE(other->volume(), cube);
}

TEST_F(DestructibleTest, BreaksAllPartsPlaysTheSoundAndDisappears) {
    SceneObject* crate = engine.CreateObject("Crate");
    crate->SetPosition({1, 2, 3});
    AddPart(crate, 5);
    // One part is a direct child and the other a grandchild, so the search must go deeper than one
    // level. Their counts add up to 5 + 7 = 12 on the shared layer.
    AddPart(engine.CreateObject("Inner", crate), 7);
    auto* d = crate->AddComponent<Destructible>();
    d->sfx = AudioManager::SoundType::Explosion;
    ASSERT_EQ(d->destructibleParts.size(), 2u);
    EXPECT_EQ(d->xForm.get(), crate);

    d->Destruct();
    EXPECT_EQ(Emitted(), 12);
    EXPECT_TRUE(d->destroyed);
    EXPECT_FALSE(crate->activeSelf());
    ASSERT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Explosion), 1);
    EXPECT_TRUE(AudioManager::played.back().spatial3D);
    EXPECT_EQ(AudioManager::played.back().position, Vector3(1, 2, 3));

    // Breaking twice plays the sound twice; Reset brings it back.
    d->Destruct({1, 0, 0});
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Explosion), 2);
    d->Reset();
    EXPECT_FALSE(d->destroyed);
    EXPECT_TRUE(crate->activeSelf());
}

TEST_F(DestructibleTest, WithoutPartsStillSoundsAndDisappearsAndContactsNeverBreakIt) {
    SceneObject* crate = engine.CreateObject("Crate");
    auto* d = crate->AddComponent<Destructible>();
    d->sfx = AudioManager::SoundType::Explosion;
    EXPECT_TRUE(d->destructibleParts.empty());

    SceneObject* other = engine.CreateObject("Other");
    auto* collider = other->AddComponent<platform::BoxCollider>();
    // The callback is called directly, without simulating a contact; it must leave both the state
    // and the sound count alone.
    d->OnAreaEntered(*collider);
    EXPECT_FALSE(d->destroyed);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Explosion), 0);

    d->Destruct();
    EXPECT_TRUE(d->destroyed);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::Explosion), 1);
}

}  // namespace
