#include "platform/render/particle_system.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/spare_buffers.h"

namespace platform {

namespace {

// Four floats the compiler keeps in one vector register where it can.
using F4 = float __attribute__((vector_size(16)));

// A particle's position with velocity.x after it, and its velocity with the age after it.
static_assert(offsetof(Particle, position) == 0 && offsetof(Particle, velocity) == 12 &&
                  offsetof(Particle, age) == 24 && sizeof(Vector3) == 12,
              "the step reads position, velocity and age four floats at a time");
F4 LoadPosition(const Particle& p) {
    F4 v;
    std::memcpy(&v, reinterpret_cast<const char*>(&p) + offsetof(Particle, position), sizeof v);
    return v;
}
F4 LoadVelocityAge(const Particle& p) {
    F4 v;
    std::memcpy(&v, reinterpret_cast<const char*>(&p) + offsetof(Particle, velocity), sizeof v);
    return v;
}
void StorePosition(Particle& p, const F4& v) {
    std::memcpy(reinterpret_cast<char*>(&p) + offsetof(Particle, position), &v, sizeof v);
}
void StoreVelocityAge(Particle& p, const F4& v) {
    std::memcpy(reinterpret_cast<char*>(&p) + offsetof(Particle, velocity), &v, sizeof v);
}

// The fields of a particle past its velocity and age, which the step leaves as they are.
constexpr std::size_t kKeptFrom = offsetof(Particle, age) + sizeof(float);
static_assert(offsetof(Particle, startLifetime) == kKeptFrom && sizeof(Particle) > kKeptFrom,
              "the step moves the fields after the age as one block");

// Ages and moves every particle in one pass: `advance(p, position, velocityAge)` works out the
// particle's new values. Up to the first that expired they are written in place; past it the
// survivors are written down over the expired ones (so the rest keep their order). Answers the
// end of the survivors.
template <typename Advance>
Particle* AdvanceAndKeep(Particle* q, Particle* const last, Advance&& advance) {
    F4 position, velocityAge;
    for (; q != last; ++q) {
        advance(*q, position, velocityAge);
        if (velocityAge[3] >= q->startLifetime) break;
        // The position's store spills into velocity.x, which the velocity's store writes back.
        StorePosition(*q, position);
        StoreVelocityAge(*q, velocityAge);
    }
    if (q == last) return last;
    Particle* out = q;
    for (++q; q != last; ++q) {
        advance(*q, position, velocityAge);
        if (velocityAge[3] >= q->startLifetime) continue;
        std::memcpy(reinterpret_cast<char*>(out) + kKeptFrom, reinterpret_cast<const char*>(q) + kKeptFrom,
                    sizeof(Particle) - kKeptFrom);
        StorePosition(*out, position);
        StoreVelocityAge(*out, velocityAge);
        ++out;
    }
    return out;
}

}  // namespace

float MinMaxCurve::EvaluateCurves(float t, float lerp) const {
    switch (mode) {
        case ParticleSystemCurveMode::Constant: return constant;
        case ParticleSystemCurveMode::TwoConstants: return Mathf::Lerp(constantMin, constantMax, lerp);
        case ParticleSystemCurveMode::Curve: return curve.Evaluate(t) * curveMultiplier;
        case ParticleSystemCurveMode::TwoCurves:
            return Mathf::Lerp(curve.Evaluate(t), curveMax.Evaluate(t), lerp) * curveMultiplier;
    }
    return constant;
}

namespace {

// A rotation applied as the quaternion product applies it, with the terms that depend on the
// rotation alone worked out once: each row is summed in the product's order, so every result
// has the product's bits.
struct RotationRows {
    float m[9];
    RotationRows() {}  // NOLINT: left for the constructor below to fill before any use
    explicit RotationRows(const Quaternion& q) {
        float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
        float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
        float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
        float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
        m[0] = 1.0f - (yy + zz), m[1] = xy - wz, m[2] = xz + wy;
        m[3] = xy + wz, m[4] = 1.0f - (xx + zz), m[5] = yz - wx;
        m[6] = xz - wy, m[7] = yz + wx, m[8] = 1.0f - (xx + yy);
    }
    Vector3 operator*(const Vector3& v) const {
        return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
                m[6] * v.x + m[7] * v.y + m[8] * v.z};
    }
};

}  // namespace

// The emitter's transform for the particles of one Emit call: the scale, rotation and position
// of the object and each parent up the chain (applied in TransformPoint's order), and the world
// rotation that TransformDirection applies.
struct ParticleSystem::EmitterFrame {
    struct Level {
        Vector3 scale;
        RotationRows rotation;
        Vector3 position;
    };
    static constexpr int kMaxLevels = 6;
    Level levels[kMaxLevels];  // the first `count` are set
    int count = 0;
    RotationRows world;

