// Rect: an axis-aligned 2D rectangle by position (its minimum corner) and size.
// Contains includes the minimum edges and excludes the maximum ones, as in the engine.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math/vector.h"

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    constexpr float xMin() const { return std::min(x, x + width); }
    constexpr float yMin() const { return std::min(y, y + height); }
    constexpr float xMax() const { return std::max(x, x + width); }
    constexpr float yMax() const { return std::max(y, y + height); }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    constexpr Vector2 min() const { return {xMin(), yMin()}; }
    constexpr Vector2 max() const { return {xMax(), yMax()}; }

    // Edge setters keep the opposite edge in place.
    constexpr void SetXMin(float v) { float m = xMax(); x = v; width = m - v; }
    constexpr void SetYMin(float v) { float m = yMax(); y = v; height = m - v; }
    constexpr void SetXMax(float v) { width = v - x; }
    constexpr void SetYMax(float v) { height = v - y; }
    constexpr void SetMin(const Vector2& v) { SetXMin(v.x); SetYMin(v.y); }
    constexpr void SetMax(const Vector2& v) { SetXMax(v.x); SetYMax(v.y); }
    constexpr void SetPosition(const Vector2& v) { x = v.x; y = v.y; }
    constexpr void SetSize(const Vector2& v) { width = v.x; height = v.y; }
    constexpr void SetCenter(const Vector2& c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }
    constexpr void Set(float nx, float ny, float w, float h) { x = nx; y = ny; width = w; height = h; }

    // True for xMin <= p.x < xMax and yMin <= p.y < yMax.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    constexpr bool Contains(const Vector3& p) const { return Contains(Vector2(p.x, p.y)); }
    // True when the interiors overlap (touching edges do not).
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    // The point for normalised coordinates (0..1 across the rect, clamped).
    constexpr Vector2 NormalizedToPoint(const Vector2& n) const {
        return {x + width * Mathf::Clamp01(n.x), y + height * Mathf::Clamp01(n.y)};
    }
    // Normalised coordinates of a point, clamped to [0, 1].
    constexpr Vector2 PointToNormalized(const Vector2& p) const {
        return {Mathf::InverseLerp(x, x + width, p.x), Mathf::InverseLerp(y, y + height, p.y)};
    }

    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

}  // namespace platform
