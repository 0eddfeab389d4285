// The world of the run as packaged: the grammars and their templates, the builder in the scene
// "Main" building ahead of the rocket, obstacles that break, the rocket's parts at the crash,
// its combined mesh, shield and laser pods, the sky, and a hundred runs that leave nothing behind.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer runtime.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif
#include <set>
#include <string>

#include "foundation/global.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/render/mesh.h"
#include "platform/sdk/sdk_log.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "run/generation_rules.h"
#include "run/laserguns.h"
#include "run/obstacle.h"
#include "run/obstacle_manager.h"
#include "run/particle_burst.h"
#include "run/boost_zone.h"
#include "run/destructible.h"
#include "run/pickup.h"
#include "run/rules_file_parser.h"
#include "run/scrolling_world.h"
#include "run/sky.h"
#include "run/world_section.h"
#include "ui_toolkit/tweens.h"

#include "run_loop_support.h"

using platform::SceneObject;
using platform::Vector3;
using run_test::RunLoopFixture;

namespace {

// Called afresh for each path, so a test uses whichever resource root is set at that moment.
std::string Root() { return Global::ResourceRoot().value_or(""); }

// Heap bytes in use: the sanitizer allocator's count under AddressSanitizer, malloc's otherwise.
std::size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // Both counts cover the whole process, so only the difference between two readings taken at
    // comparable points says something about a leak.
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 reports in size_t, while the older mallinfo uses int fields that wrap once the
    // heap passes 2 GB.
    return mallinfo2().uordblks;
#endif
}

// The packaged grammars and templates, without a scene.
struct PackagedTemplatesTest : RunLoopFixture {};

// Instantiates one object for each terminal symbol of both grammars. Names from the level grammar
// resolve under Sections, names from the prop grammar under Obstacles, so a symbol added to a
// rules file without a template fails here and not in the middle of a run.
TEST_F(PackagedTemplatesTest, EveryNameTheGrammarsCanProduceHasATemplate) {
    auto level = GenerationRules::FromResource("rules");
    auto props = GenerationRules::FromResource(Root() + "/prop_rules");
    ASSERT_TRUE(level && props);
    // An empty set would let the loop below pass without checking a single template.
    ASSERT_FALSE(level->GetTerminalSymbolsSet().empty());

    for (const std::string& name : level->GetTerminalSymbolsSet()) {
        SCOPED_TRACE(name);
        auto tmpl = platform::Resources::LoadTemplate(Root() + "/Sections/" + name);
        ASSERT_TRUE(tmpl);
        SceneObject* section = platform::Instantiate(t.engine(), *tmpl);
        ASSERT_TRUE(section);
        EXPECT_TRUE(section->GetComponent<WorldSection>());
        ASSERT_TRUE(section->Find("End"));
        // The End marker has to lie above the section's own origin, so that every section has a
        // positive extent upwards.
        EXPECT_GT(section->Find("End")->localPosition().y, 0);
        int spawners = 0;
        for (SceneObject* child : section->children()) {
            auto* spawner = child->GetComponent<PropSpawner>();
            if (!spawner) continue;
            ++spawners;
            // This ties the two grammars together: the axiom stored in a section's spawner must be
            // a key in the prop rules, or the spawner would have nothing to expand.
            EXPECT_TRUE(props->rules.contains(spawner->axiom)) << "spawner axiom " << spawner->axiom;
        }
        EXPECT_GT(spawners, 0);
        // Every spawner is a direct child: its local position is its place in the section.
        EXPECT_EQ(section->GetComponentsInChildren<PropSpawner>(true).size(), static_cast<std::size_t>(spawners));
    }

    for (const std::string& name : props->GetTerminalSymbolsSet()) {
        SCOPED_TRACE(name);
        auto tmpl = platform::Resources::LoadTemplate(Root() + "/Obstacles/" + name);
        ASSERT_TRUE(tmpl);
        SceneObject* object = platform::Instantiate(t.engine(), *tmpl);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->layer(), platform::Layers::kObstacle);
        EXPECT_TRUE(object->GetComponent<platform::Rigidbody>());
        auto* obstacle = object->GetComponent<Obstacle>();
        ASSERT_TRUE(obstacle);
        ASSERT_TRUE(obstacle->col);
        EXPECT_TRUE(obstacle->col->isTrigger());
        // An empty destructible list is accepted only for pickups and boost zones, which stay in
        // place when the rocket passes. Any other obstacle needs at least one part, and each part
        // needs a burst.
        const bool breaks = !obstacle->destructible.empty();
        const bool stays = dynamic_cast<PickupObject*>(obstacle) || dynamic_cast<BoostZone*>(obstacle);
        EXPECT_TRUE(breaks || stays) << "an obstacle that harms the rocket breaks into parts";
        for (auto& part : obstacle->destructible) EXPECT_TRUE(part->burst) << part->sceneObject().name();
    }
}

