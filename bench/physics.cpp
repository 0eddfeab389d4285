// Physics step cost, the anchor scene: a scene like a run's (a 15-body jointed chain on a
// ground, 50 moving kinematic boxes, 50 moving kinematic triggers, steps of 1/60 s) stepped
// through our physics world, beside the same scene on Bullet directly. The program prints the
// layer's ratio to Bullet alone against its target.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/physics/character_joint.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/testing/test_engine.h"
#include "ratio_report.h"

namespace {

using namespace platform;

// Builds one scene twice, through the platform layer and on Bullet directly, from the same
// constants and the same MoverPosition path, so that the two step times can be compared. Each
// benchmark sets its scene up untimed, then moves every box and trigger and advances one step per
// iteration. It records its mean seconds per step under a name, and main has the two figures
// divided once both have run. A change to a size, limit or position in one scene has to be made in
// the other too, or the ratio stops measuring the layer.
constexpr int kLinks = 15;
constexpr float kLink = 0.4f;
constexpr int kMovers = 50;
constexpr float kStep = 1.0f / 60.0f;

// Boxes sweep back and forth through a row of triggers above the chain, as the rocket passes
// obstacles; the triggers sway a little, as obstacles do.
Vector3 MoverPosition(int i, int step, bool trigger) {
    // A full sweep takes about 126 steps (2 pi / 0.05), and the 0.3 offset staggers the movers so
    // that they do not all cross at once.
    float phase = 0.05f * step + 0.3f * i;
    // Movers stand 1.2 apart and are 0.5 wide, so box i can only meet trigger i. They overlap
    // while the box's z is within 0.5 of 0.
    float x = -30.0f + 1.2f * i;
    if (trigger) return {x, 2.0f + 0.1f * std::sin(phase), 0};
    return {x, 2.0f, 3.0f * std::sin(phase)};
}

// Counts the events so the work is not optimised away.
class Counter : public Component {
public:
    void OnAreaEntered(Collider&) override { ++count; }
    void OnAreaLeft(Collider&) override { ++count; }
    void OnImpact(const Collision&) override { ++count; }
    long count = 0;
};

void BM_PhysicsWorldScene(benchmark::State& state) {
    testing::TestEngine engine(kStep);
    Engine& e = engine.engine();
    e.time().fixedDeltaTime = kStep;  // one step a frame
    SceneObject* ground = e.CreateObject("ground");
    // The box is 1 high, so its top lies at y = 0.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    SceneObject* previous = nullptr;
    for (int i = 0; i < kLinks; ++i) {
        SceneObject* o = e.CreateObject("link");
        // Centres fall at x = 0.2, 0.6, 1.0 and so on, so neighbouring links meet end to end. The
        // undersides start at y = 0.2, and the chain drops onto the ground first.
        o->SetPosition({kLink * (i + 0.5f), 0.3f, 0});
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetDirection(0);
        c->SetRadius(0.1f);
        c->SetHeight(kLink);
        o->AddComponent<PhysicsBody>();
        if (previous) {
            auto* j = o->AddComponent<CharacterJoint>();
            // The anchor is the link's left end: for the second link 0.6 - 0.2 = 0.4, which is
            // also the right end of the first.
            j->SetAnchor({-kLink / 2, 0, 0});
            j->SetConnectedBody(previous->GetComponent<PhysicsBody>());
        }
        previous = o;
    }
    std::vector<PhysicsBody*> solids, triggers;
    for (int i = 0; i < kMovers; ++i) {
        // Box first, then trigger, on each pass, so solids[i] and triggers[i] share the index i
        // that MoverPosition expects.
        for (bool trigger : {false, true}) {
            SceneObject* o = e.CreateObject(trigger ? "trigger" : "box");
            o->SetPosition(MoverPosition(i, 0, trigger));
            auto* c = o->AddComponent<BoxCollider>();
            c->SetSize({0.5f, 0.5f, 0.5f});
            c->SetIsTrigger(trigger);
            auto* b = o->AddComponent<PhysicsBody>();
            b->SetIsKinematic(true);
            if (trigger) o->AddComponent<Counter>();
            (trigger ? triggers : solids).push_back(b);
        }
    }
    int step = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Raised before use: the objects were created at step 0, so the first iteration already
        // moves them. It also ends as the divisor for the mean.
        ++step;
        for (int i = 0; i < kMovers; ++i) {
            solids[i]->MovePosition(MoverPosition(i, step, false));
            triggers[i]->MovePosition(MoverPosition(i, step, true));
        }
        engine.Step(1);
    }
    bench::Record("layer", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / step);
    // Read after the figure is recorded, so the hash does not count towards the time per step.
    benchmark::DoNotOptimize(PhysicsWorld::Current().StateHash());
}
BENCHMARK(BM_PhysicsWorldScene)->Unit(benchmark::kMicrosecond);

