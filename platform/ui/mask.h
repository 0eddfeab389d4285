// Masks: Mask clips its children to its graphic (its rect in the model), RectMask2D to its rect
// less `padding`. The front end clips drawing; the model clips raycasts.
// Depends on: ui (rect transform, graphic).
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/math/vector.h"

namespace platform {
class Camera;
}

namespace platform::ui {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
    bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const;
    // How many times any Mask was asked.
    static std::uint64_t queries() { return queries_; }
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline std::uint64_t queries_ = 0;
};

class RectMask2D : public Component {
public:
    Vector4 padding;  // left, bottom, right, top
    Vector2Int softness;
    bool IsRaycastLocationValid(const Vector2& screenPoint, Camera* eventCamera) const;
    // How many times any RectMask2D was asked (its padding is a plain field, so an answer that
    // used one is not kept).
    static std::uint64_t queries() { return queries_; }
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline std::uint64_t queries_ = 0;
};

}  // namespace platform::ui