    // Takes the object's chain; false (and the frame unused) for a chain deeper than it holds.
    bool Take(const SceneObject& o) {
        for (const SceneObject* level = &o; level; level = level->parent()) {
            if (count == kMaxLevels) return false;
            levels[count++] = {level->localScale(), RotationRows(level->localRotation()), level->localPosition()};
        }
        world = RotationRows(o.rotation());
        return true;
    }
    Vector3 Point(Vector3 p) const {
        for (int i = 0; i < count; ++i) {
            const Level& l = levels[i];
            p = Vector3{p.x * l.scale.x, p.y * l.scale.y, p.z * l.scale.z};
            p = l.rotation * p;
            p = p + l.position;
        }
        return p;
    }
    Vector3 Direction(const Vector3& v) const { return world * v; }
};

Color MinMaxGradient::Evaluate(float t, float lerp) const {
    switch (mode) {
        case ParticleSystemGradientMode::Color: return color;
        case ParticleSystemGradientMode::TwoColors: return Color::Lerp(colorMin, colorMax, lerp);
        case ParticleSystemGradientMode::Gradient:
        case ParticleSystemGradientMode::TwoGradients: return gradient.Evaluate(t);
        case ParticleSystemGradientMode::RandomColor: return gradient.Evaluate(lerp);
    }
    return color;
}

template <typename F>
void ParticleSystem::ForSystems(bool withChildren, F&& fn) {
    if (!withChildren || !owner()) {
        fn(*this);
        return;
    }
    // The list's storage is kept for the next call (a nested call makes its own).
    thread_local std::vector<ParticleSystem*> spare;
    std::vector<ParticleSystem*> systems = std::move(spare);
    sceneObject().GetComponentsInChildren<ParticleSystem>(systems, true);
    for (auto* system : systems) fn(*system);
    systems.clear();
    if (systems.capacity() > spare.capacity()) spare = std::move(systems);
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        if (s.paused_) {
            s.paused_ = false;
            s.playing_ = true;
            return;
        }
        if (s.playing_ && s.emitting_) return;
        if (!s.playing_ && !s.emitting_) {
            s.random_.InitState(s.useAutoRandomSeed ? s.autoSeed_++ : s.randomSeed);
        }
        s.playing_ = true;
        s.emitting_ = true;
        s.time_ = 0;
        s.emitAccumulator_ = 0;
        s.burstCycles_.assign(s.emission.bursts.size(), 0);
        s.delay_ = std::max(0.0f, s.main.startDelay.Evaluate(0, s.random_.value()));
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSystems(withChildren, [behavior](ParticleSystem& s) {
        s.playing_ = false;
        s.paused_ = false;
        s.emitting_ = false;
        s.time_ = 0;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) s.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) {
        if (!s.playing_) return;
        s.playing_ = false;
        s.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& s) { s.particles_.clear(); });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    auto alive = [](const ParticleSystem& s) { return s.playing_ || s.paused_ || !s.particles_.empty(); };
    if (!withChildren || !owner()) return alive(*this);
    for (auto* s : sceneObject().GetComponentsInChildren<ParticleSystem>(true)) {
        if (alive(*s)) return true;
    }
    return false;
}

namespace {

// Particle buffers too large for the recycled storage, left by systems that went, for systems
// made later (a scene made again) to take.
SpareBuffers<ParticleSystem::ParticleList>& SpareParticles() {
    static auto* spares = new SpareBuffers<ParticleSystem::ParticleList>(512 * 1024);
    return *spares;
}

bool PastRecycledSizes(std::size_t capacity) { return capacity * sizeof(Particle) > ObjectStorage::kMaxPooled; }

}  // namespace

ParticleSystem::~ParticleSystem() {
    if (PastRecycledSizes(particles_.capacity())) SpareParticles().Keep(particles_);
}

void ParticleSystem::Emit(int count) {
    const int room = main.maxParticles - particleCount();
    const int n = std::min(count, room);
    if (n <= 0) return;
    // Room for a good many at once, so a system settles into its buffer after a few growths.
    const std::size_t need = particles_.size() + static_cast<std::size_t>(n);
    if (need > particles_.capacity()) {
        const std::size_t cap = std::max<std::size_t>(64, 2 * particles_.capacity());
        const std::size_t want = std::max(need, std::min(cap, static_cast<std::size_t>(main.maxParticles)));
        if (PastRecycledSizes(want)) SpareParticles().Fit(particles_, want);  // a spare that holds them all
        if (need > particles_.capacity()) particles_.reserve(want);
    }
    // Particles made together share the emitter's transform, worked out once for them.
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World && owner();
    if (world && n > 1) {
        EmitterFrame frame;
        if (frame.Take(sceneObject())) {
            for (int i = 0; i < n; ++i) EmitOne(&frame);
            return;
        }
    }
    for (int i = 0; i < n; ++i) EmitOne(nullptr);
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out.assign(particles_.begin(), particles_.end());
    return particleCount();
}

