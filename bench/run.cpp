// Whole headless runs: the scene "Main" played run after run (launch pad, flight, crash, the
// ragdoll's highest point, the booking) with a pilot that swings from side to side, logic and
// physics but no drawing; reported as simulated frames per second, and as the ratio of the whole
// frame's time to the time spent inside Bullet's stepSimulation in the same runs. Beside it, the
// same bodies (a kinematic rocket capsule climbing and a seven-body jointed pilot) stepped on
// Bullet alone.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "foundation/persist.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/scenes/scene_manager.h"
#include "platform/sdk/sdk_log.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "run/game_components.h"
#include "run/game_data.h"
#include "run/game_manager.h"
#include "screens/game_screens.h"
#include "ratio_report.h"

namespace {

// Every allocation of the program is counted, so a benchmark can tell how many a stretch made.
std::atomic<std::uint64_t> g_allocations{0};

// The counter only has to add up, with no other data ordered by it, so relaxed increments suffice.
// A request for zero bytes asks malloc for one, because operator new must return a non-null
// pointer even then.
void* Allocate(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // aligned_alloc gets a size rounded up to a multiple of the alignment: 50 bytes at alignment
    // 32 become (50 + 31) / 32 * 32 = 64.
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Replacements of the global operators must stand outside any namespace, so the unnamed one is
// closed before them and reopened after.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow forms report failure by returning null. They call malloc themselves, since Allocate
// would throw out of a noexcept function and end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// Memory from malloc and from aligned_alloc is both released with free, so every delete form has
// the same body. Frees are not counted: the counter tells allocations made, not blocks alive.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

// The heap in use, small blocks and mapped ones.
double HeapBytes() {
    struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// The scene "Main" with a pilot that restarts each run once the end card allows and swings
// from side to side while flying.
class RunDriver {
public:
    // The engine t_ is declared before pool_, so it already exists when the pool starts and
    // outlives it at the end. If loading fails, manager_ stays null and error() is set; flying()
    // and Frame() dereference manager_, so callers check error() first.
    RunDriver() : pool_(1) {
        t_->time().fixedDeltaTime = 1.0 / 60.0;
        Persist::UseWorkerPool(&pool_);
        GameData::ResetForTests();
        RegisterGameComponents();
        if (!platform::SceneManager::Current().LoadScene("Main")) {
            error_ = "the scene Main cannot be loaded";
            return;
        }
        // The manager is looked up only after two frames have run on the loaded scene.
        t_.Step(2);
        manager_ = GameManager::instance.get();
        if (!manager_) error_ = "no game manager";
    }
    // Members are destroyed after this body, so Persist must let go of pool_ here. Writes are
    // finished and the worker is idle before the pointer is withdrawn; otherwise Persist would be
    // left pointing at a destroyed pool.
    ~RunDriver() {
        Persist::FinishPendingWrites();
        pool_.WaitForIdle();
        Persist::UseWorkerPool(nullptr);
        GameData::ResetForTests();
    }
    RunDriver(const RunDriver&) = delete;
    RunDriver& operator=(const RunDriver&) = delete;

    const char* error() const { return error_; }
    bool flying() const { return manager_->gamePlaying; }

    // One frame of the pilot; answers whether a run was booked in it.
    bool Frame() {
        // inRun_ switches between waiting for a restart and flying until the booking. The checks
        // come before the step, so a run booked during one call's step is reported by the next
        // call.
        bool booked = false;
        if (!inRun_) {
            GameOverScreen* card = GameOverScreen::instance.get();
            // Only a card whose timer has started but which is not yet open holds the restart
            // back; with no card at all, as before the first run, the run starts at once.
            if (!card || !card->timerStarted || card->open) {
                // The count is noted before the restart, so that any later rise belongs to this
                // run.
                booked_ = manager_->runsBooked;
                manager_->RestartGame();
                inRun_ = true;
            }
        } else if (manager_->runsBooked > booked_) {
            inRun_ = false;
            // Every 90 frames, 1.5 simulated seconds, the finger changes sides: frame 90 gives 90
            // / 90 = 1, odd, so x = 900; frame 180 gives x = 100. frames_ runs on across runs, so
            // the first swing of a run may come up to 89 frames late.
            booked = true;
        } else if ((frames_ % 90) == 0) {
            auto& input = platform::Input::service();
            // The same touch id 0 is used each time, so the earlier touch is ended before the next
            // begins. Only the very first swing has none to end.
            if (touching_) input.Feed(platform::InputEvent::TouchEnded(0));
            touching_ = true;
            const float x = (frames_ / 90) % 2 ? 900.0f : 100.0f;
            input.Feed(platform::InputEvent::TouchBegan(0, {x, 500}));
        }
        t_.Step(1);
        frames_++;
        return booked;
    }

private:
    platform::testing::TestEngine t_{1.0 / 60.0};
    platform::WorkerPool pool_;
    GameManager* manager_ = nullptr;
    const char* error_ = nullptr;
    std::int64_t frames_ = 0;
    int booked_ = 0;
    bool inRun_ = false;
    bool touching_ = false;
};

void BM_HeadlessRuns(benchmark::State& state) {
    RunDriver driver;
    if (driver.error()) {
        state.SkipWithError(driver.error());
        return;
    }
    std::int64_t frames = 0, flightFrames = 0;
    std::uint64_t flightAllocations = 0;
    int runs = 0;
    // simulationSeconds() is read before and after the loop and subtracted, which leaves out the
    // steps made while the driver was being set up.
    auto& physics = platform::PhysicsWorld::Current();
    const double simulatedBefore = physics.simulationSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const bool flyingBefore = driver.flying();
        const std::uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
        if (driver.Frame()) runs++;
        // A frame counts as flight only if the game was playing both before and after it, so the
        // frames in which a run starts or ends are left out. The counter covers the whole program,
        // so allocations of the worker thread in that span are included.
        if (flyingBefore && driver.flying()) {
            flightFrames++;
            flightAllocations += g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
        }
        frames++;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["runs"] = runs;
    // Wall time of the whole loop, measured by hand so that it covers the same frames as the
    // physics time. Both are recorded as totals, and their ratio does not depend on the number of
    // frames.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench::Record("frames", elapsed);
    bench::Record("stepSimulation", physics.simulationSeconds() - simulatedBefore);
    // A short trial may contain no flight frame; then nothing is recorded and nothing is divided
    // by zero.
    if (flightFrames > 0) {
        bench::Record("allocations per frame in flight",
                      static_cast<double>(flightAllocations) / static_cast<double>(flightFrames));
    }
}
BENCHMARK(BM_HeadlessRuns)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The heap after the first run against the heap after 1,000 (the SDK log emptied at each).
void BM_MemoryOver1000Runs(benchmark::State& state) {
    for (auto _ : state) {
        RunDriver driver;
        if (driver.error()) {
            state.SkipWithError(driver.error());
            return;
        }
        int runs = 0;
        double afterFirst = 0;
        for (std::int64_t frames = 0; runs < 1000; ++frames) {
            // The limit allows 10,000 frames per run on average, so a game that no longer books
            // runs ends with an error instead of looping forever.
            if (frames > 10'000'000) {
                state.SkipWithError("the runs stopped being booked");
                return;
            }
            if (!driver.Frame()) continue;
            // The SDK stand-ins keep their newest calls in a bounded ring by design; emptied at
            // each run, it leaves the rest of the heap to be measured.
            platform::sdk::SdkLog::Clear();
            // The baseline is taken after the first run, so what that run sets up once is not
            // counted as growth; the figure covers the 999 runs after it.
            if (++runs == 1) afterFirst = HeapBytes();
        }
        const double growth = HeapBytes() - afterFirst;
        state.counters["growth_KiB"] = growth / 1024.0;
        bench::Record("heap growth over 1,000 runs (KiB)", growth / 1024.0);
    }
}
// One iteration is already the full thousand runs, so the count is fixed at one.
BENCHMARK(BM_MemoryOver1000Runs)->Unit(benchmark::kSecond)->Iterations(1);

// The same bodies on Bullet alone.
void BM_RunBodiesOnBulletAlone(benchmark::State& state) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});

