// The physics world: bodies and transforms, contacts and trigger events, ray casts, layers,
// fast movers, joints and determinism.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/colliders.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/template.h"
#include "platform/testing/test_engine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Records the physics events an object receives, naming the other collider by its label.
class EventLog : public Component {
public:
    // The log and the label map are held by reference, so listeners on different objects write
    // into one shared sequence and a test can check the order of events across objects. Labels
    // added after the listener was made still count.
    EventLog(std::vector<std::string>& log, std::map<const Collider*, std::string>& labels, std::string name)
        : log_(log), labels_(labels), name_(std::move(name)) {}
    void OnAreaEntered(Collider& other) override { log_.push_back(name_ + " entered " + Label(other)); }
    void OnAreaLeft(Collider& other) override { log_.push_back(name_ + " left " + Label(other)); }
    // Besides the log line, the whole collision is copied, so a test can look at velocity, normal
    // and point after the step that raised it has ended.
    void OnImpact(const Collision& c) override {
        log_.push_back(name_ + " impact " + Label(*c.collider));
        impacts.push_back(c);
    }
    std::vector<Collision> impacts;

private:
    // The fallback to the object's name is enough while an object has one collider. Tests that put
    // several on one object must fill in labels, or the log lines could not be told apart.
    std::string Label(const Collider& c) const {
        auto it = labels_.find(&c);
        return it == labels_.end() ? c.sceneObject().name() : it->second;
    }
    std::vector<std::string>& log_;
    std::map<const Collider*, std::string>& labels_;
    std::string name_;
};

// Shared ground for the tests: an engine, one log for all listeners and helpers that build
// objects. The helpers only add components; the simulation moves on when a test calls Step.
struct PhysicsFixture : ::testing::Test {
    TestEngine engine{0.02};  // one physics step per frame
    std::vector<std::string> log;
    // Keyed by the collider's address, so an entry means something only while that collider
    // exists.
    std::map<const Collider*, std::string> labels;

    // Makes an object with a box collider and no body, which the world treats as static until
    // Body() is called on it. The size is in full edge lengths: depth 1 at z = 5 puts the near
    // face at z = 4.5.
    SceneObject* Box(const std::string& name, const Vector3& pos, const Vector3& size, bool trigger = false) {
        SceneObject* o = engine->CreateObject(name);
        o->SetPosition(pos);
        auto* c = o->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return o;
    }
    // Takes an existing object rather than making one, so a test can put several spheres on one
    // object. The collider is returned to serve as a key in labels.
    SphereCollider* Sphere(SceneObject* o, float radius, const Vector3& center = {}, bool trigger = false) {
        auto* c = o->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetCenter(center);
        c->SetIsTrigger(trigger);
        return c;
    }
    PhysicsBody* Body(SceneObject* o, bool kinematic = false) {
        auto* b = o->AddComponent<PhysicsBody>();
        b->SetIsKinematic(kinematic);
        return b;
    }
    // The object's name is taken now, so every event this object receives starts with that name in
    // the log, whichever of its colliders was touched.
    EventLog* Listen(SceneObject* o) { return o->AddComponent<EventLog>(log, labels, o->name()); }
    // Moves a kinematic body from x = -7.5 along x at 5 m per step, three steps.
    void CrossFast(PhysicsBody* body) {
        // One step at the start pose comes before the first move. The moves then end at x = -2.5,
        // 2.5 and 7.5, so no step ends inside a thin shape at x = 0 and only a test of the path
        // between poses can find it.
        engine.Step(1);
        for (int i = 1; i <= 3; ++i) {
            body->MovePosition({-7.5f + 5.0f * i, 0, 0});
            engine.Step(1);
        }
    }
};

using PhysicsWorldTest = PhysicsFixture;

// ---------------------------------------------------------------------------------------------
// Bodies and transforms

TEST_F(PhysicsWorldTest, DynamicBodyFallsWithGravityAndWritesItsTransform) {
    SceneObject* ball = engine->CreateObject("ball");
    ball->SetPosition({0, 10, 0});
    Sphere(ball, 0.5f);
    PhysicsBody* body = Body(ball);
    engine.Step(50);  // 1 s
    // Semi-implicit Euler over 50 steps: y = 10 - g dt^2 n(n+1)/2.
    EXPECT_NEAR(ball->position().y, 10 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3);
    // Velocity is the plain sum of 50 steps of g * 0.02 s. With it the body has dropped about
    // 5.003 m, against 4.905 m for the exact parabola, which the tolerance of 1e-3 on the height
    // would reject.
    EXPECT_NEAR(body->velocity().y, -9.81f, 1e-3);
    // Exact equality on purpose: body and transform must hold the same value after a step, not
    // merely close ones.
    EXPECT_EQ(body->position(), ball->position());

    // With gravity off and the velocity replaced, the fall must stop at once. Ten steps at 1 m/s
    // cover 10 * 0.02 = 0.2 m along x, and y has to stay where it was.
    body->SetUseGravity(false);
    body->SetVelocity({1, 0, 0});
    Vector3 before = ball->position();
    engine.Step(10);
    EXPECT_NEAR(ball->position().x - before.x, 0.2f, 1e-4);
    EXPECT_NEAR(ball->position().y, before.y, 1e-5);
}

