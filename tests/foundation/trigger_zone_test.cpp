/*
 * Feeds colliders to a TriggerZone and compares the events it raises, in order, with the expected
 * list. ZoneFixture sets up the engine and the zone and hooks each event to one shared list; Mover
 * builds bodies whose colliders sit on child objects. Most tests call OnAreaEntered and OnAreaLeft
 * directly, while the last one moves a body and lets the physics step report the overlap. Take
 * empties the list, so each check sees only what was raised since the previous one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/trigger_zone.h"
#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/testing/test_engine.h"

using platform::BoxCollider;
using platform::SceneObject;
using platform::testing::TestEngine;

namespace {

// Records the messages its object receives; knows only the names it is given.
class Listener : public platform::Component, public MessageReceiver {
public:
    // "Unknown", which the fixture also sends on entering, is left out here, so ReceiveMessage
    // refuses it and it must not show up in received.
    std::vector<std::string> known{"Entered", "Left", "Occupied", "Vacant"};
    std::vector<std::string> received;
    bool ReceiveMessage(std::string_view name) override {
        for (const auto& k : known) {
            if (k == name) {
                received.emplace_back(name);
                return true;
            }
        }
        return false;
    }
};

struct ZoneFixture {
    // The frame time sets how much game time one Step covers; the delay test passes 0.25, which
    // adds up without rounding.
    explicit ZoneFixture(double frameTime = 1.0 / 60.0) : t(frameTime) {
        zoneObject = t->CreateObject("Zone");
        zone = zoneObject->AddComponent<TriggerZone>();
        // The handlers capture this, so a fixture has to stay where it was built and must not be
        // copied or moved.
        zone->onEnter.Add([this] { events.push_back("enter"); });
        zone->onExit.Add([this] { events.push_back("exit"); });
        zone->onOccupied.Add([this] { events.push_back("occupied"); });
        zone->onVacant.Add([this] { events.push_back("vacant"); });
        zone->onReset.Add([this] { events.push_back("reset"); });
        zone->onEnterMessages = {"Entered", "Unknown"};
        zone->onExitMessages = {"Left"};
        zone->onOccupiedMessages = {"Occupied"};
        zone->onVacantMessages = {"Vacant"};
    }
    // An object with a body and `colliders` colliders on child objects.
    SceneObject* Mover(const std::string& name, int colliders = 1) {
        SceneObject* body = t->CreateObject(name);
        body->AddComponent<platform::PhysicsBody>();
        body->AddComponent<Listener>();
        // Part number i becomes child number i of the body, which is the index Part looks up.
        for (int i = 0; i < colliders; ++i) {
            t->CreateObject(name + "Part" + std::to_string(i), body)->AddComponent<BoxCollider>();
        }
        return body;
    }
    // There is no null check: i must be below the collider count given to Mover.
    BoxCollider& Part(SceneObject* mover, int i) { return *mover->GetChild(i)->GetComponent<BoxCollider>(); }
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    // Has to stay declared before the engine, because members are destroyed in reverse order and
    // disabling the zone still pushes "reset".
    std::vector<std::string> events;  // outlives the engine, whose teardown disables the zone
    TestEngine t;
    SceneObject* zoneObject;
    TriggerZone* zone;
};

}  // namespace

TEST(TriggerZone, AnObjectWithTwoCollidersEntersAndLeavesOnce) {
    ZoneFixture f;
    SceneObject* rocket = f.Mover("Rocket", 2);
    f.zone->OnAreaEntered(f.Part(rocket, 0));
    f.zone->OnAreaEntered(f.Part(rocket, 1));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
    EXPECT_TRUE(f.zone->isOccupied());
    // The count is of colliders, not of objects: two parts inside give 2 although "enter" came
    // once.
    EXPECT_EQ(f.zone->CountOf(rocket), 2);
    // Messages go to the counted object (the body's), in the events' order.
    EXPECT_EQ(rocket->GetComponent<Listener>()->received, (std::vector<std::string>{"Occupied", "Entered"}));

    // The count drops from 2 to 1, so the object is still inside and nothing is raised.
    f.zone->OnAreaLeft(f.Part(rocket, 0));
    EXPECT_TRUE(f.Take().empty());
    f.zone->OnAreaLeft(f.Part(rocket, 1));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"exit", "vacant"}));
    EXPECT_FALSE(f.zone->isOccupied());
    EXPECT_EQ(rocket->GetComponent<Listener>()->received,
              (std::vector<std::string>{"Occupied", "Entered", "Left", "Vacant"}));

    // A collider that never entered leaves nothing behind.
    f.zone->OnAreaLeft(f.Part(rocket, 0));
    EXPECT_TRUE(f.Take().empty());
}

TEST(TriggerZone, SecondObjectKeepsTheZoneOccupied) {
    ZoneFixture f;
    SceneObject* a = f.Mover("A");
    SceneObject* b = f.Mover("B");
    f.zone->OnAreaEntered(f.Part(a, 0));
    f.zone->OnAreaEntered(f.Part(b, 0));
    // B is still inside, so A's leaving raises "exit" without "vacant".
    f.zone->OnAreaLeft(f.Part(a, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter", "enter", "exit"}));
    f.zone->OnAreaLeft(f.Part(b, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"exit", "vacant"}));
}

TEST(TriggerZone, DetectOnlyOnceFiresEachEventOnceUntilReset) {
    ZoneFixture f;
    f.zone->detectOnlyOnce = true;
    SceneObject* a = f.Mover("A");
    SceneObject* b = f.Mover("B");
    f.zone->OnAreaEntered(f.Part(a, 0));
    f.zone->OnAreaLeft(f.Part(a, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter", "exit", "vacant"}));

    // The first round used up the events, so B is not even counted: CountOf gives -1 and the zone
    // stays vacant.
    f.zone->OnAreaEntered(f.Part(b, 0));
    EXPECT_TRUE(f.Take().empty());
    EXPECT_EQ(f.zone->CountOf(b), -1);
    EXPECT_FALSE(f.zone->isOccupied());

    // Disabling raises "reset" and arms the events again, which the second entry of B shows.
    f.zone->SetEnabled(false);
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"reset"}));
    f.zone->SetEnabled(true);
    f.zone->OnAreaEntered(f.Part(b, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
}

TEST(TriggerZone, DisablingClearsTheCount) {
    ZoneFixture f;
    SceneObject* a = f.Mover("A");
    f.zone->OnAreaEntered(f.Part(a, 0));
    // A is still counted at this point and never leaves; disabling alone must forget it.
    f.zone->SetEnabled(false);
    f.zone->SetEnabled(true);
    EXPECT_FALSE(f.zone->isOccupied());
    // Drops whatever the disabling raised, so the next check sees only the new entry, which counts
    // from zero and so raises "occupied" again.
    f.Take();
    f.zone->OnAreaEntered(f.Part(a, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
}

TEST(TriggerZone, DelayedEventsArriveAfterTheDelayInGameTime) {
    ZoneFixture f(0.25);
    // Each change waits its own full delay: the entry at 0 s is due at 1.0 s, the leaving at 0.5 s
    // is due at 1.5 s, and the check at 1.25 s falls between them.
    f.zone->delay = 1;
    SceneObject* a = f.Mover("A");
    f.zone->OnAreaEntered(f.Part(a, 0));  // time 0
    EXPECT_TRUE(f.zone->isOccupied());    // counted at once; only the events wait
    f.t.Step(2);                          // 0.5 s
    f.zone->OnAreaLeft(f.Part(a, 0));
    EXPECT_TRUE(f.Take().empty());
    f.t.Step(1);  // 0.75 s
    EXPECT_TRUE(f.Take().empty());
    f.t.Step(1);  // 1.0 s
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
    f.t.Step(1);  // 1.25 s
    EXPECT_TRUE(f.Take().empty());
    f.t.Step(1);  // 1.5 s
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"exit", "vacant"}));
}

TEST(TriggerZone, TheLayerTestedIsTheCollidersOwn) {
    ZoneFixture f;
    // The mask has one bit per layer, so 1 << 9 admits layer 9 alone.
    f.zone->detectionLayer = 1 << 9;
    SceneObject* a = f.Mover("A");
    // The body's layer is inside the mask, so a zone that tested the body instead of the collider
    // would wrongly count the first entry.
    a->SetLayer(9);
    a->GetChild(0)->SetLayer(3);  // the collider's own object is outside the mask
    f.zone->OnAreaEntered(f.Part(a, 0));
    EXPECT_TRUE(f.Take().empty());
    a->GetChild(0)->SetLayer(9);
    // The refused entry left no count behind, so this one is still the first and raises
    // "occupied".
    f.zone->OnAreaEntered(f.Part(a, 0));
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
}

TEST(TriggerZone, SimulatedOverlapsReachTheZone) {
    ZoneFixture f;
    auto* area = f.zoneObject->AddComponent<BoxCollider>();
    area->SetIsTrigger(true);
    area->SetSize({2, 2, 2});
    SceneObject* a = f.Mover("A");
    auto* body = a->GetComponent<platform::PhysicsBody>();
    // A kinematic body stays where the test puts it instead of falling, so only SetPosition brings
    // it in or out.
    body->SetIsKinematic(true);
    // Ten units up is well clear of the zone's box, which is two units high.
    a->SetPosition({0, 10, 0});
    f.t.Step(2);
    EXPECT_TRUE(f.Take().empty());
    a->SetPosition({0, 0, 0});
    f.t.Step(2);
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"occupied", "enter"}));
    a->SetPosition({0, 10, 0});
    f.t.Step(2);
    EXPECT_EQ(f.Take(), (std::vector<std::string>{"exit", "vacant"}));
}
