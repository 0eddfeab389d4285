// Whole headless runs: the scene "Main" played run after run (launch pad, flight, crash, the
// ragdoll's highest point, the booking) with a pilot that swings from side to side, logic and
// physics but no drawing; reported as simulated frames per second, and as the ratio of the whole
// frame's time to the time spent inside Bullet's stepSimulation in the same runs. Beside it, the
// same bodies (a kinematic rocket capsule climbing and a seven-body jointed pilot) stepped on
// Bullet alone.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/persist.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/scenes/scene_manager.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "run/game_components.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "screens/game_screens.h"
#include "ratio_report.h"

namespace {

void BM_HeadlessRuns(benchmark::State& state) {
    platform::testing::TestEngine t(1.0 / 60.0);
    t->time().fixedDeltaTime = 1.0 / 60.0;
    platform::WorkerPool pool(1);
    Persist::UseWorkerPool(&pool);
    GameData::ResetForTests();
    RegisterGameComponents();
    if (!platform::SceneManager::Current().LoadScene("Main")) {
        state.SkipWithError("the scene Main cannot be loaded");
        return;
    }
    t.Step(2);
    GameManager* manager = GameManager::instance.get();
    if (!manager) {
        state.SkipWithError("no game manager");
        return;
    }
    auto& input = platform::Input::service();
    std::int64_t frames = 0;
    int runs = 0;
    bool inRun = false;
    bool touching = false;
    int booked = 0;
    auto& physics = platform::PhysicsWorld::Current();
    const double simulatedBefore = physics.simulationSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!inRun) {
            GameOverScreen* card = GameOverScreen::instance.get();
            if (!card || !card->timerStarted || card->open) {
                booked = manager->runsBooked;
                manager->RestartGame();
                inRun = true;
            }
        } else if (manager->runsBooked > booked) {
            inRun = false;
            runs++;
        } else if ((frames % 90) == 0) {
            if (touching) input.Feed(platform::InputEvent::TouchEnded(0));
            touching = true;
            const float x = (frames / 90) % 2 ? 900.0f : 100.0f;
            input.Feed(platform::InputEvent::TouchBegan(0, {x, 500}));
        }
        t.Step(1);
        frames++;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["runs"] = runs;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench::Record("frames", elapsed);
    bench::Record("stepSimulation", physics.simulationSeconds() - simulatedBefore);
    Persist::FinishPendingWrites();
    pool.WaitForIdle();
    Persist::UseWorkerPool(nullptr);
    GameData::ResetForTests();
}
BENCHMARK(BM_HeadlessRuns)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same bodies on Bullet alone.
void BM_RunBodiesOnBulletAlone(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    auto add = [&](btCollisionShape* shape, float mass, const btVector3& at) {
        shapes.emplace_back(shape);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        motions.emplace_back(new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), at)));
        bodies.emplace_back(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, motions.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    };
    btRigidBody* rocket = add(new btCapsuleShape(0.5f, 2.0f), 0, {0, 1.5f, 0});
    rocket->setCollisionFlags(rocket->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    rocket->setActivationState(DISABLE_DEACTIVATION);
    btRigidBody* pelvis = add(new btBoxShape({0.17f, 0.1f, 0.1f}), 3, {2, 3, 0});
    btRigidBody* spine = add(new btBoxShape({0.18f, 0.15f, 0.1f}), 3, {2, 3.25f, 0});
    btRigidBody* head = add(new btSphereShape(0.15f), 1.5f, {2, 3.57f, 0});
    struct Limb {
        btRigidBody* parent;
        btVector3 at;
    };
    std::vector<std::pair<btRigidBody*, btRigidBody*>> pairs{{pelvis, spine}, {spine, head}};
    for (Limb l : {Limb{spine, {1.72f, 3.35f, 0}}, Limb{spine, {2.28f, 3.35f, 0}}, Limb{pelvis, {1.9f, 2.7f, 0}},
                   Limb{pelvis, {2.1f, 2.7f, 0}}}) {
        pairs.emplace_back(l.parent, add(new btBoxShape({0.1f, 0.2f, 0.06f}), 1, l.at));
    }
    for (auto [a, b] : pairs) {
        btTransform fa = a->getWorldTransform().inverse() * b->getWorldTransform();
        btTransform fb = btTransform::getIdentity();
        auto* joint = new btConeTwistConstraint(*a, *b, fa, fb);
        joint->setLimit(0.7f, 0.7f, 0.5f);
        joints.emplace_back(joint);
        world.addConstraint(joint, true);
    }
    float y = 1.5f;
    for (auto _ : state) {
        y += 25.0f / 60.0f;
        btTransform to(btQuaternion::getIdentity(), {0, y, 0});
        rocket->getMotionState()->setWorldTransform(to);
        world.stepSimulation(1.0f / 60.0f, 0);
        benchmark::DoNotOptimize(head->getWorldTransform().getOrigin().y());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_RunBodiesOnBulletAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunAndReport(argc, argv,
                               {{"headless runs, the whole frame over Bullet's stepSimulation", "frames", "stepSimulation", 1.5}});
}