void BM_BulletDirectScene(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world holds plain pointers to the shapes, objects and joints; the vectors below own them
    // and, being declared later, are destroyed before the world.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    // Bullet takes half extents, so this is the 60 x 1 x 60 ground of the other scene.
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(30, 0.5f, 30)));
    auto ground = std::make_unique<btCollisionObject>();
    ground->setCollisionShape(shapes.back().get());
    ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(ground.get());
    objects.push_back(std::move(ground));

    // Bullet's capsule height leaves out the round caps: 0.2 of cylinder plus two radii of 0.1
    // gives the full link length of 0.4.
    shapes.push_back(std::make_unique<btCapsuleShapeX>(0.1f, kLink - 0.2f));
    btCollisionShape* capsule = shapes.back().get();
    btRigidBody* previous = nullptr;
    for (int i = 0; i < kLinks; ++i) {
        btVector3 inertia;
        capsule->calculateLocalInertia(1, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, capsule, inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setSleepingThresholds(0.1f, 0.1f);  // as the physics world sets them
        body->setFriction(0.6f);
        // Bullet scales velocity by (1 - damping) to the power of the time step, so this value
        // gives a decay of exp(-0.05 t), whatever the step length.
        body->setDamping(0, 1 - std::exp(-0.05f));
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kLink * (i + 0.5f), 0.3f, 0)));
        world.addRigidBody(body.get());
        if (previous) {
            // The frames sit at this link's left end and the previous link's right end, which
            // coincide at the start, so the joint begins without any error to correct.
            btTransform inA(btQuaternion::getIdentity(), btVector3(-kLink / 2, 0, 0));
            btTransform inB(btQuaternion::getIdentity(), btVector3(kLink / 2, 0, 0));
            auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(*body, *previous, inA, inB, RO_XYZ);
            // Equal lower and upper limits lock an axis, so the ends stay together and only the
            // angles, given in radians, can move within their ranges.
            joint->setLinearLowerLimit(btVector3(0, 0, 0));
            joint->setLinearUpperLimit(btVector3(0, 0, 0));
            joint->setAngularLowerLimit(btVector3(-0.35f, -0.7f, -0.7f));
            joint->setAngularUpperLimit(btVector3(1.2f, 0.7f, 0.7f));
            // The true turns off collisions between the two joined links, whose capsule tips touch
            // at the joint.
            world.addConstraint(joint.get(), true);
            joints.push_back(std::move(joint));
        }
        previous = body.get();
        objects.push_back(std::move(body));
    }
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.25f, 0.25f, 0.25f)));
    btCollisionShape* box = shapes.back().get();
    std::vector<btRigidBody*> solids, triggers;
    for (int i = 0; i < kMovers; ++i) {
        for (bool trigger : {false, true}) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, box);
            auto body = std::make_unique<btRigidBody>(info);
            int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
            if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            // This replaces the static flag that a mass of 0 sets. It has to come before
            // addRigidBody, which picks the default collision filter from these flags.
            body->setCollisionFlags(flags);
            // Keeps the movers from going to sleep, since they are driven by hand on every step.
            body->setActivationState(DISABLE_DEACTIVATION);
            Vector3 p = MoverPosition(i, 0, trigger);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Kinematic triggers must meet kinematic boxes, which Bullet's default filter forbids.
            if (trigger) world.addRigidBody(body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            else world.addRigidBody(body.get());
            (trigger ? triggers : solids).push_back(body.get());
            // Moving the unique_ptr leaves the body where it is, so the raw pointers in solids and
            // triggers stay valid.
            objects.push_back(std::move(body));
        }
    }
    int step = 0;
    long contacts = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < kMovers; ++i) {
            Vector3 s = MoverPosition(i, step, false), t = MoverPosition(i, step, true);
            solids[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(s.x, s.y, s.z)));
            triggers[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(t.x, t.y, t.z)));
        }
        // With 0 substeps allowed, Bullet advances by exactly the time passed in, which gives one
        // step per iteration as in the layer's scene.
        world.stepSimulation(kStep, 0, kStep);
        // Reading the contacts is part of the timed loop, as the event callbacks are in the other
        // scene.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            contacts += dispatcher.getManifoldByIndexInternal(m)->getNumContacts();
        }
    }
    bench::Record("bullet", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / step);
    benchmark::DoNotOptimize(contacts);
    // Joints go before the bodies they refer to, and everything leaves the world before the
    // vectors free it.
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& o : objects) world.removeCollisionObject(o.get());
}
BENCHMARK(BM_BulletDirectScene)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The ratio is layer over Bullet: 55 us against 50 us is 1.10 and meets the target, 65 us is
    // 1.30 and misses it. If a filter leaves out either benchmark, the line says it was not
    // measured.
    return bench::RunAndReport(argc, argv, {{"anchor scene, physics layer over Bullet alone", "layer", "bullet", 1.2}});
}