TEST_F(PhysicsWorldTest, KinematicBodiesFollowMovesAndTransformChanges) {
    SceneObject* mover = Box("mover", {0, 0, 0}, {1, 1, 1});
    PhysicsBody* body = Body(mover, true);
    engine.Step(1);
    body->MovePosition({2, 0, 0});
    body->MoveRotation(Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(mover->position(), Vector3(0, 0, 0));  // takes effect in the next step
    engine.Step(1);
    EXPECT_EQ(mover->position(), Vector3(2, 0, 0));
    EXPECT_LT(Quaternion::Angle(mover->rotation(), Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_NEAR(body->velocity().x, 100.0f, 1e-2);  // 2 m in one 0.02 s step

    // Game code moves the transform: the body is teleported there, so a ray finds it.
    mover->SetPosition({0, 0, 5});
    auto hit = Physics::Raycast({0, 5, 5}, Vector3::down());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->owner(), mover);
    // The ray starts at y = 5 and the box's top is at y = 0.5, hence 4.5. The turn of 90 degrees
    // about y does not change the height.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    // The step after the teleport must not drag the body back to the earlier move target at x = 2.
    engine.Step(1);
    EXPECT_EQ(mover->position(), Vector3(0, 0, 5));
}

TEST_F(PhysicsWorldTest, StaticCollidersFollowTheirTransform) {
    SceneObject* wall = Box("wall", {0, 0, 5}, {2, 2, 1});
    // No step is run in this test, so each ray has to take in pending transform and collider
    // changes by itself before it looks for a hit.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    wall->SetPosition({10, 0, 5});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    auto hit = Physics::Raycast({10, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    // A size change takes effect too.
    wall->GetComponent<BoxCollider>()->SetSize({2, 2, 3});
    // With a depth of 3 the near face moves from z = 4.5 to 5 - 1.5 = 3.5.
    EXPECT_NEAR(Physics::Raycast({10, 0, 0}, {0, 0, 1})->distance, 3.5f, 1e-4);
}

// Every setter of a collider reaches the world after the collider was taken in, on a static
// collider and on one that follows a kinematic body.
TEST_F(PhysicsWorldTest, ColliderChangesAfterASyncReachTheWorld) {
    struct Case {
        const char* what;
        std::function<void(SphereCollider&, CapsuleCollider&)> change;
        // The sphere is measured right after the change and the capsule after one more step. A
        // change to one of them must leave the other at its starting distance of 4.5.
        float sphereHit, capsuleHit;  // distances along +z from the origin (-1: no hit)
    };
    // Both shapes are centred at z = 5 with radius 0.5, which gives 4.5. Radius 1 gives 5 - 1 = 4,
    // a centre 2 m nearer gives 5 - 2 - 0.5 = 2.5, a capsule of height 4 turned along z gives 5 -
    // 2 = 3, one of height 2 gives 5 - 1 = 4, and a carrier at z = 6 gives 5.5.
    const Case cases[] = {
        {"radius", [](SphereCollider& s, CapsuleCollider&) { s.SetRadius(1); }, 4, 4.5f},
        {"centre", [](SphereCollider& s, CapsuleCollider&) { s.SetCenter({0, 0, -2}); }, 2.5f, 4.5f},
        {"trigger", [](SphereCollider& s, CapsuleCollider&) { s.SetIsTrigger(true); }, -1, 4.5f},
        {"height", [](SphereCollider&, CapsuleCollider& c) { c.SetHeight(4); c.SetDirection(2); }, 4.5f, 3},
        {"direction", [](SphereCollider&, CapsuleCollider& c) { c.SetDirection(2); }, 4.5f, 4},
        {"body moved", [](SphereCollider&, CapsuleCollider& c) { c.sceneObject().parent()->SetPosition({3, 0, 6}); },
         4.5f, 5.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case keeps one change from showing up in the next. The fixture's
        // engine is still alive, so the test relies on the static Physics calls answering for this
        // newer one.
        TestEngine local(0.02);
        SceneObject* ball = local->CreateObject("ball");
        ball->SetPosition({0, 0, 5});
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->SetRadius(0.5f);
        SceneObject* carrier = local->CreateObject("carrier");
        carrier->SetPosition({3, 0, 5});
        carrier->AddComponent<PhysicsBody>()->SetIsKinematic(true);
        // The part has no body of its own, so its capsule belongs to the kinematic body on the
        // carrier above it.
        SceneObject* part = local->CreateObject("part", carrier);
        auto* capsule = part->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.5f);
        capsule->SetHeight(2);
        // Bullet's convex ray tests are exact to about a millimetre.
        auto distance = [](const Vector3& from) {
            // Triggers are ignored, which is how the case that turns the sphere into a trigger
            // comes out as -1.
            auto hit = Physics::Raycast(from, {0, 0, 1}, 100, ~0, QueryTriggerInteraction::Ignore);
            return hit ? hit->distance : -1.0f;
        };
        local.Step(2);
        // Both starting distances must hold first; otherwise a case whose expected value is 4.5
        // would prove nothing.
        ASSERT_NEAR(distance({0, 0, 0}), 4.5f, 1e-2);
        ASSERT_NEAR(distance({3, 0, 0}), 4.5f, 1e-2);
        c.change(*sphere, *capsule);
        // This ray runs before the next step on purpose: a changed static collider has to be seen
        // by a query at once.
        EXPECT_NEAR(distance({0, 0, 0}), c.sphereHit, 1e-2);
        local.Step(1);
        EXPECT_NEAR(distance({3, 0, 0}), c.capsuleHit, 1e-2);
    }
}

// Poses are taken in again only where a transform changed: a move of an ancestor (or of a
// moved-then-unmoved object) must still reach the world.
TEST_F(PhysicsWorldTest, MovingAnAncestorMovesTheCollidersAndBodiesBelowIt) {
    SceneObject* holder = engine->CreateObject("holder");
    SceneObject* wall = Box("wall", {0, 0, 5}, {2, 2, 1});
    // The holder is still at the origin, so the wall has the same position locally and in the
    // world. The same goes for the crate and its carrier.
    wall->SetParent(holder);
    SceneObject* carrier = engine->CreateObject("carrier");
    SceneObject* crate = Box("crate", {0, 0, -5}, {1, 1, 1});
    crate->SetParent(carrier);
    Body(crate, true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    holder->SetPosition({10, 0, 0});
    carrier->SetPosition({-10, 0, 0});
    // Only the ancestors were moved, and no step has run since. The old places must already be
    // empty for the static wall and for the crate with its kinematic body.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    engine.Step(1);
    auto wallHit = Physics::Raycast({10, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(wallHit);
    EXPECT_NEAR(wallHit->distance, 4.5f, 1e-4);
    auto crateHit = Physics::Raycast({-10, 0, 0}, {0, 0, -1});
    ASSERT_TRUE(crateHit);
    EXPECT_NEAR(crateHit->distance, 4.5f, 1e-4);
    // Moved and put back between two syncs: the world keeps the original place.
    holder->SetPosition({20, 0, 0});
    // No ray and no step comes between the two moves, so the world sees one change whose net
    // effect is nothing. It must not keep the pose at x = 20 or lose the collider.
    holder->SetPosition({10, 0, 0});
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}));
}

// A kinematic body left still for some steps, with a trigger on a child: every way of moving it
// again reaches the world, the trigger with it.
TEST_F(PhysicsWorldTest, BodiesLeftStillFollowEveryKindOfMove) {
    struct Case {
        const char* what;
        std::function<void(SceneObject& holder, SceneObject& mover, PhysicsBody& body)> move;
    };
    // Each case brings the mover to {4, 0, 0} by another route: its own transform, the body's
    // position, a target for the next step, or the parent. The last one works because the mover
    // sits at its parent's origin.
    const Case cases[] = {
        {"transform", [](SceneObject&, SceneObject& m, PhysicsBody&) { m.SetPosition({4, 0, 0}); }},
        {"body position", [](SceneObject&, SceneObject&, PhysicsBody& b) { b.SetPosition({4, 0, 0}); }},
        {"move target", [](SceneObject&, SceneObject&, PhysicsBody& b) { b.MovePosition({4, 0, 0}); }},
        {"parent", [](SceneObject& h, SceneObject&, PhysicsBody&) { h.SetPosition({4, 0, 0}); }},
    };
    // Casts down a vertical line from y = 5. The cube's top at y = 0.5 therefore answers at 4.5.
    auto down = [](float x, float z, QueryTriggerInteraction triggers) {
        return Physics::Raycast({x, 5, z}, Vector3::down(), 100, ~0, triggers);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine local(0.02);
        SceneObject* holder = local->CreateObject("holder");
        SceneObject* mover = local->CreateObject("mover", holder);
        mover->AddComponent<BoxCollider>();
        PhysicsBody* body = Body(mover, true);
        SceneObject* sensor = local->CreateObject("sensor", mover);
        // The sensor is 3 m along z from the cube, so a ray at z = 0 can meet only the solid and
        // one at z = 3 only the trigger. Each is checked on its own.
        sensor->SetLocalPosition({0, 0, 3});
        Sphere(sensor, 0.5f, {}, true);
        local.Step(5);
        c.move(*holder, *mover, *body);
        local.Step(1);
        for (int round = 0; round < 2; ++round) {  // just moved, then still again
            EXPECT_EQ(mover->position(), Vector3(4, 0, 0));
            auto solid = down(4, 0, QueryTriggerInteraction::Ignore);
            ASSERT_TRUE(solid);
            EXPECT_EQ(solid->collider->owner(), mover);
            EXPECT_NEAR(solid->distance, 4.5f, 1e-3);
            auto trigger = down(4, 3, QueryTriggerInteraction::Collide);
            ASSERT_TRUE(trigger);
            EXPECT_EQ(trigger->collider->owner(), sensor);
            // The places left behind must be empty, for the solid and for its trigger. A trigger
            // that did not follow its body would still be hit at z = 3.
            EXPECT_FALSE(down(0, 0, QueryTriggerInteraction::Collide));
            EXPECT_FALSE(down(0, 3, QueryTriggerInteraction::Collide));
            // In the second round the body has rested for three steps with no new target, and the
            // answers must not drift or fall back to the old pose.
            local.Step(3);
        }
    }
}

// Obstacles are sent to their place every step, mostly to where they already are: a body held
// in place that way still follows the first target that differs, in position or rotation.
TEST_F(PhysicsWorldTest, BodiesSentToTheSamePlaceEveryStepFollowANewTarget) {
    SceneObject* mover = Box("mover", {0, 0, 0}, {1, 1, 1});
    PhysicsBody* body = Body(mover, true);
    SceneObject* probe = engine->CreateObject("probe");
    probe->SetPosition({4, 0, 0});
    // The probe is a trigger at x = 4 while the mover's box ends at x = 0.5, so the log stays
    // empty until the mover really arrives.
    Sphere(probe, 0.25f, {}, true);
    Listen(probe);
    for (int i = 0; i < 5; ++i) {
        body->MovePosition({0, 0, 0});
        engine.Step(1);
    }
    EXPECT_TRUE(log.empty());
    body->MovePosition({4, 0, 0});
    engine.Step(1);
    EXPECT_EQ(mover->position(), Vector3(4, 0, 0));
    EXPECT_NEAR(body->velocity().x, 200.0f, 1e-2);  // 4 m in one 0.02 s step
    EXPECT_EQ(log, (std::vector<std::string>{"probe entered mover"}));
    for (int i = 0; i < 5; ++i) {
        // The body is already at this target, so its velocity must fall from 200 to exactly zero
        // instead of keeping the value of the jump.
        body->MovePosition({4, 0, 0});
        body->MoveRotation(Quaternion::identity());
        engine.Step(1);
    }
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    // Only the rotation differs this time. A check for an unchanged target that looked at the
    // position alone would miss it.
    body->MoveRotation(Quaternion::Euler(0, 0, 45));
    engine.Step(1);
    EXPECT_LT(Quaternion::Angle(mover->rotation(), Quaternion::Euler(0, 0, 45)), 0.01f);
    // The corner now reaches 0.71 m above the centre.
    auto hit = Physics::Raycast({4, 5, 0}, Vector3::down(), 100, ~0, QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(hit);
    // The 1 m cube turned by 45 degrees stands on an edge, with half its diagonal, sqrt(0.5) =
    // 0.7071, above the centre. Unturned, the distance would be 4.5.
    EXPECT_NEAR(hit->distance, 5 - 0.7071f, 1e-3);
}

// A resting trigger body meets what it is moved onto, puts back a velocity set on it (Bullet does
// not step it) and leaves when its layer changes to one the other side ignores.
TEST_F(PhysicsWorldTest, ARestingTriggerBodyMeetsVelocityAndLayerChanges) {
    // Has no effect yet, because the probe and the wall both begin on layer 0. It starts to matter
    // when the probe changes to layer 5 further down.
    Physics::IgnoreLayerCollision(0, 5);
    Box("wall", {4, 0, 0}, {1, 1, 1});
    SceneObject* probe = engine->CreateObject("probe");
    Sphere(probe, 0.25f, {}, true);
    PhysicsBody* body = Body(probe, true);
    Listen(probe);
    engine.Step(5);
    EXPECT_TRUE(log.empty());
    body->MovePosition({4, 0, 0});
    // Three steps inside the wall must give one entry event, not one for each step.
    engine.Step(3);
    EXPECT_EQ(log, (std::vector<std::string>{"probe entered wall"}));
    body->SetVelocity({1, 0, 0});
    engine.Step(1);
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(probe->position(), Vector3(4, 0, 0));
    engine.Step(3);
    // Nothing moves here, so the leave event can only come from looking at the layers again for a
    // pair that already overlaps.
    probe->SetLayer(5);
    engine.Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"probe entered wall", "probe left wall"}));
}