TEST_F(PackagedTemplatesTest, APoolSetOnASceneObjectNamesItsTemplates) {
    auto tmpl = platform::Template::Parse(
        R"({"components": [{"type": "ObjectPool", "objects": ["TumboRocket/Obstacles/Bird", "TumboRocket/Obstacles/Plane"],
            "disableOnInstantiate": false}]})", "test", "Pool");
    SceneObject* object = platform::Instantiate(t.engine(), *tmpl);
    ASSERT_TRUE(object);
    auto* pool = object->GetComponent<ObjectPool>();
    // The pool lists full template paths, but lookups use the last path segment: "Plane" finds the
    // second entry, index 1.
    EXPECT_EQ(pool->GetObjectIndex("Plane"), 1);
    EXPECT_FALSE(pool->disableOnInstantiate);
    SceneObject* plane = pool->GetObject("Plane");
    ASSERT_TRUE(plane);
    EXPECT_TRUE(plane->activeSelf());

    // The capture has to exist before the failing Instantiate, because it is that call which logs
    // the path. One unknown path in the list makes the whole object fail, not just its entry.
    platform::LogCapture log;
    auto bad = platform::Template::Parse(R"({"components": [{"type": "ObjectPool", "objects": ["Nope/Nothing"]}]})", "bad", "Bad");
    EXPECT_FALSE(platform::Instantiate(t.engine(), *bad));
    EXPECT_TRUE(log.Contains("Nope/Nothing"));
}

// The scene "Main" with a run under way.
struct PackagedWorldTest : RunLoopFixture {
    GameManager* manager = nullptr;
    ObstacleManager* builder = nullptr;
    void SetUp() override {
        RunLoopFixture::SetUp();
        // Replaces the clock seeds with the counter 11, 12, 13 and so on, so each test draws the
        // same sequences every time it runs. It is installed before the scene loads, so that
        // nothing created during loading can take a seed from the clock.
        GrammarRandom::SetClockSeedSource([n = 11u]() mutable { return n++; });
        ASSERT_TRUE(platform::SceneManager::Current().LoadScene("Main"));
        t.Step(2);
        manager = GameManager::instance.get();
        builder = ObstacleManager::instance.get();
        ASSERT_TRUE(manager && builder);
        ASSERT_TRUE(manager->currentRocket);
    }
    void TearDown() override {
        // The seed source is static and outlives the fixture; an empty function removes the
        // counter before the next test.
        GrammarRandom::SetClockSeedSource({});
        RunLoopFixture::TearDown();
    }
    RocketController* rocket() { return manager->currentRocket.get(); }
    // The first run of a scene goes through StartGame, later ones through RestartGame. Waits at
    // most 120 steps for the rocket to fly. A failed ASSERT here returns from Launch only, so the
    // calling test still goes on.
    void Launch(bool restart = false) {
        if (restart) manager->RestartGame();
        else manager->StartGame();
        for (int i = 0; i < 120 && rocket()->activeState != RocketState::Flying; ++i) t.Step(1);
        ASSERT_EQ(rocket()->activeState, RocketState::Flying);
    }
    // Follows the next links from the first section to the last. The result is a snapshot: take it
    // again after stepping, since sections join and leave the chain during a run.
    std::vector<WorldSection*> Chain() const {
        std::vector<WorldSection*> out;
        for (auto* s = builder->firstSection.get(); s; s = s->next.get()) out.push_back(s);
        return out;
    }
    // Sums the live particles over all burst layers and skips layers without a particle system.
    // Other effects may already be on screen, so callers compare a count from before the event
    // with one from after it.
    int Particles() {
        int n = 0;
        for (auto& [tmpl, layer] : ParticleBurstManager::instance->instances) {
            if (auto* ps = layer->particleSystem.get()) n += ps->particleCount();
        }
        return n;
    }
};

