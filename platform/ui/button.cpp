/*
 * Routes left clicks and submit events through Press, so both obey the same active and
 * interactable checks as code.
 */
#include "platform/ui/button.h"

namespace platform::ui {

bool Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Press();
}

void Button::OnSubmit(BaseEventData&) { Press(); }

}  // namespace platform::ui