TEST_F(PhysicsWorldTest, KinematicBoxPushesADynamicBody) {
    SceneObject* pusher = Box("pusher", {0, 0.5f, 0}, {1, 1, 1});
    PhysicsBody* kinematic = Body(pusher, true);
    // The faces start 0.2 m apart, at x = 0.5 and x = 0.7, so the pusher travels freely for a few
    // steps before it touches.
    SceneObject* crate = Box("crate", {1.2f, 0.5f, 0}, {1, 1, 1});
    PhysicsBody* body = Body(crate);
    body->SetUseGravity(false);
    for (int i = 1; i <= 20; ++i) {
        kinematic->MovePosition({0.05f * i, 0.5f, 0});
        engine.Step(1);
    }
    // After 20 moves of 0.05 m the pusher's front face is at x = 1.5, which puts a crate just
    // touching it at x = 2. The bound of 1.9 leaves room for slight overlap in the contact.
    EXPECT_GT(crate->position().x, 1.9f);
}

TEST_F(PhysicsWorldTest, CentreOfMassFollowsTheCollidersUnlessSet) {
    SceneObject* o = engine->CreateObject("body");
    o->SetPosition({1, 0, 0});
    Sphere(o, 0.5f, {0, 2, 0});
    PhysicsBody* body = Body(o);
    body->SetUseGravity(false);
    // Without this the spin would slow down and the half turn checked at the end would fall short.
    body->SetAngularDrag(0);
    engine.Step(1);
    // Nothing was set, so the centre of mass comes from the only collider, whose centre is 2 m
    // above the object's origin. In world space the object's x = 1 is added.
    EXPECT_EQ(body->centerOfMass(), Vector3(0, 2, 0));
    EXPECT_EQ(body->worldCenterOfMass(), Vector3(1, 2, 0));
    body->SetCenterOfMass({0, 1, 0});
    EXPECT_EQ(body->worldCenterOfMass(), Vector3(1, 1, 0));
    // Spinning about the centre of mass moves the object's origin around it.
    body->SetAngularVelocity({0, 0, 3.14159265f});
    // Pi radians per second for 1 s is half a turn. The origin starts 1 m below the centre of mass
    // at {1, 1, 0} and ends 1 m above it, at y = 2.
    engine.Step(50);
    EXPECT_NEAR(o->position().x, 1, 1e-3);
    EXPECT_NEAR(o->position().y, 2, 1e-2);
}

