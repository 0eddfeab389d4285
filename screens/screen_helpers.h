// Small helpers of the screens' set-up: a button below a screen wired to an action, and an
// optional object shown or hidden.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "foundation/quibix_extensions.h"
#include "platform/core/object_ref.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "run/touch_controller.h"

namespace screen_helpers {

// Moves `marker` to the first touch's screen position (z 0); false without a touch.
inline bool MoveToFirstTouch(platform::SceneObject* marker) {
    if (!marker || TouchController::touchCount() == 0) return false;
    const platform::Vector2 at = TouchController::touches()->front();
    marker->SetPosition({at.x, at.y, 0});
    return true;
}

inline void Wire(platform::Component* root, std::string_view path, std::function<void()> action) {
    if (auto* button = QuibixExtensions::Get<platform::ui::Button>(root, path)) button->onClick.AddListener(std::move(action));
}

inline void SetActive(const platform::Ref<platform::SceneObject>& object, bool on) {
    if (auto* o = object.get()) o->SetActive(on);
}

}  // namespace screen_helpers
