// Random: xoshiro128** with splitmix32 seeding, and the scripted source for tests.
#include "platform/math/random.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace platform {

namespace {

// Generates repeatable random numbers and shapes them into integers, floats, points and rotations.
// Seeding expands one 32-bit seed into four state words, and NextUInt steps that state. Floats and
// integers come from that step unless a source is installed, in which case the source answers
// instead; the geometric draws are built on value(), so they follow the source too. A scripted
// source serves its queues first and then its own private generator.
std::uint32_t SplitMix32(std::uint32_t& x) {
    // The counter is advanced through the reference, so successive calls yield different words.
    std::uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

// k must lie in 1..31, since shifting a 32-bit value by 32 is undefined.
constexpr std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

// An integer in [min, max) for a value in [0, 1].
int IntFromValue(float value, int min, int max) {
    // The subtraction is done in double because max - min can overflow int.
    double span = static_cast<double>(max) - static_cast<double>(min);
    double offset = std::floor(static_cast<double>(Mathf::Clamp01(value)) * span);
    // A value of exactly 1 lands on the excluded end: for [0, 10) it gives 10, pulled back to 9.
    if (offset >= span) offset = span - 1;
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(offset));
}

}  // namespace

// ---------------------------------------------------------------------------- sources
int RandomSource::Range(int min, int max) { return IntFromValue(Value(), min, max); }

ScriptedRandomSource::ScriptedRandomSource(std::uint32_t fallbackSeed)
    : fallback_(std::make_unique<Random>(fallbackSeed)) {}

// Defined here because deleting the fallback needs the complete Random, which is only
// forward-declared where the header declares this class.
ScriptedRandomSource::~ScriptedRandomSource() = default;

float ScriptedRandomSource::Value() {
    if (values_.empty()) return fallback_->value();
    float v = values_.front();
    values_.pop_front();
    return std::isnan(v) ? 0.0f : Mathf::Clamp01(v);
}

int ScriptedRandomSource::Range(int min, int max) {
    // The two queues are independent: an integer request does not consume queued floats.
    if (ints_.empty()) return fallback_->Range(min, max);
    int v = ints_.front();
    ints_.pop_front();
    // Needs min < max, which Random::Range checks before asking. A queued 99 for [0, 6) gives 5.
    return std::clamp(v, min, max - 1);
}

// ---------------------------------------------------------------------------- Random
Random& Random::Shared() {
    static Random shared(std::random_device{}());
    return shared;
}

void Random::InitState(std::uint32_t seed) {
    std::uint32_t x = seed;
    for (auto& word : state_) word = SplitMix32(x);
    // An all-zero state steps to itself and would yield 0 forever.
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

void Random::SetState(const State& s) {
    state_ = s;
    if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t Random::NextUInt() {
    std::uint32_t result = Rotl(state_[1] * 5u, 7) * 9u;
    // Saved before state_[1] changes. The xors below read words already updated above them, so
    // reordering them changes the sequence.
    std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 11);
    return result;
}

float Random::value() {
    if (source_) return source_->Value();
    // 24 bits over 2^24 - 1 steps: exactly representable, both 0 and 1 reachable.
    return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    if (source_) return source_->Range(min, max);
    // Widened to 64 bits because the full int range spans 2^32 - 1.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the draw unbiased.
    std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    // limit is the largest multiple of span within 2^32. For span 6 it is 4294967292, so the top
    // four values are redrawn; one call may thus use several steps of the state.
    do {
        r = NextUInt();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(r % span));
}

float Random::Range(float min, float max) {
    float t = value();
    return min + (max - min) * t;
}

Vector3 Random::insideUnitSphere() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Samples the enclosing cube and keeps points in the ball, about 52% of tries, so 64
        // misses in a row are practically impossible for the generator.
        Vector3 p(value() * 2 - 1, value() * 2 - 1, value() * 2 - 1);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
    return Vector3::zero();  // a scripted source that never lands inside
}

Vector2 Random::insideUnitCircle() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        Vector2 p(value() * 2 - 1, value() * 2 - 1);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
    return Vector2::zero();
}

Vector3 Random::onUnitSphere() {
    for (int attempt = 0; attempt < 64; ++attempt) {
        Vector3 p(value() * 2 - 1, value() * 2 - 1, value() * 2 - 1);
        float sq = p.sqrMagnitude();
        // The lower bound rejects points too near the centre to give a reliable direction when
        // divided by their length.
        if (sq <= 1.0f && sq > 1e-6f) return p / std::sqrt(sq);
    }
    return Vector3::up();
}

Quaternion Random::rotationUniform() {
    // Shoemake's method from three uniform values.
    float u1 = value(), u2 = value() * 2 * Mathf::PI, u3 = value() * 2 * Mathf::PI;
    // a² + b² = 1, so the four products already form a unit quaternion and Normalize only removes
    // rounding. Scripted values 1, 0, 0 give identity.
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion::Normalize({a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)});
}

}  // namespace platform