TEST_F(PhysicsWorldTest, ForcesTorquesAndModes) {
    struct Case {
        ForceMode mode;
        float expectedSpeed;  // after one step, mass 2, input 10
    };
    // Force is divided by mass and multiplied by the step: 10 / 2 * 0.02 = 0.1. Acceleration skips
    // the mass (0.2), Impulse skips the time (5), and VelocityChange skips both (10).
    const Case cases[] = {{ForceMode::Force, 10 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f},
                          {ForceMode::Impulse, 10 / 2.0f},
                          {ForceMode::VelocityChange, 10}};
    for (const Case& c : cases) {
        SceneObject* o = engine->CreateObject("b");
        Sphere(o, 0.5f);
        PhysicsBody* body = Body(o);
        body->SetMass(2);
        body->SetUseGravity(false);
        engine.Step(1);
        body->AddForce({10, 0, 0}, c.mode);
        engine.Step(1);
        EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-4) << static_cast<int>(c.mode);
        // No step follows before the check, so a velocity change must show in the getter at once.
        // The body has not turned, so its own z axis is still the world's.
        body->AddRelativeTorque({0, 0, 1}, ForceMode::VelocityChange);
        EXPECT_NEAR(body->angularVelocity().z, 1, 1e-5);
        // The next case builds its sphere at the origin too. Removing this one keeps the two from
        // touching and disturbing the measured speed.
        engine->Destroy(o);
    }
    // Kinematic bodies ignore forces.
    SceneObject* k = engine->CreateObject("k");
    Sphere(k, 0.5f);
    PhysicsBody* kb = Body(k, true);
    engine.Step(1);
    kb->AddForce({10, 0, 0}, ForceMode::VelocityChange);
    engine.Step(1);
    EXPECT_EQ(k->position(), Vector3(0, 0, 0));
}

TEST_F(PhysicsWorldTest, BodyKeepsItsStateWhileOutOfTheWorld) {
    SceneObject* o = engine->CreateObject("b");
    Sphere(o, 0.5f);
    PhysicsBody* body = Body(o);
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 2});
    // Taken out before any step has run, so the velocity has to be kept by the component itself
    // and not only by the simulation.
    o->SetActive(false);
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 2));
    engine.Step(5);
    EXPECT_EQ(o->position(), Vector3(0, 0, 0));
    o->SetActive(true);
    engine.Step(5);
    // Only the five steps after the return count: 5 * 0.02 s * 2 m/s = 0.2 m. Time spent inactive
    // must not be caught up.
    EXPECT_NEAR(o->position().z, 0.2f, 1e-4);
}

// ---------------------------------------------------------------------------------------------
// Contacts and triggers

TEST_F(PhysicsWorldTest, ImpactReachesBothObjectsOnceWithRelativeVelocity) {
    SceneObject* ground = Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject* ball = engine->CreateObject("ball");
    // The ground's top is at y = 0 and the ball's underside at y = 5, which makes a drop of 5 m.
    // That takes about 1 s, and the rest of the 3 s lets the ball settle.
    ball->SetPosition({0, 5.5f, 0});
    Sphere(ball, 0.5f);
    Body(ball);
    EventLog* groundLog = Listen(ground);
    EventLog* ballLog = Listen(ball);
    engine.StepSeconds(3);
    // A resting contact goes on for many steps, yet each side must hear of it once.
    ASSERT_EQ(ballLog->impacts.size(), 1u);
    ASSERT_EQ(groundLog->impacts.size(), 1u);
    const Collision& onBall = ballLog->impacts[0];
    const Collision& onGround = groundLog->impacts[0];
    float expected = std::sqrt(2 * 9.81f * 5.0f);
    // The expected speed is sqrt(98.1), about 9.9 m/s. Gravity adds 0.196 m/s in each step, so the
    // speed at the step of contact cannot match the exact formula and needs the wider tolerance.
    EXPECT_NEAR(onBall.relativeVelocity.y, -expected, 0.35f);
    EXPECT_NEAR(onBall.relativeVelocity.x, 0, 1e-4);
    // Each side sees the other's motion relative to itself, so the two values must be exact
    // opposites.
    EXPECT_EQ(onGround.relativeVelocity, -onBall.relativeVelocity);
    EXPECT_NEAR(onBall.normal.y, 1, 1e-3);  // away from the ground
    EXPECT_NEAR(onGround.normal.y, -1, 1e-3);
    EXPECT_NEAR(onBall.point.y, 0, 0.05f);
    EXPECT_EQ(onBall.collider->owner(), ground);
    // The ground has a collider but no body, so the ball's record names a collider and leaves the
    // body null. The ground's record names the ball's body.
    EXPECT_EQ(onBall.rigidbody, nullptr);
    EXPECT_EQ(onGround.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);  // resting on the ground
}

