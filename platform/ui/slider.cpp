/*
 * Maps a clamped value to the anchors of the fill and handle rects, and maps pointer positions and
 * move events back to a value. Changes by pointer, move event or setter go through Set, which
 * clamps, redraws and then notifies. Direction is reduced to an axis index and a reverse flag, so
 * the same arithmetic serves all four directions.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace platform::ui {

void Slider::SetDirection(Direction d) {
    direction_ = d;
    UpdateVisuals();
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    // Set returns early when the value survives the new range, yet its normalised position has
    // shifted, so the visuals are refreshed regardless.
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const {
    // The bounds are sorted because std::clamp requires low <= high, while min_ may be set above
    // max_.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    float c = std::clamp(v, lo, hi);
    if (whole_) c = std::round(c);
    return c;
}

float Slider::normalizedValue() const {
    // An empty range has no position to interpolate, so it reads as 0.
    if (min_ == max_) return 0;
    return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::Set(float v, bool notify) {
    float c = ClampValue(v);
    // The comparison uses the clamped value, so pushing further past an end raises no event.
    if (c == value_) return;
    value_ = c;
    // Runs before the event so that listeners see anchors matching the new value.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    auto i = static_cast<std::size_t>(axis());
    if (RectTransform* fill = fillRect.get()) {
        Vector2 mn = fill->anchorMin(), mx = fill->anchorMax();
        if (reverse()) {
            // A reversed fill grows from the far edge: at n = 0.25 it spans 0.75 to 1.
            mn[i] = 1 - n;
            mx[i] = 1;
        } else {
            mn[i] = 0;
            mx[i] = n;
        }
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 mn = handle->anchorMin(), mx = handle->anchorMax();
        mn[i] = mx[i] = reverse() ? 1 - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::UpdateDrag(PointerEventData& e) {
    RectTransform* track = nullptr;
    // The pointer is measured against the handle's parent, or the fill's parent if there is none;
    // with neither, dragging has no effect.
    if (RectTransform* h = handleRect.get()) track = h->parentRect();
    if (!track) {
        if (RectTransform* f = fillRect.get()) track = f->parentRect();
    }
    if (!track) return;
    Canvas* canvas = sceneObject().GetComponentInParent<Canvas>();
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, e.position, canvas ? canvas->eventCamera() : nullptr,
                                                                  local)) {
        return;
    }
    Rect r = track->rect();
    auto i = static_cast<std::size_t>(axis());
    float size = r.size()[i];
    if (size <= 0) return;
    // With a track starting at -100 and 200 long, a local position of 50 gives 150 / 200 = 0.75,
    // or 0.25 when reversed. Positions beyond the ends stick to 0 or 1.
    float n = std::clamp((local[i] - r.min()[i]) / size, 0.0f, 1.0f);
    SetNormalizedValue(reverse() ? 1 - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == PointerEventData::InputButton::Left && IsInteractable()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !IsInteractable()) return;
    UpdateDrag(e);
}

void Slider::OnMove(AxisEventData& e) {
    if (!isActiveAndEnabled() || !IsInteractable()) {
        Selectable::OnMove(e);
        return;
    }
    float step = whole_ ? 1.0f : (max_ - min_) * 0.1f;
    bool horizontal = axis() == 0;
    // Reversing flips the sign so the handle follows the key: in RightToLeft, a left move raises
    // the value.
    auto stepBy = [&](float sign) { SetValue(value_ + (reverse() ? -sign : sign) * step); };
    switch (e.moveDir) {
        case MoveDirection::Left:
            // Moves along the slider's axis step the value, and moves across it change the
            // selection. Explicit navigation gives up stepping, so every direction goes to the
            // assigned neighbours.
            if (horizontal && navigation.mode != Navigation::Mode::Explicit) stepBy(-1); else Selectable::OnMove(e);
            break;
        case MoveDirection::Right:
            if (horizontal && navigation.mode != Navigation::Mode::Explicit) stepBy(1); else Selectable::OnMove(e);
            break;
        case MoveDirection::Up:
            if (!horizontal && navigation.mode != Navigation::Mode::Explicit) stepBy(1); else Selectable::OnMove(e);
            break;
        case MoveDirection::Down:
            if (!horizontal && navigation.mode != Navigation::Mode::Explicit) stepBy(-1); else Selectable::OnMove(e);
            break;
        case MoveDirection::None: break;
    }
}

void Slider::OnEnabled() {
    Selectable::OnEnabled();
    // Assigned directly rather than through Set, so enabling raises no change event.
    value_ = ClampValue(value_);
    UpdateVisuals();
}

}  // namespace platform::ui
