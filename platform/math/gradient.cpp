// Gradient evaluation.
#include "platform/math/gradient.h"

#include <algorithm>

#include "platform/math/time_order.h"

namespace platform {

namespace {

// Finds the keys around t in a time-sorted list and blends `get` of them.
template <typename Keys, typename Value, typename Get, typename Blend>
Value Sample(const Keys& keys, float t, GradientMode mode, Value empty, Get get, Blend blend) {
    if (keys.empty()) return empty;
    // Gradients hold a handful of keys: a scan in order finds the same key as a binary search.
    constexpr std::size_t kScanned = 8;
    if (mode == GradientMode::Fixed) {
        // The first key whose time lies beyond t; the last key from its time on.
        auto beyond = keys.begin();
        if (keys.size() <= kScanned) {
            while (beyond != keys.end() && !(t < beyond->time)) ++beyond;
        } else {
            beyond = std::upper_bound(keys.begin(), keys.end(), t, [](float time, const auto& k) { return time < k.time; });
        }
        return get(beyond == keys.end() ? keys.back() : *beyond);
    }
    if (t <= keys.front().time) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    auto next = keys.begin();
    if (keys.size() <= kScanned) {
        while (next != keys.end() && next->time < t) ++next;
    } else {
        next = std::lower_bound(keys.begin(), keys.end(), t, [](const auto& k, float time) { return k.time < time; });
    }
    if (next == keys.begin()) return get(*next);
    auto previous = next - 1;
    if (next->time <= previous->time) return get(*next);
    float f = (t - previous->time) / (next->time - previous->time);
    return blend(get(*previous), get(*next), f);
}

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white(), 0}, {Color::white(), 1}}, alphaKeys_{{1, 0}, {1, 1}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
                   GradientMode mode_)
    : mode(mode_) {
    SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
    colorKeys_.assign(colorKeys.begin(), colorKeys.end());
    alphaKeys_.assign(alphaKeys.begin(), alphaKeys.end());
    SortByTime(colorKeys_);
    SortByTime(alphaKeys_);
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
