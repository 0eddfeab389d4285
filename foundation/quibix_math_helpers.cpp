// MathS, Parabola and BitMask.
#include "foundation/quibix_math_helpers.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/math/random.h"
#include "platform/physics/physics_world.h"

using platform::Vector3;

// ============================================================================ MathS
std::vector<Vector3> MathS::GetSampledCircle(int sampleCount, float radius) {
    // Clamping comes before the cast, since a negative count turned into size_t would ask for an
    // enormous vector.
    std::vector<Vector3> points(static_cast<std::size_t>(std::max(sampleCount, 0)));
    GetSampledCircle(points, radius);
    return points;
}

std::vector<Vector3>& MathS::GetSampledCircle(std::vector<Vector3>& buffer, float radius) {
    const float n = static_cast<float>(buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Dividing by n rather than n - 1 keeps the last point from repeating the first. Four
        // points at radius 2 are, up to rounding, (2,0,0), (0,0,2), (-2,0,0) and (0,0,-2). An
        // empty buffer makes n zero, but then the loop body never runs.
        float a = (6.2831855f / n) * static_cast<float>(i);
        buffer[i] = Vector3(std::cos(a) * radius, 0, std::sin(a) * radius);
    }
    return buffer;
}

// Lays the chances end to end and finds the stretch in which the scaled draw falls. The chances
// need not add up to 1: with {1, 3} and a draw of 0.5, the target is 2, the running sum passes 1
// and stops at 4, and the answer is index 1.
int MathS::WeightedRandomIndex(std::span<const float> chances) {
    if (chances.empty()) return -1;
    if (chances.size() == 1) return 0;
    float r = platform::Random::Shared().value();
    float total = 0;
    for (float c : chances) total += c;
    float running = 0;
    for (std::size_t i = 0; i < chances.size(); ++i) {
        running += chances[i];
        if (r * total <= running) return static_cast<int>(i);
    }
    return -1;
}

int MathS::RandomIndexExcluding(int length, std::span<const int> excludeAscending) {
    std::vector<int> excluded;
    excluded.reserve(excludeAscending.size());
    for (int e : excludeAscending) {
        if (e >= 0 && e < length) excluded.push_back(e);
    }
    // The walk below relies on ascending, distinct values. The sort is skipped for input already
    // in order, but duplicates are removed either way, as they would otherwise be counted twice in
    // length - count.
    if (!std::is_sorted(excluded.begin(), excluded.end())) std::sort(excluded.begin(), excluded.end());
    excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
    const int count = static_cast<int>(excluded.size());
    if (length - count <= 0) return -1;

    // Draws a rank among the allowed indices, then shifts it past each excluded index at or below
    // it, so one draw is enough. With length 5 and {1, 3} excluded, rank 1 steps over 1 and gives
    // 2, while rank 2 steps over both and gives 4.
    int a = platform::Random::Shared().Range(0, length - count);
    int i = 0;
    while (i < count && a + i >= excluded[static_cast<std::size_t>(i)]) ++i;
    return a + i;
}

float MathS::Q_rsqrt(float x) {
    std::int32_t n = std::bit_cast<std::int32_t>(x);
    // Unsigned subtraction wraps like the original's 32-bit arithmetic without overflow.
    std::uint32_t bits = 0x5F375A86u - static_cast<std::uint32_t>(n >> 1);
    float y = std::bit_cast<float>(bits);
    float half = 0.5f * x;
    // Each Newton step pulls y towards 1 / sqrt(x). For x = 4, half is 2 and y = 0.5 stays put:
    // 0.5 * (1.5 - 2 * 0.25) = 0.5.
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return y;
}

// ============================================================================ Parabola
void Parabola::ReadGravityOnce() {
    // The flag is set even when no engine runs, so a first use before the engine starts settles
    // the value. A gravity assigned by hand before the first use is overwritten if an engine is
    // running.
    if (gravityRead_) return;
    gravityRead_ = true;
    if (platform::Engine::CurrentOrNull()) gravity = platform::Physics::gravity().y;
}

float Parabola::SolveDistance(float angle, float speed, float y) {
    ReadGravityOnce();
    float g = gravity;
    float s = std::sin(angle);
    return (std::cos(angle) * speed / g) * (s * speed + std::sqrt(speed * speed * s * s + 2 * g * y));
}

float Parabola::SolveFlightTime(float angle, float y, float speed) {
    ReadGravityOnce();
    float g = gravity;
    float s = std::sin(angle);
    return s * speed / g + std::sqrt(speed * speed * s * s + 2 * g * y) / g;
}

