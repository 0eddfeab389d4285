// Selectable: the base of every control that can be selected and navigated (buttons, toggles,
// sliders). It tracks its selection state (normal, highlighted, pressed, selected, disabled),
// tints its target graphic with its colour block, selects itself on a pointer press (unless
// navigation is off), and moves the selection on a move event: explicitly to the neighbours
// set in `navigation`, or automatically to the best-placed selectable in that direction.
// Depends on: ui (event data, event system, graphic, canvas group).
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object_ref.h"
#include "platform/math/color.h"
#include "platform/ui/event_data.h"

namespace platform::ui {

class Graphic;
class Selectable;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    bool wrapAround = false;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
    static Navigation defaultNavigation() { return {}; }
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
    static ColorBlock defaultColorBlock() { return {}; }
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    // Every enabled selectable of the current engine, in the order they were enabled.
    static std::vector<Selectable*> allSelectablesArray();

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, and allowed by every canvas group above it.
    bool IsInteractable() const;
    Navigation navigation;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    SelectionState currentSelectionState() const;
    bool IsHighlighted() const { return pointerInside_ && !IsPressed(); }
    bool IsPressed() const { return pointerInside_ && pointerDown_; }
    bool hasSelection() const { return hasSelection_; }

    // Makes this the event system's selected object.
    virtual void Select();
    Selectable* FindSelectable(const Vector3& direction);
    virtual Selectable* FindSelectableOnLeft();
    virtual Selectable* FindSelectableOnRight();
    virtual Selectable* FindSelectableOnUp();
    virtual Selectable* FindSelectableOnDown();

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;

protected:
    // Applies the state's tint to the target graphic.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void Navigate(AxisEventData& e, Selectable* target);
    void EvaluateAndTransitionToSelectionState() { DoStateTransition(currentSelectionState(), false); }

private:
    bool interactable_ = true;
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool hasSelection_ = false;
};

}  // namespace platform::ui