TEST_F(PackagedWorldTest, TheBuilderSitsAtTheOriginOfTheScrollingWorld) {
    SceneObject& object = builder->sceneObject();
    ASSERT_TRUE(object.parent());
    EXPECT_TRUE(object.parent()->GetComponent<ScrollingWorld>());
    EXPECT_EQ(object.localPosition(), Vector3(0, 0, 0));
    // The scrolling body must be kinematic and free of gravity, otherwise the physics step would
    // move the world on its own.
    auto* body = object.parent()->GetComponent<platform::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_FALSE(body->useGravity());
    // Six section instances exist right after loading; the hundred-run test below lets the pool
    // grow to twenty at most.
    EXPECT_EQ(ObstacleManager::sectionPool->GetPoolSize(), 6);
}

// The second pass goes through RestartGame, so the same checks also cover a chain that is rebuilt
// after a crash.
TEST_F(PackagedWorldTest, EachRunBuildsItsFirstSectionOnceAndSectionsAheadToTheBuildDistance) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Launch(run > 0);
        rocket()->noClip = true;
        auto chain = Chain();
        ASSERT_FALSE(chain.empty());
        EXPECT_EQ(chain[0]->sceneObject().name(), "SectionStart");
        EXPECT_EQ(chain[0]->sceneObject().position(), builder->sceneObject().position());
        const auto starts = std::count_if(chain.begin(), chain.end(),
                                          [](WorldSection* s) { return s->sceneObject().name() == "SectionStart"; });
        EXPECT_EQ(starts, 1);
        EXPECT_FLOAT_EQ(builder->buildDistance, 200);
        // At most one section a step; within a few steps the chain reaches the build distance
        // and from then on keeps it, also once the world scrolls above 100 m.
        t.Step(20);
        for (int i = 0; i < 400; ++i) {
            t.Step(1);
            // With a build distance of 200, the last section's height must stay between 199 and
            // 301 above the rocket. ASSERT ends the test at the first bad step, where EXPECT could
            // repeat the failure 400 times.
            const float ahead = builder->lastSection->height - rocket()->height.y;
            ASSERT_GE(ahead, builder->buildDistance - 1) << "at " << rocket()->height.y;
            ASSERT_LE(ahead, builder->buildDistance + 101) << "at " << rocket()->height.y;
        }
        // Proves that the loop really went past the 100 m at which the world begins to scroll;
        // without it the window could have been checked on the lower stretch alone.
        EXPECT_GT(rocket()->height.y, 120);
        // Index 0 is left out because the start section may still head the chain or may already
        // have been dropped; it must not turn up anywhere later.
        chain = Chain();
        for (std::size_t i = 1; i < chain.size(); ++i) EXPECT_NE(chain[i]->sceneObject().name(), "SectionStart");
        // The crash ends this run, so that the next pass can restart.
        rocket()->EnterCrashState(RocketController::CrashType::Crashed);
        t.Step(1);
    }
}