float Parabola::SolveSpeed(float angle, float y, float distance) {
    ReadGravityOnce();
    float g = gravity;
    float secant = 1.0f / std::cos(angle);
    // With downward (negative) gravity the target must lie below the straight launch line, so that
    // the divisor is negative too; otherwise the result is not a usable speed. At 45 degrees,
    // level ground, distance 10 and gravity -9.81, this is sqrt(98.1), about 9.9.
    return std::sqrt(secant * secant * distance * distance * g / (2 * y - 2 * distance * std::tan(angle)));
}

float Parabola::SolveSpeed(float angle, const Vector3& displacement) {
    return SolveSpeed(angle, displacement.y, Vector3(displacement.x, 0, displacement.z).magnitude());
}

float Parabola::SolveAngle(float speed, float distance) {
    ReadGravityOnce();
    return std::asin(gravity * distance / (speed * speed)) * 0.5f;
}

float Parabola::SolveMaximumHeight(float angle, float speed) {
    ReadGravityOnce();
    float s = std::sin(angle);
    return s * s * speed * speed / (2 * gravity);
}

Vector3 Parabola::FindLaunchVelocity(const Vector3& start, const Vector3& end, float horizonAngle) {
    float dx = end.x - start.x, dz = end.z - start.z, dy = end.y - start.y;
    float alpha = horizonAngle * 0.017453292f;
    float v = SolveSpeed(alpha, dy, std::sqrt(dx * dx + dz * dz));
    // The heading is measured from the z axis towards x, which is why sine goes with x and cosine
    // with z below. The direction has unit length, so v alone sets the speed.
    float beta = std::atan2(dx, dz);
    Vector3 direction(std::cos(alpha) * std::sin(beta), std::sin(alpha), std::cos(alpha) * std::cos(beta));
    return direction * v;
}

float Parabola::distance() {
    // The guards look at stored values and do not call the other getters, so the order of reads
    // matters: given angle, distance and displacement, maximumHeight() answers 0 until speed() has
    // been read and stored.
    if (!_distance && _angle && _speed && _yDisplacement) {
        _distance = SolveDistance(*_angle, *_speed, yDisplacement);
    }
    return _distance.value_or(0.0f);
}

float Parabola::flightTime() {
    if (!_flightTime && _angle && _speed && _yDisplacement) {
        _flightTime = SolveFlightTime(*_angle, yDisplacement, *_speed);
    }
    return _flightTime.value_or(0.0f);
}

float Parabola::speed() {
    if (!_speed && _angle && _distance && _yDisplacement) {
        _speed = SolveSpeed(*_angle, yDisplacement, *_distance);
    }
    return _speed.value_or(0.0f);
}

float Parabola::angle() {
    if (!_angle && _speed && _distance) _angle = SolveAngle(*_speed, *_distance);
    return _angle.value_or(0.0f);
}

float Parabola::maximumHeight() {
    if (!_maximumHeight && _angle && _speed) _maximumHeight = SolveMaximumHeight(*_angle, *_speed);
    return _maximumHeight.value_or(0.0f);
}

// ============================================================================ BitMask
void BitMask::ExpandIfNeeded(int index) {
    if (index < 0) return;
    std::size_t bytes = mask ? mask->size() : 0;
    if (mask && static_cast<long long>(index) <= 8LL * static_cast<long long>(bytes) - 8) return;
    std::size_t size = static_cast<std::size_t>(index / 8) + 1;
    // New bytes start at zero, so bits never set read as clear. Index 20 needs 20 / 8 + 1 = 3
    // bytes.
    std::vector<std::uint8_t> grown(std::max(size, bytes), 0);
    if (mask) std::copy(mask->begin(), mask->end(), grown.begin());
    mask = std::move(grown);
}

bool BitMask::Has(int index) {
    if (index < 0) return false;
    // Reading grows the mask too, which guarantees the byte exists: Has(100) on an absent mask
    // leaves 13 bytes behind.
    ExpandIfNeeded(index);
    return ((*mask)[static_cast<std::size_t>(index / 8)] >> (index % 8)) & 1;
}

void BitMask::Set(int index, bool on) {
    if (index < 0) return;
    ExpandIfNeeded(index);
    std::uint8_t bit = static_cast<std::uint8_t>(1u << (index % 8));
    auto& byte = (*mask)[static_cast<std::size_t>(index / 8)];
    byte = on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}
