// Sprite: a rectangle of a texture with a pivot and a nine-slice border, as UI images and sprite
// renderers show it.
// Depends on: math, render (texture).
#pragma once

#include <memory>
#include <string>

#include "platform/math/rect.h"
#include "platform/math/vector.h"
#include "platform/render/texture.h"

namespace platform {

class Sprite {
public:
    // `rect` in texels of `texture`; `pivot` normalised to the rect (0.5, 0.5 is the centre);
    // `border` in texels: left, bottom, right, top. The rect is clamped to the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          const Vector2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          const Vector4& border = {});
    // A sprite showing the whole texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture);

    std::string name;
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    // Pivot in texels from the rect's lower-left corner.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    const Vector2& normalizedPivot() const { return pivot_; }
    const Vector4& border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // Size in world units (rect size / pixels per unit).
    Vector2 size() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }
    // The rect in texture coordinates: (uMin, vMin, uMax, vMax); (0, 0, 1, 1) without a texture.
    Vector4 outerUV() const;
    // The inner (border-trimmed) rect in texture coordinates.
    Vector4 innerUV() const;

private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    Vector4 border_;
    float pixelsPerUnit_ = 100.0f;
};

}  // namespace platform
