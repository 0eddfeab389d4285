// ParticleSystem: a deterministic particle model. It emits at a rate over time and in bursts,
// ages particles and moves them by their speed and the velocity-over-lifetime constants; the
// front end draws the live particles. It advances in OnLateFrame by the frame's scaled time
// (unscaled when `main.useUnscaledTime`), scaled by `main.simulationSpeed`.
//
// States: Play() starts (or resumes) emitting; a system that is not looping stops emitting
// after `main.duration`. Stop() ends emission at once (StopEmittingAndClear also removes the
// particles). `isPlaying` is true from Play() until Stop(), or until a finished non-looping
// system has no particles left; `isStopped` when neither playing nor paused and no particle
// is alive.
// Depends on: core (component, scene object, time), math, render (renderer).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object_storage.h"
#include "platform/math/color.h"
#include "platform/math/curve.h"
#include "platform/math/gradient.h"
#include "platform/math/random.h"
#include "platform/render/renderer.h"

namespace platform {

enum class ParticleSystemCurveMode { Constant, Curve, TwoCurves, TwoConstants };
enum class ParticleSystemGradientMode { Color, Gradient, TwoColors, TwoGradients, RandomColor };
enum class ParticleSystemSimulationSpace { Local, World, Custom };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleSystemShapeType { Sphere, Hemisphere, Cone, Box, Circle, Edge, Rectangle };

// A value that is a constant, a random value between two constants, or a curve over the
// normalised time (times `curveMultiplier`).
struct MinMaxCurve {
    ParticleSystemCurveMode mode = ParticleSystemCurveMode::Constant;
    float constant = 0;
    float constantMin = 0;
    float constantMax = 0;
    AnimationCurve curve;
    AnimationCurve curveMax;
    float curveMultiplier = 1;

    MinMaxCurve() = default;
    MinMaxCurve(float value) : constant(value), constantMin(value), constantMax(value) {}  // NOLINT: like a float
    MinMaxCurve(float min, float max)
        : mode(ParticleSystemCurveMode::TwoConstants), constantMin(min), constantMax(max) {}
    // `t` is the normalised time, `lerp` the particle's random factor in [0, 1].
    float Evaluate(float t, float lerp = 0.5f) const {
        if (mode == ParticleSystemCurveMode::Constant) return constant;
        if (mode == ParticleSystemCurveMode::TwoConstants) return Mathf::Lerp(constantMin, constantMax, lerp);
        return EvaluateCurves(t, lerp);
    }

private:
    float EvaluateCurves(float t, float lerp) const;
};

struct MinMaxGradient {
    ParticleSystemGradientMode mode = ParticleSystemGradientMode::Color;
    Color color = Color::white();
    Color colorMin = Color::white();
    Color colorMax = Color::white();
    Gradient gradient;

    MinMaxGradient() = default;
    MinMaxGradient(const Color& c) : color(c), colorMin(c), colorMax(c) {}  // NOLINT: like a colour
    MinMaxGradient(const Color& min, const Color& max)
        : mode(ParticleSystemGradientMode::TwoColors), colorMin(min), colorMax(max) {}
    MinMaxGradient(const Gradient& g) : mode(ParticleSystemGradientMode::Gradient), gradient(g) {}  // NOLINT
    Color Evaluate(float t, float lerp = 0.5f) const;
};

struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float startLifetime = 1;
    float startSize = 1;
    Color startColor = Color::white();
    float random = 0;  // per-particle factor in [0, 1]
    float remainingLifetime() const { return startLifetime - age; }
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5;
        bool loop = true;
        MinMaxCurve startDelay = 0.0f;
        MinMaxCurve startLifetime = 5.0f;
        MinMaxCurve startSpeed = 5.0f;
        MinMaxCurve startSize = 1.0f;
        MinMaxCurve startRotation = 0.0f;
        MinMaxGradient startColor = Color::white();
        MinMaxCurve gravityModifier = 0.0f;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
    };
    struct Burst {
        float time = 0;
        int count = 0;
        int cycleCount = 1;
        float repeatInterval = 0.01f;
    };
    struct EmissionModule {
        bool enabled = true;
        MinMaxCurve rateOverTime = 10.0f;
        MinMaxCurve rateOverDistance = 0.0f;
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        bool enabled = true;
        ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
        float radius = 1;
        float angle = 25;
        float arc = 360;
        Vector3 position;
        Vector3 rotation;
        Vector3 scale{1, 1, 1};
    };
    struct VelocityOverLifetimeModule {
        bool enabled = false;
        ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;
        MinMaxCurve x = 0.0f, y = 0.0f, z = 0.0f;
        MinMaxCurve speedModifier = 1.0f;
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        MinMaxGradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        MinMaxCurve size = 1.0f;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    VelocityOverLifetimeModule velocityOverLifetime;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;

    // Random seed of the emission; a fixed seed gives the same particles on every Play.
    std::uint32_t randomSeed = 1;
    bool useAutoRandomSeed = false;

    // ---- Control. `withChildren` applies the call to the systems on child objects as well.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles at once (fewer when maxParticles is reached), playing or not.
    void Emit(int count);
    // Advances by `seconds` (as the frame does); `restart` clears first and starts at time 0.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds since Play within the current cycle.
    float time() const { return time_; }
    // The live particles, in recycled storage: systems made run after run reuse the same memory.
    using ParticleList = std::vector<Particle, ObjectStorageAllocator<Particle>>;
    const ParticleList& particles() const { return particles_; }
    // Copies the live particles into `out` (resized to hold them); answers their count.
    int GetParticles(std::vector<Particle>& out) const;
    // Replaces the live particles with the first `count` of `in` (at most maxParticles; a
    // negative count or one past the buffer is clamped to it). Particles at or past their
    // lifetime are dropped at the next step.
    void SetParticles(const std::vector<Particle>& in, int count);
    // Size and colour of a particle as drawn (the over-lifetime modules applied).
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    void OnEnabled() override;
    void OnLateFrame() override;

    // A buffer past the recycled sizes is left to a system made later.
    ~ParticleSystem() override;

private:
    template <typename F>
    void ForSystems(bool withChildren, F&& fn);
    struct EmitterFrame;
    void Step(float dt);
    void EmitOne(const EmitterFrame* frame);
    Vector3 ShapeDirection(Vector3& offset);

    ParticleList particles_;
    Random random_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    bool awoken_ = false;
    float time_ = 0;
    float delay_ = 0;
    float emitAccumulator_ = 0;
    std::vector<int> burstCycles_;
    std::uint32_t autoSeed_ = 12345;
    // The cone's spread, tan(angle), kept for the angle whose bits it was computed from.
    bool coneSpreadKnown_ = false;
    std::uint32_t coneAngleBits_ = 0;
    float coneSpread_ = 0;
};

// Renderer of a particle system's particles (materials and sorting for the front end).
class ParticleSystemRenderer : public Renderer {
public:
    float minParticleSize = 0;
    float maxParticleSize = 0.5f;
    std::shared_ptr<Mesh> mesh;
};

}  // namespace platform
