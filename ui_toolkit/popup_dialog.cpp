/*
 * Runs a popup from opening to result around the activation of its scene object. Show sets opening
 * and activates the object, and OnEnabled then counts and announces it; a dismissal sets closing
 * and a result, which OnDisabled delivers. The two flags tell a real open or close from an
 * activation change made for other reasons, which is neither counted nor reported.
 */
#include "ui_toolkit/popup_dialog.h"

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/resources/component_registry.h"
#include "platform/ui/button.h"
#include "ui_toolkit/navigation_copiers.h"

int PopupDialog::numberOfActivePopups = 0;

// The function-local statics here are built on first use, so other code can install hooks or
// listeners during its own static initialisation.
PopupDialog::ControllerHooks& PopupDialog::controller() {
    static ControllerHooks hooks;
    return hooks;
}

platform::Event<PopupDialog*>& PopupDialog::onPopupShow() {
    static platform::Event<PopupDialog*> event;
    return event;
}

platform::Event<PopupDialog*, int, float>& PopupDialog::onPopupDismiss() {
    static platform::Event<PopupDialog*, int, float> event;
    return event;
}

bool PopupDialog::HasController() const {
    const platform::Animator* a = animator.get();
    return a && !a->runtimeAnimatorController.empty();
}

void PopupDialog::OnCreate() { animator = sceneObject().GetComponent<platform::Animator>(); }

void PopupDialog::Show(ResultCallback onClosedCallback) {
    if (onClosedCallback) onClosed.Add(std::move(onClosedCallback));
    // Testing opening keeps a second Show before OnEnabled from pushing the button twice, while
    // OnDisabled pops once.
    if (firstSelected && !opening && controller().pushFirstButtonForNavigation) {
        controller().pushFirstButtonForNavigation(firstSelected.get());
    }
    // Must precede SetActive, because OnEnabled counts the popup only while opening is set.
    opening = true;
    shownFrame = platform::Time::frameCount();
    sceneObject().SetActive(true);
    if (auto* a = animator.get()) a->SetBool(animId_closed, false);
    closing = false;
}

void PopupDialog::OnEnabled() {
    if (opening) {
        numberOfActivePopups += 1;
        openTime = static_cast<float>(platform::Time::realtimeSinceStartup());
        onPopupShow().Invoke(this);
    }
    opening = false;
}

void PopupDialog::OnFrame() {
    if (shownFrame == platform::Time::frameCount()) return;
    const bool back = platform::Input::GetKeyDown(platform::KeyCode::Escape) ||
                      (controller().backButtonDown && controller().backButtonDown());
    if (back) Dismiss();
}

void PopupDialog::Dismiss() {
    result = dismissIdx;
    closing = true;
    if (HasController()) {
        animator->SetBool(animId_closed, true);
    } else {
        DisableSelf();
    }
}

void PopupDialog::DismissWithResult(int value) {
    // Once the popup is closing, a further call leaves the first result in place.
    if (closing) return;
    result = value;
    if (!HasController()) {
        DisableSelf();
        return;
    }
    animator->SetBool(animId_closed, true);
    closing = true;
    if (immediateResult) {
        // The list is moved out and cleared before the calls, so OnDisabled does not run the same
        // callbacks again, and one that calls Show can add a callback for the next opening.
        platform::Event<int> callbacks = std::move(onClosed);
        onClosed.Clear();
        callbacks.Invoke(result);
    }
}

void PopupDialog::DisableSelf() {
    closing = true;
    sceneObject().SetActive(false);
}

void PopupDialog::OnDisabled() {
    if (closing) {
        // A result outside the list raises no entry: the default dismissIdx of -1 is skipped, and
        // with three entries result 2 raises the last.
        if (result >= 0 && result < static_cast<int>(onResult.size())) onResult[result].Invoke();
        if (!onClosed.empty()) {
            platform::Event<int> callbacks = std::move(onClosed);
            onClosed.Clear();
            callbacks.Invoke(result);
        }
        if (firstSelected && controller().popFirstButtonForNavigation) controller().popFirstButtonForNavigation();
        const float now = static_cast<float>(platform::Time::realtimeSinceStartup());
        // The count drops only after this, so anInstanceIsActive is still true for the listeners
        // and callbacks of a counted popup.
        onPopupDismiss().Invoke(this, result, now - openTime);
        // A popup that was never counted open (active in its scene from the start) does not
        // take the count below zero.
        if (numberOfActivePopups > 0) numberOfActivePopups -= 1;
    }
    closing = false;
}

void RegisterPopupComponents() {
    RegisterPopupCopiers();
    platform::ComponentRegistry::Register<PopupDialog>("PopupDialog", [](PopupDialog& p, platform::TemplateContext& f) {
        f.Read("dismissIdx", p.dismissIdx);
        f.Read("immediateResult", p.immediateResult);
        f.ReadComponent("firstSelected", p.firstSelected);
    });
}