TEST_F(PhysicsWorldTest, TriggerEventsOncePerPairOfColliders) {
    SceneObject* area = Box("area", {0, 0, 0}, {2, 2, 2}, true);
    // The mover carries two spheres on one object, so its name alone could not show which of them
    // an event is about.
    labels[area->GetComponent<Collider>()] = "area";
    SceneObject* mover = engine->CreateObject("mover");
    mover->SetPosition({-5, 0, 0});
    labels[Sphere(mover, 0.25f, {0, 0.5f, 0})] = "upper";
    labels[Sphere(mover, 0.25f, {0, -0.5f, 0})] = "lower";
    PhysicsBody* body = Body(mover, true);
    Listen(area);
    Listen(mover);
    for (int i = 1; i <= 100; ++i) {
        // Slow on purpose: 0.1 m per step from x = -5 to x = 5, so the spheres overlap the 2 m
        // area for many steps and repeated events would show.
        body->MovePosition({-5 + 0.1f * i, 0, 0});
        engine.Step(1);
    }
    // Each of the two pairs reports to both listeners, on entering and on leaving, which makes
    // eight lines. Both spheres cross each face in the same step, so the order of upper before
    // lower is checked as well.
    const std::vector<std::string> expected = {
        "area entered upper", "mover entered area", "area entered lower", "mover entered area",
        "area left upper",    "mover left area",    "area left lower",    "mover left area"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsWorldTest, FastMoversDoNotPassThroughTriggers) {
    // A mover of 0.2 m crossing a trigger 0.5 m thick at 5 m per step: the mover is the body
    // (against a static trigger) or the trigger itself moves (against a static solid).
    for (bool triggerMoves : {false, true}) {
        SCOPED_TRACE(triggerMoves ? "trigger moves" : "body moves");
        // The log is shared by both rounds; without this the second would still hold the first
        // round's events.
        log.clear();
        // Exactly one of the two is a trigger in each round, and only the still one listens, so
        // both rounds expect the same two lines.
        SceneObject* still = Box("still", {0, 0, 0}, {0.5f, 4, 4}, !triggerMoves);
        SceneObject* mover = engine->CreateObject("mover");
        mover->SetPosition({-7.5f, 0, 0});
        Sphere(mover, 0.1f, {}, triggerMoves);
        PhysicsBody* body = Body(mover, true);
        Listen(still);
        CrossFast(body);
        const std::vector<std::string> expected = {"still entered mover", "still left mover"};
        EXPECT_EQ(log, expected);
        // Both objects go before the next round, or the old pair would take part in it.
        engine->Destroy(still);
        engine->Destroy(mover);
    }
}

TEST_F(PhysicsWorldTest, FastMoversInsideOneTriggerStillFindTheThinOnesTheyCross) {
    // A mover of 0.2 m at 5 m per step, all the way inside a long trigger, crossing a thin one.
    Box("long", {0, 0, 0}, {30, 4, 4}, true);
    SceneObject* thin = Box("thin", {0, 0, 0}, {0.5f, 4, 4}, true);
    SceneObject* mover = engine->CreateObject("mover");
    mover->SetPosition({-7.5f, 0, 0});
    Sphere(mover, 0.1f);
    PhysicsBody* body = Body(mover, true);
    // The long trigger has no listener, so its entry shows only in the mover's line. It reaches
    // from x = -15 to 15 and the mover stops at 7.5, so no event for leaving it is expected.
    Listen(thin);
    Listen(mover);
    CrossFast(body);
    const std::vector<std::string> expected = {"mover entered long", "thin entered mover", "mover entered thin",
                                               "thin left mover", "mover left thin"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsWorldTest, FastMoversFindTriggersCrossedOnlyByAnOffsetCollider) {
    // The body's origin passes far from the gate; only its collider 3 m off the origin crosses it
    // (and a trigger beside the path stays untouched). The mover's shapes are a compound.
    SceneObject* gate = Box("gate", {0, 3, 0}, {0.5f, 1, 1}, true);
    SceneObject* aside = Box("aside", {0, 3, 6}, {0.5f, 1, 1}, true);
    SceneObject* mover = engine->CreateObject("mover");
    mover->SetPosition({-7.5f, 0, 0});
    Sphere(mover, 0.1f);
    // The arm has no body, so its sphere is part of the mover's shape, 3 m above the body's
    // origin. A path test made only for the origin at y = 0 would miss the gate, which starts at y
    // = 2.5.
    SceneObject* arm = engine->CreateObject("arm", mover);
    arm->SetLocalPosition({0, 3, 0});
    Sphere(arm, 0.1f);
    PhysicsBody* body = Body(mover, true);
    Listen(gate);
    Listen(aside);
    CrossFast(body);
    // The events name the arm, the object that owns the crossing collider, and not the object that
    // carries the body.
    const std::vector<std::string> expected = {"gate entered arm", "gate left arm"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsWorldTest, DisabledCollidersLeaveTheWorld) {
    SceneObject* area = Box("area", {0, 0, 0}, {2, 2, 2}, true);
    SceneObject* mover = engine->CreateObject("mover");
    Sphere(mover, 0.25f);
    Body(mover, true);
    Listen(area);
    SetCollidersEnabled(*area, false);
    engine.Step(3);
    EXPECT_TRUE(log.empty());
    // The ray goes down at x = 0.9, well clear of the mover's sphere of radius 0.25, so only the
    // area could answer it.
    EXPECT_FALSE(Physics::Raycast({0.9f, 5, 0}, Vector3::down(), 10, kAllLayers, QueryTriggerInteraction::Collide));
    SetCollidersEnabled(*area, true);
    // A query sees the enabled collider straight away, while the entry event needs the step that
    // follows.
    EXPECT_TRUE(Physics::Raycast({0.9f, 5, 0}, Vector3::down(), 10, kAllLayers, QueryTriggerInteraction::Collide));
    engine.Step(1);
    EXPECT_EQ(log, std::vector<std::string>{"area entered mover"});
}

TEST_F(PhysicsWorldTest, StaticCollidersAloneMakeNoEvents) {
    SceneObject* a = Box("a", {0, 0, 0}, {2, 2, 2}, true);
    // The boxes overlap and one is a trigger, yet neither has a body. An overlap of two static
    // colliders must not raise events.
    Box("b", {0.5f, 0, 0}, {2, 2, 2});
    Listen(a);
    engine.Step(3);
    EXPECT_TRUE(log.empty());
}

// ---------------------------------------------------------------------------------------------
// Ray casts and layers

TEST_F(PhysicsWorldTest, RayHitsATriggerOnlyWhenAsked) {
    SceneObject* trigger = Box("trigger", {0, 0, 2}, {2, 2, 0.5f}, true);
    SceneObject* wall = Box("wall", {0, 0, 5}, {2, 2, 1});
    // The three modes share one ray. The trigger's near face is at 2 - 0.25 = 1.75 and the wall's
    // at 4.5, so the distance tells which one was hit.
    auto cast = [&](QueryTriggerInteraction q) { return Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, q); };
    auto hit = cast(QueryTriggerInteraction::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), wall);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    EXPECT_EQ(hit->point, Vector3(0, 0, 4.5f));
    EXPECT_NEAR(hit->normal.z, -1, 1e-5);
    hit = cast(QueryTriggerInteraction::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), trigger);
    EXPECT_NEAR(hit->distance, 1.75f, 1e-4);
    // UseGlobal follows the shared setting, which starts out letting rays hit triggers. Once it is
    // switched off, the same call must pass through to the wall.
    EXPECT_EQ(cast(QueryTriggerInteraction::UseGlobal)->object(), trigger);
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(cast(QueryTriggerInteraction::UseGlobal)->object(), wall);
    // Too short, or pointing away: no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
    // A direction of zero length cannot be normalised; the call has to report no hit instead of
    // failing.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsWorldTest, RayNamesTheColliderOfABodyAndItsLayer) {
    SceneObject* root = engine->CreateObject("root");
    // The root has a body but no collider. Both boxes on its children belong to this body, and a
    // hit must still name the child.
    PhysicsBody* body = Body(root, true);
    SceneObject* near = engine->CreateObject("near", root);
    near->SetLocalPosition({0, 0, 3});
    near->AddComponent<BoxCollider>();
    SceneObject* far = engine->CreateObject("far", root);
    far->SetLocalPosition({0, 0, 6});
    far->AddComponent<BoxCollider>();
    // The layer is set on the child alone, so the ray mask has to be checked per collider and not
    // once for the whole body.
    near->SetLayer(Layers::kObstacle);
    auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), near);
    EXPECT_EQ(hit->rigidbody, body);
    // With the near box's layer masked out, the ray must go on through it to the far box, although
    // both belong to the same body.
    hit = Physics::Raycast({0, 0, 0}, {0, 0, 1}, Mathf::Infinity, ~LayerMask::GetMask({"Obstacle"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object(), far);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, Mathf::Infinity, LayerMask::GetMask({"Rocket"})));
}

