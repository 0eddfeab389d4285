/*
 * Moves scroll views by writing their normalised position each frame. In the first class move
 * events only change a speed, and OnFrame turns that speed and the gamepad axes into a position.
 * The second class finds the content child that holds the selection, works out in content units
 * how far it lies outside the view, and eases the position towards bringing it in.
 */
#include "ui_toolkit/quibix_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/event_system.h"
#include "platform/ui/rect_transform.h"
#include "ui_toolkit/gamepad.h"

using platform::SceneObject;
using platform::Vector2;
using platform::ui::EventSystem;
using platform::ui::RectTransform;

// ============================================================================ QuibixScrollRect

void QuibixScrollRect::OnMove(platform::ui::AxisEventData& e) {
    // The step grows with the current speed, so repeated moves accelerate. From rest a component
    // of 1 gives 0.1; OnFrame then moves 0.01, 0.009 and so on, about 0.1 of the range in total.
    if (horizontal) xSpeed += (std::fabs(xSpeed) + 0.1f) * e.moveVector.x;
    if (vertical) ySpeed += (std::fabs(ySpeed) + 0.1f) * e.moveVector.y;
}

void QuibixScrollRect::SelectSelf() {
    if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(owner());
}

void QuibixScrollRect::OnPointerClick(platform::ui::PointerEventData&) { SelectSelf(); }

void QuibixScrollRect::OnBeginDrag(platform::ui::PointerEventData& e) {
    SelectSelf();
    ScrollRect::OnBeginDrag(e);
}

void QuibixScrollRect::OnFrame() {
    const bool clamped = movementType == MovementType::Clamped;
    if (horizontal) {
        hPos = horizontalNormalizedPosition() + xSpeed * speedMultiplier;
        xSpeed += (0 - xSpeed) * 0.1f;
        if (clamped) hPos = std::clamp(hPos, 0.0f, 1.0f);
        float s = (Gamepad::GetAxis(Gamepad::Axis::D_PAD_X) * 0.75f + Gamepad::GetAxis(Gamepad::Axis::L_JOYSTICK_X)) *
                  JoystickSensitivity;
        // Values of 0.01 or less are ignored after scaling: the stick alone must pass about 0.57,
        // while a D-pad value of 1 gives 0.75 * 0.0175 = 0.0131 and counts.
        if (std::fabs(s) > 0.01f) hPos += s;
    }
    if (vertical) {
        vPos = verticalNormalizedPosition() + ySpeed * speedMultiplier;
        ySpeed += (0 - ySpeed) * 0.1f;
        if (clamped) vPos = std::clamp(vPos, 0.0f, 1.0f);
        float s = (Gamepad::GetAxis(Gamepad::Axis::D_PAD_Y) * 0.75f + Gamepad::GetAxis(Gamepad::Axis::L_JOYSTICK_Y)) *
                  JoystickSensitivity;
        if (std::fabs(s) > 0.01f) vPos += s;
    }
    SetNormalizedPosition(Vector2(hPos, vPos));
}

// ============================================================================ ScrollToSelected

void ScrollToSelected::OnCreate() {
    m_ScrollRect = sceneObject().GetComponent<platform::ui::ScrollRect>();
    m_RectTransform = sceneObject().GetComponent<RectTransform>();
    if (auto* scroll = m_ScrollRect.get()) m_ContentRectTransform = scroll->content;
}

void ScrollToSelected::UpdateScrollToSelected() {
    EventSystem* es = EventSystem::current();
    SceneObject* selected = es ? es->currentSelectedGameObject() : nullptr;
    auto* scroll = m_ScrollRect.get();
    auto* self = m_RectTransform.get();
    // Covers a content that was assigned after OnCreate ran.
    if (scroll && !m_ContentRectTransform) m_ContentRectTransform = scroll->content;
    auto* content = m_ContentRectTransform.get();
    if (!selected || !scroll || !self || !content) return;

    // The list item: the selection or one of its ancestors up to three levels, a child of the content.
    SceneObject* item = selected;
    for (int i = 0; i < 3 && item && item->parent() != content->owner(); ++i) item = item->parent();
    if (!item || item->parent() != content->owner()) return;
    auto* itemRect = item->GetComponent<RectTransform>();
    if (!itemRect) return;
    m_SelectedRectTransform = itemRect;

    const float selfY = sceneObject().localPosition().y;
    const float itemY = item->localPosition().y;
    const float contentH = content->rect().height;
    const float viewH = self->rect().height;
    const float itemH = itemRect->rect().height;
    const float scrollable = contentH - viewH;
    if (scrollable <= 0) return;  // the whole list is in view
    // Heights count up from the content's bottom, where position 0 is. With content 1000, view
    // 200, item 50 and position 1, offset is 800 and p must lie between 825 and 975; at p = 600 d
    // is -225, so the target is 575 / 800, about 0.72.
    const float offset = scrollable * scroll->verticalNormalizedPosition();
    const float p = contentH - (selfY - itemY);
    const float top = offset - itemH / 2 + viewH;
    const float bottom = offset + itemH / 2;
    float d = 0;
    if (p > top) {
        d = p - top;
    } else if (p < bottom) {
        d = p - bottom;
    } else {
        return;
    }
    // At 1 the step lands on the target, so a long frame cannot overshoot; a zero delta time moves
    // nothing. Speed 10 at 0.02 s covers a fifth of the remaining way.
    const float t = std::clamp(scrollSpeed * static_cast<float>(engine().time().deltaTime), 0.0f, 1.0f);
    if (t <= 0) return;
    const Vector2 from = scroll->normalizedPosition();
    const Vector2 to(0, (offset + d) / scrollable);
    scroll->SetNormalizedPosition(from + (to - from) * t);
}
