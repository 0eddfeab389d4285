/*
 * Keeps a control's pointer and selection flags, derives one visual state from them, and moves the
 * selection between controls. Pointer and select events each change a flag and then re-evaluate
 * the state, which ends in DoStateTransition fading the target graphic. Move events go through
 * OnMove to a directional finder, then to Navigate and Select, which hands the choice to the event
 * system. The search covers the controls registered with UIService, so OnEnabled and OnDisabled
 * decide who can be found.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_service.h"

namespace platform::ui {
namespace {

Vector3 Center(Selectable& s) {
    auto* rt = s.sceneObject().GetComponent<RectTransform>();
    if (!rt) return s.sceneObject().position();
    return s.sceneObject().TransformPoint(Vector3(rt->rect().center()));
}

// The point where a ray from the rect's centre along `dir` (local) leaves the rect.
Vector3 EdgePoint(Selectable& s, const Vector3& worldDir) {
    auto* rt = s.sceneObject().GetComponent<RectTransform>();
    if (!rt) return s.sceneObject().position();
    Vector3 local = s.sceneObject().InverseTransformDirection(worldDir);
    Rect r = rt->rect();
    Vector2 d(local.x, local.y);
    // A zero direction skips the division and leaves the point at the rect's centre.
    if (d.sqrMagnitude() > 0) {
        float m = std::max(std::fabs(d.x), std::fabs(d.y));
        d = d / m;  // onto the unit square
    }
    // The larger component is now 1, so the point lands on the border: direction (0.6, 0.8)
    // becomes (0.75, 1), and a 200 by 100 rect gives an offset of (75, 50), on its top edge.
    Vector2 p = r.center() + Vector2::Scale(d, r.size() * 0.5f);
    return s.sceneObject().TransformPoint(Vector3(p));
}

}  // namespace

std::vector<Selectable*> Selectable::allSelectablesArray() {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->Service<UIService>().selectables() : std::vector<Selectable*>{};
}

void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value) {
        // Gives up the selection if this object holds it. interactable_ is already false here, so
        // a state evaluated during the call comes out as Disabled.
        if (auto* es = EventSystem::current(); es && es->currentSelectedGameObject() == owner()) {
            es->SetSelectedGameObject(nullptr);
        }
    }
    EvaluateAndTransitionToSelectionState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::AllowsInteraction(sceneObject()); }

// The order of the tests is the priority. A left press normally selects the control too, so
// Pressed must come before Selected to show at all, and a selected control under the pointer stays
// Selected rather than Highlighted.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (IsPressed()) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (IsHighlighted()) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    // The other transition modes change nothing here, whatever the state.
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    g->CrossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // Does nothing while the event system is in the middle of another selection change.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(owner());
}

// Measures from this control's edge in the given direction to the centre of each candidate, and
// returns null when none lies ahead.
Selectable* Selectable::FindSelectable(const Vector3& direction) {
    Vector3 dir = direction.normalized();
    Vector3 from = EdgePoint(*this, dir);
    float bestScore = 0;
    Selectable* best = nullptr;
    for (Selectable* s : allSelectablesArray()) {
        if (s == this || !s->IsInteractable() || s->navigation.mode == Navigation::Mode::None) continue;
        Vector3 v = Center(*s) - from;
        float dot = Vector3::Dot(dir, v);
        // Drops candidates behind or exactly beside the edge point. It also drops a zero v, which
        // would otherwise divide by zero below.
        if (dot <= 0) continue;
        // This equals the cosine of the angle divided by the distance, so near and well-aligned
        // controls win: 100 units straight ahead scores 0.01, while 100 ahead and 100 sideways
        // scores 100 / 20000 = 0.005. On a tie the first one found stays.
        float score = dot / v.sqrMagnitude();
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

// Explicit mode returns the assigned neighbour, which may be null, without searching. Horizontal
// and Automatic search along the control's own rotated left, and the remaining modes return null.
Selectable* Selectable::FindSelectableOnLeft() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.get();
    if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic) {
        return FindSelectable(sceneObject().rotation() * Vector3::left());
    }
    return nullptr;
}

Selectable* Selectable::FindSelectableOnRight() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.get();
    if (navigation.mode == Navigation::Mode::Horizontal || navigation.mode == Navigation::Mode::Automatic) {
        return FindSelectable(sceneObject().rotation() * Vector3::right());
    }
    return nullptr;
}

// Same scheme as the horizontal finders, except that Vertical mode searches here and Horizontal
// returns null.
Selectable* Selectable::FindSelectableOnUp() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.get();
    if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic) {
        return FindSelectable(sceneObject().rotation() * Vector3::up());
    }
    return nullptr;
}

Selectable* Selectable::FindSelectableOnDown() {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.get();
    if (navigation.mode == Navigation::Mode::Vertical || navigation.mode == Navigation::Mode::Automatic) {
        return FindSelectable(sceneObject().rotation() * Vector3::down());
    }
    return nullptr;
}

void Selectable::Navigate(AxisEventData& e, Selectable* target) {
    // An explicit neighbour may be disabled, so it is checked here. The event is marked used only
    // when the selection has somewhere to go.
    if (target && target->isActiveAndEnabled()) {
        e.Use();
        target->Select();
    }
}

void Selectable::OnMove(AxisEventData& e) {
    switch (e.moveDir) {
        case MoveDirection::Left: Navigate(e, FindSelectableOnLeft()); break;
        case MoveDirection::Right: Navigate(e, FindSelectableOnRight()); break;
        case MoveDirection::Up: Navigate(e, FindSelectableOnUp()); break;
        case MoveDirection::Down: Navigate(e, FindSelectableOnDown()); break;
        case MoveDirection::None: break;
    }
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    // pointerDown_ is kept, so dragging back inside with the button still held shows Pressed
    // again.
    pointerInside_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable() && navigation.mode != Navigation::Mode::None) {
        if (EventSystem* es = EventSystem::current()) es->SetSelectedGameObject(owner(), e);
    }
    pointerDown_ = true;
    // IsPressed needs both flags, so this shows the press even if no enter event came before it.
    pointerInside_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // pointerInside_ stays set, so an interactable control falls back to Selected or Highlighted
    // while the pointer is still over it.
    pointerDown_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    EvaluateAndTransitionToSelectionState();
}

void Selectable::OnCreate() {
    // A graphic assigned beforehand is kept; otherwise the one on the same object is used.
    if (!targetGraphic) targetGraphic = sceneObject().GetComponent<Graphic>();
}

void Selectable::OnEnabled() {
    engine().Service<UIService>().Register(this);
    // OnDisabled cleared the flag, so it is read back from the event system in case this object is
    // still the selected one.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == owner()) hasSelection_ = true;
    DoStateTransition(currentSelectionState(), true);
}

void Selectable::OnDisabled() {
    engine().Service<UIService>().Unregister(this);
    // Clears the flags so that a press or hover from before does not reappear when the control is
    // enabled again.
    pointerInside_ = pointerDown_ = hasSelection_ = false;
    DoStateTransition(SelectionState::Normal, true);
}

}  // namespace platform::ui
