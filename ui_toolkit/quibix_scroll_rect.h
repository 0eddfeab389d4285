// QuibixScrollRect: a scroll view that takes the UI selection when clicked or dragged, gathers
// momentum from move events (keys or axes through the navigation module) and follows the
// controller layer's stick and D-pad. Momentum is in normalised units per frame and decays by
// 10 % a frame, whatever the frame time.
// ScrollToSelected: on a vertical scroll view, scrolls each frame (scaled time) so that the list
// item holding the UI selection comes into view.
// Depends on: platform (ui scroll view, event system, rect transform), ui_toolkit (gamepad).
#pragma once

#include "platform/core/object_ref.h"
#include "platform/ui/event_data.h"
#include "platform/ui/scroll_rect.h"

namespace platform::ui {
class RectTransform;
}

class QuibixScrollRect : public platform::ui::ScrollRect,
                         public platform::ui::IMoveHandler,
                         public platform::ui::IPointerClickHandler {
public:
    static constexpr float speedMultiplier = 0.1f;
    float xSpeed = 0;
    float ySpeed = 0;
    float hPos = 0;
    float vPos = 0;
    static constexpr float JoystickSensitivity = 0.0175f;

    void OnMove(platform::ui::AxisEventData& e) override;
    void OnPointerClick(platform::ui::PointerEventData& e) override;
    void OnBeginDrag(platform::ui::PointerEventData& e) override;
    void OnFrame() override;

private:
    void SelectSelf();
};

class ScrollToSelected : public platform::Component {
public:
    float scrollSpeed = 10;
    platform::Ref<platform::ui::ScrollRect> m_ScrollRect;
    platform::Ref<platform::ui::RectTransform> m_RectTransform;
    platform::Ref<platform::ui::RectTransform> m_ContentRectTransform;
    platform::Ref<platform::ui::RectTransform> m_SelectedRectTransform;

    void OnCreate() override;
    void OnFrame() override { UpdateScrollToSelected(); }
    void UpdateScrollToSelected();
};
