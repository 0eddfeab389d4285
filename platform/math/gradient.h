// Gradient: colour keys and alpha keys over t in [0, 1], evaluated separately and combined.
// Blend mode interpolates linearly between neighbouring keys, holding the first and last
// key's value outside them; Fixed mode answers the first key whose time is greater than t
// (the last key from its time on), so the colours step without blending.
#pragma once

#include <vector>

#include "platform/core/object_storage.h"
#include "platform/math/color.h"

namespace platform {

struct GradientColorKey {
    Color color;
    float time = 0;

    constexpr GradientColorKey() = default;
    constexpr GradientColorKey(const Color& c, float t) : color(c), time(t) {}
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;

    constexpr GradientAlphaKey() = default;
    constexpr GradientAlphaKey(float a, float t) : alpha(a), time(t) {}
};

enum class GradientMode { Blend, Fixed };

class Gradient {
public:
    // White and opaque from 0 to 1.
    Gradient();
    Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys,
             GradientMode mode = GradientMode::Blend);

    // Keys in any order; each list is sorted by time. An empty list reads as white (or opaque).
    void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
    // The key lists take recycled storage: the gradients of components made run after run reuse
    // the same memory.
    using ColorKeys = std::vector<GradientColorKey, ObjectStorageAllocator<GradientColorKey>>;
    using AlphaKeys = std::vector<GradientAlphaKey, ObjectStorageAllocator<GradientAlphaKey>>;
    const ColorKeys& colorKeys() const { return colorKeys_; }
    const AlphaKeys& alphaKeys() const { return alphaKeys_; }

    // The colour at t (clamped to [0, 1]).
    Color Evaluate(float t) const;

    GradientMode mode = GradientMode::Blend;

private:
    ColorKeys colorKeys_;
    AlphaKeys alphaKeys_;
};

}  // namespace platform
