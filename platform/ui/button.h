// Button: a selectable that raises onClick when clicked, submitted or pressed in code.
// Depends on: ui (selectable, ui event).
#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace platform::ui {

class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    UIEvent<> onClick;

    // Raises onClick when the button is active, enabled and interactable; answers whether it did.
    bool Press();

    void OnPointerClick(PointerEventData& e) override;
    void OnSubmit(BaseEventData& e) override;
};

}  // namespace platform::ui
