// Gradient evaluation.
#include "platform/math/gradient.h"

#include <algorithm>

namespace platform {

namespace {

// Finds the keys around t in a time-sorted list and blends `get` of them.
template <typename Key, typename Value, typename Get, typename Blend>
Value Sample(const std::vector<Key>& keys, float t, GradientMode mode, Value empty, Get get, Blend blend) {
    if (keys.empty()) return empty;
    // Gradients hold a handful of keys: a scan in order finds the same key as a binary search.
    constexpr std::size_t kScanned = 8;
    if (mode == GradientMode::Fixed) {
        // The first key whose time lies beyond t; the last key from its time on.
        auto beyond = keys.begin();
        if (keys.size() <= kScanned) {
            while (beyond != keys.end() && !(t < beyond->time)) ++beyond;
        } else {
            beyond = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const Key& k) { return time < k.time; });
        }
        return get(beyond == keys.end() ? keys.back() : *beyond);
    }
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    auto next = keys.begin();
    if (keys.size() <= kScanned) {
        while (next != keys.end() && next->time < t) ++next;
    } else {
        next = std::lower_bound(keys.begin(), keys.end(), t, [](const Key& k, float time) { return k.time < time; });
    }
    if (next == keys.begin()) return get(*next);
    auto previous = next - 1;
    if (next->time <= previous->time) return get(*next);
    float f = (t - previous->time) / (next->time - previous->time);
    return blend(get(*previous), get(*next), f);
}

}  // namespace

Gradient::Gradient() { SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{1, 0}, {1, 1}}); }

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode_)
    : mode(mode_) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_ = std::move(colorKeys);
    alphaKeys_ = std::move(alphaKeys);
    std::stable_sort(colorKeys_.begin(), colorKeys_.end(),
                     [](const GradientColorKey& a, const GradientColorKey& b) { return a.time < b.time; });
    std::stable_sort(alphaKeys_.begin(), alphaKeys_.end(),
                     [](const GradientAlphaKey& a, const GradientAlphaKey& b) { return a.time < b.time; });
}

Color Gradient::Evaluate(float t) const {
    t = Mathf::Clamp01(t);
    Color rgb = Sample(
        colorKeys_, t, mode, Color::white(), [](const GradientColorKey& k) { return k.color; },
        [](const Color& a, const Color& b, float f) { return Color::LerpUnclamped(a, b, f); });
    float alpha = Sample(
        alphaKeys_, t, mode, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
        [](float a, float b, float f) { return a + (b - a) * f; });
    return {rgb.r, rgb.g, rgb.b, alpha};
}

}  // namespace platform