TEST_F(PackagedWorldTest, ObstaclesWrapSidewaysInFramesTwoHundredWide) {
    Launch();
    rocket()->noClip = true;
    t.Step(30);
    // Records move by whole frames of 200 until they are nearest the rocket. With the rocket at
    // 450, a record at pos.x 30 belongs in frame 2, at 430; frame 1 would leave it at 230, which
    // is 220 away. A record at -80 needs frame 3, at 520, so five steps leave room to spare.
    rocket()->height.x = 450;  // far to the right: the records follow one frame a step
    t.Step(5);
    // Read again after the steps, since the rocket may have drifted from 450 in the meantime.
    const float x = rocket()->height.x;
    int instanced = 0;
    for (const auto& record : builder->pool) {
        if (!record.hasInstance()) continue;
        ++instanced;
        const float at = record.pos.x + static_cast<float>(record.frame) * 200;
        EXPECT_LE(std::fabs(at - x), 100.0f) << record.axiom;
        // Record positions are in run coordinates; adding the builder's world offset gives the
        // place of the instance in the scene.
        EXPECT_NEAR(record.instanceObject->position().x, at + builder->worldOffset.x, 0.5f) << record.axiom;
    }
    // Keeps the loop from passing on an empty or nearly empty pool.
    EXPECT_GT(instanced, 3);
}

TEST_F(PackagedWorldTest, AnObstacleHitBurstsItsPartsAndCostsArmour) {
    Launch();
    auto tmpl = platform::Resources::LoadTemplate(Root() + "/Obstacles/Plane");
    SceneObject* plane = platform::Instantiate(t.engine(), *tmpl);
    plane->SetPosition(rocket()->sceneObject().position() + Vector3(0, 10, 0));
    auto* obstacle = plane->GetComponent<Obstacle>();
    const int before = Particles();
    const int armour = rocket()->armour;
    rocket()->velocity = {0, 20};
    // The hit is made by a direct call with no step since the plane was created, so physics cannot
    // add a second collision and the counts below belong to exactly one hit.
    obstacle->CollideWithRocket(rocket(), false);
    // The bursts add up to 36 particles and are counted before any step, so they must be emitted
    // inside the call itself.
    EXPECT_EQ(Particles() - before, 16 + 14 + 6);
    EXPECT_EQ(rocket()->armour, armour - 1);
    EXPECT_FALSE(plane->activeSelf());
    EXPECT_EQ(GameManager::runTally.obstaclesHit, 1);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::HitMetal), 2);  // the hit and the break
}

TEST_F(PackagedWorldTest, ABirdFlapsItsWingsByTheirBlendShape) {
    auto tmpl = platform::Resources::LoadTemplate(Root() + "/Obstacles/Bird");
    SceneObject* bird = platform::Instantiate(t.engine(), *tmpl);
    ASSERT_TRUE(bird);
    bird->SetPosition({60, 40, 0});  // away from the rocket on its pad
    auto* wings = bird->Find("Model/Wings")->GetComponent<platform::SkinnedMeshRenderer>();
    ASSERT_TRUE(wings && wings->sharedMesh);
    ASSERT_EQ(wings->sharedMesh->GetBlendShapeIndex("Flap"), 0);
    // Both start values lie far outside the weights expected here, so the first sample replaces
    // both.
    float low = 1000, high = -1000;
    for (int i = 0; i < 60; ++i) {
        t.Step(1);
        low = std::min(low, wings->GetBlendShapeWeight(0));
        high = std::max(high, wings->GetBlendShapeWeight(0));
    }
    // Over sixty steps the weight has to swing from below 20 to above 80; a constant weight or a
    // faint flutter fails one of the two bounds.
    EXPECT_LT(low, 20);
    EXPECT_GT(high, 80);
    // Baking applies the current weight to a copy, while the shared mesh keeps its rest shape. The
    // comparison therefore needs a weight above zero at the last step.
    EXPECT_GT(wings->BakeMesh().vertices[0].y, wings->sharedMesh->vertices[0].y) << "a tip is up";
}