    // Bullet does not own these objects. Destruction goes in reverse order, joints, bodies, motion
    // states, shapes, so each goes before the things it points to.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    // Takes ownership of the shape. A mass of 0 keeps the inertia at zero, which Bullet treats as
    // a body that forces do not move.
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
    // A kinematic body is moved by its motion state. Deactivation is disabled so that Bullet goes
    // on reading that state in every step.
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
    // The joint sits at the centre of b: with no rotation, fa is just the offset between the two,
    // (0, 0.25, 0) from pelvis to spine. The joints therefore start without any error to correct.
    // Two pairs and four limbs make six joints for seven bodies.
    for (auto [a, b] : pairs) {
        btTransform fa = a->getWorldTransform().inverse() * b->getWorldTransform();
        btTransform fb = btTransform::getIdentity();
        auto* joint = new btConeTwistConstraint(*a, *b, fa, fb);
        // Both swings are limited to 0.7 rad (about 40 degrees) and the twist to 0.5 rad (about
        // 29).
        joint->setLimit(0.7f, 0.7f, 0.5f);
        joints.emplace_back(joint);
        // The flag turns off collisions between the linked bodies, some of which touch from the
        // start: the pelvis's top and the spine's bottom are both at y = 3.1.
        world.addConstraint(joint, true);
    }
    float y = 1.5f;
    for (auto _ : state) {
        // The rocket climbs 25 units a second, about 0.417 a frame. The new place goes to the
        // motion state, from which Bullet takes a kinematic body's position and velocity.
        y += 25.0f / 60.0f;
        btTransform to(btQuaternion::getIdentity(), {0, y, 0});
        rocket->getMotionState()->setWorldTransform(to);
        // With 0 as the maximum of substeps, Bullet makes one step of exactly the time given,
        // without accumulating or interpolating.
        world.stepSimulation(1.0f / 60.0f, 0);
        benchmark::DoNotOptimize(head->getWorldTransform().getOrigin().y());
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Joints leave the world before the bodies they link, and both before the vectors destroy
    // them, as the world outlives the vectors.
    for (auto& j : joints) world.removeConstraint(j.get());
    for (auto& b : bodies) world.removeRigidBody(b.get());
}
BENCHMARK(BM_RunBodiesOnBulletAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

// The names listed here are the strings passed to bench::Record above, so a renamed figure has to
// change in both places.
int main(int argc, char** argv) {
    return bench::RunAndReport(argc, argv,
                               {{"headless runs, the whole frame over Bullet's stepSimulation", "frames", "stepSimulation", 1.5}},
                               {{"allocations per frame in flight", 0}, {"heap growth over 1,000 runs (KiB)", 100}});
}
