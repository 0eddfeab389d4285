/*
 * Tests particle emission, ageing, movement and removal, mostly on a fixture whose engine steps
 * 0.1 s at a time, so counts follow from rate, lifetime and number of steps. Particles enter a
 * system by playing, by Emit or by SetParticles, and leave by expiring, clearing or being
 * overwritten. Several tests hand in a prepared buffer, take one step and compare the survivors
 * with values computed in the test. The later tests compare separate runs or systems with each
 * other, which requires the random draws to repeat.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/render/particle_system.h"
#include "platform/testing/test_engine.h"

using platform::ParticleSystem;
using platform::ParticleSystemStopBehavior;
using platform::Vector3;
using platform::testing::TestEngine;

namespace {

struct ParticleFixture : ::testing::Test {
    TestEngine t{0.1};  // ten frames a second
    ParticleSystem* ps = nullptr;
    void SetUp() override {
        // AddComponent already starts the system, so the settings below come too late to prevent
        // that. Clearing at the end gives every test an empty, stopped system, and the counts
        // depend on this.
        ps = t->CreateObject("Fx")->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->main.startLifetime = 2.0f;
        ps->emission.rateOverTime = 10.0f;
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);  // it played on awake
    }
};

TEST_F(ParticleFixture, EmitsAtItsRateWhilePlaying) {
    ps->Stop();
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    t.Step(10);  // one second at 10 per second
    EXPECT_EQ(ps->particleCount(), 10);
    t.Step(15);  // lifetime 2 s: emission and death balance at 20
    EXPECT_EQ(ps->particleCount(), 20);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    t.Step(5);
    // Of the 20 alive at the stop, the oldest five reach 2 s within these five steps. The system
    // does not count as stopped until the last particle has died, which the next 20 steps bring
    // about.
    EXPECT_EQ(ps->particleCount(), 15);  // the live ones keep ageing
    EXPECT_FALSE(ps->isStopped());
    t.Step(20);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleFixture, EmitAndClearWorkWithoutPlaying) {
    ps->main.maxParticles = 5;
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_FALSE(ps->isPlaying());
    // Three are alive and the limit is 5, so two of these ten are made and the rest dropped.
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(2);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, NonLoopingSystemEndsAfterItsDurationAndItsParticles) {
    ps->main.loop = false;
    ps->main.duration = 1;
    ps->main.startLifetime = 0.5f;
    ps->emission.bursts.push_back({0, 7});
    ps->Play();
    t.Step(1);
    // The burst at time 0 gives 7, and 10 per second over 0.1 s gives 1.
    EXPECT_EQ(ps->particleCount(), 8);  // the burst and one from the rate
    t.Step(9);
    // Ten steps reach the 1 s duration, which ends emission. Particles live 0.5 s, so the latest
    // ones need up to five more steps to go, and until then the system still reports that it is
    // playing.
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // particles still alive
    t.Step(5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleFixture, PauseFreezesAndPlayResumes) {
    ps->Play();
    t.Step(5);
    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    // Five seconds is well past the 2 s lifetime, so the unchanged count shows that a pause stops
    // ageing as well as emission. After resuming, five more join and none has yet expired.
    t.Step(50);
    EXPECT_EQ(ps->particleCount(), 5);
    ps->Play();
    t.Step(5);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleFixture, ParticlesMoveByStartSpeedAndVelocityOverLifetime) {
    ps->shape.enabled = false;  // straight along +z
    ps->main.startSpeed = 2.0f;
    ps->velocityOverLifetime.enabled = true;
    ps->velocityOverLifetime.x = 1.0f;
    ps->Emit(1);
    // The system was never played: particles made by Emit are moved and aged all the same. One
    // second at speed 2 along z plus 1 along x ends at x = 1, z = 2.
    t.Step(10);
    ASSERT_EQ(ps->particleCount(), 1);
    Vector3 p = ps->particles()[0].position;
    EXPECT_NEAR(p.x, 1, 1e-4f);
    EXPECT_NEAR(p.z, 2, 1e-4f);
}

TEST_F(ParticleFixture, LiveParticlesCanBeReadAndWrittenBack) {
    ps->Emit(4);
    std::vector<platform::Particle> buffer;
    ASSERT_EQ(ps->GetParticles(buffer), 4);
    for (auto& p : buffer) p.velocity = Vector3(0, 10, 0);
    ps->SetParticles(buffer, 99);  // clamped to the buffer
    EXPECT_EQ(ps->particleCount(), 4);
    EXPECT_EQ(ps->particles()[3].velocity, Vector3(0, 10, 0));
    ps->SetParticles(buffer, 2);
    EXPECT_EQ(ps->particleCount(), 2);
    // A negative count is taken as none and empties the system.
    ps->SetParticles(buffer, -1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleFixture, ExpiredParticlesLeaveTheRestInOrderAndEachMovedOnce) {
    // Lifetimes alternate long and short, so dying particles sit between, first and last.
    const float lifetimes[] = {0.05f, 1, 0.05f, 0.05f, 1, 1, 0.05f};
    std::vector<platform::Particle> buffer;
    for (int i = 0; i < 7; ++i) {
        platform::Particle p;
        p.startLifetime = lifetimes[i];
        // The speed doubles as a label, telling below which input a survivor came from.
        p.velocity = Vector3(static_cast<float>(i), 0, 0);
        buffer.push_back(p);
    }
    ps->SetParticles(buffer, 7);
    // One step of 0.1 s outlives the 0.05 s lifetimes and leaves the 1 s ones, at indices 1, 4 and
    // 5.
    t.Step(1);
    ASSERT_EQ(ps->particleCount(), 3);
    const int survivors[] = {1, 4, 5};
    for (int k = 0; k < 3; ++k) {
        const platform::Particle& p = ps->particles()[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.velocity.x, static_cast<float>(survivors[k]));
        // A particle carried into a freed place could be moved twice in the same step or not at
        // all. Index 4 must stand at 0.4; a second move would put it at 0.8.
        EXPECT_FLOAT_EQ(p.position.x, 0.1f * static_cast<float>(survivors[k]));
        EXPECT_FLOAT_EQ(p.age, 0.1f);
    }
}

// The step against the per-particle formula, bit for bit: the fall lowers velocity.y, then
// the position moves by (velocity [+ extra] [* speed]) * dt; the expired ones leave.

// Survivors moved down over expired ones carry every field of their own, in each motion mode.
TEST_F(ParticleFixture, SurvivorsMovedDownKeepTheirSizeColourAndRandom) {
    const bool overLifetime[] = {false, true};
    for (bool extra : overLifetime) {
        SCOPED_TRACE(extra ? "extra velocity" : "plain");
        ps->velocityOverLifetime.enabled = extra;
        std::vector<platform::Particle> in;
        for (int i = 0; i < 9; ++i) {
            platform::Particle p;
            const float f = static_cast<float>(i);
            p.startLifetime = i % 3 == 0 ? 0.05f : 5;  // the first, fourth and seventh expire
            p.startSize = 1 + f;
            p.startColor = platform::Color(0.1f * f, 0.2f, 1 - 0.1f * f, 0.5f + 0.05f * f);
            p.random = 0.1f * f;
            in.push_back(p);
        }
        // SetParticles replaces whatever the previous pass left, so both motion modes start from
        // the same nine. Of these, indices 0, 3 and 6 expire, which makes every survivor shift
        // down to a lower place.
        ps->SetParticles(in, 9);
        t.Step(1);
        const int survivors[] = {1, 2, 4, 5, 7, 8};
        ASSERT_EQ(ps->particleCount(), 6);
        for (int k = 0; k < 6; ++k) {
            const platform::Particle& got = ps->particles()[static_cast<std::size_t>(k)];
            // Size, colour and random differ from one input to the next, so a field left behind in
            // the move shows up as a neighbour's value.
            const platform::Particle& want = in[static_cast<std::size_t>(survivors[k])];
            EXPECT_EQ(got.startLifetime, want.startLifetime) << k;
            EXPECT_EQ(got.startSize, want.startSize) << k;
            EXPECT_EQ(got.startColor, want.startColor) << k;
            EXPECT_EQ(got.random, want.random) << k;
        }
    }
}
// Which particles a step keeps for patterns of expiring ones ('x' dies this step, 'o' lives):
// runs of either kind at either end, none left, and a lifetime that is not a number (kept).
TEST_F(ParticleFixture, AStepKeepsExactlyTheLiveOnesInOrder) {
    const char* patterns[] = {"xxxx", "xxoo", "ooxx", "oxxoxo", "xoxoxox", "o", "x", "oooo", "xonx"};
    for (const char* pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::vector<platform::Particle> in;
        std::vector<float> want;
        for (int i = 0; pattern[i]; ++i) {
            platform::Particle p;
            // Ageing tests whether age has reached the lifetime. That comparison is false for a
            // lifetime that is not a number, so 'n' belongs with the survivors: "xonx" keeps 1 and
            // 2.
            p.startLifetime = pattern[i] == 'x' ? 0.05f : pattern[i] == 'n' ? std::nanf("") : 5;
            // The random field carries the input position, so the lists compare identity and order
            // together.
            p.random = static_cast<float>(i);
            if (pattern[i] != 'x') want.push_back(p.random);
            in.push_back(p);
        }
        ps->SetParticles(in, static_cast<int>(in.size()));
        t.Step(1);
        std::vector<float> got;
        for (const platform::Particle& p : ps->particles()) got.push_back(p.random);
        EXPECT_EQ(got, want);
    }
}

TEST_F(ParticleFixture, AStepMatchesThePlainFormulaBitForBit) {
    struct Case {
        const char* name;
        bool overLifetime;
        platform::MinMaxCurve speed;
    };
    const Case cases[] = {
        {"gravity only", false, 1.0f},
        {"extra velocity, constant speed", true, 0.75f},
        {"extra velocity, speed curve", true, platform::MinMaxCurve()},
    };
    // Comparing bit patterns tells -0.0 from 0.0 and catches a difference in the last digit, both
    // of which an ordinary float comparison or a tolerance could let through.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->main.gravityModifier = 0.3f;
        ps->velocityOverLifetime.enabled = c.overLifetime;
        ps->velocityOverLifetime.x = 0.5f;
        ps->velocityOverLifetime.y = -1.25f;
        ps->velocityOverLifetime.speedModifier = c.speed;
        // A speed of constant 0 in the table stands for the curve case, and the curve is put in
        // here. The other cases keep their constant. The factor then varies with each particle's
        // age relative to its lifetime.
        if (c.speed.mode == platform::ParticleSystemCurveMode::Constant && c.speed.constant == 0) {
            ps->velocityOverLifetime.speedModifier.mode = platform::ParticleSystemCurveMode::Curve;
            ps->velocityOverLifetime.speedModifier.curve = platform::AnimationCurve::Linear(0, 2, 1, 0.5f);
        }
        std::vector<platform::Particle> in;
        for (int i = 0; i < 23; ++i) {
            platform::Particle p;
            const float f = static_cast<float>(i);
            // The negative zeros, here and in every third velocity, have a sign that bit
            // comparison can see if the step loses it.
            p.position = Vector3(0.37f * f - 3, -0.0f, 1e3f / (f + 1));
            p.velocity = Vector3(i % 3 == 0 ? -0.0f : 1.7f * f, 3.1f - 0.9f * f, 0.013f * f * f);
            p.age = 0.11f * f;
            // An expiring particle has 0.05 s left and the step takes 0.1 s. That removes indices
            // 1, 5, 9, 13, 17 and 21, so 17 of the 23 remain; the oldest of those reaches about
            // 2.5 s, short of its 4 s.
            p.startLifetime = i % 4 == 1 ? p.age + 0.05f : 4;  // every fourth one expires
            p.random = 0.04f * f;
            in.push_back(p);
        }
        ps->SetParticles(in, static_cast<int>(in.size()));
        const float dt = 0.1f;
        t.Step(1);
        const float fall = 0.3f * 9.81f * dt;
        std::vector<platform::Particle> want;
        // Each particle is copied, so the input stays as it was. The order of work matters: age
        // first, then the expiry test on the new age, then gravity, and the move last with the
        // velocity already lowered.
        for (platform::Particle p : in) {
            p.age = p.age + dt;
            if (p.age >= p.startLifetime) continue;
            p.velocity.y -= fall;
            if (!c.overLifetime) {
                p.position += p.velocity * dt;
            } else {
                const float factor = ps->velocityOverLifetime.speedModifier.Evaluate(p.age / p.startLifetime, p.random);
                // The grouping of these operations is part of what is tested, since float sums and
                // products taken in another order can round differently. The extra velocity
                // affects the move but is not stored, so the expected velocity holds just the
                // fall.
                p.position += (p.velocity + Vector3(0.5f, -1.25f, 0)) * factor * dt;
            }
            want.push_back(p);
        }
        ASSERT_EQ(ps->particleCount(), static_cast<int>(want.size()));
        for (std::size_t i = 0; i < want.size(); ++i) {
            const platform::Particle& got = ps->particles()[i];
            const float g[] = {got.position.x, got.position.y, got.position.z, got.velocity.x,
                               got.velocity.y, got.velocity.z, got.age, got.startLifetime, got.random};
            const platform::Particle& w = want[i];
            const float e[] = {w.position.x, w.position.y, w.position.z, w.velocity.x,
                               w.velocity.y, w.velocity.z, w.age, w.startLifetime, w.random};
            // k follows the order of the arrays above: 0 to 2 position, 3 to 5 velocity, then age,
            // lifetime and random.
            for (int k = 0; k < 9; ++k) EXPECT_EQ(bits(g[k]), bits(e[k])) << "particle " << i << " field " << k;
        }
    }
}

TEST_F(ParticleFixture, PlayWithChildrenStartsChildSystems) {
    auto* child = t->CreateObject("Sparks", &ps->sceneObject())->AddComponent<ParticleSystem>();
    child->main.playOnAwake = false;
    ps->Play();
    EXPECT_TRUE(child->isPlaying());
    // Passing false stops the parent alone. The plain call after it reaches the child even though
    // the parent has already stopped.
    ps->Stop(false);
    EXPECT_TRUE(child->isPlaying());
    ps->Stop();
    EXPECT_FALSE(child->isPlaying());
}

TEST(ParticleSystem, SameSeedGivesTheSameParticles) {
    auto run = [] {
        TestEngine t;
        auto* ps = t->CreateObject("Fx")->AddComponent<ParticleSystem>();
        // Start speed is drawn between 1 and 5, so equal velocities mean equal draws. Each run has
        // its own engine, and one simulated second yields ten particles.
        ps->main.startSpeed = platform::MinMaxCurve(1, 5);
        ps->Simulate(1);
        std::vector<Vector3> out;
        for (auto& p : ps->particles()) out.push_back(p.velocity);
        return out;
    };
    auto a = run(), b = run();
    ASSERT_EQ(a.size(), 10u);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]);
}

TEST(ParticleSystem, ASystemTakingALeftBufferKeepsItsParticles) {
    // Large buffers outlive their systems; a later system's growth may take one while it holds
    // particles. Each pass leaves buffers for the next, so the second may take the first's.
    auto run = [] {
        TestEngine t;
        auto make = [&](const char* name) {
            auto* ps = t->CreateObject(name)->AddComponent<ParticleSystem>();
            // The limit has to exceed 600, or the large system's emission would be cut short.
            ps->main.maxParticles = 1000;
            ps->main.startSpeed = platform::MinMaxCurve(1, 5);
            return ps;
        };
        ParticleSystem* small = make("Small");
        small->Emit(10);
        ParticleSystem* large = make("Large");
        large->Emit(600);
        t->Destroy(&small->sceneObject());
        t->Destroy(&large->sceneObject());
        ParticleSystem* ps = make("Fx");
        ps->Emit(10);
        // Ten particles are already held when this call makes the storage grow, which is the
        // moment a left buffer may be taken. The ten must come through unchanged.
        ps->Emit(200);
        std::vector<Vector3> out;
        for (auto& p : ps->particles()) {
            out.push_back(p.position);
            out.push_back(p.velocity);
        }
        return out;
    };
    // The runs happen from left to right, so the later ones start with whatever buffers the
    // earlier ones left. Each returns 210 particles with two vectors apiece, 420 entries in all.
    auto a = run(), b = run(), c = run();
    ASSERT_EQ(a.size(), 420u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
}

}  // namespace

// Particles emitted together take the emitter's world transform worked out once; they must
// match, bit for bit, particles emitted one at a time (each through the object's transform),
// for chains of parents shallow and deep.
TEST(ParticleSystem, ParticlesEmittedTogetherMatchOnesEmittedAloneBitForBit) {
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    for (int depth : {1, 3, 9}) {
        SCOPED_TRACE(depth);
        TestEngine t;
        auto make = [&](const char* name) {
            platform::SceneObject* parent = nullptr;
            // Depth counts the emitter itself: 1 has no parent, 3 has two and 9 has eight.
            // Starting at 1 also keeps the division by f below away from zero.
            for (int i = 1; i < depth; ++i) {
                const float f = static_cast<float>(i);
                parent = t->CreateObject("Level", parent);
                parent->SetLocalPosition(Vector3(0.3f * f, -1.7f, 2.1f / f));
                parent->SetLocalRotation(platform::Quaternion::Euler(17 * f, -41 + f, 63 * f));
                parent->SetLocalScale(Vector3(1.1f, 0.9f + 0.05f * f, 1.3f));
            }
            platform::SceneObject* o = t->CreateObject(name, parent);
            o->SetLocalPosition(Vector3(-0.4f, 5, 0.25f));
            o->SetLocalRotation(platform::Quaternion::Euler(90, 10, -33));
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->main.playOnAwake = false;
            // In world space the emitted position and velocity pass through the whole chain of
            // parents, which is where the two ways of emitting could round differently.
            ps->main.simulationSpace = platform::ParticleSystemSimulationSpace::World;
            ps->main.startSpeed = platform::MinMaxCurve(6, 9);
            ps->shape.radius = 0.25f;
            ps->shape.angle = 8;
            ps->Play();
            return ps;
        };
        ParticleSystem* together = make("Together");
        ParticleSystem* alone = make("Alone");
        together->Emit(7);
        // Both systems must make the same random draws in the same order, whether in one call of
        // seven or seven calls of one. No step is run, so nothing has moved or aged when they are
        // compared.
        for (int i = 0; i < 7; ++i) alone->Emit(1);
        ASSERT_EQ(together->particleCount(), 7);
        ASSERT_EQ(alone->particleCount(), 7);
        for (std::size_t i = 0; i < 7; ++i) {
            const platform::Particle& a = together->particles()[i];
            const platform::Particle& b = alone->particles()[i];
            const float g[] = {a.position.x, a.position.y, a.position.z, a.velocity.x, a.velocity.y, a.velocity.z};
            const float e[] = {b.position.x, b.position.y, b.position.z, b.velocity.x, b.velocity.y, b.velocity.z};
            for (int k = 0; k < 6; ++k) EXPECT_EQ(bits(g[k]), bits(e[k])) << "particle " << i << " field " << k;
        }
    }
}