TEST_F(PackagedWorldTest, TheRocketsMeshIsCombinedAndItsPartsAreThrownAtTheCrash) {
    SceneObject* combiner = rocket()->sceneObject().Find("Mesh/MeshCombiner");
    ASSERT_TRUE(combiner);
    // One combined mesh per colour of the classic rocket's parts: body, nose and the two red fins.
    int combined = 0;
    // The comparison adds 1 for each child with that name and 0 for the others.
    for (SceneObject* child : combiner->children()) combined += child->name() == "Combined mesh";
    EXPECT_EQ(combined, 3);
    // The source parts gave up their renderers and keep only their destructible parts.
    ASSERT_GE(rocket()->destructibleParts.size(), 4u);
    for (auto& part : rocket()->destructibleParts) {
        EXPECT_FALSE(part->sceneObject().GetComponent<platform::MeshRenderer>()) << part->sceneObject().name();
    }
    Launch();
    t.Step(20);
    const int before = Particles();
    rocket()->EnterCrashState(RocketController::CrashType::Crashed);
    // Each part throws ten particles, so four parts give 40. No step lies between the crash and
    // the count: the bursts and the hidden renderers must both come from EnterCrashState itself.
    EXPECT_EQ(Particles() - before, 10 * static_cast<int>(rocket()->destructibleParts.size()));
    for (auto& r : rocket()->rocketMeshes) EXPECT_FALSE(r->enabled());
}

TEST_F(PackagedWorldTest, TheShieldGrowsAndShrinksByItsTween) {
    Launch();
    RocketController* r = rocket();
    ASSERT_TRUE(r->shieldTween);
    SceneObject* shield = r->shieldObject.get();
    // The full size is read from the tween's end value, because the tween changes the object's own
    // scale while it runs.
    const Vector3 full = r->shieldTween->to;
    r->EnablePowerup(Powerup::Shield);
    t.Step(2);
    EXPECT_TRUE(shield->activeSelf());
    EXPECT_LT(shield->localScale().x, full.x);
    t.Step(20);
    // An exact comparison: the tween has to finish on its end value, not merely close to it.
    EXPECT_EQ(shield->localScale(), full);
    r->DisablePowerup(Powerup::Shield);
    // Eight steps are enough to see the shield shrinking but not gone. The powerup flag must last
    // until the shrinking ends, so the rocket does not lose its protection while the shield is
    // still visible.
    t.Step(8);
    EXPECT_LT(shield->localScale().x, full.x);
    EXPECT_TRUE(r->PowerupActive(Powerup::Shield)) << "it protects while it shrinks";
    t.Step(20);
    EXPECT_FALSE(shield->activeSelf());
    EXPECT_FALSE(r->PowerupActive(Powerup::Shield));
}

TEST_F(PackagedWorldTest, TheLaserPodOpensBeforeFiringAndFoldsBeforeItIsPutAway) {
    Launch();
    RocketController* r = rocket();
    SceneObject* pod = r->laserguns.get();
    ASSERT_TRUE(pod);
    auto* guns = pod->GetComponent<Laserguns>();
    ASSERT_TRUE(guns);
    // The pod becomes active within this call, but firing has to wait for the opening; the loop
    // allows it 120 steps.
    r->EnablePowerup(Powerup::Laser);
    EXPECT_TRUE(pod->activeSelf());
    for (int i = 0; i < 120 && !guns->firing; ++i) t.Step(1);
    EXPECT_TRUE(guns->firing);
    r->DisablePowerup(Powerup::Laser);
    // Switching off happens in two stages: the guns stop within one step, while the pod stays
    // active until it has folded.
    t.Step(1);
    EXPECT_FALSE(guns->firing);
    EXPECT_TRUE(pod->activeSelf()) << "it folds first";
    for (int i = 0; i < 120 && pod->activeSelf(); ++i) t.Step(1);
    EXPECT_FALSE(pod->activeSelf());
    // The flag is checked two steps after the pod has gone, which gives the rocket time to clear
    // it.
    t.Step(2);
    EXPECT_FALSE(r->PowerupActive(Powerup::Laser));
}