TEST(PhysicsLayers, NamesAndMasks) {
    struct Case {
        const char* name;
        int layer;
    };
    const Case cases[] = {{"Default", 0}, {"Ignore Raycast", 2}, {"UI", 5},     {"Obstacle", 8},
                          {"Rocket", 9},  {"Ragdoll", 10},       {"Nothing", -1}, {"", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    // An unknown name adds no bit, so the result is 256 + 512 = 768. Shifting by its layer of -1
    // would be undefined.
    EXPECT_EQ(LayerMask::GetMask({"Obstacle", "Rocket", "Nothing"}), (1 << 8) | (1 << 9));
    EXPECT_EQ(LayerMask::LayerToName(31), "");
    // Layer 31 exists without a name, while 32 is past the last bit of a 32-bit mask. Both must
    // give an answer rather than read outside the table.
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    LayerMask::SetLayerName(20, "Water2");
    EXPECT_EQ(LayerMask::NameToLayer("Water2"), 20);
    // The names are kept outside any engine, and this test has none, so the added one must be
    // removed again or later tests would see it.
    LayerMask::ResetLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Water2"), -1);
    EXPECT_EQ(kDefaultRaycastLayers & (1 << Layers::kIgnoreRaycast), 0);
}

TEST_F(PhysicsWorldTest, IgnoredLayersNeitherCollideNorMeet) {
    Physics::IgnoreLayerCollision(Layers::kRocket, Layers::kRagdoll);
    // The pair is read in the opposite order from the one it was set in: ignoring two layers works
    // both ways.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::kRagdoll, Layers::kRocket));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::kRocket, Layers::kObstacle));
    SceneObject* floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->SetLayer(Layers::kRagdoll);
    SceneObject* ball = engine->CreateObject("ball");
    ball->SetLayer(Layers::kRocket);
    ball->SetPosition({0, 1, 0});
    Sphere(ball, 0.5f);
    Body(ball);
    Listen(ball);
    engine.Step(50);
    // In 1 s the ball falls about 5 m from y = 1, so it ends near y = -4 if nothing stops it.
    EXPECT_LT(ball->position().y, -2);  // fell through
    EXPECT_TRUE(log.empty());
    // Collisions back on: the same scene stops the ball.
    Physics::IgnoreLayerCollision(Layers::kRocket, Layers::kRagdoll, false);
    ball->SetPosition({0, 1, 0});
    // The ball had reached nearly 10 m/s by now. Clearing the velocity makes the second drop start
    // from rest, like the first.
    ball->GetComponent<PhysicsBody>()->SetVelocity({});
    engine.Step(50);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
    EXPECT_EQ(log, std::vector<std::string>{"ball impact floor"});
    // The "Ignore Raycast" layer is outside the default ray mask.
    floor->SetLayer(Layers::kIgnoreRaycast);
    // Cast at x = 3, away from the ball that rests near x = 0, so only the floor could be hit.
    auto hit = Physics::Raycast({3, 5, 0}, Vector3::down());
    EXPECT_FALSE(hit);
    EXPECT_TRUE(Physics::Raycast({3, 5, 0}, Vector3::down(), 10, kAllLayers));
}

TEST_F(PhysicsWorldTest, BodiesWithoutCollisionDetectionMeetNothing) {
    Box("floor", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject* ball = engine->CreateObject("ball");
    ball->SetPosition({0, 1, 0});
    Sphere(ball, 0.5f);
    Body(ball)->SetDetectCollisions(false);
    engine.Step(50);
    // The floor's top is at y = 0 and both objects keep their default layer, so getting below it
    // shows the body's own switch at work.
    EXPECT_LT(ball->position().y, -2);
}

// ---------------------------------------------------------------------------------------------
// Collider geometry

TEST_F(PhysicsWorldTest, ClosestPointsAndBounds) {
    SceneObject* o = engine->CreateObject("shapes");
    o->SetPosition({1, 0, 0});
    // The scale of 2 applies to sizes and centres. In world space the box is 2 x 4 x 2, the sphere
    // has radius 1 around {1, 2, 0}, and the capsule lies along x with radius 0.5 and length 4,
    // rounded ends included.
    o->SetLocalScale({2, 2, 2});
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize({1, 2, 1});
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->SetCenter({0, 1, 0});
    sphere->SetRadius(0.5f);
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->SetDirection(0);
    capsule->SetRadius(0.25f);
    capsule->SetHeight(2);
    struct Case {
        const Collider* collider;
        Vector3 point, closest;
    };
    // A point outside goes to the surface: {10, 0, 0} meets the capsule's tip at x = 1 + 2 = 3. A
    // point inside a shape comes back unchanged, as {1.5, 0.5, 0} does for the box.
    const Case cases[] = {
        {box, {1, 10, 0}, {1, 2, 0}},           {box, {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}},  // inside
        {box, {5, 5, 5}, {2, 2, 1}},            {sphere, {1, 10, 0}, {1, 3, 0}},
        {sphere, {1, 2.5f, 0}, {1, 2.5f, 0}},   {capsule, {10, 0, 0}, {3, 0, 0}},
        {capsule, {1.5f, 5, 0}, {1.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        Vector3 got = c.collider->ClosestPoint(c.point);
        EXPECT_LT((got - c.closest).magnitude(), 1e-4f) << got.x << "," << got.y << "," << got.z;
    }
    EXPECT_EQ(box->bounds(), Bounds({1, 0, 0}, {2, 4, 2}));
    EXPECT_EQ(sphere->bounds(), Bounds({1, 2, 0}, {2, 2, 2}));
    EXPECT_EQ(capsule->bounds(), Bounds({1, 0, 0}, {4, 1, 1}));
    o->SetRotation(Quaternion::Euler(0, 0, 90));
    // A quarter turn about z swaps the box's extents in x and y, so 2 x 4 x 2 becomes 4 x 2 x 2
    // around the same centre.
    EXPECT_EQ(box->bounds(), Bounds({1, 0, 0}, {4, 2, 2}));
}

// ---------------------------------------------------------------------------------------------
// Joints

// A chain of capsules joined end to end, hanging from a fixed point and swinging.
std::vector<PhysicsBody*> MakeChain(Engine& engine, int links, float length) {
    std::vector<PhysicsBody*> bodies;
    SceneObject* previous = nullptr;
    for (int i = 0; i < links; ++i) {
        SceneObject* o = engine.CreateObject("link" + std::to_string(i));
        // The chain starts out level. With length 0.4, link 0 spans x = 0 to 0.4 and link 1 spans
        // 0.4 to 0.8, so each start lies exactly on the previous end and the joints begin without
        // error.
        o->SetPosition({length * (i + 0.5f), 10, 0});
        o->SetLayer(Layers::kRagdoll);
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetDirection(0);
        c->SetRadius(0.1f);
        c->SetHeight(length);
        auto* body = o->AddComponent<PhysicsBody>();
        auto* joint = o->AddComponent<CharacterJoint>();
        // The anchor is the link's own starting end, in local space. Together with the spacing
        // above, it coincides with the far end of the link before.
        joint->SetAnchor({-length / 2, 0, 0});
        joint->SetSwingLimits(60, 60);
        joint->SetTwistLimits(-30, 30);
        // The first link gets no connected body, which ties it to a fixed point in the world at
        // {0, 10, 0}. Every later link hangs on the one before it.
        if (previous) joint->SetConnectedBody(previous->GetComponent<PhysicsBody>());
        bodies.push_back(body);
        previous = o;
    }
    return bodies;
}

TEST_F(PhysicsWorldTest, JointedChainStaysConnected) {
    const float length = 0.4f;
    auto chain = MakeChain(engine.engine(), 15, length);
    engine.Step(1);
    EXPECT_EQ(PhysicsWorld::Current().jointCount(), 15u);
    // Pushes the free end sideways, so the chain swings out of its plane as well as falling, which
    // loads the joints in more than one direction.
    chain.back()->SetVelocity({0, 0, 5});
    engine.Step(250);
    float worst = 0;
    for (std::size_t i = 1; i < chain.size(); ++i) {
        // Where two links meet, the end of one and the start of the next are the same point in a
        // perfect chain. The distance between them is the joint's error, and the largest one is
        // kept.
        Vector3 end = chain[i - 1]->sceneObject().TransformPoint({length / 2, 0, 0});
        Vector3 start = chain[i]->sceneObject().TransformPoint({-length / 2, 0, 0});
        worst = std::max(worst, (end - start).magnitude());
    }
    EXPECT_LT(worst, 0.05f);
    Vector3 top = chain[0]->sceneObject().TransformPoint({-length / 2, 0, 0});
    EXPECT_LT((top - Vector3(0, 10, 0)).magnitude(), 0.05f);
    // It hangs: the far end is well below the fixed point.
    EXPECT_LT(chain.back()->position().y, 8);

    // Removing a joint frees the rest of the chain below it.
    chain[5]->sceneObject().GetComponent<CharacterJoint>()->SetEnabled(false);
    EXPECT_EQ(PhysicsWorld::Current().jointCount(), 14u);
    engine.Step(100);
    // In 2 s of free fall the loose part drops close to 20 m. Link 2's centre is at most 2.5 * 0.4
    // = 1 m from the fixed point at y = 10, so it must stay above 8.
    EXPECT_LT(chain.back()->position().y, 0);
    EXPECT_GT(chain[2]->position().y, 8);
}

// ---------------------------------------------------------------------------------------------
// Determinism

std::uint64_t RunCannedScene() {
    // Each run builds its own engine, so nothing is carried over from an earlier one.
    TestEngine engine(0.02);
    Engine& e = engine.engine();
    SceneObject* ground = e.CreateObject("ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    for (int i = 0; i < 8; ++i) {
        SceneObject* crate = e.CreateObject("crate");
        // The crates start 0.05 m apart, each one shifted and turned a little more than the one
        // below. The last is at {0.7, 7.85, 0.35}, turned by 70 degrees, so the stack lands
        // unevenly and makes many contacts.
        crate->SetPosition({0.1f * i, 0.5f + 1.05f * i, 0.05f * i});
        crate->SetRotation(Quaternion::Euler(0, 10.0f * i, 0));
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<PhysicsBody>();
    }
    auto chain = MakeChain(e, 6, 0.5f);
    chain.back()->SetVelocity({2, 0, 3});
    SceneObject* sweeper = e.CreateObject("sweeper");
    sweeper->AddComponent<SphereCollider>();
    auto* kinematic = sweeper->AddComponent<PhysicsBody>();
    kinematic->SetIsKinematic(true);
    for (int i = 0; i < 200; ++i) {
        // The sweeper goes from x = -5 to 4.95 at crate height and so passes through the place
        // where the stack stands.
        kinematic->MovePosition({-5 + 0.05f * i, 0.5f, 0});
        engine.Step(1);
    }
    // Read while the local engine still exists, because the current world belongs to it.
    return PhysicsWorld::Current().StateHash();
}

TEST(PhysicsDeterminism, SameSceneGivesTheSameStateHash) {
    std::uint64_t first = RunCannedScene();
    // Two runs in one process must agree, which catches results that depend on leftovers or on
    // memory addresses.
    EXPECT_EQ(RunCannedScene(), first);
    // The recorded value ties the result to earlier runs too. Changing the scene, the order in
    // which its objects are made or the simulation's arithmetic can change the hash, so this
    // number must then be taken anew.
    EXPECT_EQ(first, 0xda1b1fbafe363ef6ull) << std::hex << first;
}

// ---------------------------------------------------------------------------------------------
// Templates

TEST_F(PhysicsWorldTest, TemplatesCarryBodiesAndColliders) {
    // The template names its components by type, so the physics types must be registered before it
    // is turned into objects.
    RegisterPhysicsComponents();
    auto tmpl = Template::Parse(R"({"name": "Crate", "position": [0, 3, 0], "components": [
        {"type": "Rigidbody", "mass": 2.5, "isKinematic": true, "interpolation": "Interpolate"},
        {"type": "BoxCollider", "size": [2, 1, 1], "isTrigger": true}],
        "children": [{"name": "Arm", "components": [
            {"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 2},
            {"type": "CharacterJoint", "connectedBody": "", "swing1Limit": 30}]}]})",
                                "test", "Crate");
    ASSERT_TRUE(tmpl);
    SceneObject* crate = Instantiate(engine.engine(), *tmpl);
    ASSERT_TRUE(crate);
    auto* body = crate->GetComponent<PhysicsBody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->mass(), 2.5f);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->interpolation(), RigidbodyInterpolation::Interpolate);
    auto* box = crate->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger());
    EXPECT_EQ(box->size(), Vector3(2, 1, 1));
    auto* capsule = crate->Find("Arm")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->direction(), 2);
    // The arm has no body of its own, so its capsule must find the one on the crate above it.
    EXPECT_EQ(capsule->attachedRigidbody(), body);
    EXPECT_EQ(crate->Find("Arm")->GetComponent<CharacterJoint>()->connectedBody(), body);
    EXPECT_FLOAT_EQ(crate->Find("Arm")->GetComponent<CharacterJoint>()->swing1Limit(), 30);
}

}  // namespace

