// Slider: a value between minValue and maxValue, shown by a fill rect and a handle rect whose
// anchors follow the normalised value. Setting the value clamps it (and rounds it with
// wholeNumbers) and raises onValueChanged(value) only when it changes. Move events step it by
// a tenth of the range (1 with wholeNumbers); a press or drag sets it from the pointer.
// Depends on: ui (selectable, rect transform, ui event).
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace platform::ui {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UIEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;

    Direction direction() const { return direction_; }
    void SetDirection(Direction d);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    bool wholeNumbers() const { return whole_; }
    void SetWholeNumbers(bool v);

    float value() const { return value_; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void SetNormalizedValue(float v) { SetValue(Mathf::Lerp(min_, max_, v)); }

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnMove(AxisEventData& e) override;
    void OnEnabled() override;

private:
    void Set(float v, bool notify);
    float ClampValue(float v) const;
    void UpdateVisuals();
    void UpdateDrag(PointerEventData& e);
    int axis() const { return direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft ? 0 : 1; }
    bool reverse() const { return direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom; }

    Direction direction_ = Direction::LeftToRight;
    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
    float value_ = 0;
};

}  // namespace platform::ui
