// Gradient evaluation.
#include "platform/math/gradient.h"

#include <algorithm>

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

// Sorts by time in place, keeping the order of keys at the same time (as a stable sort does)
// without asking for a buffer: key lists are short and usually sorted already.
template <typename Keys>
void SortByTime(Keys& keys) {
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (!(keys[i].time < keys[i - 1].time)) continue;
        auto key = keys[i];
        std::size_t j = i;
        for (; j > 0 && key.time < keys[j - 1].time; --j) keys[j] = keys[j - 1];
        keys[j] = key;
    }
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