// Between steps, rays see a trigger riding on a falling body where the last step left the body,
// and records that go right after their objects moved leave nothing behind.
TEST_F(PhysicsWorldTest, RaysSeeTriggersOnMovingBodiesAndRecordsMayGoAfterAMove) {
    SceneObject* faller = engine->CreateObject("faller");
    faller->SetPosition({0, 10, 0});
    Sphere(faller, 0.5f);
    Body(faller);
    SceneObject* sensor = engine->CreateObject("sensor", faller);
    // The trigger rides 3 m to the side of the falling sphere, so a vertical ray at x = 3 can meet
    // only the trigger.
    sensor->SetLocalPosition({3, 0, 0});
    Sphere(sensor, 0.5f, {}, true);
    SceneObject* post = Box("post", {-3, 0, 0}, {1, 1, 1});
    SceneObject* mover = Box("mover", {6, 0, 0}, {1, 1, 1});
    PhysicsBody* moverBody = Body(mover, true);
    engine.Step(10);
    for (int i = 0; i < 3; ++i) {
        const float y = faller->position().y;
        ASSERT_LT(y, 10.0f);
        auto hit = Physics::Raycast({3, 20, 0}, Vector3::down(), 100, ~0, QueryTriggerInteraction::Collide);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->owner(), sensor);
        // The ray starts at y = 20 and the trigger's top is 0.5 above the body's height. After ten
        // steps the body has dropped about 0.216 m to y = 9.784, which gives 9.716.
        EXPECT_NEAR(hit->distance, 20 - y - 0.5f, 1e-3);
        engine.Step(1);
    }
    // Moved, then gone before any sync takes the move in.
    post->SetPosition({-3, 2, 0});
    post->GetComponent<BoxCollider>()->SetEnabled(false);
    mover->SetPosition({6, 2, 0});
    // This target is still waiting when the body leaves the world. It must be dropped, which is
    // why the mover is later expected at y = 2 and not 3.
    moverBody->MovePosition({6, 3, 0});
    moverBody->SetEnabled(false);
    engine.Step(2);
    // The post's old and new places are both on this vertical line, so one ray shows that neither
    // of them holds a leftover collider.
    EXPECT_FALSE(Physics::Raycast({-3, 20, 0}, Vector3::down(), 100));
    EXPECT_EQ(mover->position(), Vector3(6, 2, 0));
    // Back in the world, each takes up where its object now is.
    post->GetComponent<BoxCollider>()->SetEnabled(true);
    moverBody->SetEnabled(true);
    engine.Step(1);
    auto post2 = Physics::Raycast({-3, 20, 0}, Vector3::down(), 100);
    ASSERT_TRUE(post2);
    // The post's top is now at y = 2.5, hence 20 - 2.5 = 17.5. A collider brought back at its old
    // pose would give 19.5.
    EXPECT_NEAR(post2->distance, 17.5f, 1e-3);
    EXPECT_EQ(mover->position(), Vector3(6, 2, 0));
}