void ParticleSystem::SetParticles(const std::vector<Particle>& in, int count) {
    int n = std::clamp(count, 0, std::min(static_cast<int>(in.size()), std::max(main.maxParticles, 0)));
    particles_.assign(in.begin(), in.begin() + n);
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    ForSystems(withChildren, [seconds, restart](ParticleSystem& s) {
        if (restart) {
            s.Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
            s.Play(false);
        }
        // Fixed sub-steps keep a long simulation as exact as the frames it stands for.
        float left = seconds;
        while (left > 0) {
            float dt = std::min(left, 1.0f / 30.0f);
            s.Step(dt);
            left -= dt;
        }
    });
}

void ParticleSystem::OnEnabled() {
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnLateFrame() {
    if (paused_ || (!playing_ && particles_.empty())) return;  // idle: the step would do nothing
    const TimeState& t = engine().time();
    float dt = static_cast<float>(main.useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
    Step(dt * main.simulationSpeed);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    float size = p.startSize;
    if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(p.age / p.startLifetime, p.random);
    return size;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    Color c = p.startColor;
    if (colorOverLifetime.enabled) c *= colorOverLifetime.color.Evaluate(p.age / p.startLifetime, p.random);
    return c;
}

void ParticleSystem::Step(float dt) {
    if (paused_ || dt <= 0) return;
    if (!playing_ && particles_.empty()) return;  // idle: nothing to age, move or emit

    // Age and move the live particles.
    Vector3 extra;
    bool worldExtra = false;
    if (velocityOverLifetime.enabled) {
        extra = Vector3(velocityOverLifetime.x.Evaluate(0), velocityOverLifetime.y.Evaluate(0),
                        velocityOverLifetime.z.Evaluate(0));
        bool systemWorld = main.simulationSpace == ParticleSystemSimulationSpace::World;
        bool moduleWorld = velocityOverLifetime.space == ParticleSystemSimulationSpace::World;
        if (systemWorld != moduleWorld && owner()) {
            extra = moduleWorld ? sceneObject().InverseTransformDirection(extra) : sceneObject().TransformDirection(extra);
        }
        worldExtra = true;
    }
    const float fall = main.gravityModifier.Evaluate(0) * 9.81f * dt;
    const MinMaxCurve& speed = velocityOverLifetime.speedModifier;
    const bool constantSpeed = speed.mode == ParticleSystemCurveMode::Constant;
    // Velocity and age lie side by side, so one four-wide subtraction lowers velocity.y by the
    // fall and adds the step to the age (a - (-dt) is a + dt exactly); the same lanes times dt
    // then move the position. Those past their lifetime are dropped in the same pass.
    const F4 change{0, fall, 0, -dt};
    const F4 step{dt, dt, dt, dt};
    const F4 extra4{extra.x, extra.y, extra.z, 0};
    Particle* const first = particles_.data();
    Particle* const last = first + particles_.size();
    Particle* kept = last;
    if (!worldExtra) {
        kept = AdvanceAndKeep(first, last, [&](const Particle& q, F4& position, F4& velocityAge) {
            velocityAge = LoadVelocityAge(q) - change;
            position = LoadPosition(q) + velocityAge * step;
        });
    } else if (constantSpeed) {
        const F4 factor{speed.constant, speed.constant, speed.constant, speed.constant};
        kept = AdvanceAndKeep(first, last, [&](const Particle& q, F4& position, F4& velocityAge) {
            velocityAge = LoadVelocityAge(q) - change;
            position = LoadPosition(q) + (velocityAge + extra4) * factor * step;
        });
    } else {
        kept = AdvanceAndKeep(first, last, [&](const Particle& q, F4& position, F4& velocityAge) {
            velocityAge = LoadVelocityAge(q) - change;
            const float f = speed.Evaluate(velocityAge[3] / q.startLifetime, q.random);
            position = LoadPosition(q) + (velocityAge + extra4) * F4{f, f, f, f} * step;
        });
    }
    if (kept != last) particles_.resize(static_cast<std::size_t>(kept - first));

    if (!playing_ || !emitting_) {
        if (!emitting_ && particles_.empty()) playing_ = false;
        return;
    }
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return;
        dt = -delay_;
        delay_ = 0;
    }

    const float duration = std::max(main.duration, 0.0001f);
    float from = time_;
    float to = time_ + dt;
    float end = std::min(to, duration);
    if (emission.enabled) {
        // The step's own length (not a difference of float times) keeps the count exact; a
        // count within 1e-4 of a whole number is that number.
        float span = to <= duration ? dt : std::max(0.0f, duration - from);
        emitAccumulator_ += emission.rateOverTime.Evaluate(from / duration, random_.value()) * span;
        int whole = static_cast<int>(std::floor(emitAccumulator_ + 1e-4f));
        emitAccumulator_ -= static_cast<float>(whole);
        if (whole > 0) Emit(whole);
        for (std::size_t i = 0; i < emission.bursts.size(); ++i) {
            const Burst& b = emission.bursts[i];
            while (burstCycles_[i] < b.cycleCount) {
                float at = b.time + static_cast<float>(burstCycles_[i]) * b.repeatInterval;
                bool due = at < end || (end >= duration && at <= duration);
                if (!due) break;
                Emit(b.count);
                burstCycles_[i]++;
            }
        }
    }
    time_ = to;
    if (time_ >= duration) {
        if (main.loop) {
            time_ = std::fmod(time_, duration);
            burstCycles_.assign(emission.bursts.size(), 0);
        } else {
            time_ = duration;
            emitting_ = false;
            if (particles_.empty()) playing_ = false;
        }
    }
}

Vector3 ParticleSystem::ShapeDirection(Vector3& offset) {
    offset = Vector3::zero();
    if (!shape.enabled) return Vector3::forward();
    Vector3 dir = Vector3::forward();
    switch (shape.shapeType) {
        case ParticleSystemShapeType::Sphere:
        case ParticleSystemShapeType::Hemisphere: {
            dir = random_.onUnitSphere();
            if (shape.shapeType == ParticleSystemShapeType::Hemisphere && dir.z < 0) dir.z = -dir.z;
            offset = dir * (shape.radius * random_.value());
            break;
        }
        case ParticleSystemShapeType::Cone: {
            Vector2 c = random_.insideUnitCircle();
            offset = Vector3(c.x * shape.radius, c.y * shape.radius, 0);
            const auto angleBits = std::bit_cast<std::uint32_t>(shape.angle);
            if (!coneSpreadKnown_ || angleBits != coneAngleBits_) {
                coneSpreadKnown_ = true;
                coneAngleBits_ = angleBits;
                coneSpread_ = std::tan(shape.angle * Mathf::Deg2Rad);
            }
            const float spread = coneSpread_;
            dir = Vector3(c.x * spread, c.y * spread, 1).normalized();
            break;
        }
        case ParticleSystemShapeType::Box: {
            offset = Vector3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f));
            break;
        }
        case ParticleSystemShapeType::Circle: {
            float a = random_.Range(0.0f, shape.arc) * Mathf::Deg2Rad;
            dir = Vector3(std::cos(a), std::sin(a), 0);
            offset = dir * (shape.radius * random_.value());
            break;
        }
        case ParticleSystemShapeType::Edge: {
            offset = Vector3(random_.Range(-shape.radius, shape.radius), 0, 0);
            dir = Vector3::up();
            break;
        }
        case ParticleSystemShapeType::Rectangle: {
            offset = Vector3(random_.Range(-0.5f, 0.5f), random_.Range(-0.5f, 0.5f), 0);
            break;
        }
    }
    offset = Vector3::Scale(offset, shape.scale) + shape.position;
    if (shape.rotation != Vector3::zero()) {
        Quaternion q = Quaternion::Euler(shape.rotation);
        offset = q * offset;
        dir = q * dir;
    }
    return dir;
}

void ParticleSystem::EmitOne(const EmitterFrame* frame) {
    Particle p;
    float t = time_ / std::max(main.duration, 0.0001f);
    p.random = random_.value();
    p.startLifetime = std::max(0.0001f, main.startLifetime.Evaluate(t, p.random));
    p.startSize = main.startSize.Evaluate(t, p.random);
    p.startColor = main.startColor.Evaluate(t, p.random);
    float speed = main.startSpeed.Evaluate(t, p.random);
    Vector3 offset;
    Vector3 dir = ShapeDirection(offset);
    p.position = offset;
    p.velocity = dir * speed;
    if (frame) {
        p.position = frame->Point(offset);
        p.velocity = frame->Direction(p.velocity);
    } else if (main.simulationSpace == ParticleSystemSimulationSpace::World && owner()) {
        p.position = sceneObject().TransformPoint(offset);
        p.velocity = sceneObject().TransformDirection(p.velocity);
    }
    particles_.push_back(p);
}

}  // namespace platform
