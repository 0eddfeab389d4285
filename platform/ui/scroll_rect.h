// ScrollRect: a viewport over a larger content rect that the pointer drags and the wheel
// scrolls, with inertia and elastic or clamped edges.
//
// normalizedPosition is (0, 0) with the content's lower-left corner at the viewport's and
// (1, 1) with its upper-right corner at the viewport's; an axis whose content fits reads 0.
// Movement runs in OnLateFrame on unscaled time: while not dragged, a velocity decays by
// decelerationRate per second (inertia), elastic edges spring back within `elasticity`
// seconds, clamped edges stop at once. onValueChanged(normalizedPosition) is raised whenever
// the content moved.
// Depends on: ui (event data, rect transform, ui event).
#pragma once

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/ui/event_data.h"
#include "platform/ui/ui_event.h"

namespace platform::ui {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: the scroll rect's own rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    UIEvent<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(const Vector2& v) { velocity_ = v; }
    void StopMovement() { velocity_ = Vector2::zero(); }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
    void SetNormalizedPosition(const Vector2& v);
    float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
    float verticalNormalizedPosition() const { return NormalizedPosition(1); }
    void SetHorizontalNormalizedPosition(float v) { SetNormalizedPosition(v, 0); }
    void SetVerticalNormalizedPosition(float v) { SetNormalizedPosition(v, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void OnLateFrame() override;

    RectTransform* viewRect() const;

private:
    // Content and view boxes in the view's local space.
    bool Boxes(Bounds& contentBounds, Bounds& viewBounds) const;
    float NormalizedPosition(int axis) const;
    void SetNormalizedPosition(float value, int axis);
    // How far the content must move to sit inside the view's limits after moving by `delta`.
    Vector2 CalculateOffset(const Vector2& delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void NotifyIfMoved();
    static float RubberDelta(float overStretching, float viewSize);

    Vector2 velocity_;
    bool dragging_ = false;
    Vector2 pointerStartLocalCursor_;
    Vector2 contentStartPosition_;
    Vector2 prevPosition_;
    bool havePrev_ = false;
};

}  // namespace platform::ui
