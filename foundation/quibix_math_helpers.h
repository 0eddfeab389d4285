// Small numeric tools for host code: MathS (range tests, circle sampling, weighted and
// excluding random indices, a fast inverse square root), Parabola (a ballistic-flight solver
// that derives missing quantities from the given ones) and BitMask (a growable bit array).
// Random draws come from the platform's shared generator. Depends on platform/math.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/vector.h"

class MathS {
public:
    // min <= value <= max.
    static bool Within(int value, int min, int max) { return min <= value && value <= max; }
    static bool Within(float value, float min, float max) { return min <= value && value <= max; }
    static bool Within(std::uint8_t value, std::uint8_t min, std::uint8_t max) {
        return min <= value && value <= max;
    }
    // min < value < max.
    static bool Between(int value, int min, int max) { return min < value && value < max; }
    static bool Between(float value, float min, float max) { return min < value && value < max; }
    static bool Between(std::uint8_t value, std::uint8_t min, std::uint8_t max) {
        return min < value && value < max;
    }

    // sampleCount evenly spaced points of a horizontal circle, the first at (radius, 0, 0),
    // turning from the x axis towards the z axis. A count of 0 or less gives no points.
    static std::vector<platform::Vector3> GetSampledCircle(int sampleCount, float radius);
    // The same, filling `buffer` in place; answers it.
    static std::vector<platform::Vector3>& GetSampledCircle(std::vector<platform::Vector3>& buffer, float radius);

    // An index drawn with probability proportional to its chance; -1 for no chances (or when
    // rounding or negative chances leave no index), 0 for one chance without drawing.
    static int WeightedRandomIndex(std::span<const float> chances);
    // A uniform pick among 0..length-1 leaving out `excludeAscending` (ascending, distinct,
    // in range; other input is sorted, de-duplicated and trimmed to the range first).
    // -1 when every index is excluded.
    static int RandomIndexExcluding(int length, std::span<const int> excludeAscending);

    // Approximate 1 / sqrt(x) by the bit-level estimate and two Newton steps.
    static float Q_rsqrt(float x);
    // Approximate sqrt(number) as Q_rsqrt(number) * number.
    static float fsqrt(float number) { return Q_rsqrt(number) * number; }
};

// Ballistic flight under `gravity` (signed: negative when it points down) launched at `angle`
// radians above the horizontal with `speed`, landing `yDisplacement` above the launch point.
// Each quantity is given (stored) or, when read without a value, solved from the stored
// values its formula needs and stored from then on; without them a read answers 0.
class Parabola {
public:
    // The vertical component of the engine's physics gravity, read at the class's first use
    // (a construction or a solve) and not re-read later; -9.81 when no engine runs then.
    static inline float gravity = -9.81f;

    Parabola() { ReadGravityOnce(); }  // no displacement: quantities that need it are never solved
    explicit Parabola(float yDisplacement_) : yDisplacement(yDisplacement_), _yDisplacement(yDisplacement_) {
        ReadGravityOnce();
    }

    float distance();
    float flightTime();
    float speed();
    float angle();
    float maximumHeight();
    void SetDistance(float v) { _distance = v; }
    void SetFlightTime(float v) { _flightTime = v; }
    void SetSpeed(float v) { _speed = v; }
    void SetAngle(float v) { _angle = v; }
    void SetMaximumHeight(float v) { _maximumHeight = v; }

    static float SolveDistance(float angle, float speed, float yDisplacement);
    static float SolveFlightTime(float angle, float yDisplacement, float speed);
    static float SolveSpeed(float angle, float yDisplacement, float distance);
    static float SolveSpeed(float angle, const platform::Vector3& displacement);
    static float SolveAngle(float speed, float distance);
    static float SolveMaximumHeight(float angle, float speed);
    // The launch velocity that reaches `end` from `start` when launched horizonAngle degrees
    // above the horizontal heading towards the target.
    static platform::Vector3 FindLaunchVelocity(const platform::Vector3& start, const platform::Vector3& end,
                                                float horizonAngle);

    float yDisplacement = 0;
    std::optional<float> _yDisplacement;
    std::optional<float> _distance;
    std::optional<float> _flightTime;
    std::optional<float> _speed;
    std::optional<float> _angle;
    std::optional<float> _maximumHeight;

    // Tests: the next use reads the engine's gravity again.
    static void ForgetGravity() { gravityRead_ = false; }

private:
    static void ReadGravityOnce();
    static inline bool gravityRead_ = false;
};

// A growable array of bits: bit i is bit (i % 8) of byte i / 8. It grows on demand and
// never shrinks. Negative indices read as clear and are never set.
class BitMask {
public:
    bool Has(int index);
    void Set(int index, bool on);
    void ExpandIfNeeded(int index);

    std::optional<std::vector<std::uint8_t>> mask;  // absent until first access
};
