// Mathf: the spring, power-of-two helpers and gradient noise.
#include "platform/math/mathf.h"

#include <array>
#include <cstdint>

namespace platform {

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float maxSpeed, float deltaTime) {
    // Critically damped spring with the exponential decay approximated by a rational function
    // (accurate for the small ω·dt of a frame); the distance to travel is limited so that the
    // speed stays within maxSpeed, and an overshoot of the target is cut back to it.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    float goal = current - change;

    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = goal + (change + temp) * decay;

    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        currentVelocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    unsigned v = static_cast<unsigned>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    if (v >= 0x7FFFFFFFu) return 1 << 30;
    return static_cast<int>(v + 1);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 1) return 1;
    int next = NextPowerOfTwo(value);
    int previous = next >> 1;
    if (next < value) return next;  // saturated
    return (next - value) <= (value - previous) ? next : previous;
}

namespace {

// A fixed permutation of 0..255 built once from a small linear congruential sequence, so the
// noise field is the same in every run.
const std::array<std::uint8_t, 512>& NoisePermutation() {
    static const std::array<std::uint8_t, 512> table = [] {
        std::array<std::uint8_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
        std::uint32_t state = 0x2545F491u;
        for (int i = 255; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
            std::swap(p[i], p[j]);
        }
        std::array<std::uint8_t, 512> out{};
        for (int i = 0; i < 512; ++i) out[i] = p[i & 255];
        return out;
    }();
    return table;
}

float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float Gradient(int hash, float x, float y) {
    switch (hash & 7) {
        case 0: return x + y;
        case 1: return x - y;
        case 2: return -x + y;
        case 3: return -x - y;
        case 4: return x;
        case 5: return -x;
        case 6: return y;
        default: return -y;
    }
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    const auto& p = NoisePermutation();
    float fx = std::floor(x);
    float fy = std::floor(y);
    if (!std::isfinite(fx) || !std::isfinite(fy)) return 0.5f;
    auto wrap = [](float f) {
        float m = std::fmod(f, 256.0f);
        return (static_cast<int>(m) + 256) & 255;
    };
    int xi = wrap(fx);
    int yi = wrap(fy);
    float dx = x - fx;
    float dy = y - fy;
    float u = Fade(dx);
    float v = Fade(dy);
    int aa = p[p[xi] + yi];
    int ab = p[p[xi] + yi + 1];
    int ba = p[p[xi + 1] + yi];
    int bb = p[p[xi + 1] + yi + 1];
    float x1 = LerpUnclamped(Gradient(aa, dx, dy), Gradient(ba, dx - 1, dy), u);
    float x2 = LerpUnclamped(Gradient(ab, dx, dy - 1), Gradient(bb, dx - 1, dy - 1), u);
    float n = LerpUnclamped(x1, x2, v);  // about [-1, 1]
    return Clamp01(n * 0.5f + 0.5f);
}

}  // namespace platform