TEST_F(PhysicsWorldTest, TriggersJoiningAndLeavingAMovingBodyFollowItFromThen) {
    SceneObject* mover = engine->CreateObject("mover");
    Sphere(mover, 0.25f, {}, true);
    PhysicsBody* body = Body(mover, true);
    Listen(mover);
    // The two boxes tell the triggers apart by height: a sphere at y = 0 passes under the high
    // one, and a sphere at y = 3 passes over the low one.
    Box("high", {4, 3, 0}, {1, 1, 1});
    Box("low", {8, 0, 0}, {1, 1, 1});
    auto moveTo = [&](float x) {
        body->MovePosition({x, 0, 0});
        engine.Step(1);
    };
    moveTo(1);
    moveTo(2);
    // A trigger joins above the body while it moves...
    SceneObject* probe = engine->CreateObject("probe", mover);
    // The body is at x = 2 by now, so the new trigger starts at {2, 3, 0} and has to be carried
    // along from there.
    probe->SetLocalPosition({0, 3, 0});
    Sphere(probe, 0.25f, {}, true);
    for (float x = 2.5f; x <= 5.5f; x += 0.5f) moveTo(x);
    // The events reach the listener on the mover although the touching trigger sits on its child,
    // so the lines begin with the mover's name.
    EXPECT_EQ(log, (std::vector<std::string>{"mover entered high", "mover left high"}));
    // ...and the one on the body itself goes.
    log.clear();
    // Only the collider goes; the body stays and keeps moving. On its way from x = 6 to 9 the
    // removed sphere would have met the low box, so an empty log shows it is really gone.
    engine->Destroy(mover->GetComponent<SphereCollider>());
    for (float x = 6; x <= 9; x += 0.5f) moveTo(x);
    EXPECT_TRUE(log.empty());
    // Hit by a ray where the body has taken it.
    auto hit = Physics::Raycast({9, 10, 0}, Vector3::down(), 100, ~0, QueryTriggerInteraction::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->owner(), probe);
}

TEST_F(PhysicsWorldTest, AColliderMadeInPlayIsPlacedWhereItsObjectMoves) {
    Box("ground", {0, -0.5f, 0}, {20, 1, 20});
    engine.Step(2);
    // Made after the world has already stepped, and without a body, so this is a static collider
    // that joins a running simulation.
    SceneObject* crate = Box("crate", {0, 1, 0}, {1, 1, 1});
    engine.Step(1);
    crate->SetPosition({5, 1, 0});
    engine.Step(1);
    auto hit = Physics::Raycast({5, 10, 0}, Vector3::down(), 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->owner(), crate);
    // The crate's top is at y = 1.5, which gives 10 - 1.5 = 8.5. Had the collider stayed at x = 0,
    // the ray would have reached the ground at 10.
    EXPECT_NEAR(hit->distance, 8.5f, 1e-4);
}
