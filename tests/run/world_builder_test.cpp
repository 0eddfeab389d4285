/*
 * Runs the obstacle course around a climbing rocket inside a test engine and reads the results
 * from public fields. The fixture writes a small resource tree to a temporary folder; creating the
 * builder loads it, StartBuilding lays the first section, and engine steps stack more sections,
 * turn spawners into records and lend pooled obstacles to records near the rocket. Tests steer
 * this by setting the rocket's height. Later ones place a lone obstacle and hit, break or rotate
 * it. Pools, resources and game data are static, so assets must exist before a builder does, and
 * tear-down has to clear the statics.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/global.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_engine.h"
#include "run/game_data.h"
#include "run/obstacle.h"
#include "run/obstacle_manager.h"
#include "run/rocket_camera_controller.h"
#include "run/rocket_controller.h"
#include "run/run_world.h"
#include "run/rules_file_parser.h"
#include "run/world_section.h"

using platform::SceneObject;
using platform::Vector2;
using platform::Vector3;

namespace {

// Parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so the text is flushed and the file closed by the end of the statement, and binary
// mode keeps each "\n" a single byte on any platform.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The body is kinematic and without gravity, so an obstacle stays where the builder puts it; the
// collider is a trigger, so contact is reported but pushes nothing.
const char* kObstacleTemplate = R"({
  "name": "%NAME%", "layer": 8,
  "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
    {"type": "Obstacle"}
  ]})";

std::string ObstacleTemplate(const std::string& name) {
    std::string t = kObstacleTemplate;
    // The 6 is the length of "%NAME%" and has to change with it. Should the placeholder vanish
    // from the template, find gives npos and replace throws.
    t.replace(t.find("%NAME%"), 6, name);
    return t;
}

// A section 50 high with one spawner at (10, 20) and one at (150, 40) moving right.
const char* kSectionTemplate = R"({
  "name": "SecA",
  "components": [{"type": "WorldSection"}],
  "children": [
    {"name": "End", "position": [0, 50, 0]},
    {"name": "Spawn1", "position": [10, 20, 0], "components": [{"type": "PropSpawner", "axiom": "Obstacle"}]},
    {"name": "Spawn2", "position": [150, 40, 0],
     "components": [{"type": "PropSpawner", "axiom": "Obstacle", "velocity": [5, 0]}]}
  ]})";

// Holds the temporary assets, the engine and one rocket. No builder exists after SetUp, so a test
// can still alter the files or the log capture before CreateBuilder reads them.
struct WorldFixture : ::testing::Test {
    platform::testing::TempFolder folder;
    std::unique_ptr<platform::testing::TestEngine> t;
    SceneObject* world = nullptr;
    ObstacleManager* builder = nullptr;
    RocketController* rocket = nullptr;

    // Writes one section and two obstacle templates. The level rule yields SecA followed by Level
    // again, so the course has no end of its own and only the build distance stops it. Calling
    // this again overwrites the files, which helps only before the builder is created.
    void WriteAssets(const std::string& props = "Obstacle\n%1 Rock\n%1 Stone\n") {
        // ResourceRoot.txt names the Root folder that holds the resources, while rules.txt lies
        // beside it, outside Root.
        WriteFile(folder.File("ResourceRoot.txt"), "Root");
        WriteFile(folder.File("rules.txt"), "Level\nSecA Level\n");
        WriteFile(folder.File("Root/prop_rules.txt"), props);
        WriteFile(folder.File("Root/Sections/SecA.json"), kSectionTemplate);
        WriteFile(folder.File("Root/Obstacles/Rock.json"), ObstacleTemplate("Rock"));
        WriteFile(folder.File("Root/Obstacles/Stone.json"), ObstacleTemplate("Stone"));
        // Spacing runs from 1 to 2 with the rank. The simulation distance is 100 at both ends, so
        // tests can count on 100 whatever the rank.
        WriteFile(folder.File("Root/RocketConfig.json"), R"({
          "obstacleSpacing": {"lowestRankValue": 1, "highestRankValue": 2, "progressionCurve": [[0, 0, 1, 1], [1, 1, 1, 1]]},
          "simulationDistance": {"lowestRankValue": 100, "highestRankValue": 100}})");
    }

    // Component types are registered before anything loads a JSON template that names them, and
    // the resource root is set before the builder looks for its files.
    void SetUp() override {
        platform::RegisterPhysicsComponents();
        RegisterWorldComponents();
        platform::Resources::SetRoot(folder.path());
        Global::ResetStaticsForTests();
        GameData::current = GameData{};
        // A constant seed makes the grammar's draws the same on each run. Tests still accept
        // either Rock or Stone, so they do not depend on the drawing order.
        GrammarRandom::SetClockSeedSource([] { return 7u; });
        WriteAssets();
        t = std::make_unique<platform::testing::TestEngine>(1.0 / 60.0);
        // The fixed step is made as long as the frame step, 1/60 s, so that physics and frame
        // updates advance together as a test steps.
        t->engine().time().fixedDeltaTime = 1.0 / 60.0;
        auto* rocketObject = t->engine().CreateObject("Rocket");
        rocket = rocketObject->AddComponent<RocketController>();
        rocket->activeState = RocketState::Launchpad;  // the builder's rocket stays where a test puts it
        rocket->armour = 3;
    }
    // Kept apart from SetUp because adding the component already reads the grammars and fills the
    // pools.
    void CreateBuilder() {
        world = t->engine().CreateObject("World");
        builder = world->AddComponent<ObstacleManager>();
    }
    // The engine goes first, while the statics its objects may use still exist; only then are the
    // pools, seed, game data and resource cache reset. Left over, a cached template or pool would
    // carry into the next test.
    void TearDown() override {
        t.reset();
        RunWorld::ResetForTests();
        GrammarRandom::SetClockSeedSource({});
        GameData::current.reset();
        Global::ResetStaticsForTests();
        platform::Resources::ClearCache();
        platform::Resources::SetRoot({});
    }
    // Follows the next links from the lowest section upwards, so index 0 is the oldest. The result
    // is empty when nothing has been built. The pointers belong to the pool, which keeps the
    // sections after Cleanup.
    std::vector<WorldSection*> Chain() const {
        std::vector<WorldSection*> out;
        for (auto* s = builder->firstSection.get(); s; s = s->next.get()) out.push_back(s);
        return out;
    }
};

}  // namespace

TEST_F(WorldFixture, CreationReadsGrammarsAndPrewarmsPools) {
    CreateBuilder();
    EXPECT_EQ(ObstacleManager::instance.get(), builder);
    ASSERT_NE(builder->parser.get(), nullptr);
    // One instance is made ahead for each template: Rock and Stone give 2, SecA gives 1, and none
    // of them is checked out yet.
    EXPECT_EQ(ObstacleManager::obstaclePool->GetPoolSize(), 2);
    EXPECT_EQ(ObstacleManager::sectionPool->GetPoolSize(), 1);
    EXPECT_FALSE(ObstacleManager::sectionPool->HasCheckouts());
    EXPECT_FALSE(builder->building);
    EXPECT_EQ(builder->simulationDistance, 100);
    EXPECT_TRUE(builder->currentObstacles.empty());  // pooled instances are not the scene's obstacles
}

TEST_F(WorldFixture, BuildDistanceAndSpacingFollowTheThrustRank) {
    CreateBuilder();
    struct Case {
        int rank;
        float distance;
        Vector3 scale;
    };
    // On y, rank 0 takes the spacing's lowest value, 1, and rank 9 its highest, 2; x widens less,
    // to 1.25. The rank is read in StartBuilding, so changing it between rounds is enough for the
    // same builder.
    for (auto c : {Case{0, 200, {1, 1, 1}}, Case{9, 700, {1.25f, 2, 1}}}) {
        GameData::current->upgradeRankThrust = c.rank;
        builder->StartBuilding();
        EXPECT_FLOAT_EQ(builder->buildDistance, c.distance) << c.rank;
        EXPECT_EQ(builder->spacingScale, c.scale) << c.rank;
        ASSERT_NE(builder->firstSection.get(), nullptr);
        EXPECT_EQ(builder->firstSection->sceneObject().localScale(), c.scale);
        // Returns the section to the pool so that the next rank starts from an empty chain instead
        // of adding to this one.
        builder->Cleanup();
    }
}

TEST_F(WorldFixture, SectionsStackEndToEndAheadOfTheRocket) {
    CreateBuilder();
    // An offset of 5 tells scene positions apart from positions relative to the builder, which
    // would be equal at the origin.
    world->SetPosition({0, 5, 0});
    builder->StartBuilding();
    auto chain = Chain();
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->sceneObject().position(), (Vector3{0, 5, 0}));  // the builder's own position
    EXPECT_EQ(chain[0]->sceneObject().parent(), world);
    // One section a step until the last end lies 200 above the rocket.
    t->Step(1);
    EXPECT_EQ(Chain().size(), 2u);
    // Ends lie at 55, 105, 155 and 205. The fourth is the first to reach 200, so the remaining
    // steps add nothing, and ten steps still leave four sections.
    t->Step(10);
    chain = Chain();
    ASSERT_EQ(chain.size(), 4u);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i]->sceneObject().position(), chain[i - 1]->endPoint());
        EXPECT_EQ(chain[i]->previous.get(), chain[i - 1]);
    }
    EXPECT_FLOAT_EQ(builder->lastSection->height, 205);
    // Every spawner became a record at its position in the section, the section's x not added.
    ASSERT_EQ(builder->pool.size(), 8u);
    // Section offsets are taken relative to the builder.
    EXPECT_EQ(builder->pool[0].startPos, (Vector3{10, 20, 0}));
    // Although the builder stands at 5, the record's y is 40 and not 45. In the fourth section,
    // which starts 150 above the builder, the same spawner gives 150 + 40 = 190.
    EXPECT_EQ(builder->pool[1].startPos, (Vector3{150, 40, 0}));
    EXPECT_EQ(builder->pool[7].startPos, (Vector3{150, 190, 0}));
    EXPECT_EQ(builder->pool[1].velocity, (Vector3{5, 0, 0}));
}

TEST_F(WorldFixture, SectionHeightsAreWorldHeightsOnceTheWorldScrolls) {
    CreateBuilder();
    builder->StartBuilding();
    // The world has scrolled 300 down under a rocket at 400 m: the builder's object (the world's
    // origin) stands at -300 in the scene.
    rocket->height = {0, 400};
    rocket->worldPosition = {0, -300};
    world->SetPosition({0, -300, 0});
    t->Step(1);
    ASSERT_EQ(builder->worldOffset, (Vector3{0, -300, 0}));
    // More steps than needed: from the first end at 50, eleven more sections reach 600, which is
    // the rocket's 400 plus the build distance of 200. The surplus shows that building stops
    // there.
    for (int i = 0; i < 20; ++i) t->Step(1);
    // Sections reach the build distance above the rocket in world heights, no further.
    const float last = builder->lastSection->height;
    // The last end may overshoot the target by less than one section, hence the upper bound of 50
    // more.
    EXPECT_GE(last, 400 + builder->buildDistance);
    EXPECT_LT(last, 400 + builder->buildDistance + 50);
    EXPECT_FLOAT_EQ(builder->lastSection->endPoint().y, last - 300);
}

TEST_F(WorldFixture, ObstaclesLiveOnlyWithinTheSimulationDistance) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(4);
    // Records at 20, 40, 70, 90, 120, 140, 170, 190; the rocket at 0: range is below 100.
    std::vector<bool> built;
    for (auto& r : builder->pool) built.push_back(r.hasInstance());
    EXPECT_EQ(built, (std::vector<bool>{true, true, true, true, false, false, false, false}));
    SceneObject* first = builder->pool[0].instanceObject.get();
    EXPECT_TRUE(first->activeSelf());
    // A shown obstacle stands at the top level of the scene and is not a child of the section
    // whose spawner produced it.
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_TRUE(first->name() == "Rock" || first->name() == "Stone");

    // Exactly at the simulation distance nothing happens either way.
    rocket->height = {0, 120};
    t->Step(1);
    EXPECT_TRUE(builder->pool[0].hasInstance());  // 20 is exactly 100 away: kept
    EXPECT_TRUE(builder->pool[6].hasInstance());  // 170: built now
    rocket->height = {0, 121};
    t->Step(1);
    EXPECT_FALSE(builder->pool[0].hasInstance());  // 101 away: released
    EXPECT_EQ(builder->pool[0].pos, builder->pool[0].startPos);
}

TEST_F(WorldFixture, AClimbAndFallKeepInstancesExactlyOnTheRecordsInRange) {
    CreateBuilder();
    builder->StartBuilding();
    // Compares every record with the rocket's height in both directions: near ones must have an
    // instance, far ones must not. A distance of exactly 100 is not checked, since there the
    // answer depends on where the rocket came from.
    auto check = [&](float rocketY) {
        for (std::size_t i = 0; i < builder->pool.size(); ++i) {
            const auto& r = builder->pool[i];
            const float d = std::fabs(r.pos.y - rocketY);
            if (d < 100) {
                EXPECT_TRUE(r.hasInstance()) << "record " << i << " at " << rocketY;
            } else if (d > 100) {
                EXPECT_FALSE(r.hasInstance()) << "record " << i << " at " << rocketY;
            }
        }
    };
    // Up far enough for dozens of records, then back down past the first ones and up again.
    for (float y : {0.0f, 150.0f, 400.0f, 800.0f, 1200.0f, 600.0f, 30.0f, 0.0f, 500.0f}) {
        rocket->height = {0, y};
        // At one section a step, 40 steps cover up to 2000 of height, enough for the largest climb
        // of 400 with room to spare. The top, 1200, needs sections up to 1400: 28 of them with 56
        // records.
        t->Step(40);
        check(y);
    }
    ASSERT_GT(builder->pool.size(), 40u);

    // An instance destroyed from outside is built again while its record stays in range.
    rocket->height = {0, builder->pool[0].pos.y};
    t->Step(1);
    ASSERT_TRUE(builder->pool[0].hasInstance());
    SceneObject* gone = builder->pool[0].instanceObject.get();
    // Goes round the pool on purpose, so the record has to notice by itself that its instance is
    // gone.
    t->engine().Destroy(gone);
    t->Step(2);
    EXPECT_TRUE(builder->pool[0].hasInstance());
}

TEST_F(WorldFixture, MovingObstaclesComeBackAtTheirStartInTheirFrame) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(1);
    // Looked up anew at each use, because stepping adds records and a reference held across a step
    // could be left pointing at old storage if the pool moves.
    auto mover = [&]() -> ObstacleManager::DynamicObstacle& { return builder->pool[1]; };  // x 150, moving right
    ASSERT_TRUE(mover().hasInstance());
    // Frames are 200 wide, so frame -1 puts the obstacle at 150 - 200 = -50. The record's own pos
    // keeps the unshifted 150.
    EXPECT_EQ(mover().frame, -1);  // 150 is beyond 100 to the right of the rocket: it stands at -50
    t->Step(30);
    // Half a second at speed 5 takes pos.x from 150 to about 152.5 and the instance to about
    // -47.5. The tolerance of 0.2 allows for a step's travel, about 0.08, between record and
    // instance.
    EXPECT_GT(mover().pos.x, 150);
    const Vector3 expected = builder->GetFrameOffsetPosition(mover());
    EXPECT_NEAR(mover().instanceObject->position().x, expected.x, 0.2f);
    // At 500 the record at y 40 is 460 away, so it gives up its instance and its position goes
    // back to the start, losing the distance moved.
    rocket->height = {0, 500};
    t->Step(1);
    EXPECT_FALSE(mover().hasInstance());
    EXPECT_EQ(mover().pos, mover().startPos);
    EXPECT_EQ(mover().frame, -1);
}

TEST_F(WorldFixture, HorizontalLoopingCatchesUpOneFramePerStep) {
    CreateBuilder();
    ObstacleManager::DynamicObstacle r;
    r.pos = {150, 0, 0};
    // An obstacle more than 100 to one side of the rocket's x is shifted by one 200-wide frame
    // towards it: 150 becomes -50 for a rocket at 0.
    builder->ApplyHorizontalLooping(r, 0);
    EXPECT_EQ(r.frame, -1);
    r.frame = 0;
    // With the rocket at 600 the shown x goes 150, 350, 550. It is then 50 away, within half a
    // frame, so a third call changes nothing. A single call moves one frame at most, which is why
    // a far jump takes several.
    builder->ApplyHorizontalLooping(r, 600);
    EXPECT_EQ(r.pos.x + r.frame * 200, 350);
    builder->ApplyHorizontalLooping(r, 600);
    EXPECT_EQ(r.pos.x + r.frame * 200, 550);
    builder->ApplyHorizontalLooping(r, 600);
    EXPECT_EQ(r.pos.x + r.frame * 200, 550);
}

TEST_F(WorldFixture, AReusedSectionShowsTheSameProps) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(5);
    std::vector<std::string> names;
    std::vector<WorldSection*> sections = Chain();
    for (auto* s : sections) {
        for (auto& sp : s->spawners) names.push_back(sp->propName);
    }
    // Sends the sections back to the pool with the props their spawners have already drawn; the
    // second build must take out these same objects.
    builder->Cleanup();
    builder->StartBuilding();
    t->Step(5);
    std::vector<std::string> again;
    std::vector<WorldSection*> reused = Chain();
    for (auto* s : reused) {
        for (auto& sp : s->spawners) again.push_back(sp->propName);
    }
    EXPECT_EQ(std::set<WorldSection*>(sections.begin(), sections.end()),
              std::set<WorldSection*>(reused.begin(), reused.end()));
    // Sections may leave the pool in another order the second time, so the names are sorted and
    // compared as a whole, not slot by slot.
    std::sort(names.begin(), names.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(names, again);
    EXPECT_EQ(ObstacleManager::sectionPool->GetPoolSize(), 4);  // no section made twice
}

TEST_F(WorldFixture, CleanupEmptiesTheWorld) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(6);
    ASSERT_TRUE(ObstacleManager::obstaclePool->HasCheckouts());
    // Taken before Cleanup, because afterwards firstSection is null and the links are cut, leaving
    // no way to reach the old sections.
    auto sections = Chain();
    builder->Cleanup();
    EXPECT_FALSE(builder->building);
    EXPECT_TRUE(builder->pool.empty());
    EXPECT_EQ(builder->firstSection.get(), nullptr);
    EXPECT_EQ(builder->lastSection.get(), nullptr);
    for (auto* s : sections) {
        // A link left on a pooled section would tie it to its old neighbours once it is used
        // again.
        EXPECT_EQ(s->next.get(), nullptr);
        EXPECT_EQ(s->previous.get(), nullptr);
        EXPECT_FALSE(s->sceneObject().activeSelf());
    }
    EXPECT_FALSE(ObstacleManager::obstaclePool->HasCheckouts());
    EXPECT_FALSE(ObstacleManager::sectionPool->HasCheckouts());
    EXPECT_EQ(builder->worldOffset, (Vector3{0, 0, 0}));
    // Idle: steps build nothing.
    t->Step(3);
    EXPECT_TRUE(builder->pool.empty());
}

TEST_F(WorldFixture, AfterTheCrashTheWorldFollowsTheRagdoll) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(5);
    const std::size_t before = Chain().size();
    auto* ragdoll = t->engine().CreateObject("Pelvis");
    ragdoll->SetPosition({0, 400, 0});
    auto* body = ragdoll->AddComponent<platform::PhysicsBody>();
    // Kinematic, so gravity does not pull the body down from 400 during the steps that follow.
    body->SetIsKinematic(true);
    rocket->spawnedRagdollRoot = body;
    // From here the ragdoll's height counts. The rocket itself is still at 0, so the builder can
    // only reach 400 + 200 = 600 by following the body; that takes eight more sections, well
    // within 20 steps.
    rocket->activeState = RocketState::Crashed;
    t->Step(20);
    EXPECT_GE(builder->lastSection->height, 600);
    EXPECT_GT(Chain().size(), before);
    EXPECT_FALSE(builder->pool[0].hasInstance());  // 380 below the ragdoll
}

TEST_F(WorldFixture, AHitObstacleStaysHiddenUntilItsRecordComesBackInRange) {
    CreateBuilder();
    builder->StartBuilding();
    t->Step(2);
    auto record = [&]() -> ObstacleManager::DynamicObstacle& { return builder->pool[0]; };
    ASSERT_TRUE(record().hasInstance());
    SceneObject* object = record().instanceObject.get();
    auto* obstacle = object->GetComponent<Obstacle>();
    // The hit hides the object but does not return it to the pool. As the record still holds an
    // instance, the builder sees no reason to make another, and the obstacle does not pop up again
    // in front of the rocket.
    obstacle->CollideWithRocket(rocket, false);
    EXPECT_EQ(rocket->armour, 2);
    EXPECT_FALSE(object->activeSelf());
    t->Step(5);
    EXPECT_TRUE(record().hasInstance());  // the record keeps the hidden instance
    EXPECT_FALSE(object->activeSelf());
    // 280 away from the record at 20, so the hidden instance is released. Coming back to 0 checks
    // one out again, active and with its collided flag cleared.
    rocket->height = {0, 300};
    t->Step(1);
    EXPECT_FALSE(record().hasInstance());
    rocket->height = {0, 0};
    t->Step(1);
    ASSERT_TRUE(record().hasInstance());
    SceneObject* shown = record().instanceObject.get();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(shown->GetComponent<Obstacle>()->collided);
}

TEST_F(WorldFixture, UnknownPropNamesBuildNothingAndAreTriedAgain) {
    // Has to come before CreateBuilder, which reads the prop grammar once on creation. The rule
    // now yields only Ghost, for which no template file exists.
    WriteAssets("Obstacle\nGhost\n");
    CreateBuilder();
    builder->StartBuilding();
    t->Step(3);
    ASSERT_FALSE(builder->pool.empty());
    // The record is kept with the name it drew, even though no pool template matches it, so later
    // steps can look for it again.
    EXPECT_EQ(builder->pool[0].axiom, "Ghost");
    for (auto& r : builder->pool) EXPECT_FALSE(r.hasInstance());
}

TEST_F(WorldFixture, LeftControlAddsASectionAtOnce) {
    CreateBuilder();
    // StartBuilding is not called, so the one section can only come from the key.
    platform::Input::service().PressKey(platform::KeyCode::LeftControl);
    t->Step(1);
    EXPECT_EQ(Chain().size(), 1u);  // even while idle
}

TEST_F(WorldFixture, AMissingGrammarOrSectionDoesNotStopTheGame) {
    std::filesystem::remove(folder.File("rules.txt"));
    // The capture has to start before the builder is created, since that is when the missing file
    // can be reported.
    platform::LogCapture log;
    CreateBuilder();
    builder->StartBuilding();
    t->Step(3);
    EXPECT_TRUE(Chain().empty());
    EXPECT_TRUE(log.Contains("level grammar"));
}

// ---------------------------------------------------------------------------------------------
// Obstacles

struct ObstacleFixture : WorldFixture {
    SceneObject* object = nullptr;
    Obstacle* obstacle = nullptr;
    void SetUp() override {
        WorldFixture::SetUp();
        object = t->engine().CreateObject("Rock");
        object->SetLayer(8);
        // Position, body and collider come before the Obstacle component, which on creation takes
        // hold of the other two and remembers the position as its home.
        object->SetPosition({0, 10, 0});
        object->AddComponent<platform::PhysicsBody>();
        object->AddComponent<platform::BoxCollider>()->SetIsTrigger(true);
        obstacle = object->AddComponent<Obstacle>();
    }
    void TearDown() override { WorldFixture::TearDown(); }
};

TEST_F(ObstacleFixture, CreationMakesItKinematicAndRemembersItsPlace) {
    EXPECT_TRUE(obstacle->initialised);
    EXPECT_TRUE(obstacle->rb->isKinematic());
    EXPECT_FALSE(obstacle->rb->useGravity());
    EXPECT_EQ(obstacle->startPosition, (Vector3{0, 10, 0}));
    EXPECT_NE(obstacle->col.get(), nullptr);
}

TEST_F(ObstacleFixture, ARocketFlyingIntoTheTriggerCostsArmourOnce) {
    auto* rocketObject = &rocket->sceneObject();
    // Layer 9 is the one obstacles accept as the rocket's; with another layer the contact would be
    // ignored.
    rocketObject->SetLayer(9);
    rocketObject->SetPosition({0, 0, 0});
    auto* body = rocketObject->AddComponent<platform::PhysicsBody>();
    body->SetIsKinematic(true);
    rocketObject->AddComponent<platform::SphereCollider>()->SetRadius(0.5f);
    // Still about ten units apart, so a step must cost nothing. This rules out a hit caused by
    // merely adding the collider.
    t->Step(1);
    EXPECT_EQ(rocket->armour, 3);
    body->MovePosition({0, 10, 0});
    t->Step(2);
    EXPECT_EQ(rocket->armour, 2);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_FALSE(obstacle->collided);  // reset on deactivation
}

TEST_F(ObstacleFixture, RemoteHitsAndRepeatedContacts) {
    auto* stranger = t->engine().CreateObject("Stranger");
    stranger->SetLayer(10);
    auto* strangerCollider = stranger->AddComponent<platform::SphereCollider>();
    obstacle->OnAreaEntered(*strangerCollider);  // not the rocket's layer
    EXPECT_TRUE(object->activeSelf());
    EXPECT_FALSE(obstacle->collided);

    // A second contact before the reset does nothing.
    stranger->SetLayer(9);
    obstacle->collided = true;
    obstacle->OnAreaEntered(*strangerCollider);
    EXPECT_EQ(rocket->armour, 3);
    EXPECT_TRUE(object->activeSelf());
    obstacle->collided = false;

    // A laser hit on an obstacle that ignores remote triggers does nothing...
    obstacle->ignoreRemoteTriggers = true;
    obstacle->FireRemoteCollision(rocket);
    EXPECT_TRUE(object->activeSelf());
    // ...on any other it breaks it without harming the rocket.
    obstacle->ignoreRemoteTriggers = false;
    obstacle->FireRemoteCollision(rocket);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(rocket->armour, 3);
}

TEST_F(ObstacleFixture, BreakPushFollowsTheRocketsSpeed) {
    rocket->sceneObject().SetPosition({0, 0, 0});
    rocket->velocity = {0, 0};
    obstacle->FireDestructibles(rocket);
    EXPECT_EQ(obstacle->lastBreakPush, (Vector3{0, 0, 0}));  // a rocket standing still pushes nothing
    rocket->velocity = {3, 4};
    obstacle->FireDestructibles(rocket);
    // The speed is the length of (3, 4), which is 5. With the obstacle straight above the rocket,
    // all of it goes into y, and the sideways 3 does not show in the push.
    EXPECT_EQ(obstacle->lastBreakPush, (Vector3{0, 5, 0}));
}

TEST_F(ObstacleFixture, BreakingPlaysItsSoundUnlessNone) {
    AudioManager::ResetForTests();
    // destructSound is still at its default here, and breaking must then leave the list of played
    // sounds empty.
    obstacle->FireDestructibles(rocket);
    EXPECT_TRUE(AudioManager::played.empty());
    obstacle->destructSound = AudioManager::SoundType::HitWood;
    obstacle->CollideWithRocket(rocket, false);
    EXPECT_EQ(AudioManager::CountPlayed(AudioManager::SoundType::HitWood), 1);
    AudioManager::ResetForTests();
}

TEST_F(ObstacleFixture, CounterRotationTiltsWithTheCameraPitch) {
    obstacle->counterCameraRotation = true;
    // Without a rocket camera nothing changes.
    object->SetEulerAngles({5, 0, 0});
    obstacle->SetCounterRotation();
    EXPECT_NEAR(object->eulerAngles().x, 5, 1e-3);
    object->SetEulerAngles({0, 0, 0});
    auto* camera = t->engine().CreateObject("Camera");
    camera->SetEulerAngles({30, 0, 0});
    camera->AddComponent<RocketCameraController>();
    obstacle->SetCounterRotation();
    EXPECT_NEAR(object->eulerAngles().x, 30, 1e-3);
    // Turned by 180 about y, the object faces the other way, so its pitch must be the camera's
    // with the sign changed. Rotations are compared by the angle between them because one rotation
    // can be written as different Euler triples.
    object->SetEulerAngles({0, 180, 0});
    obstacle->SetCounterRotation();
    EXPECT_LT(platform::Quaternion::Angle(object->rotation(), platform::Quaternion::Euler(-30, 180, 0)), 0.01f);
}

TEST_F(ObstacleFixture, AfterAHitItIsBackInPlaceAndCanBeHitAgain) {
    // Moved and tilted away from home first, since otherwise the return to (0, 10, 0) and to zero
    // tilt would prove nothing.
    object->SetPosition({3, 12, 0});
    object->SetEulerAngles({0, 0, 45});
    obstacle->CollideWithRocket(rocket, false);
    EXPECT_EQ(rocket->armour, 2);
    EXPECT_FALSE(object->activeSelf());
    EXPECT_EQ(object->localPosition(), (Vector3{0, 10, 0}));
    EXPECT_NEAR(object->eulerAngles().z, 0, 1e-3);
    // The hit switched the object off, which also cleared its collided flag. It must be active
    // again before the next hit: armour goes 3, 2, 1 and the third hit crashes the rocket.
    object->SetActive(true);
    obstacle->CollideWithRocket(rocket, false);
    EXPECT_EQ(rocket->armour, 1);
    // The last point crashes instead.
    object->SetActive(true);
    obstacle->CollideWithRocket(rocket, false);
    EXPECT_EQ(rocket->activeState, RocketState::Crashed);
}

TEST_F(ObstacleFixture, ActivationStartsTheCounterRotationEveryFrame) {
    auto* camera = t->engine().CreateObject("Camera");
    camera->AddComponent<RocketCameraController>();
    obstacle->counterCameraRotation = true;
    // The flag was set after the obstacle had already become active, so it is switched off and on
    // to start the rotation with the flag in force.
    object->SetActive(false);
    object->SetActive(true);
    camera->SetEulerAngles({20, 0, 0});
    // Two steps let the newly started rotation take effect; once it is running, one step is enough
    // to follow the camera from 20 to 10.
    t->Step(2);
    EXPECT_NEAR(object->eulerAngles().x, 20, 1e-3);
    camera->SetEulerAngles({10, 0, 0});
    t->Step(1);
    EXPECT_NEAR(object->eulerAngles().x, 10, 1e-3);
}

TEST_F(WorldFixture, ASpawnerWithAFixedPropDrawsNothing) {
    CreateBuilder();
    auto* spawnerObject = t->engine().CreateObject("Spawner");
    auto* spawner = spawnerObject->AddComponent<PropSpawner>();
    spawner->axiom = "Obstacle";
    spawner->propName = "Fixed";
    // Any template will do: Generate leaves the name alone as long as prop is set. With prop null
    // it draws afresh, even though propName still says "Fixed".
    spawner->prop = ObstacleManager::obstaclePool->GetTemplate(0);
    spawner->Generate();
    EXPECT_EQ(spawner->propName, "Fixed");
    spawner->prop = nullptr;
    spawner->Generate();
    EXPECT_TRUE(spawner->propName == "Rock" || spawner->propName == "Stone") << spawner->propName;
    // A rule the grammar lacks clears the name, so the previous draw does not linger.
    spawner->axiom = "NoSuchRule";
    spawner->Generate();
    EXPECT_EQ(spawner->propName, "");
}
