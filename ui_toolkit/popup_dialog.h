// PopupDialog: the modal popup. Show opens it and counts it as open; Dismiss and
// DismissWithResult close it with an integer result (through the close animation when the
// popup has an animator with a controller), and the result reaches the opener's callbacks, the
// wired per-result events and the static onPopupDismiss when the object has been deactivated.
// The back key (Escape, or the controller layer's BACK) dismisses every popup that was open when
// the frame began.
//
// Depends on: platform core, input, render (animator), ui (button).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object_ref.h"

namespace platform {
class Animator;
namespace ui {
class Button;
}
}  // namespace platform

class PopupDialog : public platform::Component {
public:
    using ResultCallback = std::function<void(int)>;

    // The controller layer's side of a popup: its navigation stack and its BACK button. Empty
    // until the controller layer installs its functions.
    struct ControllerHooks {
        std::function<void(platform::ui::Button*)> pushFirstButtonForNavigation;
        std::function<void()> popFirstButtonForNavigation;
        std::function<bool()> backButtonDown;
    };
    static ControllerHooks& controller();

    // ---- Statics
    static platform::Event<PopupDialog*>& onPopupShow();
    static platform::Event<PopupDialog*, int, float>& onPopupDismiss();
    static int numberOfActivePopups;
    static bool anInstanceIsActive() { return numberOfActivePopups > 0; }

    // ---- Fields
    platform::Event<int> onClosed;
    std::vector<platform::Event<>> onResult;  // entry r is raised on a close with result r
    platform::Ref<platform::Animator> animator;
    std::string animId_closed = "Closed";  // the animator's bool parameter
    int result = 0;
    bool closing = false;
    bool opening = false;
    float openTime = 0;
    // The frame of the latest Show: the back key of that frame belongs to what was open before.
    std::int64_t shownFrame = -1;
    platform::Ref<platform::ui::Button> firstSelected;
    bool immediateResult = false;
    int dismissIdx = -1;

    void Show(ResultCallback onClosedCallback);
    void Show() { Show(ResultCallback{}); }
    void Dismiss();
    void DismissWithResult(int value);
    void DisableSelf();

    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    bool HasController() const;
};

// Registers "PopupDialog" (fields dismissIdx, immediateResult, firstSelected) with the
// template registry.
void RegisterPopupComponents();
