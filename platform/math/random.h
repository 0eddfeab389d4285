// Random: the platform's shared, seedable random generator (xoshiro128** seeded through
// splitmix32). Integers are uniform in [min, max); floats uniform in [0, 1] with both ends
// included. `Random::Shared()` is the process-wide instance (main thread only); tests make it
// exact with InitState(seed) or script its draws with a RandomSource.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform {

// Replaces a generator's draws while installed (see Random::SetSource).
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A float in [0, 1].
    virtual float Value() = 0;
    // An integer in [min, max), only called with min < max. By default derived from Value().
    virtual int Range(int min, int max);
};

// A source that answers queued values and integers in order; when a queue runs dry it draws
// from its own generator seeded with `fallbackSeed`.
class ScriptedRandomSource : public RandomSource {
public:
    explicit ScriptedRandomSource(std::uint32_t fallbackSeed = 1);
    ~ScriptedRandomSource() override;

    // Values are clamped to [0, 1]; integers are clamped into the range asked for.
    void QueueValues(std::initializer_list<float> values) { values_.insert(values_.end(), values); }
    void QueueInts(std::initializer_list<int> ints) { ints_.insert(ints_.end(), ints); }
    std::size_t pendingValues() const { return values_.size(); }
    std::size_t pendingInts() const { return ints_.size(); }

    float Value() override;
    int Range(int min, int max) override;

private:
    std::deque<float> values_;
    std::deque<int> ints_;
    std::unique_ptr<class Random> fallback_;
};

class Random {
public:
    using State = std::array<std::uint32_t, 4>;

    explicit Random(std::uint32_t seed = 0x9E3779B9u) { InitState(seed); }

    // The process-wide generator, seeded from the system's entropy at first use.
    static Random& Shared();

    // Restarts the sequence: the same seed always gives the same draws.
    void InitState(std::uint32_t seed);
    State state() const { return state_; }
    void SetState(const State& s);

    // Draws come from `source` while it is set (nullptr restores the generator). The caller
    // keeps the source alive while it is installed.
    void SetSource(RandomSource* source) { source_ = source; }
    RandomSource* source() const { return source_; }

    // 32 random bits from the generator itself (never from a source).
    std::uint32_t NextUInt();

    // Uniform in [0, 1], both ends included.
    float value();
    float Value() { return value(); }
    // Uniform integer in [min, max); min when max <= min.
    int Range(int min, int max);
    // Uniform float in [min, max], both ends included (either order).
    float Range(float min, float max);
    // A point inside (or on) the unit sphere / circle, uniform by volume / area.
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();
    // A uniformly random unit vector.
    Vector3 onUnitSphere();
    // A uniformly random rotation.
    Quaternion rotationUniform();

private:
    State state_{};
    RandomSource* source_ = nullptr;
};

// Installs a source on a generator (the shared one by default) for its lifetime, restoring the
// previous source after.
class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource& source, Random& target = Random::Shared())
        : target_(target), previous_(target.source()) {
        target_.SetSource(&source);
    }
    ~ScopedRandomSource() { target_.SetSource(previous_); }
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    Random& target_;
    RandomSource* previous_;
};

}  // namespace platform
