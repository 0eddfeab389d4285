// Colour blends, byte conversion and HSV.
#include "platform/math/color.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

std::uint8_t ToByte(float channel) {
    if (!(channel > 0)) return 0;  // NaN too
    // Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined. In the default rounding mode a tie goes to the even value, so 0.5 gives 127.5 and
    // then 128.
    return static_cast<std::uint8_t>(std::nearbyint(Mathf::Clamp01(channel) * 255.0f));
}

std::uint8_t BlendByte(std::uint8_t from, std::uint8_t to, float t) {
    // The subtraction is done in int, so a falling channel doesn't wrap: 200 to 100 at 0.5 gives
    // 150.
    float v = from + (to - from) * t;
    // Truncated towards zero, kept within a byte for extrapolation.
    if (!(v > 0)) return 0;
    v = std::min(v, 255.0f);
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Color Color::Lerp(const Color& from, const Color& to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
    float max = std::max({rgb.r, rgb.g, rgb.b});
    float min = std::min({rgb.r, rgb.g, rgb.b});
    float delta = max - min;
    v = max;
    // Greys and black have no hue, and returning here avoids dividing by zero; v is already set.
    if (max <= 0 || delta <= 0) {
        h = 0;
        s = 0;
        return;
    }
    s = delta / max;
    float hue;  // in sixths of a turn
    // Red wins ties. Magenta (1, 0, 1) gives -1 sixth here, which the wrap below turns into 5/6.
    if (rgb.r >= max) {
        hue = (rgb.g - rgb.b) / delta;
    } else if (rgb.g >= max) {
        hue = 2.0f + (rgb.b - rgb.r) / delta;
    } else {
        hue = 4.0f + (rgb.r - rgb.g) / delta;
    }
    hue /= 6.0f;
    if (hue < 0) hue += 1.0f;
    // A tiny negative hue plus 1 can round to exactly 1, so it is folded to 0 to keep h in [0, 1).
    h = hue >= 1.0f ? 0.0f : hue;
}

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
    Color out(v, v, v, 1.0f);
    if (!std::isfinite(h)) h = 0;
    if (s > 0) {
        // Hue wraps in both directions: -0.25 becomes 0.75, so sector is 4.5, i is 4 and f is 0.5.
        float sector = (h - std::floor(h)) * 6.0f;  // [0, 6)
        int i = static_cast<int>(std::floor(sector));
        // Rounding can bring sector up to 6 for a tiny negative h; case 5 with f = 1 then still
        // yields the colour of hue 0.
        if (i > 5) i = 5;
        float f = sector - static_cast<float>(i);
        float p = v * (1.0f - s);
        float q = v * (1.0f - s * f);
        float t = v * (1.0f - s * (1.0f - f));
        switch (i) {
            case 0: out = {v, t, p, 1}; break;
            case 1: out = {q, v, p, 1}; break;
            case 2: out = {p, v, t, 1}; break;
            case 3: out = {p, q, v, 1}; break;
            case 4: out = {t, p, v, 1}; break;
            default: out = {v, p, q, 1}; break;
        }
    }
    // With hdr set, a v above 1 passes through to the channels.
    if (!hdr) {
        out.r = Mathf::Clamp01(out.r);
        out.g = Mathf::Clamp01(out.g);
        out.b = Mathf::Clamp01(out.b);
    }
    return out;
}

Color32::Color32(const Color& c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(const Color32& from, const Color32& to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

Color32 Color32::LerpUnclamped(const Color32& from, const Color32& to, float t) {
    return {BlendByte(from.r, to.r, t), BlendByte(from.g, to.g, t), BlendByte(from.b, to.b, t),
            BlendByte(from.a, to.a, t)};
}

}  // namespace platform