TEST_F(PackagedWorldTest, TheSkyDarkensWithHeightAndCloudsPlayInTheirBand) {
    SkyGradient* sky = SkyGradient::instance.get();
    ASSERT_TRUE(sky && sky->clouds);
    // The test holds on to this mesh and later reads new colours from it, so the sky has to
    // recolour it in place; swapping in another mesh would leave these colours unchanged.
    auto mesh = sky->mfilter->sharedMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->vertexCount(), 4);
    Launch();
    t.Step(1);
    // Copied by value, because the same vertex is overwritten when the height changes.
    const platform::Color low = mesh->colors[1];
    // That is two thirds of the way up the gradient.
    rocket()->height.y = 1500;  // progression 1500 / 2250
    t.Step(2);
    const platform::Color high = mesh->colors[1];
    EXPECT_LT(high.b + high.g, low.b + low.g);
    // Vertices 0 and 2 share one colour and 1 and 3 the other, so the gradient runs between the
    // two pairs without a tint across them.
    EXPECT_EQ(mesh->colors[0], mesh->colors[2]);
    EXPECT_EQ(mesh->colors[1], mesh->colors[3]);
    EXPECT_TRUE(sky->clouds->isPlaying());
}

TEST_F(PackagedWorldTest, AHundredRunsLeaveNoObjectAndNoMemoryBehind) {
    // Objects outside the pools: the pools may still grow when a run needs more instances of a
    // kind at once than any run before, but everything else stays as it was.
    auto count = [](auto& self, const SceneObject& o) -> std::size_t {
        // Counts the object and all its descendants. A lambda cannot name itself, so it receives
        // itself as the first argument.
        std::size_t n = 1;
        for (const SceneObject* child : o.children()) n += self(self, *child);
        return n;
    };
    auto outsidePools = [&] {
        // A set, so that an object carrying two pools is subtracted only once.
        std::set<const SceneObject*> owners;
        for (ObjectPool* p : t->FindComponents<ObjectPool>(true)) owners.insert(&p->sceneObject());
        std::size_t pooled = 0;
        for (const SceneObject* o : owners) pooled += count(count, *o);
        return t->objectCount() - pooled;
    };
    std::size_t objects = 0;
    std::size_t bytes = 0;
    for (int run = 0; run < 100; ++run) {
        Launch(run > 0);
        rocket()->noClip = true;
        // Climb, sway sideways so obstacles wrap and come and go, then crash and book.
        for (int i = 0; i < 150; ++i) {
            // The sway reaches 250 to either side, more than one frame of 200, so obstacles must
            // wrap. 150 steps of 0.05 make 7.5 radians, a little over one full swing, and adding
            // the run number shifts the phase so that successive runs take different paths.
            rocket()->height.x = std::sin(static_cast<float>(i + run) * 0.05f) * 250;
            t.Step(1);
        }
        rocket()->EnterCrashState(RocketController::CrashType::Crashed);
        t.Step(2);
        // Reaching the apex and then resetting the world takes the crashed run to its end; only
        // after that must the pools have everything back.
        manager->RagdollApexReached(rocket());
        manager->ResetWorld();
        t.Step(1);
        // The stand-ins of the outside services record every call by design.
        platform::sdk::SdkLog::Clear();
        // Every obstacle and section must be back in its pool and the builder must hold no
        // records, or the next run would start with leftovers.
        ASSERT_FALSE(ObstacleManager::obstaclePool->HasCheckouts()) << run;
        ASSERT_FALSE(ObstacleManager::sectionPool->HasCheckouts()) << run;
        ASSERT_TRUE(builder->pool.empty());
        // The first runs may still create things on demand, so the object count is fixed after the
        // third run and compared from the fourth on. The heap takes longer to settle, and its
        // baseline is read after the eleventh.
        if (run == 2) objects = outsidePools();
        if (run == 10) bytes = AllocatedBytes();
        if (run > 2) EXPECT_EQ(outsidePools(), objects) << run;
    }
    EXPECT_LE(ObstacleManager::sectionPool->GetPoolSize(), 20);
    // The heap too, but for the few instances a growing pool may still add.
    EXPECT_LE(AllocatedBytes(), bytes + 64 * 1024);
}

}  // namespace
