/*
 * Builds sprites from a texture rectangle and converts that rectangle to texture coordinates. Both
 * factories end in the full Create, which cleans up its input before storing it. The UV methods
 * then divide the stored texel edges by the texture's current size on each call.
 */
#include "platform/render/sprite.h"

#include <algorithm>

namespace platform {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect, const Vector2& pivot,
                                       float pixelsPerUnit, const Vector4& border) {
    auto sprite = std::make_shared<Sprite>();
    Rect r = rect;
    if (texture) {
        float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
        // Clamping the edges rather than the size keeps the visible part: on a 64-texel-wide
        // texture, x from 50 to 80 becomes 50 to 64. A rect wholly outside collapses to zero size
        // at the edge.
        float x0 = std::clamp(r.xMin(), 0.0f, w), y0 = std::clamp(r.yMin(), 0.0f, h);
        float x1 = std::clamp(r.xMax(), 0.0f, w), y1 = std::clamp(r.yMax(), 0.0f, h);
        r = Rect::MinMaxRect(x0, y0, x1, y1);
        sprite->name = texture->name;
    }
    sprite->texture_ = std::move(texture);
    sprite->rect_ = r;
    sprite->pivot_ = pivot;
    // Zero or negative values fall back to 100, so size() never divides by zero.
    sprite->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    sprite->border_ = Vector4(std::max(0.0f, border.x), std::max(0.0f, border.y), std::max(0.0f, border.z),
                              std::max(0.0f, border.w));
    return sprite;
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture) {
    // The size is read before the next line moves the pointer away.
    Rect r = texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())) : Rect();
    return Create(std::move(texture), r);
}

Vector4 Sprite::outerUV() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

Vector4 Sprite::innerUV() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {0, 0, 1, 1};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    // A left border of 16 on a rect starting at 0 in a 64-texel texture gives uMin = 0.25.
    return {(rect_.xMin() + border_.x) / w, (rect_.yMin() + border_.y) / h, (rect_.xMax() - border_.z) / w,
            (rect_.yMax() - border_.w) / h};
}

}  // namespace platform
